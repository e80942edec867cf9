// The permission list against what this computer really offers: a private
// PulseAudio daemon with and without a microphone, a private bus with and
// without a notification service, a package installer of the test's own on
// that bus, and the session's display.
#include "OnboardingFixture.h"
#include "PackageKitStandIn.h"

#include "NotificationServer.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/hotkeys/XServer.h"
#include "platform/speech/SpeechEngine.h"
#include "services/RecordingPrefs.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"
#include "support/ScreenCastStandIn.h"
#include "ui/onboarding/PermissionList.h"
#include "ui/onboarding/PermissionRows.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace onboardingtest;
using PermissionChecks::ScreenSession;

namespace {

// Pure decision table: four inputs go in, one ScreenSession comes out, and no display or bus is
// touched. The first two rows show that a portal does not change an X11 session. With an empty
// type the Wayland display decides: ("", false, true, false) gives x11, while ("", true, true,
// false) gives xwaylandOnly. Under Wayland a portal wins even when X answers too.
TEST(PermissionChecks, TheScreenRowFollowsTheSession)
{
    const struct {
        const char* type;
        bool waylandDisplay;
        bool xAnswers;
        bool portal;
        ScreenSession expected;
    } cases[] = {
        {"x11", false, true, false, ScreenSession::x11},
        {"x11", false, true, true, ScreenSession::x11},
        {"", false, true, false, ScreenSession::x11},
        {"wayland", true, true, true, ScreenSession::portal},
        {"wayland", true, false, true, ScreenSession::portal},
        {"wayland", true, true, false, ScreenSession::xwaylandOnly},
        {"", true, true, false, ScreenSession::xwaylandOnly},
        {"wayland", true, false, false, ScreenSession::waylandOnly},
        {"tty", false, false, false, ScreenSession::none},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the inputs are
    // printed because the rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(PermissionChecks::screenSession(QString::fromLatin1(c.type), c.waylandDisplay, c.xAnswers, c.portal),
                  c.expected)
            << c.type << " " << c.waylandDisplay << " " << c.xAnswers << " " << c.portal;
}

// Gives each test its own sound daemon, bus and speech engine, and a list built only when the test
// calls open(), so a test can arrange the bus or the environment first.
class PermissionListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(SoundDaemon::available(), "pulseaudio and pulseaudio-utils");
        daemon = std::make_unique<SoundDaemon>();
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
        connection = std::make_unique<QDBusConnection>(bus->connect(u"app"_s));
        SpeechEngineSettings speechSettings;
        // An empty directory as model root: the en-US model starts out missing even where the
        // system has one installed, and a test can put it there itself.
        speechSettings.modelRoot = models.path();
        speech = makeSpeechEngine(speechSettings);
        settings.set(RecordingPrefs::Keys::locale, u"en-US"_s);
    }
    // Runs even when an ASSERT ended SetUp early, so the connection may still be null. The list
    // goes first because it was handed the connection and pointers to the settings and the speech
    // assets.
    void TearDown() override
    {
        list.reset();
        if (connection)
            QDBusConnection::disconnectFromBus(connection->name());
    }

    // The settings and speech pointers are borrowed from the fixture and must outlive the list.
    // The callbacks only count or record, so no test opens real sound settings or restarts
    // anything.
    PermissionServices services()
    {
        PermissionServices s;
        s.settings = &settings;
        s.bus = *connection;
        s.speech = &speech->assets();
        s.soundSettingsAvailable = [] { return true; };
        s.openSoundSettings = [this] { ++soundSettingsOpened; };
        s.copyText = [this](const QString& text) { copied.append(text); };
        s.relaunch = [this] { ++relaunches; };
        return s;
    }
    // A second call replaces the list, so a reference from an earlier open() is then dangling. The
    // new list is built before the old one is destroyed.
    PermissionList& open()
    {
        list = std::make_unique<PermissionList>(services(), false);
        return *list;
    }
    // A missing key fails the test but still returns a default row, so callers can read fields
    // without a null check.
    const PermissionRows::Row& row(const QString& key)
    {
        const PermissionRows::Row* found = list->rows().row(key);
        EXPECT_TRUE(found) << key.toStdString();
        static const PermissionRows::Row none;
        return found ? *found : none;
    }
    // Waits only for the check to finish; whether the row was granted is a separate question for
    // the caller.
    bool answered(const QString& key)
    {
        return waitFor([&] { return !row(key).checking; });
    }

    // Declared before settings so that the private home is in place when Settings::standard() is
    // first called here, and is removed after everything below it.
    TempHome home;
    Settings& settings = Settings::standard();
    std::unique_ptr<SoundDaemon> daemon;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QDBusConnection> connection;
    QTemporaryDir models;
    std::unique_ptr<SpeechEngine> speech;
    std::unique_ptr<PermissionList> list;
    int soundSettingsOpened = 0;
    int relaunches = 0;
    QStringList copied;
};

