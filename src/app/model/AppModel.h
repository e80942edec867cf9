#pragma once

#include "ai/LLMClient.h"
#include "app/model/AppServices.h"
#include "exchange/ImportQueue.h"
#include "app/model/Route.h"
#include "library/Mark.h"
#include "library/RecordingKind.h"
#include "library/SessionMeta.h"
#include "library/Slide.h"
#include "library/SpeakerFile.h"
#include "library/Subtitles.h"
#include "library/TranscriptEdits.h"
#include "library/TranscriptParagraph.h"
#include "library/TranscriptSegment.h"
#include "library/TranscriptTranslation.h"
#include "meetings/MeetingScan.h"
#include "report/Report.h"
#include "platform/hotkeys/GlobalShortcutsPortal.h"
#include "services/HotKeyCombo.h"
#include "services/JobProgress.h"
#include "services/TaskHandle.h"
#include "speech/VoiceBook.h"
#include "summary/OutputLanguage.h"
#include "summary/SummaryTemplate.h"
#include "summary/WriteLanguage.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/VocabularyBook.h"
#include "vocabulary/VocabularyMeta.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AskAllState;
class KeyFile;
class GlobalHotKey;
class QDBusConnection;
class Notifier;
class ProviderStore;
class Recorder;
class SessionStore;
class TranscriptCleaner;

// A transcription, summary or proofreading while it runs: its progress line and
// the model's output so far.
struct SummaryJob {
    QString status;
    QString text;
    bool operator==(const SummaryJob&) const = default;
};

// The one shared object that holds what the app shows: the recordings, the main
// window's page, the hot keys, every job with its progress and its last error,
// the import queue, the vocabulary and replacement rules, the known voices, and
// `revision`, which rises whenever files of a recording change. Views observe it
// and call its operations; it lives on the main thread for the whole run.
//
// Every assignment to a published value first emits willChange(), then stores
// the value, then emits the value's own signal (sessionsChanged(), …).
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(Route route READ route WRITE setRoute NOTIFY routeChanged)

