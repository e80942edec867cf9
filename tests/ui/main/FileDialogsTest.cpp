// Runs the file dialog scenario on an X server of its own with a window manager:
// the dialogs are Qt's own (the desktop offers none), as on a machine set up by
// scripts/install-deps.sh; and a recording dragged out of the sidebar by the pointer.

#include "platform/hotkeys/XServer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "support/Need.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(FileDialogsTest, EveryFileDialogOpensAndTakesAFilePickedWithTheKeyboardAndARecordingDragsOut)
{
    ORLATCH_NEED(!QStandardPaths::findExecutable(u"openbox"_s).isEmpty(), "openbox");
    XServer display(QSize(1600, 900));  // room for the main window and, beside it, the drag's target
    ASSERT_TRUE(display.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.start(u"openbox"_s, {u"--sm-disable"_s});
    ASSERT_TRUE(wm.waitForStarted());

    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);  // no desktop portal offers dialogs of its own
    QProcess scenario;
    scenario.setProcessEnvironment(env);
    scenario.setProcessChannelMode(QProcess::MergedChannels);
    scenario.start(QStringLiteral(ORLATCH_FILE_DIALOG_SCENARIO), {u"--gtest_brief=1"_s});
    ASSERT_TRUE(scenario.waitForFinished(240'000));
    const std::string output = scenario.readAll().toStdString();
    EXPECT_EQ(scenario.exitStatus(), QProcess::NormalExit) << "the scenario crashed\n" << output;
    EXPECT_EQ(scenario.exitCode(), 0) << output;
    wm.terminate();
    wm.waitForFinished(5'000);
}
