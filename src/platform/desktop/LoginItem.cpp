#include "platform/desktop/LoginItem.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The keys of the [Desktop Entry] group; other groups (actions) are skipped.
QHash<QString, QString> desktopEntry(const QByteArray& text)
{
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]"_s;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inEntry || line.startsWith(u'#') || eq <= 0)
            continue;
        keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

}  // namespace

LoginItem::LoginItem(QString entryPath, QString executable)
    : path_(std::move(entryPath)), executable_(std::move(executable))
{
}

LoginItem LoginItem::mainApp() { return LoginItem(defaultPath(), QCoreApplication::applicationFilePath()); }

QString LoginItem::defaultPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + u"/.config"_s;
    return config + u"/autostart/orlatch.desktop"_s;
}

LoginItem::Status LoginItem::status() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const auto keys = desktopEntry(file.read(64 * 1024));
    const bool off = keys.value(u"Hidden"_s) == u"true"_s || keys.value(u"X-GNOME-Autostart-enabled"_s) == u"false"_s;
    if (off || keys.value(u"Type"_s) != u"Application"_s || keys.value(u"Exec"_s).isEmpty())
        return Status::notRegistered;
    return Status::enabled;
}

void LoginItem::registerItem() const
{
    // A line break in the path would end the Exec key and start one of its own.
    if (executable_.contains(u'\n') || executable_.contains(u'\r'))
        throw FileError(path_, u"the program's path holds a line break"_s);
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError(folder, u"the folder could not be made"_s);
    AtomicFile::write(path_, entryText(executable_), 0644);
}

void LoginItem::unregisterItem() const
{
    // unlink() takes the name away in one step: the session finds the whole entry or none.
    if (::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT)
        throw FileError(path_, QString::fromLocal8Bit(std::strerror(errno)));
}

QString LoginItem::execQuoted(const QString& path)
{
    // Inside the quotes ", `, $ and \ take a backslash; the value then escapes each
    // backslash once more, and a percent sign is doubled so it is no field code.
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u"\\"_s, u"\\\\"_s);
    quoted.replace(u"%"_s, u"%%"_s);
    return u'"' + quoted + u'"';
}

QByteArray LoginItem::entryText(const QString& executable)
{
    QString text = u"[Desktop Entry]\n"_s
                   u"Type=Application\n"_s
                   u"Name=Orlatch\n"_s
                   u"Comment=Records talks, classes and meetings and turns them into notes\n"_s
                   u"Icon=orlatch\n"_s
                   u"Terminal=false\n"_s
                   u"X-GNOME-Autostart-enabled=true\n"_s;
    text += u"Exec="_s + execQuoted(executable) + u'\n';
    return text.toUtf8();
}
