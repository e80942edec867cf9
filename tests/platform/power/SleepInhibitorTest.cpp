#include "platform/power/SleepInhibitor.h"

#include "LoginManager.h"
#include "NotificationServer.h"

#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class SleepInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        const QByteArray old = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        hadAddress = !old.isNull();
        oldAddress = old;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toUtf8());
    }
    void TearDown() override
    {
        if (hadAddress)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", oldAddress);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        manager.reset();
        bus.reset();
    }
    void startManager()
    {
        manager = std::make_unique<LoginManager>(*bus);
        ASSERT_TRUE(manager->isRegistered());
    }

    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<LoginManager> manager;
    bool hadAddress = false;
    QByteArray oldAddress;
};

}  // namespace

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
