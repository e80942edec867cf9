#include "platform/power/SleepInhibitor.h"

#include "SystemBusTest.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtCore/qtestsupport_core.h>


using namespace Qt::StringLiterals;

using SleepInhibitorTest = SystemBusTest;

namespace {

// The what/mode pairs of the locks logind says are held, in order.
std::optional<QStringList> held(const PrivateBus& bus)
{
    const auto locks = LoginManager::askHeld(bus);
    if (!locks)
        return std::nullopt;
    QStringList pairs;
    for (const Inhibitor& lock : *locks)
        pairs << lock.what + u' ' + lock.mode;
    pairs.sort();
    return pairs;
}

}  // namespace

// The machine stays awake but for a suspend the user asks for: a block lock on
// "sleep" would refuse that suspend, so sleep is only delayed.
TEST_F(SleepInhibitorTest, KeepsTheMachineFromIdlingAndDelaysASuspendWhileItLives)
{
    startManager();
    auto inhibitor = std::make_unique<SleepInhibitor>(u"Orlatch"_s, u"Orlatch is recording"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor->holdsIdleLock() && inhibitor->holdsSleepLock(); }, 10'000));
    EXPECT_EQ(held(*bus), (QStringList{u"idle block"_s, u"sleep delay"_s}));
    for (const LoginManager::Call& call : manager->calls()) {
        EXPECT_EQ(call.who, u"Orlatch"_s);
        EXPECT_EQ(call.why, u"Orlatch is recording"_s);
    }

    inhibitor.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return held(*bus) == QStringList{}; }, 10'000));
}

// On logind's announcement the work is saved while the suspend still waits;
// then the delay lock goes, and it is back after the machine woke.
TEST_F(SleepInhibitorTest, ASuspendWaitsForTheSaveAndTheDelayIsTakenAgainOnResume)
{
    startManager();
    SleepInhibitor inhibitor(u"Orlatch"_s, u"Orlatch is recording"_s);
    ASSERT_TRUE(inhibitor.isListening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.holdsIdleLock() && inhibitor.holdsSleepLock(); }, 10'000));
    const LoginManager::Call delay = manager->calls(u"sleep"_s, u"delay"_s).at(0);
    int saves = 0;
    bool heldWhileSaving = false;
    QObject::connect(&inhibitor, &SleepInhibitor::sleepStarting, [&] {
        ++saves;
        heldWhileSaving = manager->isHeld(delay);
    });
    int wakes = 0;
    QObject::connect(&inhibitor, &SleepInhibitor::resumed, [&] { ++wakes; });

    // Another peer's announcement is no suspend. Its call to the bus returns
    // only once the bus has passed that signal on.
    QDBusConnection stranger = bus->connect(u"stranger"_s);
    QDBusMessage fake = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
                                                   u"PrepareForSleep"_s);
    fake << true;
    ASSERT_TRUE(stranger.send(fake));
    ASSERT_TRUE(stranger.interface()->registeredServiceNames().isValid());

    manager->announceSleep(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves > 0; }, 10'000));
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(heldWhileSaving);
    EXPECT_TRUE(QTest::qWaitFor([&] { return held(*bus) == QStringList{u"idle block"_s}; }, 10'000));

    manager->announceSleep(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes > 0; }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return held(*bus) == QStringList{u"idle block"_s, u"sleep delay"_s}; }, 10'000));
    EXPECT_EQ(manager->calls(u"sleep"_s, u"delay"_s).size(), 2u);
    EXPECT_EQ(saves, 1);
    QDBusConnection::disconnectFromBus(u"stranger"_s);
}

TEST_F(SleepInhibitorTest, GoneBeforeTheAnswerLeavesNoLockBehind)
{
    startManager();
    auto inhibitor = std::make_unique<SleepInhibitor>(u"Orlatch"_s, u"Orlatch is recording"_s);
    inhibitor.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->calls().size() == 2; }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return held(*bus) == QStringList{}; }, 10'000));
}

TEST_F(SleepInhibitorTest, WithoutLogindOrABusOnlyTheLocksAreMissing)
{
    for (const bool withBus : {true, false}) {
        SCOPED_TRACE(withBus ? "no logind" : "no bus");
        if (!withBus)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orlatch-bus");
        SleepInhibitor inhibitor(u"Orlatch"_s, u"Orlatch is recording"_s);
        EXPECT_EQ(inhibitor.isListening(), withBus);
        QStringList reasons;
        QObject::connect(&inhibitor, &SleepInhibitor::failed, [&](const QString& why) { reasons << why; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return reasons.size() == 2; }, 10'000));
        EXPECT_FALSE(reasons.contains(QString()));
        EXPECT_FALSE(inhibitor.holdsIdleLock());
        EXPECT_FALSE(inhibitor.holdsSleepLock());
    }
}
