/*
 * Gives tests a D-Bus session bus of their own and a notification server on it that records what
 * it is sent. PrivateBus writes a configuration, runs dbus-daemon and reads its address;
 * NotificationServer connects there, takes the standard name and answers calls from its slots.
 * NotificationBus puts the two together with a connection for the app, and takes them down in
 * reverse. Setup failures are added to the running test and show in isRunning or isRegistered.
 */
#include "NotificationServer.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;

}  // namespace

// With a service folder given, the bus can start the programs described there on demand; without
// one it has none to start.
PrivateBus::PrivateBus(const QString& serviceDir)
{
    const QString config = dir_.filePath(u"bus.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write the bus configuration";
        return;
    }
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + QFile::encodeName(dir_.path()) + R"(</listen>
  <auth>EXTERNAL</auth>
)" + (serviceDir.isEmpty() ? QByteArray() : "  <servicedir>" + QFile::encodeName(serviceDir) + "</servicedir>\n") + R"(  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    // Closed before the daemon starts, so that the whole text is on disk when it is read.
    file.close();
    // Without --nofork the daemon would leave this process, and the destructor would have nothing
    // to end.
    daemon_.start(u"dbus-daemon"_s, {u"--config-file="_s + config, u"--nofork"_s, u"--nosyslog"_s,
                                     u"--print-address=1"_s});
    if (!daemon_.waitForStarted(10'000)) {
        ADD_FAILURE() << "dbus-daemon did not start";
        return;
    }
    QByteArray out;
    QDeadlineTimer deadline(20'000);
    // The address counts as complete at its newline; the loop also ends at the deadline or when
    // the daemon exits.
    while (!out.contains('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running) {
        daemon_.waitForReadyRead(int(deadline.remainingTime()));
        out += daemon_.readAllStandardOutput();
    }
    address_ = QString::fromUtf8(out.trimmed());
    if (address_.isEmpty())
        ADD_FAILURE() << "dbus-daemon gave no address: " << daemon_.readAllStandardError().toStdString();
}

PrivateBus::~PrivateBus()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(10'000)) {
            daemon_.kill();
            daemon_.waitForFinished(5'000);
        }
    }
}

// The name identifies the connection within the whole program, so two connections open together
// need different names.
QDBusConnection PrivateBus::connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

NotificationServer::NotificationServer(const PrivateBus& bus) : connection_(bus.connect(u"notification-server"_s))
{
    // The object is registered before the name, so whoever sees the name appear can call it at
    // once. A failed step skips the rest.
    registered_ = connection_.isConnected()
                  && connection_.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
                  && connection_.registerService(service);
}

NotificationServer::~NotificationServer()
{
    connection_.unregisterService(service);
    connection_.unregisterObject(objectPath);
    // Frees the connection name, so that a later server gets a fresh connection to its own bus.
    QDBusConnection::disconnectFromBus(connection_.name());
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int expireTimeout)
{
    // A server keeps the id of the notice it replaces.
    const uint id = replacesId != 0 ? replacesId : nextId_++;
    // Keeps both the id asked for and the id given. Replacing 5 gives 5 again and uses up no new
    // number.
    calls_.push_back(Call{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    return id;
}

// The first recorded call with this summary, or null. The pointer leads into the list, so use it
// before more calls come in.
const NotificationServer::Call* NotificationServer::find(const QString& summary) const
{
    for (const Call& c : calls_)
        if (c.summary == summary)
            return &c;
    return nullptr;
}

QStringList NotificationServer::GetCapabilities()
{
    // Counted before the answer, so a failed question counts too.
    ++capabilityQueries_;
    if (!capabilities_)
        sendErrorReply(QDBusError::Failed, u"going away"_s);
    // After an error reply Qt does not send the returned value, so the empty list never reaches
    // the caller.
    return capabilities_.value_or(QStringList());
}

// D-Bus sends the returned name first and then the reference parameters in their order.
QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = u"Orlatch tests"_s;
    version = u"1.0"_s;
    specVersion = u"1.2"_s;
    return u"test-notifier"_s;
}

// Reason 3 says that the notice was closed by a call.
void NotificationServer::CloseNotification(uint id) { close(id, 3); }

// The id is not checked, so tests can click notices that were closed or never existed.
void NotificationServer::click(uint id, const QString& action)
{
    // The interface has the same name as the service, so one constant serves for both.
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, service, u"ActionInvoked"_s);
    signal << id << action;
    connection_.send(signal);
}

void NotificationServer::close(uint id, uint reason)
{
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, service, u"NotificationClosed"_s);
    signal << id << reason;
    connection_.send(signal);
}

// Callers have to check for a fatal failure, as a failed ASSERT returns from here with the later
// members unset.
void NotificationBus::startNotifications()
{
    bus = std::make_unique<PrivateBus>();
    ASSERT_TRUE(bus->isRunning());
    server = std::make_unique<NotificationServer>(*bus);
    ASSERT_TRUE(server->isRegistered());
    connection = std::make_unique<QDBusConnection>(bus->connect(u"app"_s));
}

void NotificationBus::stopNotifications()
{
    // The connection is missing when the start stopped early.
    if (connection)
        QDBusConnection::disconnectFromBus(connection->name());
    connection.reset();
    // Before the bus, because the server's destructor still gives its name back there.
    server.reset();
    bus.reset();
}
