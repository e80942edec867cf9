/*
 * Brings up a private desktop stack for a test and takes it down again. The constructor builds one
 * environment, then starts the bus, PipeWire, WirePlumber and, if wanted, mutter and the portal,
 * with waits between the steps; the first wait that fails is named in failure_ and ends the start.
 * Programs get env_ and are kept in processes_, whose first entry must be the bus, as the teardown
 * relies on it. The destructor restores the caller's variables, then ends the programs, the bus's
 * other clients and finally the bus.
 */
#include "support/WaylandSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtCore/qtestsupport_core.h>

#include <csignal>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString busName = u"org.freedesktop.DBus"_s;
const QString busPath = u"/org/freedesktop/DBus"_s;

bool alive(qint64 pid) { return QFileInfo::exists(u"/proc/"_s + QString::number(pid)); }

// The processes whose parent is `pid`, from /proc.
std::vector<qint64> childrenOf(qint64 pid)
{
    std::vector<qint64> out;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid …": the name may hold spaces and parentheses.
        const qsizetype close = line.lastIndexOf(')');
        // Starts after the last parenthesis and its space: "12 (a b) S 7 1" becomes "S 7 1", so
        // field 0 is the state and field 1 the parent, 7.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            out.push_back(child);
    }
    return out;
}

// Every pid is asked to end before any is waited for, and all share one limit of five seconds.
// Once that has run out, the pids still alive get SIGKILL without another wait.
void endAll(const std::set<qint64>& pids)
{
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), SIGTERM);
    QDeadlineTimer deadline(5000);
    for (const qint64 pid : pids) {
        while (alive(pid) && !deadline.hasExpired())
            QThread::msleep(10);
        if (alive(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
}

}  // namespace

WaylandSession::WaylandSession(QSize monitor, bool desktop) : monitor_(monitor)
{
    const QString run = dir_.filePath(u"run"_s);
    // The XDG rules want the runtime folder open to its owner alone, hence the mode 0700 once it
    // is made.
    QDir().mkpath(run);
    ::chmod(QFile::encodeName(run).constData(), 0700);
    for (const char* sub : {"config", "data", "state", "cache"})
        QDir().mkpath(dir_.filePath(QString::fromLatin1(sub)));

    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove(u"DISPLAY"_s);
    env_.insert(u"XDG_RUNTIME_DIR"_s, run);
    env_.insert(u"XDG_CONFIG_HOME"_s, dir_.filePath(u"config"_s));
    env_.insert(u"XDG_DATA_HOME"_s, dir_.filePath(u"data"_s));
    env_.insert(u"XDG_STATE_HOME"_s, dir_.filePath(u"state"_s));
    env_.insert(u"XDG_CACHE_HOME"_s, dir_.filePath(u"cache"_s));
    // The portal picks its backend by this name.
    env_.insert(u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s);
    env_.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    // A bare name is looked up in XDG_RUNTIME_DIR, so the socket is run/wayland-orlatch, the file
    // that the wait for mutter looks for.
    env_.insert(u"WAYLAND_DISPLAY"_s, u"wayland-orlatch"_s);
    env_.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + run + u"/bus"_s);
    env_.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    env_.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);  // the session's settings die with it

    // The session bus, with the system's service files: the portal starts on demand.
    start(u"dbus-daemon"_s, {u"--session"_s, u"--address=unix:path="_s + run + u"/bus"_s, u"--nofork"_s,
                             u"--nopidfile"_s, u"--nosyslog"_s});
    if (!waitFor([&] { return QFileInfo::exists(run + u"/bus"_s); }, 10'000)) {
        failure_ = u"dbus-daemon"_s;
        return;
    }
    start(u"pipewire"_s, {});
    if (!waitFor([&] { return QFileInfo::exists(run + u"/pipewire-0"_s); }, 10'000)) {
        failure_ = u"pipewire"_s;
        return;
    }
    start(u"wireplumber"_s, {});
    if (!desktop) {
        running_ = waitForSessionManager();
        if (!running_)
            failure_ = u"wireplumber"_s;
        return;
    }
    // mutter takes the size as width x height: the default monitor gives "1280x720".
    const QString size = QString::number(monitor.width()) + u'x' + QString::number(monitor.height());
    start(u"mutter"_s, {u"--headless"_s, u"--wayland"_s, u"--no-x11"_s, u"--virtual-monitor"_s, size,
                        u"--wayland-display=wayland-orlatch"_s});
    // Both signs are needed: the bus name for screen casts and the socket for Wayland clients, and
    // one can appear before the other.
    if (!waitFor([&] { return hasName(u"org.gnome.Mutter.ScreenCast"_s) && QFileInfo::exists(run + u"/wayland-orlatch"_s); },
                 30'000)) {
        failure_ = u"mutter"_s;
        return;
    }
    // The first call starts the portal and its GNOME backend.
    const bool portal = waitFor(
        [&] {
            // Each try gets a fresh connection. It is dropped by name below, as connectToBus would
            // otherwise hand back the old one.
            QDBusConnection bus = QDBusConnection::connectToBus(env_.value(u"DBUS_SESSION_BUS_ADDRESS"_s),
                                                                u"orlatch-session-probe"_s);
            QDBusMessage get = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                              u"/org/freedesktop/portal/desktop"_s,
                                                              u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
            // Reading a property of the ScreenCast interface proves more than the portal's name on
            // the bus: an error reply makes waitFor try again.
            get << u"org.freedesktop.portal.ScreenCast"_s << u"version"_s;
            const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
            QDBusConnection::disconnectFromBus(u"orlatch-session-probe"_s);
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        30'000);
    if (!portal) {
        failure_ = u"xdg-desktop-portal with its GNOME backend"_s;
        return;
    }
    // WirePlumber was started before mutter but is checked only now, so its start overlaps with
    // the desktop's.
    if (!waitForSessionManager()) {
        failure_ = u"wireplumber"_s;
        return;
    }
    running_ = true;
}

WaylandSession::~WaylandSession()
{
    // Everything this process may still hold of the session goes first.
    for (const auto& [name, value] : saved_) {
        // An empty optional means that the variable was not set before enter(), so it is removed
        // rather than left as an empty string.
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    // Our own programs but the bus, newest first, then what the bus started, then the bus.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        // The last entry in reverse order is the bus. It has to outlive this loop, because
        // endBusClients() asks it who is still connected.
        if (it + 1 == processes_.rend())
            break;
        QProcess& p = **it;
        if (p.state() != QProcess::NotRunning && p.program() != u"dbus-daemon"_s) {
            p.terminate();
            if (!p.waitForFinished(5000)) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    }
    endBusClients();
    // The document portal mounts a FUSE file system here, and dir_ cannot delete its folder while
    // that is mounted. The space after the path keeps a longer name such as run/doc2 from
    // matching.
    const QString doc = dir_.filePath(u"run/doc"_s);
    QFile mounts(u"/proc/mounts"_s);
    if (mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(QFile::encodeName(doc) + ' '))
        QProcess::execute(u"fusermount3"_s, {u"-u"_s, u"-z"_s, doc});
    if (!processes_.empty()) {
        QProcess& bus = *processes_.front();
        bus.terminate();
        if (!bus.waitForFinished(5000)) {
            bus.kill();
            bus.waitForFinished(5000);
        }
    }
}

void WaylandSession::enter()
{
    // DISPLAY is listed although env_ lacks it: that is how it comes to be unset below.
    for (const QString& name : {u"XDG_RUNTIME_DIR"_s, u"XDG_CURRENT_DESKTOP"_s, u"XDG_SESSION_TYPE"_s,
                                u"WAYLAND_DISPLAY"_s, u"DBUS_SESSION_BUS_ADDRESS"_s, u"DISPLAY"_s}) {
        const QByteArray key = name.toLatin1();
        // Only the first call saves a value; a second enter() would otherwise record the session's
        // own variables as the ones to restore.
        if (!saved_.count(key))
            saved_[key] = qEnvironmentVariableIsSet(key.constData()) ? std::optional(qgetenv(key.constData()))
                                                                     : std::nullopt;
        if (env_.contains(name))
            qputenv(key.constData(), env_.value(name).toLocal8Bit());
        else
            qunsetenv(key.constData());
    }
}

QProcess* WaylandSession::start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env_);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The log is named after the program without its folder, so "/usr/bin/x" writes x.log, with
    // stderr merged in. Appending keeps the output of an earlier start.
    process->setStandardOutputFile(dir_.filePath(QFileInfo(program).fileName() + u".log"_s), QIODevice::Append);
    process->start(program, arguments);
    process->waitForStarted(10'000);
    // A program that failed to start is kept too; the constructor notices when its wait runs out.
    // The returned pointer stays valid as the vector grows and lasts as long as the session.
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

QProcess* WaylandSession::run(const QString& program, const QStringList& arguments)
{
    // Unlike start(), this leaves the output on its pipes for the caller to read.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env_);
    process->start(program, arguments);
    process->waitForStarted(10'000);
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

std::optional<quint32> WaylandSession::nodeNamed(const QString& name) const
{
    QProcess dump;
    dump.setProcessEnvironment(env_);
    dump.start(u"pw-dump"_s, {});
    if (!dump.waitForFinished(10'000))
        return std::nullopt;
    // Output that is not a JSON array gives an empty one, hence nullopt. Among several nodes of
    // that name the first listed wins.
    for (const QJsonValue& object : QJsonDocument::fromJson(dump.readAllStandardOutput()).array()) {
        const QJsonObject o = object.toObject();
        if (o.value(u"info"_s).toObject().value(u"props"_s).toObject().value(u"node.name"_s).toString() == name)
            return quint32(o.value(u"id"_s).toInt());
    }
    return std::nullopt;
}

QProcess* WaylandSession::approveShare(const QString& window)
{
    QStringList arguments{QStringLiteral(ORLATCH_TESTS_SUPPORT_DIR) + u"/screen-share-dialog.py"_s, u"share"_s};
    if (!window.isEmpty())
        arguments << window;
    return run(u"/usr/bin/python3"_s, arguments);
}

QProcess* WaylandSession::cancelShare()
{
    return run(u"/usr/bin/python3"_s,
               {QStringLiteral(ORLATCH_TESTS_SUPPORT_DIR) + u"/screen-share-dialog.py"_s, u"cancel"_s});
}

bool WaylandSession::waitForSessionManager()
{
    // The session manager links the stream nodes once it is a client of PipeWire.
    return waitFor(
        [&] {
            QProcess list;
            list.setProcessEnvironment(env_);
            list.start(u"pw-cli"_s, {u"ls"_s, u"Client"_s});
            // A pw-cli that hangs counts as not ready, and the next try starts a new one.
            return list.waitForFinished(5000) && list.readAllStandardOutput().contains("WirePlumber");
        },
        10'000);
}

bool WaylandSession::waitFor(const std::function<bool()>& ready, int milliseconds)
{
    // The condition is tried before the clock is read, so one that already holds succeeds even
    // with a limit of 0. The limit is checked only between tries: one that blocks for 5 seconds
    // can overrun it by that much.
    QDeadlineTimer deadline(milliseconds);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool WaylandSession::hasName(const QString& name) const
{
    QDBusConnection bus =
        QDBusConnection::connectToBus(env_.value(u"DBUS_SESSION_BUS_ADDRESS"_s), u"orlatch-session-names"_s);
    QDBusMessage ask = QDBusMessage::createMethodCall(busName, busPath, busName, u"NameHasOwner"_s);
    ask << name;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 5000);
    QDBusConnection::disconnectFromBus(u"orlatch-session-names"_s);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().constFirst().toBool();
}

void WaylandSession::endBusClients()
{
    if (processes_.empty() || processes_.front()->state() == QProcess::NotRunning)
        return;
    const qint64 busPid = processes_.front()->processId();
    std::set<qint64> pids;
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(env_.value(u"DBUS_SESSION_BUS_ADDRESS"_s), u"orlatch-session-end"_s);
        const QDBusReply<QStringList> names =
            bus.call(QDBusMessage::createMethodCall(busName, busPath, busName, u"ListNames"_s), QDBus::Block, 5000);
        if (names.isValid()) {
            for (const QString& name : names.value()) {
                // Names with a colon are the unique ones, one per connection; the well-known names
                // are aliases of these and would only ask about the same processes again.
                if (!name.startsWith(u':'))
                    continue;
                QDBusMessage ask = QDBusMessage::createMethodCall(busName, busPath, busName,
                                                                  u"GetConnectionUnixProcessID"_s);
                ask << name;
                const QDBusReply<uint> pid = bus.call(ask, QDBus::Block, 5000);
                // The bus is left for the destructor, and this process is itself a client through
                // the connection above.
                if (pid.isValid() && qint64(pid.value()) != busPid && qint64(pid.value()) != qint64(::getpid()))
                    pids.insert(pid.value());
            }
        }
        QDBusConnection::disconnectFromBus(u"orlatch-session-end"_s);
    }
    // Each is this session's: a client of its private bus, or started by that bus (and theirs).
    std::set<qint64> ending = pids;
    for (const qint64 child : childrenOf(busPid))
        ending.insert(child);
    // Goes over a copy so that one level is added: with the bus at 100, its child 200 and that
    // one's child 300 are ended, but children of 300 are sought only if it was already in the set.
    for (const qint64 pid : std::set<qint64>(ending))
        for (const qint64 grandchild : childrenOf(pid))
            ending.insert(grandchild);
    ending.erase(qint64(::getpid()));
    endAll(ending);
}
