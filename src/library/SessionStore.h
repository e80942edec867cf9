#pragma once

#include "library/AskEntry.h"
#include "library/CleanupState.h"
#include "library/Mark.h"
#include "library/SessionMeta.h"
#include "library/Slide.h"
#include "library/TranscriptEdits.h"
#include "library/SpeakerFile.h"
#include "library/TranscriptSegment.h"
#include "library/TranscriptTranslation.h"
#include "library/VoiceLevel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct Report;  // the web report's record (src/report)
#include <stdexcept>
#include <vector>

class SessionStoreError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(SessionStoreError)

public:
    enum class Case { noSuchRecording, notCreated, notSaved, notTrashed };

    SessionStoreError(Case which, QString detail = {});

    Case which() const { return which_; }
    const QString& detail() const { return detail_; }  // what the system said
    QString userText() const;

private:
    Case which_;
    QString detail_;
};

// The recordings library: Sessions/ under the data root, one folder per
// recording named by its id. The store names every file of a recording and
// moves bytes; what a file holds is decided by the part that writes it.
// Every call works synchronously on the calling thread.
class SessionStore {
public:
    // No root: the data root's Sessions folder as it is now. The folder is created.
    explicit SessionStore(const std::optional<QString>& root = std::nullopt);

    // The app's store, fixed at first use for the whole run.
    static SessionStore& shared();

    const QString& root() const { return root_; }

    // An id reaches a path only when it is one plain path component.
    static bool isValidId(const QString& id);

    // Paths; none touches the disk. An invalid id throws noSuchRecording.
    QString folder(const QString& id) const;
    QString file(const QString& name, const QString& id) const;
    QString metaURL(const QString& id) const { return file(QStringLiteral("meta.json"), id); }
    QString rawAudioURL(const QString& id) const { return file(QStringLiteral("audio.pcm"), id); }
    QString audioURL(const QString& id) const { return file(QStringLiteral("audio.m4a"), id); }
    QString transcriptURL(const QString& id) const { return file(QStringLiteral("transcript.jsonl"), id); }
    QString summaryURL(const QString& id) const { return file(QStringLiteral("summary.md"), id); }
    QString cleanedURL(const QString& id) const { return file(QStringLiteral("cleaned.json"), id); }
    QString screenURL(const QString& id) const { return file(QStringLiteral("screen.mov"), id); }
    QString marksURL(const QString& id) const { return file(QStringLiteral("marks.json"), id); }
    QString levelsURL(const QString& id) const { return file(QStringLiteral("levels.bin"), id); }
    QString speakersURL(const QString& id) const { return file(QStringLiteral("speakers.json"), id); }
    QString editsURL(const QString& id) const { return file(QStringLiteral("edits.json"), id); }
    QString slidesFolder(const QString& id) const { return file(QStringLiteral("slides"), id); }
    QString slidesIndexURL(const QString& id) const { return file(QStringLiteral("slides/slides.json"), id); }

    // "yyyy-MM-dd_HHmmss" in local time: the base of a new recording's id.
    static QString folderName(const QDateTime& date);

    // A new recording folder with its meta record in the state "recording".
    // Throws notCreated or notSaved (the new folder then stays, empty).
    SessionMeta create(RecordingKind kind, const QString& locale,
                       const QDateTime& createdAt = QDateTime::currentDateTime());
    // Pretty-printed, sorted keys, "\/", replaced atomically. Throws notSaved
    // (or noSuchRecording); the old meta.json then stays whole.
    void save(const SessionMeta& meta) const;
    // No value when the file is missing, unreadable or does not decode.
    std::optional<SessionMeta> meta(const QString& id) const;
    // Every readable record, newest first; equal dates keep the listing order.
    std::vector<SessionMeta> all() const;
    // The library's folder names, the latest name first (an id is its creation time, so
    // near enough the newest recording first), for reading the records a part at a time.
    QStringList ids() const;
    // The readable records among `ids`, in their order.
    std::vector<SessionMeta> metas(const QStringList& ids) const;
    // The order of all(): newest first, equal creation times by id, the higher first.
    static void sortNewestFirst(std::vector<SessionMeta>& records);
    QStringList files(const QString& id) const;  // shallow, hidden files too; empty on failure
    void removeFile(const QString& name, const QString& id) const;  // failures ignored
    // Moves the whole folder to the Trash. Throws noSuchRecording or notTrashed.
    void trash(const QString& id) const;

