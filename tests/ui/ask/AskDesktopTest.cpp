// Runs the ask page's desktop scenario on an X server of its own, in Chinese
// and English, light and dark, and keeps the pictures.

#include "platform/hotkeys/XServer.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/ShotFolder.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

// The scenario is a program of its own, so each run starts in a fresh process and reads its
// language and theme from the environment set here.
TEST(AskDesktopTest, AsksAndDownloadsInEveryLanguageAndAppearance)
{
    XServer display;
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A folder already set by the caller wins. The result goes back into the environment, so the
    // scenario writes where the check below reads.
    const QString shots = qEnvironmentVariable("ORLATCH_SHOTS", shotPath(u"orlatch-ask-shots"_s));
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"XDG_CACHE_HOME"_s, runtime.filePath(u"cache"_s));
    env.insert(u"ORLATCH_SHOTS"_s, shots);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);  // the appearance is the one asked for, not the desktop's
    for (const QString& run : {u"zh-light"_s, u"zh-dark"_s, u"en-light"_s, u"en-dark"_s}) {
        // Replaces the last run's value. The scenario takes English from an "en" prefix and the
        // dark theme from a "dark" ending.
        env.insert(u"ORLATCH_SHOT_SUFFIX"_s, run);
        QProcess scenario;
        scenario.setProcessEnvironment(env);
        scenario.setProcessChannelMode(QProcess::MergedChannels);
        scenario.start(QStringLiteral(ORLATCH_ASK_SCENARIO), {u"--gtest_brief=1"_s});
        // Five minutes per run. This is also false when the program can't start, and either way
        // the remaining runs are skipped.
        ASSERT_TRUE(scenario.waitForFinished(300'000)) << run.toStdString();
        EXPECT_EQ(scenario.exitCode(), 0) << run.toStdString() << "\n" << scenario.readAll().toStdString();
        // The names must match those the scenario passes to shoot(), for example
        // ask-empty-zh-light.png. A missing or unreadable picture loads as a null image.
        for (const QString& face : {u"ask-empty"_s, u"ask-indexing"_s, u"ask-answer"_s, u"ask-error"_s,
                                    u"ask-card-prompt"_s, u"ask-card-progress"_s, u"ask-card-paused"_s,
                                    u"ask-card-failed"_s, u"ask-card-checking"_s})
            EXPECT_FALSE(QImage(shots + u'/' + face + u'-' + run + u".png"_s).isNull())
                << face.toStdString() << " " << run.toStdString();
    }
}
