/*
 * Shows and changes the folder that notes are copied into. The chosen folder lives in
 * RecordingPrefs and is read again by each getter, so this object holds only the refusal text and
 * the flag of a running check. A pick goes from chooseFolder() to choose(), which tests the folder
 * in the background and then hands it to NotesFolder::setNotesFolder(). Changes in the app model
 * are relayed as changed, so the count of earlier recordings and the copy error are read again.
 */
#include "ui/settings/NotesFolderSection.h"

#include "app/model/AppModel.h"
#include "base/Background.h"
#include "base/Paths.h"
#include "exchange/NotesFolder.h"
#include "services/RecordingPrefs.h"
#include "ui/settings/SettingsPane.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

enum class FolderCheck { usable, notFolder, notWritable };

// Written into for real: permissions alone do not tell a read-only disk.
FolderCheck checkNotesFolder(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return FolderCheck::notFolder;
    // open() creates a file under a unique name, and the destructor removes it again on return, so
    // the check leaves nothing behind.
    QTemporaryFile probe(path + u"/.orlatch-XXXXXX"_s);
    return probe.open() ? FolderCheck::usable : FolderCheck::notWritable;
}

}  // namespace

// The pane's services must hold a model, and it must outlive this section, which keeps a reference
// to it.
NotesFolderSection::NotesFolderSection(SettingsPane& pane, QObject* parent)
    : QObject(parent), model_(*pane.services().model)
{
    connect(&model_, &AppModel::revisionChanged, this, &NotesFolderSection::changed);
    connect(&model_, &AppModel::sessionsChanged, this, &NotesFolderSection::changed);
    connect(&model_, &AppModel::notesErrorChanged, this, &NotesFolderSection::changed);
}

bool NotesFolderSection::hasFolder() const { return RecordingPrefs::notesFolder().has_value(); }

QString NotesFolderSection::folderPath() const { return RecordingPrefs::notesFolder().value_or(QString()); }

QString NotesFolderSection::folderName() const
{
    const QString path = QDir::cleanPath(folderPath());
    // "/home/me/notes/" is cleaned to "/home/me/notes" and shows "notes"; the root "/" has no file
    // name and shows as the path itself.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QUrl NotesFolderSection::startFolder() const
{
    if (const auto folder = RecordingPrefs::notesFolder())
        return QUrl::fromLocalFile(*folder);
    return QUrl::fromLocalFile(Paths::saveFolder());
}

int NotesFolderSection::earlierCount() const { return NotesFolder::earlierRecordingCount(model_); }

QString NotesFolderSection::earlierLabel() const { return tr("以前的 %n 条录音", nullptr, earlierCount()); }

QString NotesFolderSection::copyError() const { return model_.notesError().value_or(QString()); }

void NotesFolderSection::chooseFolder(const QUrl& folder)
{
    if (!folder.isLocalFile() || checking_)
        return;
    // choose() runs up to its first co_await before it returns, so checking_ is already set when
    // another pick arrives and the guard above drops it.
    choose(QDir::cleanPath(folder.toLocalFile()));
}

QCoro::Task<> NotesFolderSection::choose(QString path)
{
    const QPointer<NotesFolderSection> self(this);
    choiceError_.clear();
    checking_ = true;
    emit changed();
    auto checking = inBackground([path] { return checkNotesFolder(path); });
    const FolderCheck check = co_await std::move(checking);
    // The section may be destroyed while the check runs; after that no member may be touched.
    if (!self)
        co_return;
    checking_ = false;
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    switch (check) {
    case FolderCheck::notFolder:
        choiceError_ = tr("「%1」不是一个文件夹，笔记文件夹没有改。").arg(name);
        break;
    case FolderCheck::notWritable:
        choiceError_ = tr("「%1」写不进去，笔记文件夹没有改：换一个能存文件的文件夹。").arg(name);
        break;
    case FolderCheck::usable:
        if (!NotesFolder::setNotesFolder(model_, path))
            choiceError_ = tr("没能记住「%1」：设置文件写不进去，笔记文件夹没有改。").arg(name);
        break;
    }
    emit changed();
}

void NotesFolderSection::openFolder()
{
    if (const auto folder = RecordingPrefs::notesFolder())
        model_.services().desktop->open(*folder);
}

void NotesFolderSection::stop()
{
    choiceError_.clear();
    if (!NotesFolder::setNotesFolder(model_, std::nullopt))
        choiceError_ = tr("没能停用：设置文件写不进去。");
    emit changed();
}

void NotesFolderSection::copyEarlier() { NotesFolder::copyEarlierRecordings(model_); }