    // --- Recording file contents (SessionStoreFiles.cpp) ---
    // Readers never fail: a missing, unreadable or undecodable file gives the empty result.
    // Writers marked "throws" raise SessionStoreError(notSaved); the others drop their failure
    // (translation and hand edits log it). Every write replaces its file atomically.

    // slides/ + the slide's file name, which must have the form Slides::fileName writes
    // (it comes from slides.json); any other name throws noSuchRecording.
    QString slideImageURL(const QString& file, const QString& id) const;

    std::vector<VoiceLevel> levels(const QString& id) const;
    void saveLevels(const std::vector<VoiceLevel>& levels, const QString& id) const;

    std::vector<TranscriptSegment> transcript(const QString& id) const;
    void saveTranscript(const std::vector<TranscriptSegment>& segments, const QString& id) const;  // throws

    std::optional<QString> summary(const QString& id) const;
    void saveSummary(const QString& text, const QString& id) const;  // throws

    std::optional<QString> outline(const QString& id) const;
    // Blank text removes the file. The reason it could not be written, none when it was.
    std::optional<QString> saveOutline(const QString& text, const QString& id) const;

    std::optional<SpeakerFile> speakers(const QString& id) const;
    void saveSpeakers(const SpeakerFile& file, const QString& id) const;
    // The same, but a failed write throws SessionStoreError (notSaved).
    void writeSpeakers(const SpeakerFile& file, const QString& id) const;

    std::vector<Mark> marks(const QString& id) const;  // by time, equal times in file order
    void saveMarks(const std::vector<Mark>& marks, const QString& id) const;

    std::vector<Slide> slides(const QString& id) const;  // by time, equal times in file order
    void saveSlides(const std::vector<Slide>& slides, const QString& id) const;

    std::vector<AskEntry> askHistory(const QString& id) const;
    void saveAskHistory(const std::vector<AskEntry>& entries, const QString& id) const;

    std::optional<TranscriptTranslation> translation(const QString& id) const;
    // Logs a failed write and gives its reason, so that the translation job can report it.
    std::optional<QString> saveTranslation(const TranscriptTranslation& translation, const QString& id) const;
    void deleteTranslation(const QString& id) const;

    std::optional<CleanupState> cleaned(const QString& id) const;
    void saveCleaned(const CleanupState& state, const QString& id) const;
    void deleteCleaned(const QString& id) const;

    std::vector<ParagraphEdit> edits(const QString& id) const;
    // Empty removes the file. The system's reason when the file could not be written.
    std::optional<QString> saveEdits(const std::vector<ParagraphEdit>& edits, const QString& id) const;
    void deleteEdits(const QString& id) const;

    // report.json through the report's own codec; defined with it in src/report
    // (SessionStoreReports.cpp), so a caller links orlatch_report.
    std::optional<Report> report(const QString& id) const;
    void saveReport(const Report& report, const QString& id) const;  // throws

    // --- Report pages, videos and subtitle files (SessionStorePages.cpp) ---
    // These files are named after the recording's export base name, which follows
    // its title, so they are found by their content or the ending of their names.

    // The folder's report pages (see ReportPage::isReportPage), in ascending name order.
    QStringList reportPages(const QString& id) const;
    std::optional<QString> reportPageURL(const QString& id) const;  // the first of them
    // Writes <base>.html atomically, then removes every other report page of the
    // folder. Throws FileError (nothing else then changes); `base` must be one plain name.
    QString writeReportPage(const QString& id, const QString& html, const QString& base) const;

    std::optional<QString> importedVideoURL(const QString& id) const;  // the first *.mp4 by name
    std::optional<QString> videoURL(const QString& id) const;          // that, else screen.mov
    QString newVideoURL(const SessionMeta& meta) const;                // <export base name>.mp4
    QStringList subtitleFiles(const SessionMeta& meta) const;          // in listing order
    // Brings the video's and the subtitle file's names in line with the export base
    // name and writes the subtitle text beside the video (no text: no subtitle file).
    // Failures are logged.
    void renameVideo(const SessionMeta& meta, const std::optional<QString>& subtitles) const;
    // Moves the videos and subtitle files to the Trash. The first failure throws
    // notTrashed and the files after it stay; meta.json is not changed.
    void trashVideo(const QString& id) const;

private:
    QString root_;
};
