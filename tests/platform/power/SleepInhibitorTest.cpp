#include "platform/power/SleepInhibitor.h"

#include "SystemBusTest.h"

#include <QtCore/qtestsupport_core.h>

using namespace Qt::StringLiterals;

using SleepInhibitorTest = SystemBusTest;

TEST_F(SleepInhibitorTest, HoldsTheLockWhileItLivesAndEndsItWhenItGoes)
{
    startManager();
    auto inhibitor = std::make_unique<SleepInhibitor>(u"Orlatch"_s, u"Orlatch is recording"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor->isHeld(); }, 10'000));
    ASSERT_EQ(manager->calls().size(), 1u);
    const LoginManager::Call call = manager->calls().front();
    EXPECT_EQ(call.what, u"sleep:idle"_s);
    EXPECT_EQ(call.who, u"Orlatch"_s);
    EXPECT_EQ(call.why, u"Orlatch is recording"_s);
    EXPECT_EQ(call.mode, u"block"_s);
    EXPECT_TRUE(manager->isHeld(call));

    inhibitor.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isHeld(call); }, 10'000));
}

TEST_F(SleepInhibitorTest, GoneBeforeTheAnswerLeavesNoLockBehind)
{
    startManager();
    auto inhibitor = std::make_unique<SleepInhibitor>(u"Orlatch"_s, u"Orlatch is recording"_s);
    inhibitor.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->calls().empty(); }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isHeld(manager->calls().front()); }, 10'000));
}

TEST_F(SleepInhibitorTest, WithoutLogindOnlyTheLockIsMissing)
{
    SleepInhibitor inhibitor(u"Orlatch"_s, u"Orlatch is recording"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.failure().has_value(); }, 10'000));
    EXPECT_FALSE(inhibitor.isHeld());
    EXPECT_FALSE(inhibitor.failure()->isEmpty());
}

TEST_F(SleepInhibitorTest, WithoutABusTheFailureIsReported)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orlatch-bus");
    SleepInhibitor inhibitor(u"Orlatch"_s, u"Orlatch is recording"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitor.failure().has_value(); }, 10'000));
    EXPECT_FALSE(inhibitor.isHeld());
}
