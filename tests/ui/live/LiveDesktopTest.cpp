// Runs the live recording scenario on an X server of its own with a window
// manager, in Chinese and English, light and dark, and keeps the pictures.

#include "platform/hotkeys/XServer.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "support/Need.h"
#include "support/ShotFolder.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

// Starts the scenario executable once per run suffix, four times in all, on the private display,
// and judges each run by its exit code and by eight pictures that must load.
TEST(LiveDesktopTest, RecordsLiveInEveryLanguageAndAppearance)
{
    ORLATCH_NEED(!QStandardPaths::findExecutable(u"openbox"_s).isEmpty()
                     && !QStandardPaths::findExecutable(u"xdotool"_s).isEmpty(),
                 "openbox and xdotool");
    XServer display;
    ASSERT_TRUE(display.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DISPLAY goes into a copied environment, so this process keeps its own; the window manager
    // and each scenario get the copy.
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.start(u"openbox"_s, {u"--sm-disable"_s});
    ASSERT_TRUE(wm.waitForStarted());

    // A caller's ORLATCH_SHOTS decides the folder; otherwise the shotPath folder is used. The
    // scenario gets the same value, so it and the checks below agree.
    const QString shots = qEnvironmentVariable("ORLATCH_SHOTS", shotPath(u"orlatch-live-shots"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"ORLATCH_SHOTS"_s, shots);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);  // the appearance is the one asked for, not the desktop's
    for (const QString& run : {u"zh-light"_s, u"zh-dark"_s, u"en-light"_s, u"en-dark"_s}) {
        env.insert(u"ORLATCH_SHOT_SUFFIX"_s, run);
        QProcess scenario;
        scenario.setProcessEnvironment(env);
        scenario.setProcessChannelMode(QProcess::MergedChannels);
        scenario.start(QStringLiteral(ORLATCH_LIVE_SCENARIO), {u"--gtest_brief=1"_s});
        // The exit code is only meaningful once the process has ended. Each run gets five minutes,
        // and a timeout ends the whole test.
        ASSERT_TRUE(scenario.waitForFinished(300'000)) << run.toStdString();
        EXPECT_EQ(scenario.exitCode(), 0) << run.toStdString() << "\n" << scenario.readAll().toStdString();
        // QImage is null for a missing or undecodable file, so this checks both, for instance for
        // tray-idle-zh-light.png.
        for (const QString& face : {u"tray-idle"_s, u"live-silent"_s, u"live-speaking"_s, u"live-paused"_s,
                                    u"mark-panel"_s, u"live-ask"_s, u"tray-busy"_s, u"live-disk-low"_s})
            EXPECT_FALSE(QImage(shots + u'/' + face + u'-' + run + u".png"_s).isNull()) << face.toStdString() << " " << run.toStdString();
    }
    wm.terminate();
    wm.waitForFinished(5'000);
}
