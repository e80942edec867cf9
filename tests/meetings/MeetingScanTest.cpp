#include "meetings/MeetingScan.h"

#include "platform/audio/AppFolders.h"
#include "platform/windows/WindowList.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "TestWindow.h"
#include "XServer.h"

#include <QProcess>
#include <QtCore/qtestsupport_core.h>

#include <memory>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// A desktop with a window manager, and apps of the test's own: each a desktop
// entry whose program (a copy of sleep) runs while the test needs it.
class MeetingScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new XServer;
        if (server->isRunning())
            manager = new WindowManager(server->display());
    }
    static void TearDownTestSuite()
    {
        delete manager;
        delete server;
        manager = nullptr;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning());
        ASSERT_TRUE(manager && manager->isRunning()) << "needs openbox";
        display = std::make_unique<ScopedEnv>("DISPLAY", server->display());
        ASSERT_TRUE(manager->waitUntilManaging());
        apps = std::make_unique<AppFolders>(home.path());
    }
    void TearDown() override
    {
        for (auto& p : running) {
            p->kill();
            p->waitForFinished(5'000);
        }
    }

    // An app: its entry's path; `pid` gets the process id of its running program.
    QString app(const QString& id, const QString& name, qint64* pid = nullptr)
    {
        const QString program = apps->program(home.path(u"opt/"_s + id + u"/"_s + id.toLower()), u"/usr/bin/sleep"_s);
        const QString path = apps->entry(apps->system(), id + u".desktop"_s, name, program);
        if (pid) {
            auto p = std::make_unique<QProcess>();
            p->start(program, {u"600"_s});
            EXPECT_TRUE(p->waitForStarted());
            *pid = p->processId();
            running.push_back(std::move(p));
        }
        return path;
    }
    std::unique_ptr<TestWindow> window(qint64 pid, const QString& title, QRect geometry = {40, 40, 800, 600})
    {
        auto w = std::make_unique<TestWindow>(server->display(),
                                              TestWindow::Options{.title = title, .pid = pid, .geometry = geometry});
        EXPECT_TRUE(w->isValid());
        w->map();
        EXPECT_TRUE(onScreen(w->id(), true));
        // Framed: its frame extents are known, so every later read gives the same frame.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame(w->id()).height() > geometry.height(); }, 30'000));
        return w;
    }
    static bool onScreen(quint32 id, bool on)
    {
        return QTest::qWaitFor([&] {
            const auto list = WindowList().windows();
            if (!list)
                return false;
            for (const WindowInfo& w : *list) {
                if (w.id == id)
                    return w.onScreen == on;
            }
            return false;
        }, 10'000);
    }
    static QRect frame(quint32 id)
    {
        for (const WindowInfo& w : WindowList().windows().value_or(QList<WindowInfo>{})) {
            if (w.id == id)
                return w.frame;
        }
        return {};
    }

    TempHome home;
    std::unique_ptr<AppFolders> apps;
    std::unique_ptr<ScopedEnv> display;
    std::vector<std::unique_ptr<QProcess>> running;

    static XServer* server;
    static WindowManager* manager;
};

XServer* MeetingScanTest::server = nullptr;
WindowManager* MeetingScanTest::manager = nullptr;

}  // namespace

TEST_F(MeetingScanTest, OnlyThisAppsOwnInputGivesNothingAndReadsNoWindowList)
{
    const QString own = app(u"orlatch"_s, u"Orlatch"_s);
    int reads = 0;
    const auto counted = [&] {
        ++reads;
        return MeetingScan::windowsByApp();
    };
    EXPECT_TRUE(MeetingScan::scan({own}, counted, true).isEmpty());
    EXPECT_TRUE(MeetingScan::scan({}, counted, true).isEmpty());
    EXPECT_EQ(reads, 0);

    qint64 pid = 0;
    const QString zoom = app(u"us.zoom.Zoom"_s, u"Zoom Workplace"_s, &pid);
    EXPECT_EQ(MeetingScan::scan({own, zoom}, counted, true).size(), 1);
    EXPECT_EQ(reads, 1);
}