TEST_F(PermissionListTest, TheSoundRowsAnswerWhatTheSoundServerHas)
{
    PermissionList& permissions = open();
    EXPECT_TRUE(row(u"mic"_s).checking) << "nothing is granted before the server answered";
    EXPECT_FALSE(row(u"mic"_s).granted);
    ASSERT_TRUE(answered(u"mic"_s));
    EXPECT_TRUE(row(u"mic"_s).granted);
    EXPECT_TRUE(row(u"mic"_s).detail.contains(u"Remapped"_s)) << row(u"mic"_s).detail.toStdString();
    EXPECT_TRUE(row(u"sound"_s).granted);
    EXPECT_TRUE(row(u"sound"_s).detail.contains(u"Null Output"_s)) << row(u"sound"_s).detail.toStdString();
    EXPECT_EQ(row(u"sound"_s).note, u"能录"_s);

    // The microphone unplugged: the row follows the server's news by itself.
    ASSERT_TRUE(daemon->pactl({u"unload-module"_s, u"module-remap-source"_s}));
    // No refresh() before this wait: the change has to reach the row through the list's own link
    // to the sound server.
    ASSERT_TRUE(waitFor([&] { return !row(u"mic"_s).granted; }));
    EXPECT_EQ(row(u"mic"_s).detail, u"没找到麦克风：接上一个，或在声音设置里打开输入设备"_s);
    EXPECT_EQ(row(u"mic"_s).tip, u"打开声音设置"_s);
    EXPECT_TRUE(row(u"sound"_s).granted) << "the computer's sound is still there";
    // On a row that is not granted, act() calls openSoundSettings directly, so the count can be
    // checked without waiting.
    permissions.act(u"mic"_s);
    EXPECT_EQ(soundSettingsOpened, 1);

    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-remap-source"_s, u"master=mic_feed.monitor"_s,
                               u"source_name=virt_mic"_s}));
    EXPECT_TRUE(waitFor([&] { return row(u"mic"_s).granted; })) << "plugged in again";
}

TEST_F(PermissionListTest, TheNotificationRowAsksTheBusAndOffersAnInstall)
{
    {
        NotificationServer server(*bus);
        ASSERT_TRUE(server.isRegistered());
        open();
        ASSERT_TRUE(answered(u"notify"_s));
        EXPECT_TRUE(row(u"notify"_s).granted);
        EXPECT_TRUE(row(u"notify"_s).detail.contains(u"test-notifier"_s));
    }
    // The service gone: asked again when the app comes back to the front.
    list->refresh();
    // Both conditions are needed: a row that is still checking may read as not granted before its
    // answer is in.
    ASSERT_TRUE(waitFor([&] { return !row(u"notify"_s).granted && !row(u"notify"_s).checking; }));
    EXPECT_EQ(row(u"notify"_s).tip, u"安装通知服务"_s);
    EXPECT_TRUE(row(u"notify"_s).command.isEmpty());

    // No installer on the bus: the line to run instead.
    list->act(u"notify"_s);
    ASSERT_TRUE(waitFor([&] { return !row(u"notify"_s).command.isEmpty(); }));
    EXPECT_EQ(row(u"notify"_s).command, u"sudo apt install dunst"_s);
    EXPECT_FALSE(row(u"notify"_s).busy);

    // An installer that puts a service up as it installs.
    std::unique_ptr<NotificationServer> installed;
    PackageKitStandIn packages(*bus, [&](const QStringList& names) {
        EXPECT_EQ(names, QStringList{u"dunst"_s});
        installed = std::make_unique<NotificationServer>(*bus);
        return QString();
    });
    ASSERT_TRUE(packages.isRegistered());
    list->act(u"notify"_s);
    EXPECT_TRUE(row(u"notify"_s).busy);
    ASSERT_TRUE(waitFor([&] { return row(u"notify"_s).granted; }));
    // The command left by the failed attempt above has to be cleared by the successful one.
    EXPECT_TRUE(row(u"notify"_s).command.isEmpty());
    EXPECT_FALSE(row(u"notify"_s).busy);
}

