#include "platform/audio/SoundDaemon.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "support/Testing.h"

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QString run(const char* program, const QStringList& arguments, int* status)
{
    QProcess p;
    p.start(QString::fromUtf8(program), arguments);
    EXPECT_TRUE(p.waitForFinished(30'000));
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Polls a condition the program brings about; a start-up takes a moment.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 30'000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return condition();
}

TEST(Programs, BothPrintTheirVersion)
{
    int status = -1;
    EXPECT_EQ(run(ORLATCH_APP_PATH, {u"--version"_s}, &status), u"Orlatch 0.1.0\n"_s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run(ORLATCH_MCP_PATH, {u"--version"_s}, &status), u"orlatch-mcp 1.0.0\n"_s);
    EXPECT_EQ(status, 0);
}

// The app's environment: a private home and runtime folder, so that the one
// running instance of each test is its own.
QProcessEnvironment appEnvironment(const TempHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QDir().mkpath(home.path(u"run"_s));
    QFile::setPermissions(home.path(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(u"XDG_RUNTIME_DIR"_s, home.path(u"run"_s));
    return env;
}

}  // namespace

TEST(Programs, AppStartsLogsAndQuitsOnSigterm)
{
    TempHome home;
    QProcess app;
    app.setProcessEnvironment(appEnvironment(home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QString::fromUtf8(ORLATCH_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted());

    const QString dataRoot = home.path(u".local/share/Orlatch"_s);
    const QString log = dataRoot + u"/Logs/orlatch.log"_s;
    EXPECT_TRUE(eventually([&] { return readFile(log).contains("launched: Orlatch 0.1.0"); }));
    EXPECT_TRUE(QFileInfo(dataRoot).isDir());
    // FFmpeg and the libraries it brings, text recognition, speech recognition, language
    // recognition, the voice features' FFTW and the word check wait for the first job that
    // needs them, Qt WebEngine for the first report shown.
    const QByteArray maps = readFile(u"/proc/%1/maps"_s.arg(app.processId()));
    EXPECT_TRUE(maps.contains("libQt6Core")) << "the maps were read";
    for (const char* library : {"libavdevice", "libavformat", "libavcodec", "libavfilter", "libswscale", "libx264",
                                "libQt6WebEngineCore", "libtesseract", "liblept", "libpocketsphinx", "libsphinxbase",
                                "libfasttext", "libcld2", "libfftw3f", "libhunspell"})
        EXPECT_FALSE(maps.contains(library)) << library;

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30'000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QList<QByteArray> lines = readFile(log).split('\n');
    EXPECT_EQ(lines.size(), 2);  // one line and the empty rest after it
}

// A returning user's start listens to the microphone and the computer's output at once (the
// record page's sound check, three minutes); the system's SIGTERM (a logout, a shutdown) then
// takes the window down while the check still runs, which ends the check with it.
TEST(Programs, AppQuitsOnSigtermWhileItsSoundCheckListens)
{
    ORLATCH_NEED(SoundDaemon::available(), "pulseaudio and pulseaudio-utils");
    TempHome home;
    SoundDaemon daemon;  // PULSE_SERVER points at it while it lives
    writeFile(home.path(u".config/Orlatch/settings.json"_s),
              R"({"welcomed": true, "spotlight.recordTips": true, "spotlight.videoButton": true})");
    QProcess app;
    app.setProcessEnvironment(appEnvironment(home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QString::fromUtf8(ORLATCH_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted());
    // The check listens: the app's capture streams are on the daemon.
    const auto listening = [&] {
        return daemon.pactl({u"list"_s, u"short"_s, u"source-outputs"_s})
            .value_or(QString())
            .contains(u"protocol-native"_s);
    };
    ASSERT_TRUE(eventually(listening)) << "the sound check never listened";

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30'000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "the app crashed on its way out";
    EXPECT_EQ(app.exitCode(), 0);
}

TEST(Programs, ALaterStartHandsItsLinkToTheRunningApp)
{
    TempHome home;
    const QString id = u"2026-12-17_093000"_s;
    const QString dataRoot = home.path(u".local/share/Orlatch"_s);
    writeFile(dataRoot + u"/Sessions/"_s + id + u"/meta.json"_s,
              R"({"createdAt":"2026-12-17T09:30:00Z","duration":300,"id":"2026-12-17_093000",)"
              R"("kind":"online","locale":"en-US","state":"ready","title":"Lecture"})");
    QProcess first;
    first.setProcessEnvironment(appEnvironment(home));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QString::fromUtf8(ORLATCH_APP_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    const QString log = dataRoot + u"/Logs/orlatch.log"_s;
    ASSERT_TRUE(eventually([&] { return readFile(log).contains("launched: "); }));

    QProcess second;
    second.setProcessEnvironment(appEnvironment(home));
    second.start(QString::fromUtf8(ORLATCH_APP_PATH), {u"orlatch://open/"_s + id + u"?t=90"_s});
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 0) << "the second start ends once the first has its link";
    EXPECT_TRUE(eventually([&] { return readFile(log).contains("opening 2026-12-17_093000 at 90 s"); }));
    EXPECT_EQ(readFile(log).count("launched: "), 1);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30'000));
    EXPECT_EQ(first.exitCode(), 0);
}