TEST_F(MeetingScanTest, AMeetingAppsWindowIsItsLargestVisibleOrdinaryOne)
{
    qint64 pid = 0;
    const QString zoom = app(u"us.zoom.Zoom"_s, u"Zoom Workplace"_s, &pid);

    auto small = window(pid, u"Chat"_s, {10, 10, 150, 100});
    auto medium = window(pid, u"Zoom"_s, {20, 20, 500, 400});
    auto large = window(pid, u"Zoom Meeting"_s, {30, 30, 900, 600});
    auto elsewhere = window(pid, u"Wide"_s, {0, 0, 1000, 700});
    ASSERT_TRUE(server->xdotool({u"set_desktop_for_window"_s, QString::number(elsewhere->id()), u"1"_s}));
    ASSERT_TRUE(onScreen(elsewhere->id(), false));
    QList<MeetingScan::Meeting> meetings = MeetingScan::scan({zoom});
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0], (MeetingScan::Meeting{zoom, u"us.zoom.Zoom"_s, u"Zoom"_s, frame(large->id())}));
    EXPECT_EQ(meetings[0].key(), zoom + u"\nZoom"_s);

    // Two of one size: the first in the window list (the front one) wins.
    auto twin = window(pid, u"Zoom Meeting"_s, {60, 60, 900, 600});
    meetings = MeetingScan::scan({zoom});
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].window, frame(twin->id()));

    // All minimised: still a meeting, with no window.
    for (const auto* w : {small.get(), medium.get(), large.get(), twin.get()}) {
        ASSERT_TRUE(server->xdotool({u"windowminimize"_s, QString::number(w->id())}));
        ASSERT_TRUE(onScreen(w->id(), false));
    }
    meetings = MeetingScan::scan({zoom});
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0], (MeetingScan::Meeting{zoom, u"us.zoom.Zoom"_s, u"Zoom"_s, std::nullopt}));
}

TEST_F(MeetingScanTest, ABrowserMeetingIsFoundFromItsFirstMeetingTitle)
{
    qint64 pid = 0;
    const QString firefox = app(u"firefox"_s, u"Firefox"_s, &pid);
    auto page = window(pid, u"Inbox — Mozilla Firefox"_s);
    EXPECT_TRUE(MeetingScan::scan({firefox}).isEmpty()) << "ordinary pages are no meeting";

    auto teams = window(pid, u"Weekly | Microsoft Teams — Mozilla Firefox"_s, {50, 50, 700, 500});
    auto meet = window(pid, u"Meet - abc-defg-hij — Mozilla Firefox"_s, {60, 60, 700, 500});
    QList<MeetingScan::Meeting> meetings = MeetingScan::scan({firefox});
    ASSERT_EQ(meetings.size(), 1) << "one meeting per browser";
    EXPECT_EQ(meetings[0], (MeetingScan::Meeting{firefox, u"firefox"_s, u"Google Meet"_s, frame(meet->id())}));

    // The first meeting window is on another desktop: named from its title, with no window.
    ASSERT_TRUE(server->xdotool({u"set_desktop_for_window"_s, QString::number(meet->id()), u"1"_s}));
    ASSERT_TRUE(onScreen(meet->id(), false));
    meetings = MeetingScan::scan({firefox});
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].name, u"Google Meet"_s);
    EXPECT_EQ(meetings[0].window, std::nullopt);

    // Without readable titles a browser gives no meeting.
    EXPECT_TRUE(MeetingScan::scan({firefox}, &MeetingScan::windowsByApp, false).isEmpty());
}

TEST_F(MeetingScanTest, OtherAppsGiveNoMeetingAndMeetingsComeInPathOrder)
{
    qint64 player = 0, zoomPid = 0, slackPid = 0;
    const QString music = app(u"rhythmbox"_s, u"Rhythmbox"_s, &player);
    const QString zoom = app(u"us.zoom.Zoom"_s, u"Zoom Workplace"_s, &zoomPid);
    const QString slack = app(u"com.slack.Slack"_s, u"Slack"_s, &slackPid);
    auto w = window(player, u"Zoom Meeting"_s);
    const QString gone = home.path(u"nowhere/app.desktop"_s);

    const QList<MeetingScan::Meeting> meetings = MeetingScan::scan({music, zoom, slack, gone});
    ASSERT_EQ(meetings.size(), 2);
    EXPECT_EQ(meetings[0].app, slack);  // ".../com.slack.Slack.desktop" before ".../us.zoom.Zoom.desktop"
    EXPECT_EQ(meetings[0].name, u"Slack"_s);
    EXPECT_EQ(meetings[1].app, zoom);
}

TEST_F(MeetingScanTest, RunningIsTheExactPathOfARunningProcessesApp)
{
    // Names of this run alone: other tests start meeting apps of their own at the same time.
    const QString run = QString::number(QCoreApplication::applicationPid());
    qint64 pid = 0;
    const QString zoom = app(u"org.example.Meeting"_s + run, u"Meeting"_s, &pid);
    const QString closed = app(u"org.example.Closed"_s + run, u"Closed"_s);
    EXPECT_TRUE(MeetingScan::isRunning(zoom));
    EXPECT_FALSE(MeetingScan::isRunning(zoom + u"/"_s));
    EXPECT_FALSE(MeetingScan::isRunning(closed));
    running.front()->kill();
    running.front()->waitForFinished(5'000);
    EXPECT_FALSE(MeetingScan::isRunning(zoom));
    EXPECT_TRUE(MeetingScan::canReadWindowTitles());
    const ScopedEnv noDisplay("DISPLAY", ":65000");
    EXPECT_FALSE(MeetingScan::canReadWindowTitles());
}