public:
    struct SeekRequest {
        QString id;
        double seconds = 0;
        bool operator==(const SeekRequest&) const = default;
    };
    struct FindRequest {
        QString id;
        QString query;
        bool operator==(const FindRequest&) const = default;
    };
    struct TranslationDownload {
        QString id;
        QString source;  // language ids
        QString target;
        bool operator==(const TranslationDownload&) const = default;
    };
    enum class HotKeyRole { record, mark, pause };
    static constexpr std::array<HotKeyRole, 3> hotKeyRoles = {HotKeyRole::record, HotKeyRole::mark,
                                                              HotKeyRole::pause};
    struct ReviewMarker {
        QUuid owner;
        std::function<void()> mark;
    };
    struct LanguageHint {
        QString locale;                     // the recording's locale the hint was made for
        std::optional<QString> suggestion;  // a speech locale, or none
    };
    struct ImportRun {
        QUuid id;
        TaskHandle task;
    };
    struct OneLiner {
        QString at;  // summary.md's modification time (and inode) when it was read; "-" for none
        std::optional<QString> text;
    };
    struct CachedCues {
        qint64 revision = 0;
        std::vector<SubtitleCue> cues;
    };
    struct SearchIndex {
        qint64 revision = -1;
        QHash<QString, QString> texts;
    };
    struct CachedSlides {
        QString key;  // slides.json's stamp when it was read
        std::vector<Slide> slides;
    };
    // A recording's transcript in every form the app uses, built together.
    struct TranscriptCache {
        // rulesVersion, then "<modified>:<size>" of transcript.jsonl, cleaned.json and
        // edits.json, joined by "|".
        QString key;
        std::vector<TranscriptParagraph> raw;                     // from the recognised segments
        std::optional<std::vector<TranscriptParagraph>> cleaned;  // proofread, rules applied
        std::vector<TranscriptParagraph> beforeEdits;             // cleaned, else raw with the rules
        std::vector<TranscriptParagraph> readable;                // beforeEdits with the hand edits
        std::vector<TranscriptSegment> segments;                  // in time order
        // The same files' inodes and change times: a rewrite that keeps size and
        // modification time still changes one of them.
        QString identity;
    };
    enum class ErrorMap { summary, transcribe, report, ask, translate, speakers };
    static QString label(ErrorMap map);  // "summary", "transcribe", …
    static QString seriesKey(const QString& name) { return QStringLiteral("series:") + name; }

    // Made on first use, from the shared store and AppServices::standard(); never released.
    static AppModel& shared();
    AppModel(SessionStore& store, AppServices services, QObject* parent = nullptr);
    ~AppModel() override;

    // --- Published state -------------------------------------------------------------

    const std::vector<SessionMeta>& sessions() const { return sessions_; }
    void reloadSessions();  // a fresh SessionStore::all()
    // False while the library is still being read (the app reads it on a worker thread,
    // the newest rows first); sessions() then holds the rows read so far.
    bool libraryLoaded() const { return libraryLoaded_; }
    // Runs `then` once the whole library is read: at once when it is.
    void whenLibraryLoaded(std::function<void()> then);
    // The window's first frame is on screen: the start's work that it need not wait for
    // begins (the update check, whose secure connection reads the system's certificates).
    void firstFrameShown();

    const Route& route() const { return route_; }
    void setRoute(const Route& route);
    std::optional<QString> openSessionID() const { return route_.sessionID(); }

    const std::optional<SessionMeta>& pendingDelete() const { return pendingDelete_; }
    void setPendingDelete(const std::optional<SessionMeta>& meta);

    const HotKeyCombo& hotKey(HotKeyRole role) const { return hotKeys_[size_t(role)]; }
    GlobalHotKey* registration(HotKeyRole role) const { return registrations_[size_t(role)].get(); }
    void setRegistration(HotKeyRole role, std::unique_ptr<GlobalHotKey> registration);

    // A job runs exactly while its map holds an entry for the key; none removes it.
    const QMap<QString, SummaryJob>& jobs() const { return jobs_; }
    void setJob(const QString& key, const std::optional<SummaryJob>& job);
    const QMap<QString, QString>& reportJobs() const { return reportJobs_; }
    void setReportJob(const QString& id, const std::optional<QString>& status);
    const QMap<QString, SummaryJob>& askJobs() const { return askJobs_; }
    void setAskJob(const QString& key, const std::optional<SummaryJob>& job);
    const QMap<QString, double>& slideJobs() const { return slideJobs_; }
    void setSlideJob(const QString& id, const std::optional<double>& fraction);
    const QMap<QString, QString>& speakerJobs() const { return speakerJobs_; }
    void setSpeakerJob(const QString& id, const std::optional<QString>& status);
    const QMap<QString, double>& translateJobs() const { return translateJobs_; }
    void setTranslateJob(const QString& id, const std::optional<double>& fraction);
    const QMap<QString, QString>& videoJobs() const { return videoJobs_; }
    void setVideoJob(const QString& id, const std::optional<QString>& status);

    // The last error of each kind of job. Every change goes through setErrors(),
    // which stores the map and then logs each new or changed entry as an error
    // line "<label> <key>: <text>"; removed entries are not logged.
    const QMap<QString, QString>& errors(ErrorMap map) const;
    void setErrors(ErrorMap map, const QMap<QString, QString>& errors);
    void setError(ErrorMap map, const QString& key, const std::optional<QString>& text);
    // The recording's line in summaryErrors also holds other jobs' failures and notes: the
    // job that failed, when one did, is said apart, and the sidebar names it.
    enum class FailedJob { summary, proofreading, retranscription };
    void setFailure(FailedJob job, const QString& id, const QString& text);
    std::optional<FailedJob> failedJob(const QString& id) const;
    const QMap<QString, QString>& summaryErrors() const { return errors(ErrorMap::summary); }
    const QMap<QString, QString>& transcribeErrors() const { return errors(ErrorMap::transcribe); }
    const QMap<QString, QString>& reportErrors() const { return errors(ErrorMap::report); }
    const QMap<QString, QString>& askErrors() const { return errors(ErrorMap::ask); }
    const QMap<QString, QString>& translateErrors() const { return errors(ErrorMap::translate); }
    const QMap<QString, QString>& speakerErrors() const { return errors(ErrorMap::speakers); }

    const std::optional<TranslationDownload>& translationDownload() const { return translationDownload_; }
    void setTranslationDownload(const std::optional<TranslationDownload>& download);
    const ImportQueue& imports() const { return imports_; }
    void setImports(const ImportQueue& queue);
    const std::optional<SeekRequest>& pendingSeek() const { return pendingSeek_; }
    void setPendingSeek(const std::optional<SeekRequest>& request);
    const std::optional<FindRequest>& pendingFind() const { return pendingFind_; }
    void setPendingFind(const std::optional<FindRequest>& request);

    qint64 revision() const { return revision_; }
    void raiseRevision();  // after every write that changes files of a recording

    const std::vector<ReplacementRule>& replacementRules() const { return replacementRules_; }
    qint64 rulesVersion() const { return rulesVersion_; }
    // Publishes the rules and counts rulesVersion up; nothing else.
    void assignReplacementRules(const std::vector<ReplacementRule>& rules);
    // Publishes and saves the rules, then brings every recording's outputs along.
    void setReplacementRules(const std::vector<ReplacementRule>& rules);

    const QStringList& vocabulary() const { return vocabulary_; }
    const VocabularyMeta::Table& vocabularyMeta() const { return vocabularyMeta_; }
    // Publishes and saves the list, keeping only the metadata of listed terms.
    void setVocabulary(const QStringList& terms);
    // Adds the terms not yet listed (compared without case); the number added.
    int addVocabulary(const QStringList& terms, VocabularySource source);
    // Removes the terms with these keys, their metadata and the rules that rewrite to them.
    void removeVocabulary(const QSet<QString>& keys);
    // Respells the term whose key is `id` and gives it exactly these misheard spellings.
    // A new spelling the word file could not keep (Vocabulary::refusal) changes nothing,
    // as it would not be added either; false then, or when no term has that key.
    // Misheard spellings the word lists cannot carry (Vocabulary::spellingRefusal) are left out.
    bool updateWord(const QString& id, const QString& term, const QStringList& wrongs);
    void editVocabulary(const QString& key, const QString& term, const QStringList& wrongs)
    {
        updateWord(key, term, wrongs);
    }
    // The list as rows: each term with its misheard spellings, date and source.
    std::vector<VocabularyItem> vocabularyItems() const;
    // Gives terms without metadata the word file's date and source legacy, then
    // lists the replacement of every rule (source rule). Last step of start-up.
    void repairVocabulary();
    void completeVocabularyMeta() { repairVocabulary(); }

    struct VocabularyInsights {
        std::vector<VocabularyBook::Suggestion> suggestions;
        QSet<QString> heardRight;  // lower-cased
        bool operator==(const VocabularyInsights&) const = default;
    };
    // Suggested terms and the terms speech recognition already gets right, over
    // every proofread recording; the counting runs off the main thread.
    QCoro::Task<VocabularyInsights> vocabularyInsights();
    // Adds the terms, lower-cased, to the ignored suggestions ("vocabularyIgnored").
    void ignoreSuggestions(const QStringList& terms);

    const std::vector<VoiceProfile>& voiceBook() const { return voiceBook_; }
    void setVoiceBook(const std::vector<VoiceProfile>& book);

    const std::optional<QString>& notesError() const { return notesError_; }
    void setNotesError(const std::optional<QString>& text);

    // --- Held for the jobs (not published) --------------------------------------------

    QMap<QString, QUuid>& translateRuns() { return translateRuns_; }
    std::optional<TaskHandle>& importWorker() { return importWorker_; }
    std::optional<ImportRun>& importRunning() { return importRunning_; }
    QHash<QString, LanguageHint>& languageHints() { return languageHints_; }
    QMap<QString, TaskHandle>& slideTasks() { return slideTasks_; }
    QHash<QString, std::shared_ptr<TranscriptCleaner>>& cleaners() { return cleaners_; }
    std::optional<TaskHandle>& voiceFill() { return voiceFill_; }
    QHash<QString, CachedCues>& cueCache() { return cueCache_; }
    SearchIndex& searchIndex() { return searchIndex_; }
    std::optional<ReviewMarker>& reviewMarker() { return reviewMarker_; }
    QHash<QString, CachedSlides>& slideCache() { return slideCache_; }

    // The ask subsystem's state of asking all recordings; none without it.
    const std::shared_ptr<AskAllState>& askAllState() const { return askAll_; }
    SessionStore& store() { return store_; }
    const SessionStore& store() const { return store_; }
    Recorder& recorder() { return *recorder_; }
    const Recorder& recorder() const { return *recorder_; }
    AppServices& services() { return services_; }
    Notifier& notifier();  // the one of the services, else the shared one
    const ProviderStore& providers() const;  // likewise
    // The folder that holds Sessions, Series, replacements.json and the other user files.
    QString dataRoot() const;

    // --- Whole-state queries ----------------------------------------------------------

    // The recorder's recording in progress, else the listed one, else meta.json on disk.
    std::optional<SessionMeta> meta(const std::optional<QString>& id) const;
    // Asks the recording page to play from `seconds` once it shows the recording.
    void openSession(const QString& id, double seconds);
    // What quitting now would interrupt, one line per kind of work; none when nothing runs.
    std::optional<QString> quitWarning() const;

    // --- Progress of the language-model jobs ------------------------------------------

    static QString aiErrorText(std::exception_ptr error) { return userErrorText(std::move(error)); }
    // Each keeps the model weakly. The summary's only update an entry that still exists;
    // the report's too, so a report that arrives late cannot bring a finished job back.
    std::function<void(const SummaryProgress&)> summaryProgressHandler(const QString& id);
    std::function<void(const QString&)> summaryTextHandler(const QString& id);
    std::function<void(const ReportProgress&)> reportProgressHandler(const QString& id);

    // --- Transcripts and their caches -------------------------------------------------

    // Rebuilt only when transcript.jsonl, cleaned.json, edits.json or the rules changed;
    // a value once handed out never changes.
    std::shared_ptr<const TranscriptCache> transcript(const QString& id);
    // The same made from the files alone, on any thread: what the three files' stamps
    // are (size, times, inode; the rules not in it), and the transcript built from them.
    static QString transcriptFilesStamp(const SessionStore& store, const QString& id);
    static std::shared_ptr<TranscriptCache> readTranscript(const SessionStore& store, const QString& id,
                                                           const std::vector<ReplacementRule>& rules);
    std::vector<TranscriptParagraph> rawParagraphs(const QString& id) { return transcript(id)->raw; }
    std::vector<TranscriptSegment> segments(const QString& id) { return transcript(id)->segments; }
    std::vector<TranscriptParagraph> readableParagraphs(const QString& id) { return transcript(id)->readable; }
    bool hasTranscriptBackup(const QString& id) const;

    // speakers.json as last read or written; the writers of the file keep the entry current.
    std::optional<SpeakerFile> speakerFile(const QString& id);
    void setSpeakerFile(const QString& id, const std::optional<SpeakerFile>& file);
    void forgetSpeakerFile(const QString& id);

    // The one-line summary shown in lists, read again when summary.md changes.
    std::optional<QString> oneLiner(const QString& id);

    // --- Derived files ----------------------------------------------------------------

    // The subtitle file beside the video, the notes-folder copy and the report page's
    // name follow the recording. Nothing for the recording in progress or one not ready.
    void refreshOutputs(const QString& id);
    void refreshAllOutputs();
    // The same a few recordings a turn of the event loop, as at the start, where the
    // window draws and answers between them.
    void refreshOutputsInTurns(QStringList ids);
    std::optional<QString> subtitles(const QString& id, bool vtt, bool bilingual);
    void updateNotesCopy(const SessionMeta& meta);
    // The page written, or none (no report, or a failure, which is logged).
    std::optional<QString> writeReportPage(const QString& id);
    void refreshReportPage(const QString& id);
    // report.json, only while it was made from the current summary.md.
    std::optional<Report> currentReport(const QString& id) const;

    // --- The stored report as the recording page shows it (AppModelReportPage.cpp) -----

    bool hasReport(const QString& id) const;  // report.json reads, current or not
    // The stored page when it has the current style, else the page written again, else
    // an outdated one; none without any.
    std::optional<QString> reportPage(const QString& id);
    // "<report made>-<page modified>" in seconds since 1970 (0.0 for a missing one); it
    // changes whenever report.json is rebuilt or the page written again.
    QString reportStamp(const QString& id) const;
    // The report's corrections the replacement rules do not hold yet; none once handled.
    std::vector<ReportCorrection> pendingCorrections(const QString& id) const;
    // The chosen ones (by their misheard writing; none: all) become replacement rules and
    // their right writings vocabulary terms; then the corrections count as handled.
    void applyCorrections(const QString& id, const std::optional<QSet<QString>>& selected);
    void dismissCorrections(const QString& id);

    // --- Imports and hooks of the jobs ------------------------------------------------

    void enqueueImports(const QList<QUrl>& files, bool demo);
    void enqueueLinks(const QList<QUrl>& links);
    // Stamps each item with the speech language (and the first with the pending
    // outline), queues them and starts the import worker.
    void addImportItems(std::vector<ImportItem> items, bool demo);
    // Removes the entry; a running one is stopped and its half-made recording moved to the Trash.
    void cancelImport(const QUuid& id);
    // Removes the entry when it has failed.
    void dismissImport(const QUuid& id);
    // A summary will follow an import: a language-model profile is active and "autoSummarize" is on.
    bool importSummarizes() const;
    void runAskAllCheck(const QString& path);

    // --- Hot keys and marks (AppModelHotKeys.cpp) --------------------------------------

    // Drops the three registrations, then registers record, mark and pause from
    // their combinations; a refused one leaves its role without a key, silently.
    void registerHotKeys();
    void unregisterHotKeys();
    // True when the role now uses the combination (stored under its settings key);
    // false when another role has it or the desktop refuses it, and every role then
    // keeps its previous combination.
    bool setHotKey(const HotKeyCombo& combo, HotKeyRole role);
    // What a press of the role's key does, on the main thread's next turn.
    void hotKeyFired(HotKeyRole role);
    // From here on the keys are the desktop's own, bound through its portal on `bus`
    // (Wayland, where no program may take keys itself; KDE Plasma offers them).
    void useDesktopShortcuts(const QDBusConnection& bus);
    bool usesDesktopShortcuts() const { return desktopKeys_ != nullptr; }
    // A hot key's link (HotKeyLink) with this installation's key: its role acts, and true.
    bool runHotKeyLink(const QString& link);
    static QString hotKeyRoleName(HotKeyRole role);
    static QString hotKeyDescription(HotKeyRole role);
    // A mark on the recording in progress (with the note panel when asked), else
    // the mark of the recording page open for review.
    void markHotKeyPressed(bool showNote);
    void pausePressed();
    // A mark at `time` on a saved recording, unless one lies less than 1 s away.
    void addReviewMark(const QString& id, double time);
    void updateMark(const QString& id, double time, const std::optional<QString>& note,
                    const std::optional<MarkKind>& kind);
    void setMarkNote(const QString& id, double time, const QString& note);
    // Every mark at exactly that time; nothing for the recording in progress.
    void deleteMark(const QString& id, double time);
    // The reason the outline could not be written, none when it was.
    std::optional<QString> saveOutline(const QString& text, const QString& id);
    // The title trimmed; an empty or unchanged one stores nothing. The text that says why
    // meta.json could not be written; none when it was (or there was nothing to write).
    std::optional<QString> rename(const QString& id, const QString& title);

    // --- The chain after a recording or an import (AppModelChain.cpp) ------------------

    // Transcribed live, under 10 s, no marks, and no segment with more than blanks
    // and punctuation.
    static bool isAccidentalRecording(const std::vector<TranscriptSegment>& segments, const std::vector<Mark>& marks,
                                      bool liveTranscribed, double duration);
    static bool isShortRecording(double duration);  // finite and under 60 s
    // A recording the recorder has saved: thrown away, kept provisionally, or kept,
    // and its first jobs started.
    void recordingFinished(const SessionMeta& meta);
    // The user's answers for a provisionally kept recording.
    void keepRecording(const QString& id);
    void discardRecording(const QString& id);
    // Slides, speakers, then the summary or proofreading of an imported recording.
    QCoro::Task<> processImported(QString id);
    // Starts slide extraction from the recording's video; returns at once.
    void extractSlides(const QString& id);
    QCoro::Task<> runSlideCollection(QString id, QString video, SessionMeta meta, double offset);
    // A progress value reaches slideJobs only while the entry exists and below 1.
    void postSlideProgress(const QString& id, double fraction);
    void slideExtractionFinished(const QString& id, int count, bool failed, const SessionMeta& meta);
    // Checks an .mp4 video for black bars; returns at once.
    void startBlackBarCheck(const QString& id, bool manual);
    // The recording's slides by time, read again only when slides.json changed.
    std::vector<Slide> slides(const QString& id);
    // Removes the slide from slides.json with its image and web-report copy; nothing while
    // slides are being extracted.
    void deleteSlide(const Slide& slide, const QString& id);
    // Cancels a running extraction and moves the recording's video to the Trash; the slides stay.
    void deleteVideo(const QString& id);
    // The speaker job of one recording; returns when it has ended.
    QCoro::Task<> separateSpeakers(QString id, bool manual);

    // --- Speaker jobs (AppModelSpeakers.cpp) -------------------------------------------

    // The speaker job's work once its entry is set: separation, names from the
    // microphone, an earlier file and the voice book, then speakers.json.
    QCoro::Task<> runSpeakerJob(QString id, bool manual);
    // From any thread: the job's progress text, while the job still runs.
    static void postSpeakerProgress(QPointer<AppModel> model, const QString& id, bool download, double fraction);
    void setSpeakerJobText(const QString& id, const QString& text);
    // Applies the user's change to the recording's speaker file and learns the names given.
    void editSpeakers(const QString& id, const std::function<void(SpeakerFile&)>& change);
    void learnVoice(const QString& speaker, const QString& name, SpeakerFile& file);
    // Computes the voices of a speaker file written without them, in the background.
    void fillVoices(const QString& id);
    void forgetVoice(const QUuid& profile);
    void forgetAllVoices();
    // Caches the file and writes speakers.json; a failed write says so in
    // speakerErrors and is tried again until it succeeds, the edit kept meanwhile.
    void storeSpeakerFile(const QString& id, const SpeakerFile& file);

    // --- Transcription jobs (AppModelTranscription.cpp) --------------------------------

    // Transcribes a recording that still needs its transcript; returns at once.
    void startTranscription(const QString& id);
    // Starts speakers and the summary or proofreading for a recording with a transcript.
    void continueAfterTranscript(const QString& id);
    QCoro::Task<> afterTranscript(QString id, RecordingKind kind);
    // Transcribes again from audio.m4a (in the recording's own language when none is
    // given), keeping the first transcript in the "-before" files.
    void retranscribe(const QString& id, const std::optional<QString>& locale = std::nullopt);
    // Swaps the current transcript with the "-before" one; a second call swaps back.
    void restoreTranscript(const QString& id);

    // --- Recording actions (AppModelActions.cpp) ----------------------------------------

    // Opens the current report page, or starts the web-report job.
    void generateReport(const QString& id, bool force, bool open);
    // The web-report job itself, as the report service runs it; the model has set
    // the reportJobs entry. cancelReport() ends a running one quietly, leaving the
    // earlier report as it was.
    QCoro::Task<> runReportJob(SessionMeta meta, OutputLanguage language, LLMClient client, bool open);
    void cancelReport(const QString& id);
    void resplitSpeakers(const QString& id);
    // Moves the recording to the Trash and forgets its jobs; a refused move leaves
    // it listed and says so in a notice.
    void deleteSession(const QString& id);

    // --- Recording start, stop and live hooks (AppModelRecording.cpp) -------------------

    void toggleRecording();
    void startRecordingFromSetup();
    QCoro::Task<> beginRecording(RecordingKind kind);
    void stopRecording();
    // A detected meeting; `quick` records no screen.
    void startRecording(const MeetingScan::Meeting& meeting, bool quick);
    // Both local model servers wait while a recording runs.
    void holdLocalServers(bool recording);
    // The live transcript of the running recording, for live proofreading.
    void cleanWhileRecording(const std::vector<TranscriptSegment>& segments);
    void appDidBecomeActive();

    // --- Launch recovery (AppModelRecovery.cpp) ----------------------------------------

    // Compresses stray raw audio, transcribes what still needs it and rebuilds
    // recordings a crash left in the state "recording"; returns at once.
    void recoverAtLaunch();
    void repackRawAudio();
    void recoverInterrupted(std::vector<SessionMeta> interrupted);

    // --- Automation run commands (AppModelAutomation.cpp) ------------------------------

    // "summary", "report", "speakers", "voices", "retranscribe:<locale>", "restore";
    // anything else does nothing.
    void runCommand(const QString& command, const QString& id);
    // The speakers' voice vectors into voices-check.json, for inspection.
    QCoro::Task<> speakerVoiceRefresh(QString id, SpeakerFile file);
    QCoro::Task<> showRangeDemo(QImage image);

    // --- Recording page hints and language choices ------------------------------------

    // The speech locale to transcribe again in, when the words read as another language.
    std::optional<QString> languageHint(const SessionMeta& meta);
    void dismissLanguageHint(const QString& id);
    void setOutputLanguage(const std::optional<OutputLanguage>& language, const QString& id);
    // The language a new summary would be written in, when it differs from the summary's.
    std::optional<WriteLanguage> regenerateLanguage(const SessionMeta& meta) const;
    // Stretches of the transcript that proofreading left untouched, in time order.
    std::vector<TimeSpan> unproofreadSpans(const QString& id);

    // --- Searching the library (AppModelSearch.cpp) ------------------------------------

    struct SearchResult {
        SessionMeta meta;
        std::optional<QString> snippet;  // none when the title alone matches
    };
    // The recordings whose title, summary and readable transcript hold every word of the
    // query, in the order of sessions(); the texts are cached per revision.
    std::vector<SearchResult> search(const QString& query);

    // --- Series -----------------------------------------------------------------------

    std::vector<SessionMeta> sessionsInSeries(const QString& name) const;
    // A blank name takes the recording out of its series.
    void setSeries(const std::optional<QString>& name, const QString& id);
    // The new name as stored; none when it is blank or the same, and then nothing changes.
    // A new name another series already has merges the two: its histories join in the
    // order asked and both summaries are kept in the new name's file.
    std::optional<QString> renameSeries(const QString& oldName, const QString& newName);
    void mergeSeriesFiles(const QString& from, const QString& to, const QString& folder);
    std::optional<SummaryJob> seriesSummaryJob(const QString& name) const;
    std::optional<QString> seriesSummaryError(const QString& name) const;
    // The recording's video selected in the file manager, else its folder.
    void revealInFinder(const QString& id);

    // --- Fixing one word across a recording --------------------------------------------

    // Occurrences of the find text's variants in the title, the summary and the readable transcript.
    qsizetype matchCount(const QString& find, const QString& id);
    // Replaces in the proofread transcript, the hand edits, the summary, a report made
    // from that summary and the title; transcript.jsonl stays as recognised. Refused
    // while a job writes these files or the recording is being recorded: then the
    // reason, for the user; none when it was applied (or there was nothing to replace).
    std::optional<QString> replaceEverywhere(const QString& find, const QString& replacement, const QString& id);
    // Keeps the misheard spellings as a rule for the term and lists the term.
    void addReplacementRule(const QString& find, const QString& replacement);

    // --- Summaries and proofreading (AppModelSummary.cpp, AppModelProofreading.cpp,
    //     AppModelSeriesSummary.cpp) ------------------------------------------------------

    // A client for a job, or the text that says why there is none; never both.
    struct ClientChoice {
        std::optional<LLMClient> client;
        QString error;
    };
    // The given profile when it exists, else the active one; its key from the key file,
    // read in place (it waits for a keyring: the jobs use makeClientAsync()).
    ClientChoice makeClient(const std::optional<QUuid>& profileID = std::nullopt) const;
    std::optional<ProviderProfile> chosenProfile(const std::optional<QUuid>& profileID) const;
    ClientChoice clientFor(const std::optional<ProviderProfile>& profile, const QString& key) const;
    const KeyFile& keys() const;
    // makeClient() with the key read off the main thread; at once without a keyring.
    QCoro::Task<ClientChoice> makeClientAsync(std::optional<QUuid> profileID);
    QCoro::Task<> resolveLiveClient();
    QCoro::Task<> proofread(QString id);
    QCoro::Task<> startReport(QString id, bool open);
    QCoro::Task<> startSeriesSummary(QString seriesName);
    std::shared_ptr<TranscriptCleaner> makeCleaner(const QString& id, const LLMClient& client);
    // The recording's proofreader, made on first use with the active profile's client
    // (from makeClient()); none without a client and for the built-in local model.
    std::shared_ptr<TranscriptCleaner> cleaner(const QString& id);
    // Proofreads a finished recording as a job; returns at once.
    void startProofreading(const QString& id);
    // The job's progress line "正在校对转写稿（done/total）…", while its entry exists.
    std::function<void(int, int)> proofreadingProgressHandler(const QString& id);
    // Saves the user's edit of summary.md. The text that tells why it was not saved
    // (a job is writing the summary, or the write failed); none when it was.
    std::optional<QString> saveSummaryEdit(const QString& id, const QString& text);
    // Keeps a recording that waited for the keep decision, then starts writeSummary().
    void summarize(const QString& id, const SummaryTemplate& summaryTemplate, const std::optional<QUuid>& modelID);
    // Proofreads when "autoClean" is on, summarizes by the template in the resolved
    // writing language, saves summary.md and the meta fields, and notifies. True only
    // when summary.md was written.
    QCoro::Task<bool> writeSummary(QString id, SummaryTemplate summaryTemplate, std::optional<QUuid> modelID);

    static QString seriesMissingKey(const QString& name) { return seriesKey(name) + QStringLiteral(":missing"); }
    // Writes the missing summaries of a series, one after another; returns at once.
    void summarizeMissing(const QString& seriesName);
    bool isSummarizingMissing(const QString& seriesName) const;
    // One overview of the whole series from its summaries, into Series/<name>.md; returns at once.
    void writeSeriesSummary(const QString& seriesName);
    static std::optional<SummaryJob> seriesJobEntry(const QString& name, const QMap<QString, SummaryJob>& table);
    static std::optional<QString> seriesErrorEntry(const QString& name, const QMap<QString, QString>& table);
    std::optional<QString> seriesAskError(const QString& name) const;

    // --- Asking one recording or a series (AppModelAsk.cpp) -----------------------------

    // Start answering and return at once; a question while its key's answer is being
    // written is dropped.
    void ask(const QString& question, const QString& id);
    void askSeries(const QString& name, const QString& question);
    // Empty the history; a running answer is appended to the emptied one when it ends.
    void clearAsks(const QString& id);
    void clearSeriesAsks(const QString& name);
    std::optional<SummaryJob> seriesAskJob(const QString& name) const;
    // The recording's hand edits that change something.
    int handEditCount(const QString& id) const;

    // --- Asking all recordings (AppModelAsk.cpp): the ask subsystem's operations ----------

    void askAll(const QString& question);  // returns at once; the job is in askAllState()
    QCoro::Task<> prepareAskIndex();       // returns once the index in memory is current
    void clearAskAll();
    void deleteAskAllEntry(const AskAllEntry& entry);
    void deepRead(const AskAllEntry& entry);  // returns at once

    // --- Transcript translation and hand edits (AppModelTranslation.cpp) ---------------

    // Starts translating the recording's transcript into `target`; returns at once.
    void translate(const QString& id, const QString& target);
    // translation.json; reads the revision, so a view that calls it follows every change.
    std::optional<TranscriptTranslation> translation(const QString& id) const;
    // 0 without a translation, else the paragraphs it does not cover yet.
    int untranslatedCount(const QString& id);
    // After hand edits: translates again what they made pending, unless a job runs.
    void refreshTranslation(const QString& id);
    // Cancels a running job and deletes translation.json.
    void removeTranslation(const QString& id);
    void translationDownloadFinished(const TranslationDownload& request, const std::optional<QString>& error);
    // Not while the recording is being recorded or its transcription or summary runs.
    bool canEditTranscript(const QString& id) const;
    // Why the recording's transcript may not be changed now, for the user; none when it may.
    std::optional<QString> editRefusal(const QString& id) const;
    using EditChange = std::function<void(TranscriptEdits&, const std::vector<TranscriptParagraph>&)>;
    // Both give the reason the change was not stored (refused, or edits.json could not be
    // written); none when it was stored or changed nothing.
    std::optional<QString> editTranscript(const QString& id, const EditChange& change);
    std::optional<QString> setTranscriptEdits(const QString& id, const TranscriptEdits& edits);

