#include "platform/secrets/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/Testing.h"

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

const QString secretsName = u"org.freedesktop.secrets"_s;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A session bus of the test's own on which a real gnome-keyring-daemon is
// activatable, as on a desktop where nothing has started the keyring yet. The
// daemon unlocks its login keyring with a known password from a file.
class PrivateBus {
public:
    PrivateBus()
    {
        const QByteArray root = QFile::encodeName(dir_.path());
        QDir(dir_.path()).mkpath(u"services"_s);
        QDir(dir_.path()).mkpath(u"home"_s);
        QDir(dir_.path()).mkpath(u"run"_s);
        QFile::setPermissions(dir_.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(dir_.filePath(u"password"_s), "test-password");
        writeFile(dir_.filePath(u"keyring.sh"_s), "#!/bin/sh\nexport HOME=" + root + "/home XDG_RUNTIME_DIR=" + root +
                                                      "/run XDG_DATA_HOME=" + root +
                                                      "/home/data\n"
                                                      "exec gnome-keyring-daemon --foreground --unlock "
                                                      "--components=secrets < " + root + "/password\n");
        QFile::setPermissions(dir_.filePath(u"keyring.sh"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(dir_.filePath(u"services/org.freedesktop.secrets.service"_s),
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" + root + "/keyring.sh\n");
        writeFile(dir_.filePath(u"bus.conf"_s), R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + root + R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" + root + R"(/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        daemon_.start(u"dbus-daemon"_s, {u"--config-file="_s + dir_.filePath(u"bus.conf"_s), u"--nofork"_s,
                                         u"--nosyslog"_s, u"--print-address=1"_s});
        EXPECT_TRUE(daemon_.waitForStarted(10'000));
        QByteArray out;
        const QDeadlineTimer deadline(20'000);
        while (!out.contains('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running) {
            daemon_.waitForReadyRead(int(deadline.remainingTime()));
            out += daemon_.readAllStandardOutput();
        }
        address_ = QString::fromUtf8(out.trimmed());
        EXPECT_FALSE(address_.isEmpty());
    }
    ~PrivateBus()
    {
        stopKeyring();
        daemon_.terminate();
        if (!daemon_.waitForFinished(10'000))
            daemon_.kill();
    }
    const QString& address() const { return address_; }

    QDBusConnection connection() { return QDBusConnection::connectToBus(address_, u"test"_s); }

    bool keyringRuns() { return connection().interface()->isServiceRegistered(secretsName).value(); }

    // The keyring the bus started for this test, ended by its pid; the next call starts a fresh one.
    void stopKeyring()
    {
        const auto pid = connection().interface()->servicePid(secretsName);
        if (!pid.isValid() || pid.value() == 0)
            return;
        ::kill(pid_t(pid.value()), SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !keyringRuns(); }, 10'000));
    }
    void startKeyring() { EXPECT_TRUE(connection().interface()->startService(secretsName).isValid()); }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// One private bus for the whole run, made the session bus before anything uses one.
PrivateBus* bus = nullptr;

class BusEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        bus = new PrivateBus;
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    }
    void TearDown() override
    {
        delete bus;
        bus = nullptr;
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

// Paths of the keyring's items of one account, asked over the bus (no secrets).
QList<QDBusObjectPath> itemsOf(const QString& account)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage call = QDBusMessage::createMethodCall(secretsName, u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s, u"SearchItems"_s);
    call << QVariant::fromValue(QMap<QString, QString>{{u"application"_s, u"orlatch"_s}, {u"account"_s, account}});
    const QDBusMessage reply = bus->connection().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)) +
           qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
}

// Every message on the bus, as it travels, through dbus-monitor's raw capture.
class Monitor {
public:
    Monitor()
    {
        process_.start(u"dbus-monitor"_s, {u"--address"_s, bus->address(), u"--binary"_s});
        EXPECT_TRUE(process_.waitForStarted(10'000));
        // Ready once it has seen a call of ours.
        const QString probe = u"org.orlatch.MonitorProbe"_s;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                bus->connection().interface()->isServiceRegistered(probe);
                captured_ += process_.readAllStandardOutput();
                return captured_.contains(probe.toUtf8());
            },
            10'000));
    }
    ~Monitor()
    {
        process_.terminate();
        process_.waitForFinished(10'000);
    }
    QByteArray captured()
    {
        // What the store sent has reached the monitor once a later call of ours has.
        const QString probe = u"org.orlatch.MonitorProbeAfter"_s;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                bus->connection().interface()->isServiceRegistered(probe);
                captured_ += process_.readAllStandardOutput();
                return captured_.contains(probe.toUtf8());
            },
            10'000));
        return captured_;
    }

private:
    QProcess process_;
    QByteArray captured_;
};

}  // namespace

TEST(SecretServiceTest, AKeyringNotYetRunningIsStartedAndKeepsTheSecrets)
{
    bus->stopKeyring();
    ASSERT_FALSE(bus->keyringRuns());
    {
        const auto store = makeSecretStore();
        ASSERT_TRUE(store->isAvailable());
        EXPECT_FALSE(store->read(u"A"_s));
        store->write(u"A"_s, u"sk-alpha-密钥"_s);
        store->write(u"B"_s, u"sk-beta"_s);
        store->write(u"A"_s, u"sk-alpha-2"_s);  // replaced, not added
        EXPECT_EQ(itemsOf(u"A"_s).size(), 1);
    }
    // A fresh store, as after a restart of the app, reads what was kept.
    const auto store = makeSecretStore();
    EXPECT_EQ(store->read(u"A"_s), u"sk-alpha-2"_s);
    EXPECT_EQ(store->read(u"B"_s), u"sk-beta"_s);
    store->remove(u"A"_s);
    EXPECT_FALSE(store->read(u"A"_s));
    EXPECT_TRUE(itemsOf(u"A"_s).isEmpty());
    EXPECT_EQ(store->read(u"B"_s), u"sk-beta"_s);
    store->remove(u"nothing there"_s);
}

TEST(SecretServiceTest, TheSecretDoesNotCrossTheBusInClear)
{
    const QByteArray secret = "sk-clear-marker-4b1d9e";
    bus->startKeyring();  // running already, so that only the transport is under test
    const auto store = makeSecretStore();
    ASSERT_TRUE(store->isAvailable());
    Monitor monitor;
    store->write(u"C"_s, QString::fromUtf8(secret));
    EXPECT_EQ(store->read(u"C"_s), QString::fromUtf8(secret));
    const QByteArray seen = monitor.captured();
    ASSERT_TRUE(seen.contains("CreateItem"));  // the monitor saw the save
    ASSERT_TRUE(seen.contains("GetSecret") || seen.contains("GetSecrets"));
    EXPECT_FALSE(seen.contains(secret));
}

TEST(SecretServiceTest, ALockedKeyringRefusesWithoutAsking)
{
    const auto store = makeSecretStore();
    store->write(u"D"_s, u"sk-delta"_s);
    QDBusMessage lock = QDBusMessage::createMethodCall(secretsName, u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s, u"Lock"_s);
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(u"/org/freedesktop/secrets/collection/login"_s)});
    ASSERT_EQ(bus->connection().call(lock).type(), QDBusMessage::ReplyMessage);
    EXPECT_THROW(store->read(u"D"_s), SecretError);
    EXPECT_THROW(store->write(u"E"_s, u"sk-echo"_s), SecretError);
    EXPECT_THROW(store->remove(u"D"_s), SecretError);
    bus->stopKeyring();  // the next test's keyring starts unlocked
}
