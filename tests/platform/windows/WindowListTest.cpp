/*
 * Checks the window list against a live X server with openbox running on it, and against displays
 * that have no server or no window manager. One server and one manager serve the whole fixture
 * suite, while each test maps windows of its own through separate X connections. The manager acts
 * some time after a request, so the tests poll until the state they need shows and assert on the
 * rest afterwards. The current desktop is shared state too, so the test that switches it also
 * switches it back.
 */
#include "platform/windows/WindowList.h"
#include "support/ScopedEnv.h"

#include "TestWindow.h"
#include "XServer.h"

#include <QtCore/qtestsupport_core.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

class WindowListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // If the server doesn't come up, the manager stays null, and SetUp turns that into a
        // failure of each test rather than a crash here.
        server = new XServer;
        if (server->isRunning())
            manager = new WindowManager(server->display());
    }
    static void TearDownTestSuite()
    {
        // The manager goes first because it is a client of the server's display.
        delete manager;
        delete server;
        manager = nullptr;
        server = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use both
        // pointers unchecked.
        ASSERT_TRUE(server->isRunning());
        ASSERT_TRUE(manager && manager->isRunning()) << "needs openbox";
        ASSERT_TRUE(manager->waitUntilManaging());
    }

    // Reads a fresh list on each call, so polling sees current state. An empty result means either
    // that there is no list or that the window isn't in it.
    static std::optional<WindowInfo> find(quint32 id)
    {
        const auto list = WindowList(server->display()).windows();
        if (!list)
            return std::nullopt;
        for (const WindowInfo& w : *list) {
            if (w.id == id)
                return w;
        }
        return std::nullopt;
    }
    // The list runs front to back, so a smaller index is nearer the front; -1 means not listed.
    static qsizetype indexOf(const QList<WindowInfo>& list, quint32 id)
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).id == id)
                return i;
        }
        return -1;
    }
    // Waiting for false still needs the window to be listed: one that has vanished from the list
    // satisfies neither value and runs into the 10 s limit.
    static bool waitOnScreen(quint32 id, bool onScreen)
    {
        return QTest::qWaitFor([&] {
            const auto w = find(id);
            return w && w->onScreen == onScreen;
        }, 10'000);
    }

    static XServer* server;
    static WindowManager* manager;
};

XServer* WindowListTest::server = nullptr;
WindowManager* WindowListTest::manager = nullptr;

}  // namespace

TEST(WindowListWithoutManagerTest, NoDisplayOrNoWindowManagerGivesNoList)
{
    const WindowList nowhere(":65000");
    EXPECT_FALSE(nowhere.windows().has_value());
    EXPECT_FALSE(nowhere.canReadWindowTitles());
    EXPECT_FALSE(nowhere.isWindowOnScreen(1));

    XServer bare;
    ASSERT_TRUE(bare.isRunning());
    TestWindow w(bare.display(), {.title = u"Zoom Meeting"_s});
    ASSERT_TRUE(w.isValid());
    w.map();
    const WindowList list(bare.display());
    EXPECT_FALSE(list.windows().has_value());  // the list is unknown, not empty
    // Reading titles needs only a server that answers, not a window manager.
    EXPECT_TRUE(list.canReadWindowTitles());

    // On Wayland the X server that answers is XWayland's: it shows its own X11 windows only.
    const ScopedEnv wayland("XDG_SESSION_TYPE", "wayland");
    // The list object was made before the variable was set, so its changed answer below shows that
    // the session type isn't fixed at construction.
    EXPECT_TRUE(WindowList::isWaylandSession());
    EXPECT_FALSE(list.canReadWindowTitles());
}

TEST_F(WindowListTest, ListsManagedWindowsFrontToBackWithTheirProperties)
{
    TestWindow back(server->display(),
                    {.title = u"Zoom Meeting · 周会"_s, .appClass = u"Zoom"_s, .pid = 4242, .geometry = {60, 80, 400, 300}});
    TestWindow front(server->display(), {.title = u"Notes"_s, .appClass = u"Notes"_s, .geometry = {300, 200, 200, 150}});
    ASSERT_TRUE(back.isValid() && front.isValid());
    back.map();
    // Waiting here before mapping the second window settles which of the two was mapped last, and
    // the stacking check below rests on that.
    ASSERT_TRUE(waitOnScreen(back.id(), true));
    front.map();
    ASSERT_TRUE(waitOnScreen(front.id(), true));
    // The frame extents come once the manager has framed the window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto w = find(back.id());
        return w && w->frame.height() > w->client.height();
    }, 30'000)) << "openbox adds a title bar";

    const auto list = WindowList(server->display()).windows();
    ASSERT_TRUE(list.has_value());
    const qsizetype b = indexOf(*list, back.id()), f = indexOf(*list, front.id());
    ASSERT_GE(b, 0);
    ASSERT_GE(f, 0);
    EXPECT_LT(f, b) << "the window mapped last is in front";

    const WindowInfo& w = list->at(b);
    EXPECT_EQ(w.pid, 4242);
    EXPECT_EQ(w.title, u"Zoom Meeting · 周会"_s);
    EXPECT_EQ(w.appClass, u"Zoom"_s);
    EXPECT_EQ(w.client.size(), QSize(400, 300));
    EXPECT_TRUE(w.frame.contains(w.client)) << "frame includes the client";
    // With a title bar on top, the client area itself starts lower than y = 80.
    EXPECT_EQ(w.frame.topLeft(), QPoint(60, 80)) << "the program's position is the frame's";
    EXPECT_TRUE(w.onScreen);
    EXPECT_EQ(w.layer, WindowList::layerNormal);
    EXPECT_EQ(list->at(f).pid, 0) << "no _NET_WM_PID";
    EXPECT_TRUE(WindowList(server->display()).isWindowOnScreen(back.id()));

    back.setTitle(u"Renamed"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find(back.id()) && find(back.id())->title == u"Renamed"_s; }, 30'000));
}

