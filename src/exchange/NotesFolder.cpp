/*
 * Keeps a copy of each due recording's note in a folder the user chose. copyToNotes gathers the
 * note text and the record of the last copy, action() decides without touching the disk except
 * through the reader it is given, and the note is then written, followed by notes-copy.json. The
 * digest in that record tells an untouched copy from one edited by hand. setNotesFolder and
 * copyEarlierRecordings move the date from which recordings are due.
 */
#include "exchange/NotesFolder.h"

#include "app/model/AppModel.h"
#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/FileNames.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "core/AppLog.h"
#include "exchange/Exports.h"
#include "library/RecordingKind.h"
#include "library/SessionStore.h"
#include "report/ReportCoding.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QTimeZone>

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A slash or ".." could lead out of the folder the name is joined to, and a NUL character cannot
// be part of a file name.
bool isBareName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

}  // namespace

QByteArray NotesCopy::encode() const
{
    Json::Object o;
    Json::put(o, u"folder"_s, folder);
    Json::put(o, u"file"_s, file);
    Json::put(o, u"digest"_s, digest);
    return Json::write(o);
}

// With none as the result, action() treats the recording as never copied.
std::optional<NotesCopy> NotesCopy::decode(const QByteArray& bytes)
{
    try {
        const Json::Reader r(Json::parseObject(bytes));
        NotesCopy copy{r.string(u"folder"_s), r.string(u"file"_s), r.string(u"digest"_s)};
        // The name is joined to the folder: it must not lead out of it.
        if (!isBareName(copy.file))
            return std::nullopt;
        return copy;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

namespace NotesFolder {

// Without a date nothing is due; a recording made exactly at the date is.
bool isDue(const QDateTime& createdAt, const std::optional<QDateTime>& since)
{
    return since && createdAt >= *since;
}

QString frontMatter(const QString& title, const QDateTime& date, qint64 minutes, const QString& kind)
{
    QString quoted = title;
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslash
    // added before a quote would be doubled too. A title a"b\c comes out as a\"b\\c.
    quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s);
    // "\r\n" goes first so that it becomes one space, not two. A line break left in would split
    // the title over two lines of the header.
    quoted.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    const QString when = QLocale::c().toString(date.toLocalTime(), u"yyyy-MM-dd HH:mm"_s);
    return u"---\ntitle: \""_s + quoted + u"\"\ndate: "_s + when + u"\nduration: "_s + QString::number(minutes) +
           u" min\ntype: "_s + kind + u"\nsource: Orlatch\n---\n\n"_s;
}

NotesAction action(const QString& folder, const QString& base, const QString& text,
                   const std::optional<NotesCopy>& previous, const std::function<NoteFile(const QString&)>& read)
{
    const QString digest = contentDigest(text);
    std::optional<QString> own;
    // A record for another folder is passed over: after a change of folder the recording counts as
    // new there, and its copy in the old folder stays.
    if (previous && previous->folder == folder) {
        const NoteFile file = read(previous->file);
        // A copy the user deleted is not brought back.
        if (!file.exists)
            return {NotesAction::Kind::none, {}, std::nullopt};
        // A digest other than the recorded one means the file was changed since it was written, so
        // it is left alone.
        if (!file.text || contentDigest(*file.text) != previous->digest)
            return {NotesAction::Kind::keepEdited, previous->file, std::nullopt};
        own = previous->file;
    }

    const QString plain = FileNames::fitted(base, u".md"_s);
    const QString second = FileNames::fitted(base, u" (Orlatch).md"_s);
    QString name = plain;
    // With the base "Talk" the choice is "Talk.md", then "Talk (Orlatch).md" when the first holds
    // other text, and keepEdited when both do. The recording's own file passes without a second
    // read, as its digest was checked above. A file that already holds exactly this text may be
    // taken over; one without readable text never equals it.
    if (own != plain) {
        const NoteFile taken = read(plain);
        if (taken.exists && taken.text != text) {
            if (own != second) {
                const NoteFile alsoTaken = read(second);
                if (alsoTaken.exists && alsoTaken.text != text)
                    return {NotesAction::Kind::keepEdited, second, std::nullopt};
            }
            name = second;
        }
    }

    if (!own)
        return {NotesAction::Kind::write, name, std::nullopt};
    // A new title moves the note: with "Talk.md" as the own copy and "Plan.md" as the name, the
    // new file is written and "Talk.md" is removed. This holds even when the text is unchanged.
    if (*own != name)
        return {NotesAction::Kind::write, name, *own};
    // own is set only from previous, so previous has a value here.
    if (digest == previous->digest)
        return {NotesAction::Kind::none, {}, std::nullopt};
    return {NotesAction::Kind::write, name, std::nullopt};
}

NoteFile readNote(const QString& name, const QString& folder)
{
    if (!isBareName(name))
        return {true, std::nullopt};
    QFile file(folder + u'/' + name);
    // exists() follows links and is false for a link whose target is gone; the second test makes
    // such a link count as a taken name.
    if (!QFileInfo::exists(file.fileName()) && !QFileInfo(file.fileName()).isSymLink())
        return {false, std::nullopt};
    if (!file.open(QIODevice::ReadOnly))
        return {true, std::nullopt};
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the file an error, where a decoder with
    // state would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return {true, std::nullopt};
    return {true, text};
}

void copyToNotes(AppModel& model, const SessionMeta& meta)
{
    const auto folder = RecordingPrefs::notesFolder();
    if (!folder || !isDue(meta.createdAt, RecordingPrefs::notesSince()))
        return;
    const auto note = Exports::noteText(model, meta.id);
    if (!note)
        return;
    // Tested before action(): with the folder gone, readNote would find no file, and an earlier
    // copy would look as if the user had deleted it.
    if (!QFileInfo(*folder).isDir()) {
        model.setNotesError(QCoreApplication::translate("NotesFolder", "找不到笔记文件夹「") + QFileInfo(*folder).fileName() +
                            QCoreApplication::translate("NotesFolder", "」：可能被移走了，或者所在的硬盘没接上。"));
        return;
    }
    const QString& text = *note;

    const QString record = model.store().file(u"notes-copy.json"_s, meta.id);
    std::optional<NotesCopy> previous;
    if (QFile file(record); file.open(QIODevice::ReadOnly))
        previous = NotesCopy::decode(file.readAll());

    const NotesAction decided = action(*folder, meta.exportBaseName(), text, previous,
                                       [&](const QString& name) { return readNote(name, *folder); });
    if (decided.kind != NotesAction::Kind::write)
        return;
    try {
        // The new note is written before the old one is removed, so a failed write leaves the old
        // copy in place. The record comes last and so names a file that has been written.
        AtomicFile::write(*folder + u'/' + decided.file, text.toUtf8());
        if (decided.removing)
            QFile::remove(*folder + u'/' + *decided.removing);
        AtomicFile::write(record, NotesCopy{*folder, decided.file, contentDigest(text)}.encode());
    } catch (const FileError& e) {
        AppLog::error(u"notes copy "_s + meta.id + u": "_s + QString::fromStdString(e.what()));
        model.setNotesError(QCoreApplication::translate("NotesFolder", "没能写进笔记文件夹：") + e.userText());
        return;
    }
    model.setNotesError(std::nullopt);
    AppLog::info(u"notes copy "_s + meta.id + u" → "_s + decided.file +
                 (decided.removing ? u" (was "_s + *decided.removing + u")"_s : QString()));
}

bool setNotesFolder(AppModel& model, const std::optional<QString>& folder)
{
    const auto previousFolder = RecordingPrefs::notesFolder();
    // Read as the raw string, so that a failed save can put back exactly what was stored.
    const auto previousSince = RecordingPrefs::string(RecordingPrefs::Keys::notesSince);
    std::optional<QDateTime> since;
    if (folder) {
        since = QDateTime::currentDateTime();
        // A recording begun at 10:00 with the folder chosen at 10:20 gives 10:00 as the date, and
        // isDue then accepts it.
        if (const auto running = model.recorder().current(); running && running->createdAt < *since)
            since = running->createdAt;
    }
    const bool savedFolder = RecordingPrefs::setNotesFolder(folder);
    const bool savedSince = RecordingPrefs::setNotesSince(since);
    if (!savedFolder || !savedSince) {
        // Kept for this run only it would be gone at the next start: the choice as it was.
        RecordingPrefs::setNotesFolder(previousFolder);
        RecordingPrefs::setString(RecordingPrefs::Keys::notesSince, previousSince);
        AppLog::error(u"notes folder not saved: the settings file cannot be written"_s);
        return false;
    }
    model.setNotesError(std::nullopt);
    AppLog::info(u"notes folder: "_s + folder.value_or(u"off"_s));
    model.raiseRevision();
    return true;
}

void copyEarlierRecordings(AppModel& model)
{
    // Year 1 lies before all recordings, so isDue accepts each of them and earlierRecordingCount
    // falls to 0.
    RecordingPrefs::setNotesSince(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    model.raiseRevision();
    model.refreshAllOutputs();
}

int earlierRecordingCount(const AppModel& model)
{
    const auto since = RecordingPrefs::notesSince();
    if (!RecordingPrefs::notesFolder() || !since)
        return 0;
    return int(std::count_if(model.sessions().begin(), model.sessions().end(), [&](const SessionMeta& meta) {
        // The strict "<" is the counterpart of the ">=" in isDue: a recording is either due or
        // counted here, not both.
        return meta.state == SessionMeta::State::ready && meta.createdAt < *since;
    }));
}

}  // namespace NotesFolder
