/*
 * Shows an item in the file manager over D-Bus, or else opens its folder. showItem() makes the
 * ShowItems call if the service is registered on the bus; if it is not, or if the call fails,
 * openWith() passes the folder to the caller's opener or to openPath(), which starts xdg-open. The
 * optional answered callback travels along whichever path is taken.
 */
#include "platform/desktop/FileManager.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace FileManager {

namespace {

const QString service = u"org.freedesktop.FileManager1"_s;

void openWith(const FolderOpener& openFolder, const QString& path, const Answer& answered)
{
    const QString folder = folderToOpen(path);
    if (!openFolder) {
        openPath(folder, answered);
        return;
    }
    // The opener returns nothing, so its run counts as shown whatever came of it.
    openFolder(folder);
    if (answered)
        answered(true);
}

}  // namespace

void openPath(const QString& path, Answer answered)
{
    // One argument; no shell sees the path. xdg-open may stay until the application it
    // started ends, so it is never waited for; it goes when it ends.
    auto* process = new QProcess;
    process->setProgram(u"xdg-open"_s);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Shared by both handlers below, so that the caller gets at most one answer however many
    // signals the process emits.
    auto once = std::make_shared<bool>(false);
    const auto answer = [once, answered](bool ok) {
        if (*once)
            return;
        *once = true;
        if (answered)
            answered(ok);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A program that never started emits no finished signal, so the answer and the cleanup
        // happen here. Other errors are left to the finished handler; a crash arrives there as
        // something other than NormalExit and answers false.
        if (error == QProcess::FailedToStart) {
            answer(false);
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    process->start();
}

QString folderToOpen(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void showItem(const QString& path, const QDBusConnection& bus, FolderOpener openFolder, Answer answered)
{
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
        openWith(openFolder, path, answered);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, u"/org/freedesktop/FileManager1"_s, service, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The watcher has no parent and deletes itself in the handler. The callbacks are copied into
    // the lambda, so what they refer to must live until the reply or the 5000 ms timeout.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, path, openFolder, answered] {
        if (watcher->isError())
            openWith(openFolder, path, answered);
        else if (answered)
            answered(true);
        watcher->deleteLater();
    });
}

}  // namespace FileManager