TEST_F(WindowListTest, MinimisedOrOnAnotherDesktopIsListedButNotOnScreen)
{
    TestWindow minimised(server->display(), {.title = u"Minimised"_s});
    TestWindow elsewhere(server->display(), {.title = u"Elsewhere"_s});
    ASSERT_TRUE(minimised.isValid() && elsewhere.isValid());
    minimised.map();
    elsewhere.map();
    ASSERT_TRUE(waitOnScreen(minimised.id(), true));
    ASSERT_TRUE(waitOnScreen(elsewhere.id(), true));

    ASSERT_TRUE(server->xdotool({u"windowminimize"_s, QString::number(minimised.id())}));
    EXPECT_TRUE(waitOnScreen(minimised.id(), false));
    EXPECT_FALSE(WindowList(server->display()).isWindowOnScreen(minimised.id()));

    // Desktops count from 0 and the tests run on desktop 0, so 1 is the second one.
    ASSERT_TRUE(server->xdotool({u"set_desktop_for_window"_s, QString::number(elsewhere.id()), u"1"_s}));
    EXPECT_TRUE(waitOnScreen(elsewhere.id(), false));
    EXPECT_FALSE(WindowList(server->display()).isWindowOnScreen(elsewhere.id()));
    ASSERT_TRUE(server->xdotool({u"set_desktop_for_window"_s, QString::number(elsewhere.id()), u"0"_s}));
    EXPECT_TRUE(waitOnScreen(elsewhere.id(), true));

    // X resource ids keep their top three bits clear; this value has two of them set, so no window
    // can have it.
    EXPECT_FALSE(WindowList(server->display()).isWindowOnScreen(0x7fffffff)) << "no such window";
}

TEST_F(WindowListTest, DocksAndWindowsKeptAboveAreNotOnTheNormalLayer)
{
    struct Case {
        const char* name;
        TestWindow::Options options;
        int layer;
    };
    const Case cases[] = {
        {"normal", {.title = u"normal"_s}, WindowList::layerNormal},
        {"above", {.title = u"above"_s, .above = true}, WindowList::layerAbove},
        {"dock", {.title = u"dock"_s, .geometry = {0, 0, 640, 24}, .dock = true}, WindowList::layerDock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow w(server->display(), c.options);
        ASSERT_TRUE(w.isValid());
        w.map();
        ASSERT_TRUE(waitOnScreen(w.id(), true));
        // The manager writes the window's state after it maps it: waited for, not read once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return find(w.id())->layer == c.layer; }, 30'000)) << find(w.id())->layer;
    }
}

TEST_F(WindowListTest, ThreadsReadTheListAtOnce)
{
    TestWindow w(server->display(), {.title = u"Shared"_s});
    ASSERT_TRUE(w.isValid());
    w.map();
    ASSERT_TRUE(waitOnScreen(w.id(), true));

    // One const object is shared by all the threads, so its reads must not disturb each other.
    const WindowList list(server->display());
    std::atomic<int> found = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                const auto windows = list.windows();
                // The threads only count successes; the verdict comes after the joins, on the main
                // thread.
                if (windows && indexOf(*windows, w.id()) >= 0 && list.isWindowOnScreen(w.id()))
                    ++found;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // 4 threads times 10 rounds: a single failed read leaves the count below 40.
    EXPECT_EQ(found.load(), 40);
}

TEST_F(WindowListTest, AWindowKeptOnAllDesktopsStaysOnScreenWhenTheDesktopChanges)
{
    TestWindow sticky(server->display(), {.title = u"Card"_s});
    TestWindow plain(server->display(), {.title = u"Plain"_s});
    ASSERT_TRUE(sticky.isValid() && plain.isValid());
    const WindowList list(server->display());
    // Asked before the window manager has it, as a panel does right after showing.
    sticky.map();
    EXPECT_TRUE(list.keepOnAllDesktops(sticky.id()));
    // The plain window is the control: once it has left the screen, the desktop switch has taken
    // effect, and the single check of the sticky window means something.
    plain.map();
    ASSERT_TRUE(waitOnScreen(sticky.id(), true));
    ASSERT_TRUE(waitOnScreen(plain.id(), true));

    ASSERT_TRUE(server->xdotool({u"set_desktop"_s, u"1"_s}));
    EXPECT_TRUE(waitOnScreen(plain.id(), false));
    EXPECT_TRUE(find(sticky.id())->onScreen);
    // Later tests share this manager and expect their new windows on the current desktop, so the
    // switch is undone and waited for.
    ASSERT_TRUE(server->xdotool({u"set_desktop"_s, u"0"_s}));
    EXPECT_TRUE(waitOnScreen(plain.id(), true));
    EXPECT_FALSE(WindowList(":65000").keepOnAllDesktops(sticky.id()));
}
