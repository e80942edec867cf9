/*
 * Tests ShutdownWatch against the played logind on the fixture's private system bus. The tests
 * check the lock from both sides, through the watch's own state and through the manager's pipe,
 * and wait by serving events because the manager answers on the same thread. The last test leaves
 * the manager out to see how the failure is reported.
 */
#include "platform/power/ShutdownWatch.h"

#include "SystemBusTest.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtCore/qtestsupport_core.h>

using namespace Qt::StringLiterals;

using ShutdownWatchTest = SystemBusTest;

TEST_F(ShutdownWatchTest, TheDelayLockIsHeldWhileAskedForAndGivenBack)
{
    startManager();
    ShutdownWatch watch(u"Orlatch"_s, u"Saving the recording"_s);
    watch.setDelaying(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.holdsLock(); }, 10'000));
    watch.setDelaying(true);  // already held: nothing asked again
    // These are copies, so calls[0] can still be checked after the second lock has been recorded.
    const auto calls = manager->calls(u"shutdown"_s, u"delay"_s);
    // Counting the unfiltered calls as well shows that no lock of another kind was asked for.
    ASSERT_EQ(manager->calls().size(), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, u"Orlatch"_s);
    EXPECT_EQ(calls[0].why, u"Saving the recording"_s);
    EXPECT_TRUE(manager->isHeld(calls[0]));

    watch.setDelaying(false);
    EXPECT_FALSE(watch.isDelaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isHeld(calls[0]); }, 10'000));

    // Taken again for the next piece of work.
    watch.setDelaying(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.holdsLock(); }, 10'000));
    // The manager keeps the returned lock's record, so the second request makes two.
    EXPECT_EQ(manager->calls(u"shutdown"_s, u"delay"_s).size(), 2u);
}

TEST_F(ShutdownWatchTest, OnlyLogindsAnnouncementsArrive)
{
    startManager();
    ShutdownWatch watch(u"Orlatch"_s, u"Saving the recording"_s);
    ASSERT_TRUE(watch.isListening());
    QStringList heard;
    QObject::connect(&watch, &ShutdownWatch::shutdownStarting, [&] { heard << u"starting"_s; });
    QObject::connect(&watch, &ShutdownWatch::shutdownCancelled, [&] { heard << u"cancelled"_s; });

    // Another peer says the same thing first. Its call to the bus returns only
    // once the bus has passed that signal on to whoever it was for.
    QDBusConnection stranger = bus->connect(u"stranger"_s);
    // Path, interface and member match logind's signal, so only the sender tells the two apart.
    QDBusMessage fake = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
                                                   u"PrepareForShutdown"_s);
    fake << true;
    ASSERT_TRUE(stranger.send(fake));
    ASSERT_TRUE(stranger.interface()->registeredServiceNames().isValid());

    // The cancellation goes first to tell the real signals from the fake one, which says true. Had
    // the fake got through, the list would begin with "starting" instead of "cancelled".
    manager->announceShutdown(false);
    manager->announceShutdown(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 10'000));
    EXPECT_EQ(heard, (QStringList{u"cancelled"_s, u"starting"_s}));
    QDBusConnection::disconnectFromBus(u"stranger"_s);
}

TEST_F(ShutdownWatchTest, WithoutLogindOrABusTheLockFails)
{
    // The pass with a bus must come first, since the other one overwrites the bus address and the
    // loop does not restore it.
    for (const bool withBus : {true, false}) {
        SCOPED_TRACE(withBus ? "no logind" : "no bus");
        if (!withBus)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orlatch-bus");
        ShutdownWatch watch(u"Orlatch"_s, u"Saving the recording"_s);
        // Without logind the watch still listens, as that takes only a bus; the lock is what
        // fails.
        EXPECT_EQ(watch.isListening(), withBus);
        QString reason;
        // Connected before the lock is asked for, so that a failure reported at once is heard too.
        QObject::connect(&watch, &ShutdownWatch::lockFailed, [&](const QString& why) { reason = why; });
        watch.setDelaying(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !reason.isEmpty(); }, 10'000));
        EXPECT_FALSE(watch.holdsLock());
    }
}
