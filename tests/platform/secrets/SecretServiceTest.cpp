#include "platform/secrets/SecretStore.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>

#include "support/KeyringBus.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// One private bus for the whole run, made the session bus before anything uses one.
KeyringBus* bus = nullptr;

class BusEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        bus = new KeyringBus;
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
    QDBusMessage call = QDBusMessage::createMethodCall(keyringName, u"/org/freedesktop/secrets"_s,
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
        EXPECT_TRUE(sees(u"org.orlatch.MonitorProbe"_s));
    }
    ~Monitor()
    {
        process_.terminate();
        process_.waitForFinished(10'000);
    }
    QByteArray captured()
    {
        // What the store sent has reached the monitor once a later call of ours has.
        EXPECT_TRUE(sees(u"org.orlatch.MonitorProbeAfter"_s));
        return captured_;
    }

private:
    // Makes a call that names `probe` and waits until the monitor shows it.
    bool sees(const QString& probe)
    {
        return QTest::qWaitFor(
            [&] {
                bus->connection().interface()->isServiceRegistered(probe);
                captured_ += process_.readAllStandardOutput();
                return captured_.contains(probe.toUtf8());
            },
            10'000);
    }

    QProcess process_;
    QByteArray captured_;
};

} // namespace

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
        store->write(u"A"_s, u"sk-alpha-2"_s); // replaced, not added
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
    bus->startKeyring(); // running already, so that only the transport is under test
    const auto store = makeSecretStore();
    ASSERT_TRUE(store->isAvailable());
    Monitor monitor;
    store->write(u"C"_s, QString::fromUtf8(secret));
    EXPECT_EQ(store->read(u"C"_s), QString::fromUtf8(secret));
    const QByteArray seen = monitor.captured();
    ASSERT_TRUE(seen.contains("CreateItem")); // the monitor saw the save
    ASSERT_TRUE(seen.contains("GetSecret") || seen.contains("GetSecrets"));
    EXPECT_FALSE(seen.contains(secret));
}

TEST(SecretServiceTest, ALockedKeyringRefusesWithoutAsking)
{
    const auto store = makeSecretStore();
    store->write(u"D"_s, u"sk-delta"_s);
    QDBusMessage lock = QDBusMessage::createMethodCall(keyringName, u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s, u"Lock"_s);
    lock << QVariant::fromValue(
        QList<QDBusObjectPath>{QDBusObjectPath(u"/org/freedesktop/secrets/collection/login"_s)});
    ASSERT_EQ(bus->connection().call(lock).type(), QDBusMessage::ReplyMessage);
    EXPECT_THROW(store->read(u"D"_s), SecretError);
    EXPECT_THROW(store->write(u"E"_s, u"sk-echo"_s), SecretError);
    EXPECT_THROW(store->remove(u"D"_s), SecretError);
    bus->stopKeyring(); // the next test's keyring starts unlocked
}
