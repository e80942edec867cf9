// Opening at login: the autostart entry as GLib's launcher (what GNOME's session
// uses) reads it, and what the switch reads back from the entry on disk.
#include "base/FileError.h"
#include "platform/desktop/LoginItem.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

// Each folder name holds something that an Exec line or a shell may treat specially: a space, a
// dollar sign, a backslash, double quotes, a backtick, a single quote, letters outside ASCII. The
// entry is really launched, so the proof is a file the started script writes rather than the text
// of the entry.
TEST(LoginItem, TheEntryStartsTheProgramWhateverItsPathHolds)
{
    if (QStandardPaths::findExecutable(u"gio"_s).isEmpty())
        GTEST_SKIP() << "no gio to launch the entry";
    TempHome home;
    for (const QString& folder : {u"Apps"_s, u"My Apps"_s, u"a$HOME b"_s, u"back\\slash"_s, u"say \"hi\""_s,
                                  u"tick`s"_s, u"单引号's"_s}) {
        const QString program = home.path(u"bin/"_s + folder + u"/orlatch"_s);
        const QString marker = home.path(u"started"_s);
        // All rounds share one marker path, so a marker left by the round before would pass for
        // this one's.
        QFile::remove(marker);
        writeFile(program, "#!/bin/sh\necho started > \"" + marker.toUtf8() + "\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const LoginItem item(home.path(u".config/autostart/orlatch.desktop"_s), program);
        item.registerItem();
        QProcess launch;
        launch.start(u"gio"_s, {u"launch"_s, item.entryPath()});
        ASSERT_TRUE(launch.waitForFinished(20'000));
        EXPECT_EQ(launch.exitCode(), 0) << folder.toStdString() << launch.readAllStandardError().toStdString();
        // The launcher may exit before the script has written the marker, so the file is polled
        // for, up to 20 seconds.
        const QDeadlineTimer deadline(20'000);
        while (!QFile::exists(marker) && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_TRUE(QFile::exists(marker)) << folder.toStdString() << readFile(item.entryPath()).toStdString();
    }
}

TEST(LoginItem, OnlyAnEntryThatWillRunCountsAsOn)
{
    TempHome home;
    const QString path = home.path(u".config/autostart/orlatch.desktop"_s);
    const LoginItem item(path, u"/usr/bin/orlatch"_s);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    item.registerItem();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    // Whoever can write the entry chooses what runs at login, so neither group nor others may.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());

    // The cases are edits of the text registerItem() really wrote. A replace() that found nothing
    // to change would leave the entry enabled and so fail its case instead of passing unnoticed.
    const QByteArray written = readFile(path);
    struct Case {
        const char* what;
        QByteArray text;
        LoginItem::Status expected;
    };
    // Hidden=true counts where it lands in the main group; the same line after a [Desktop Action
    // x] header belongs to that action and must not switch the entry off.
    const Case cases[] = {
        {"as written", written, LoginItem::Status::enabled},
        {"hidden by the user", written + "Hidden=true\n", LoginItem::Status::notRegistered},
        {"switched off in GNOME", QByteArray(written).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false"),
         LoginItem::Status::notRegistered},
        {"no program", QByteArray(written).replace("Exec=", "X-Exec="), LoginItem::Status::notRegistered},
        {"not an application", QByteArray(written).replace("Type=Application", "Type=Link"), LoginItem::Status::notRegistered},
        {"keys of an action group", written + "[Desktop Action x]\nHidden=true\n", LoginItem::Status::enabled},
        {"empty", QByteArray(), LoginItem::Status::notRegistered},
    };
    for (const Case& c : cases) {
        writeFile(path, c.text);
        EXPECT_EQ(item.status(), c.expected) << c.what;
    }

    item.unregisterItem();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_NO_THROW(item.unregisterItem()) << "nothing there is already off";
}

TEST(LoginItem, AnEntryThatCannotBeWrittenThrowsAndLeavesWhatWasThere)
{
    TempHome home;
    const QString folder = home.path(u".config/autostart"_s);
    // A plain file at the folder's path means that neither the folder nor the entry in it can be
    // created.
    writeFile(folder, "a file where the folder belongs");
    const LoginItem blocked(folder + u"/orlatch.desktop"_s, u"/usr/bin/orlatch"_s);
    EXPECT_THROW(blocked.registerItem(), FileError);
    EXPECT_EQ(readFile(folder), "a file where the folder belongs");

    QFile::remove(folder);
    const LoginItem item(folder + u"/orlatch.desktop"_s, u"/usr/bin/orlatch"_s);
    writeFile(item.entryPath(), "[Desktop Entry]\nType=Application\nExec=old\n");
    // Written as it stands, the line break in this path would add a Hidden=true line to the entry.
    // It must be refused before the old entry is touched.
    EXPECT_THROW(LoginItem(item.entryPath(), u"/opt/a\nHidden=true"_s).registerItem(), FileError);
    EXPECT_EQ(readFile(item.entryPath()), "[Desktop Entry]\nType=Application\nExec=old\n");

    QFile::remove(item.entryPath());
    // With a file inside it, the entry's path is a folder that is not empty, which cannot be
    // removed like a file.
    writeFile(item.entryPath() + u"/inside"_s, "a folder of that name");
    EXPECT_THROW(item.unregisterItem(), FileError);
    EXPECT_TRUE(QFile::exists(item.entryPath() + u"/inside"_s));
}
