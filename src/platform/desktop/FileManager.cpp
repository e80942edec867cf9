#include "platform/desktop/FileManager.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace FileManager {

namespace {

const QString service = u"org.freedesktop.FileManager1"_s;

void openWith(const FolderOpener& openFolder, const QString& path)
{
    const QString folder = folderToOpen(path);
    if (openFolder)
        openFolder(folder);
    else
        QProcess::startDetached(u"xdg-open"_s, {folder});  // one argument; no shell sees the path
}

}  // namespace

QString folderToOpen(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void showItem(const QString& path, const QDBusConnection& bus, FolderOpener openFolder)
{
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
        openWith(openFolder, path);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, u"/org/freedesktop/FileManager1"_s, service, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, path, openFolder] {
        if (watcher->isError())
            openWith(openFolder, path);
        watcher->deleteLater();
    });
}

}  // namespace FileManager
