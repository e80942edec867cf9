#include "base/BackgroundPool.h"

#include <gtest/gtest.h>

#ifdef ORLATCH_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The desktop a test program starts from is its own, whatever the machine is and whoever runs it:
// no session of the machine's (display, buses, sound server, desktop portal, input method, Qt's
// look), no desktop entries or fonts beyond the install script's, no home of a person's, and a
// stand-in for the desktop's sound settings, so that the record page is the same everywhere and no
// test opens the real ones. The language and time zone are CTest's to set (TestEnvironment.cmake:
// Qt reads the locale while loading); they are set here too for the programs a test starts. A test that needs more sets it
// up itself. A program that another test started, with a desktop made for it, keeps what it got.
std::unique_ptr<QTemporaryDir> ownDesktop()
{
    if (std::getenv("ORLATCH_TEST_DESKTOP"))
        return nullptr;
    auto root = std::make_unique<QTemporaryDir>();
    if (!root->isValid())
        return nullptr;
    const QString path = root->path();
    const auto set = [](const char* name, const QString& value) {
        setenv(name, QFile::encodeName(value).constData(), 1);
    };

    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "XDG_SESSION_TYPE",
                             "XDG_SESSION_DESKTOP", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS",
                             "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_IM_MODULE", "XMODIFIERS", "GTK_IM_MODULE",
                             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES",
                             "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_PAPER", "LC_NAME", "LC_ADDRESS",
                             "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        unsetenv(name);
    setenv("LANG", "C.UTF-8", 1);
    setenv("TZ", "Etc/UTC", 1);
    set("DBUS_SYSTEM_BUS_ADDRESS", u"unix:path="_s + path + u"/no-system-bus"_s);
    set("PULSE_SERVER", u"unix:"_s + path + u"/no-sound-server"_s);

    QDir().mkpath(path + u"/run"_s);
    QFile::setPermissions(path + u"/run"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    set("XDG_RUNTIME_DIR", path + u"/run"_s);
    QDir().mkpath(path + u"/home"_s);
    set("HOME", path + u"/home"_s);
    set("XDG_DATA_HOME", path + u"/home/.local/share"_s);
    set("XDG_CONFIG_HOME", path + u"/home/.config"_s);
    set("XDG_CACHE_HOME", path + u"/home/.cache"_s);
    set("XDG_STATE_HOME", path + u"/home/.local/state"_s);
    // The system's data without its applications: the MIME types, the window manager's themes and
    // GLib's settings schemas (the accessibility bus's launcher needs them).
    QDir().mkpath(path + u"/share"_s);
    for (const QString& kept : {u"mime"_s, u"themes"_s, u"glib-2.0"_s})
        QFile::link(u"/usr/share/"_s + kept, path + u"/share/"_s + kept);
    set("XDG_DATA_DIRS", path + u"/share"_s);

    // The fonts the install script brings and no others: a desktop's own faces (another sans-serif,
    // say) change every width and every picture. The machine's rules and caches are kept.
    QFile fonts(path + u"/fonts.conf"_s);
    if (fonts.open(QIODevice::WriteOnly)) {
        fonts.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <acceptfont>
      <glob>/usr/share/fonts/truetype/dejavu/*</glob>
      <glob>/usr/share/fonts/truetype/wqy/*</glob>
      <glob>/usr/share/fonts/opentype/noto/NotoSansCJK-*</glob>
      <glob>/usr/share/fonts/opentype/noto/NotoSerifCJK-*</glob>
      <glob>/usr/share/fonts/truetype/noto/NotoMono-*</glob>
      <glob>/usr/share/fonts/truetype/noto/NotoSansMono-*</glob>
      <glob>/usr/share/fonts/truetype/droid/*</glob>
      <glob>/usr/share/fonts/truetype/liberation/*</glob>
      <glob>/usr/share/fonts/opentype/urw-base35/*</glob>
      <glob>/usr/share/fonts/type1/urw-base35/*</glob>
    </acceptfont>
    <rejectfont><glob>*.*</glob></rejectfont>
  </selectfont>
</fontconfig>
)");
        fonts.close();
        set("FONTCONFIG_FILE", fonts.fileName());
    }

    QDir().mkpath(path + u"/bin"_s);
    QFile settings(path + u"/bin/pavucontrol"_s);
    if (settings.open(QIODevice::WriteOnly))
        settings.write("#!/bin/sh\nexit 0\n");
    settings.close();
    settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path0 = qgetenv("PATH");
    set("PATH", path + u"/bin:"_s + QString::fromLocal8Bit(path0.isEmpty() ? QByteArray("/usr/bin:/bin") : path0));

    // Mesa's shaders compiled for its software renderer, in one folder of the build's for every
    // test program: with the cache in each test's home, every window of every test compiled them
    // again (a fixture's home goes with it, and Mesa keeps the folder it first found), which was
    // most of a picture test's time. Only compiled code lies there, found by a digest of the
    // shader, its state and the driver's build: what one test left can change how fast another
    // draws, never what it draws or finds.
    set("MESA_SHADER_CACHE_DIR", QString::fromUtf8(ORLATCH_TEST_SHADER_CACHE));
    unsetenv("MESA_SHADER_CACHE_DISABLE");

    set("ORLATCH_TEST_DESKTOP", path);
    return root;
}

// What Qt says of a view a test loaded that fails the test that loaded it: a binding that
// changes what it reads, and a component made again while its first making is under way
// (the second making fails and Qt then completes the first one twice, which may crash).
QtMessageHandler passedOn = nullptr;

void failOnViewFaults(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message.contains(u"Binding loop detected"_s)
            || message.contains(u"Cannot create new component instance before completing the previous"_s)))
        ADD_FAILURE() << "Qt: " << message.toStdString();
    passedOn(type, context, message);
}

// A test program killed by a signal (glibc's abort on a damaged heap, a read through a freed
// pointer) says in which test and where: a CI log then shows more than "corrupted double-linked
// list". The running test's name is kept ready, as the handler may only write what it has.
char runningTest[512] = "(none)";

struct NamesTheRunningTest : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::snprintf(runningTest, sizeof runningTest, "%s.%s", test.test_suite_name(), test.name());
    }
};

void sayWhereAndDie(int sig)
{
    const auto say = [](const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); };
    say("\n*** ");
    say(sig == SIGSEGV ? "SIGSEGV" : sig == SIGABRT ? "SIGABRT" : sig == SIGBUS ? "SIGBUS" : sig == SIGILL ? "SIGILL" : "SIGFPE");
    say(" in ");
    say(runningTest);
    say("; the stack (addr2line -e <program> <offset> for the lines):\n");
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void sayWhereOnFatalSignals()
{
    void* warm[1];
    backtrace(warm, 1);  // loads what backtrace needs now, not inside the handler
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE})
        std::signal(sig, sayWhereAndDie);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NamesTheRunningTest);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto desktop = ownDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    sayWhereOnFatalSignals();
#ifdef ORLATCH_TEST_GUI
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    TestApplication app(argc, argv);
    passedOn = qInstallMessageHandler(failOnViewFaults);
    const int result = RUN_ALL_TESTS();
    settleBackgroundWork();
    return result;
}
