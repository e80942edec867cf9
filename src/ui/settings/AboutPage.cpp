/*
 * Supplies the about page's texts and passes its buttons on to the services held by the settings
 * pane. Saving the log is the one action with state of its own: saveLog checks the request, then
 * runSaveLog marks the save as running, writes in the background and returns to publish either an
 * error text or the saved path. Services are looked up through the pane at each use, and the
 * update checker and the model are tested for null there.
 */
#include "ui/settings/AboutPage.h"

#include "app/model/AppModel.h"
#include "base/AtomicFile.h"
#include "base/Background.h"
#include "base/FileError.h"
#include "base/Paths.h"
#include "core/AppLog.h"
#include "core/AppRelease.h"
#include "platform/system/MachineInfo.h"
#include "services/AppVersion.h"
#include "services/UpdateChecker.h"
#include "services/UpdateSite.h"
#include "ui/settings/SettingsPane.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QPointer>

using namespace Qt::StringLiterals;

AboutPage::AboutPage(SettingsPane& pane) : QObject(&pane), pane_(pane)
{
    // checking() reads the checker's own state, so the checker's signal is passed on as changed to
    // have the property read again.
    if (UpdateChecker* updates = pane_.services().updates)
        connect(updates, &UpdateChecker::isCheckingChanged, this, &AboutPage::changed);
}

QString AboutPage::versionText(const QString& version, const std::optional<QString>& releaseDate)
{
    // The text is dereferenced only once AppRelease::date accepts it; a missing or rejected date
    // leaves the bare version.
    if (AppRelease::date(releaseDate))
        return version + u" · "_s + *releaseDate;
    return version;
}

QString AboutPage::versionLine() const
{
    return tr("版本 %1").arg(versionText(AppRelease::version(), AppRelease::releaseDateText()));
}

QString AboutPage::description() const
{
    return tr("把你听的分享、课程和会议录下来，\n在这台电脑上转成文字，再整理成总结和报告。");
}

QString AboutPage::legalLine() const
{
    return tr("© 2026 Orlatch。录音和文字都存在你自己的电脑上；所用开源软件的许可见「开源许可」。");
}

bool AboutPage::checking() const
{
    return pane_.services().updates && pane_.services().updates->isChecking();
}

// The C locale keeps the digits the same whatever locale the desktop uses, so the file name stays
// plain.
QString AboutPage::logFileDate() { return QLocale::c().toString(QDate::currentDate(), u"yyyy-MM-dd"_s); }

QUrl AboutPage::suggestedLogFile() const
{
    return QUrl::fromLocalFile(Paths::saveFolder() + u"/Orlatch log "_s + logFileDate() + u".txt"_s);
}

QString AboutPage::logMessage() const
{
    return tr("日志记录了 Orlatch 做了什么、哪里出了错，不含录音内容和接口密钥。遇到问题时把这个文件附在邮件里发给我们。");
}

void AboutPage::checkForUpdates()
{
    // The check shows its own answer; the button stays usable while it runs.
    if (UpdateChecker* updates = pane_.services().updates)
        updates->checkNow();
}

void AboutPage::openReleaseNotes()
{
    if (UpdateChecker* updates = pane_.services().updates)
        updates->openReleaseNotes();
}

void AboutPage::contactSupport()
{
    const auto url = SupportMail::url(AppVersion::current(), MachineInfo::systemRelease());
    const SettingsServices& services = pane_.services();
    if (url && services.openMail && services.openMail(*url))
        return;
    // No mail program took it: the address goes to the clipboard, silently.
    if (services.copyText)
        services.copyText(UpdateSite::supportAddress());
}

void AboutPage::saveLog(const QUrl& file)
{
    // One save at a time: a second request while one runs, or a URL that is no local file, is
    // dropped without a signal.
    if (!file.isLocalFile() || savingLog_)
        return;
    runSaveLog(file.toLocalFile());
}

// The path is taken by value because the coroutine still needs it after saveLog has returned.
QCoro::Task<> AboutPage::runSaveLog(QString path)
{
    // The page can be destroyed during the wait, so it is watched from here and tested before any
    // member is touched again.
    const QPointer<AboutPage> self(this);
    savingLog_ = true;
    saveError_.clear();
    emit changed();
    // Waiting for the log's queue and writing the file both happen off the main thread.
    auto writing = inBackground([path]() -> QString {
        try {
            // Mode 0600 lets only the file's owner read and write it.
            AtomicFile::write(path, AppLog::exportText(AppLog::header()).toUtf8(), 0600);
            return {};
        } catch (const FileError& e) {
            // The failure travels back as text; an empty string means the file was written.
            return e.userText() + u' ' + e.reason();
        }
    });
    const QString failure = co_await std::move(writing);
    if (!self)
        co_return;
    // Cleared before the result is looked at, so a failed save can be tried again.
    savingLog_ = false;
    saveError_ = failure;
    emit changed();
    if (!failure.isEmpty())
        co_return;
    if (AppModel* model = pane_.services().model)
        model->services().desktop->reveal(path);
    emit logSaved(path);
}

void AboutPage::dismissSaveError()
{
    if (saveError_.isEmpty())
        return;
    saveError_.clear();
    emit changed();
}

void AboutPage::showNotices() { pane_.setShowsNotices(true); }