signals:
    void willChange();  // before any published value changes

    void sessionsChanged(const std::vector<SessionMeta>& sessions);
    void libraryLoadedChanged();
    void routeChanged();
    void pendingDeleteChanged();
    void hotKeysChanged();
    void jobsChanged();
    void reportJobsChanged();
    void askJobsChanged();
    void slideJobsChanged();
    void speakerJobsChanged();
    void translateJobsChanged();
    void videoJobsChanged();
    void errorsChanged(AppModel::ErrorMap map);
    void translationDownloadChanged();
    void importsChanged();
    void pendingSeekChanged();
    void pendingFindChanged();
    void revisionChanged(qint64 revision);
    void replacementRulesChanged(const std::vector<ReplacementRule>& rules);
    void vocabularyChanged();
    void vocabularyMetaChanged();
    void voiceBookChanged();
    void voiceFillFinished();  // the background voice computation ended
    void notesErrorChanged();
    // A setting of the settings store changed (after the new value is in place).
    void settingChanged(const QString& key);

private:
    template <class T>
    void publish(T& field, T value, void (AppModel::*changed)());
    static const QString& hotKeySettingsKey(HotKeyRole role);
    void publishHotKey(HotKeyRole role, const HotKeyCombo& combo);
    std::unique_ptr<GlobalHotKey> makeHotKey(HotKeyRole role, const HotKeyCombo& combo);
    QCoro::Task<> bindDesktopShortcuts(std::vector<GlobalShortcutsPortal::Shortcut> shortcuts);
    void openMarkPanel(const QString& id, double time);
    bool hasActiveProfile() const;  // ProviderStore's active profile exists
    // Moves a recording to the Trash; on failure says so in a notice and logs it.
    bool trashRecording(const SessionMeta& meta);
    QCoro::Task<> transcriptionJob(QString id, SessionMeta meta);
    QCoro::Task<> retranscriptionJob(QString id, QString locale, QString status, SessionMeta meta);
    void backUpTranscript(const QString& id);  // throws FileError
    QCoro::Task<> recoveryJob(std::vector<SessionMeta> interrupted);
    QCoro::Task<> repackJob(std::vector<std::pair<QString, QString>> pairs);
    QCoro::Task<> blackBarJob(QString id, bool manual);
    QCoro::Task<> voiceFillJob(QString id, QMap<QString, std::vector<TimeSpan>> spans);
    void writeUnsavedSpeakers();
    QCoro::Task<> reportJob(SessionMeta meta, OutputLanguage language, LLMClient client, bool open);
    QCoro::Task<> translationJob(QString id, QString source, QString target, QUuid token);
    QCoro::Task<> translationPass(QString id, QString source, QString target, QUuid token, int attempt);
    QCoro::Task<> runTranslationDownload(TranslationDownload request);
    Translator& translator();
    void afterTranscriptEdit(const QString& id);
    // A job map's entry; its start and its end are logged under the map's name.
    template <class Map, class Value>
    void setEntry(Map& map, const QString& key, const std::optional<Value>& value, void (AppModel::*changed)(),
                  QLatin1StringView name);
    static QString statusOf(const SummaryJob& job) { return job.status; }
    static QString statusOf(const QString& status) { return status; }
    static QString statusOf(double) { return {}; }
    static void logJob(QLatin1StringView name, const QString& key, const std::optional<QString>& startedWith);
    QMap<QString, QString>& errorMap(ErrorMap map);
    void applyStartupSwitches();
    void subscribe();
    void setLocalServersHeld(bool held);
    void setVocabularyMeta(const VocabularyMeta::Table& table);

    void readLibraryAside();
    void takeLibraryPart(std::vector<SessionMeta> part, bool last);
    void libraryDone();

    // Declared in the order the fields take their first values.
    std::vector<SessionMeta> sessions_;
    bool libraryLoaded_ = false;
    std::vector<std::function<void()>> afterLibrary_;
    Route route_;
    std::optional<SessionMeta> pendingDelete_;
    std::array<HotKeyCombo, 3> hotKeys_;
    std::array<std::unique_ptr<GlobalHotKey>, 3> registrations_;
    std::unique_ptr<GlobalShortcutsPortal> desktopKeys_;
    QMap<QString, SummaryJob> jobs_;
    std::array<QMap<QString, QString>, 6> errors_;  // by ErrorMap
    QMap<QString, FailedJob> failedJobs_;          // of summaryErrors' entries, those of a failed job
    QMap<QString, QString> reportJobs_;
    QMap<QString, CancelToken> reportCancels_;
    QMap<QString, SummaryJob> askJobs_;
    QMap<QString, double> slideJobs_;
    QMap<QString, QString> speakerJobs_;
    QMap<QString, double> translateJobs_;
    std::optional<TranslationDownload> translationDownload_;
    QMap<QString, QUuid> translateRuns_;
    ImportQueue imports_;
    std::optional<TaskHandle> importWorker_;
    std::optional<ImportRun> importRunning_;
    QHash<QString, std::optional<SpeakerFile>> speakerCache_;
    QHash<QString, LanguageHint> languageHints_;
    QMap<QString, TaskHandle> slideTasks_;
    std::optional<SeekRequest> pendingSeek_;
    QMap<QString, QString> videoJobs_;
    std::optional<FindRequest> pendingFind_;
    qint64 revision_ = 0;
    std::shared_ptr<AskAllState> askAll_;
    std::vector<ReplacementRule> replacementRules_;
    qint64 rulesVersion_ = 0;
    QStringList vocabulary_;
    VocabularyMeta::Table vocabularyMeta_;
    QHash<QString, std::shared_ptr<TranscriptCleaner>> cleaners_;
    // The proofreader's client while recording, or that there is none: its key is read
    // off the main thread (the keyring may be slow), and the answer kept until a setting
    // or a key changes.
    struct LiveClient {
        quint64 keysRevision = 0;
        ClientChoice choice;
    };
    std::optional<LiveClient> liveClient_;
    quint64 liveClientAsked_ = 0;  // goes up when the answer is dropped; an older one is not kept
    bool liveClientPending_ = false;
    bool liveClientInline_ = false;  // the answer came before the asking call returned
    QSet<QString> choosingClient_;   // summaries whose key is being read
    SessionStore& store_;
    AppServices services_;
    std::shared_ptr<Recorder> recorder_;
    QList<QMetaObject::Connection> bag_;
    QHash<QString, OneLiner> oneLinerCache_;
    std::vector<VoiceProfile> voiceBook_;
    std::optional<TaskHandle> voiceFill_;
    QHash<QString, SpeakerFile> unsavedSpeakers_;  // speakers.json writes still to be made
    QTimer speakerRetry_;
    QHash<QString, std::shared_ptr<const TranscriptCache>> transcriptCache_;
    std::optional<QString> notesError_;
    QHash<QString, CachedCues> cueCache_;
    SearchIndex searchIndex_;
    std::optional<ReviewMarker> reviewMarker_;
    QHash<QString, CachedSlides> slideCache_;
    bool localServersHeld_ = false;
};

template <class T>
void AppModel::publish(T& field, T value, void (AppModel::*changed)())
{
    emit willChange();
    field = std::move(value);
    emit(this->*changed)();
}

template <class Map, class Value>
void AppModel::setEntry(Map& map, const QString& key, const std::optional<Value>& value, void (AppModel::*changed)(),
                        QLatin1StringView name)
{
    const bool was = map.contains(key);
    Map next = map;
    if (value)
        next.insert(key, *value);
    else
        next.remove(key);
    publish(map, std::move(next), changed);
    if (value && !was)
        logJob(name, key, statusOf(*value));
    else if (!value && was)
        logJob(name, key, std::nullopt);
}