TEST_F(PermissionListTest, TheSpeechModelInstallsThroughTheDesktopOrLeavesTheAptLine)
{
    const QString system = u"/usr/share/pocketsphinx/model/en-us"_s;
    ORLATCH_NEED(QFileInfo(system + u"/en-us/mdef"_s).isFile(), "pocketsphinx-en-us");
    PermissionList& permissions = open();
    EXPECT_EQ(permissions.modelState(), u"missing"_s);

    // No installer on the bus.
    permissions.installModel();
    ASSERT_TRUE(waitFor([&] { return permissions.modelState() == u"failed"_s; }));
    EXPECT_EQ(permissions.modelCommand(), u"sudo apt install pocketsphinx-en-us"_s);

    // One that says no.
    {
        // Scoped so that this installer gives up its bus name and object path before the next one
        // registers the same ones.
        PackageKitStandIn refusing(*bus, [](const QStringList&) { return u"org.freedesktop.PackageKit.Denied"_s; });
        permissions.installModel();
        EXPECT_EQ(permissions.modelState(), u"installing"_s);
        EXPECT_TRUE(permissions.modelCommand().isEmpty());
        ASSERT_TRUE(waitFor([&] { return permissions.modelState() == u"failed"_s; }));
        EXPECT_EQ(permissions.modelCommand(), u"sudo apt install pocketsphinx-en-us"_s);
        // One inner list is one call: the earlier attempt, made with no installer on the bus, must
        // not show up here.
        EXPECT_EQ(refusing.asked(), (QList<QStringList>{{u"pocketsphinx-en-us"_s}}));
    }

    // One that installs: the model is where the engine looks.
    PackageKitStandIn installing(*bus, [&](const QStringList&) {
        // The link makes the system's en-us/mdef reachable as en-us/en-us/mdef under the model
        // root. If linking fails, the error name turns the reply into a refusal.
        return QFile::link(system, models.filePath(u"en-us"_s)) ? QString() : u"org.freedesktop.PackageKit.Failed"_s;
    });
    // While held, the call is recorded but the install callback does not run, so the link does not
    // exist yet and "installing" can be checked without a race.
    installing.holdAnswers(true);
    permissions.installModel();
    ASSERT_TRUE(waitFor([&] { return installing.asked().size() == 1; }));
    EXPECT_EQ(permissions.modelState(), u"installing"_s) << "until the installer answers";
    // Makes the link and sends the reply inside this call; the list sees the reply only once the
    // wait below runs the event loop.
    installing.holdAnswers(false);
    ASSERT_TRUE(waitFor([&] { return permissions.modelState() == u"ready"_s; }));
    EXPECT_TRUE(permissions.modelCommand().isEmpty());

    // A language without a model here.
    permissions.chooseLocale(u"zh-CN"_s);
    EXPECT_EQ(permissions.modelState(), u"unsupported"_s);
    EXPECT_EQ(settings.string(RecordingPrefs::Keys::locale), u"zh-CN"_s);
}

TEST_F(PermissionListTest, TheScreenRowAsksTheDisplayAndTellsWhatAWaylandSessionLacks)
{
    XServer display;
    ASSERT_TRUE(display.isRunning());
    const struct {
        const char* what;
        QByteArray type;
        QByteArray wayland;
        QByteArray x;
        bool granted;
        bool relaunchHint;
        bool portal = false;
    } cases[] = {
        {"an X11 session", "x11", "", display.display(), true, false},
        {"Wayland with the desktop's screen cast portal", "wayland", "wayland-0", "", true, false, true},
        {"Wayland with XWayland", "wayland", "wayland-0", display.display(), false, true},
        {"Wayland alone", "wayland", "wayland-0", "", false, true},
        {"a display that does not answer", "x11", "", ":97", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before open() so that the list is built under this case's session; the old values
        // return at the end of each pass.
        const ScopedEnv type("XDG_SESSION_TYPE", c.type);
        const ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedEnv x("DISPLAY", c.x);
        // Lives for one pass only. The Wayland cases after the portal one expect no grant, which
        // needs the portal gone from the bus.
        std::optional<ScreenCastStandIn> portal;
        if (c.portal) {
            portal.emplace(bus->address(), QString(), 0, QSize());
            ASSERT_TRUE(portal->isRegistered());
        }
        PermissionList& permissions = open();
        ASSERT_TRUE(answered(u"screen"_s));
        EXPECT_EQ(row(u"screen"_s).granted, c.granted);
        if (c.portal) {
            EXPECT_EQ(row(u"screen"_s).detail,
                      u"开始录屏时桌面会问你录哪块屏幕或哪个窗口，选过一次就记住了；Orlatch 自己的面板（字幕、标记面板）也会录进去"_s);
        }
        EXPECT_FALSE(permissions.relaunchHint()) << "not before the user turned it on";
        permissions.act(u"screen"_s);
        // Acting on a granted row must leave the hint off; on one not granted it appears at once.
        EXPECT_EQ(permissions.relaunchHint(), c.relaunchHint);
        if (c.relaunchHint) {
            permissions.relaunch();
            EXPECT_EQ(settings.integerValue(u"onboardResume"_s, 0), 1) << "the next guide opens at this step";
        }
    }
    // One for each of the last three cases; the X11 and portal cases are granted and never call
    // relaunch().
    EXPECT_EQ(relaunches, 3);
}

}  // namespace
