// The screen kept on: the desktop's screen saver against a stand-in on a
// private bus, the X server's saver on a private Xvfb.

#include "platform/power/ScreenAwake.h"

#include "NotificationServer.h"
#include "ScreenSaverStandIn.h"
#include "platform/hotkeys/XServer.h"

#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct SaverState {
    bool on = false;
    quint32 idle = 0;  // ms since the last input
};

// The X server's saver as another client sees it.
std::optional<SaverState> saverOf(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    std::optional<SaverState> out;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (auto* r = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr)) {
            out = SaverState{r->state == XCB_SCREENSAVER_STATE_ON, r->ms_since_user_input};
            free(r);
        }
    }
    xcb_disconnect(c);
    return out;
}

// The saver comes on after a second without input, starting now.
void saverAfterASecond(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    xcb_set_screen_saver(c, 1, 0, XCB_BLANKING_PREFERRED, XCB_EXPOSURES_ALLOWED);
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

class ScreenAwakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        app = std::make_unique<QDBusConnection>(bus->connect(u"app"_s));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(u"app"_s);
        app.reset();
        bus.reset();
    }
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> app;
};

TEST_F(ScreenAwakeTest, TheDesktopsSaverIsHeldBackWhileItLives)
{
    for (const auto kind : {ScreenSaverStandIn::Kind::freedesktop, ScreenSaverStandIn::Kind::gnome}) {
        SCOPED_TRACE(kind == ScreenSaverStandIn::Kind::gnome ? "GNOME's session manager" : "org.freedesktop.ScreenSaver");
        ScreenSaverStandIn saver(*bus, kind);
        ASSERT_TRUE(saver.isRegistered());
        {
            ScreenAwake awake(*app, u"Orlatch"_s, u"Orlatch is recording the screen"_s, QByteArray(":none"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return awake.holdsDesktop(); }, 10'000));
            ASSERT_EQ(saver.inhibits().size(), 1u);
            EXPECT_EQ(saver.inhibits()[0].who, u"Orlatch"_s);
            EXPECT_EQ(saver.inhibits()[0].why, u"Orlatch is recording the screen"_s);
            if (kind == ScreenSaverStandIn::Kind::gnome) {
                EXPECT_EQ(saver.inhibits()[0].flags, 8u) << "GNOME's \"not idle\"";
            }
            EXPECT_EQ(saver.held(), 1);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return saver.held() == 0; }, 10'000)) << "given back when it goes";
    }

    // Gone before the desktop answered: the late cookie is given back all the same.
    ScreenSaverStandIn saver(*bus);
    {
        ScreenAwake awake(*app, u"Orlatch"_s, u"quick"_s, QByteArray(":none"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.inhibits().size() == 1; }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saver.held() == 0; }, 10'000));
}

TEST_F(ScreenAwakeTest, WithoutADesktopSaverItSaysSo)
{
    ScreenAwake awake(*app, u"Orlatch"_s, u"why"_s, QByteArray(":none"));
    std::optional<QString> failure;
    QObject::connect(&awake, &ScreenAwake::failed, [&](const QString& why) { failure = why; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 10'000));
    EXPECT_FALSE(awake.holdsDesktop());
}

// The X server's saver (and its power saving, on the same timer) stays off while held.
TEST_F(ScreenAwakeTest, TheXServersSaverIsSuspendedWhileItLives)
{
    XServer x;
    ASSERT_TRUE(x.isRunning());
    {
        ScreenAwake awake(*app, u"Orlatch"_s, u"why"_s, x.display());
        ASSERT_TRUE(QTest::qWaitFor([&] { return awake.holdsX11(); }, 10'000));
        saverAfterASecond(x.display());
        // Well past its second without input, the saver has not come on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return saverOf(x.display()).value_or(SaverState{}).idle >= 3000; }, 20'000));
        EXPECT_FALSE(saverOf(x.display())->on);
    }
    saverAfterASecond(x.display());
    EXPECT_TRUE(QTest::qWaitFor([&] { return saverOf(x.display()).value_or(SaverState{}).on; }, 20'000))
        << "back to the desktop's own timing once it went";
}

}  // namespace
