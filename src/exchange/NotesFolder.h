#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
struct SessionMeta;

// A recording's record of its copy in the notes folder, notes-copy.json.
struct NotesCopy {
    QString folder;  // the notes folder the copy was written to
    QString file;    // the copy's bare file name in it
    QString digest;  // contentDigest of the text written

    bool operator==(const NotesCopy&) const = default;

    QByteArray encode() const;
    // None when incomplete, or when `file` is not a bare file name.
    static std::optional<NotesCopy> decode(const QByteArray& bytes);
};

// What to do with one recording's note file.
struct NotesAction {
    enum class Kind { write, keepEdited, none };
    Kind kind = Kind::none;
    QString file;
    std::optional<QString> removing;

    bool operator==(const NotesAction&) const = default;
};

// A file of the notes folder as the decision sees it.
struct NoteFile {
    bool exists = false;
    std::optional<QString> text;  // none when missing, or not valid UTF-8
};

namespace NotesFolder {

bool isDue(const QDateTime& createdAt, const std::optional<QDateTime>& since);
QString frontMatter(const QString& title, const QDateTime& date, qint64 minutes, const QString& kind);
// A file that exists but is not UTF-8 text counts as someone else's: never overwritten.
NotesAction action(const QString& folder, const QString& base, const QString& text,
                   const std::optional<NotesCopy>& previous, const std::function<NoteFile(const QString&)>& read);
NoteFile readNote(const QString& name, const QString& folder);

// Brings the recording's copy up to date; the outcome goes to the model's notesError and the log.
void copyToNotes(AppModel& model, const SessionMeta& meta);

// Chooses the notes folder (none: copying off). Recordings from now on are due, and
// the one in progress too; nothing is copied at this moment. False, with the choice
// as it was, when the settings file could not keep it.
bool setNotesFolder(AppModel& model, const std::optional<QString>& folder);
// Makes every earlier recording due and refreshes all recordings' files.
void copyEarlierRecordings(AppModel& model);
// Ready recordings made before "notesSince"; 0 without a folder or a date.
int earlierRecordingCount(const AppModel& model);

}  // namespace NotesFolder
