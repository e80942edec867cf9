/*
 * Moves real files and folders to the trash and reads back both halves of the result: the item
 * under files and its record under info. Most of it runs in a temporary home, whose data folder
 * holds the trash. The last test needs a second file system and uses /dev/shm, so it cleans up
 * after itself there.
 */
#include "platform/desktop/Trash.h"
#include "support/TempHome.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/Testing.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Looked up at each call, because each test has a temporary home of its own and the data folder
// must be the one in force at that moment.
QString homeTrash() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s; }

}  // namespace

TEST(Trash, MovesAFolderIntoTheHomeTrashWithItsInfo)
{
    TempHome home;
    const QString item = home.path(u"lib/Sessions/2025-05-01_140307"_s);
    writeFile(item + u"/meta.json"_s, "{}");

    const QString target = Trash::moveToTrash(item);
    EXPECT_EQ(target, homeTrash() + u"/files/2025-05-01_140307"_s);
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_EQ(readFile(target + u"/meta.json"_s), "{}");
    const QString info = QString::fromUtf8(readFile(homeTrash() + u"/info/2025-05-01_140307.trashinfo"_s));
    // The path is compared unescaped, which holds as long as the temporary home's path has no
    // character that the record escapes.
    EXPECT_TRUE(info.startsWith(u"[Trash Info]\nPath="_s + item + u"\nDeletionDate="_s)) << info.toStdString();
}

TEST(Trash, SecondItemOfTheSameNameGetsItsOwn)
{
    TempHome home;
    writeFile(home.path(u"a/x/f"_s), "first");
    writeFile(home.path(u"b/x/f"_s), "second");
    writeFile(home.path(u"c/x 1/f"_s), "spaced");
    const QString first = Trash::moveToTrash(home.path(u"a/x"_s));
    const QString second = Trash::moveToTrash(home.path(u"b/x"_s));
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(first + u"/f"_s), "first");
    EXPECT_EQ(readFile(second + u"/f"_s), "second");
    Trash::moveToTrash(home.path(u"c/x 1"_s));
    // The record is sought under the name "x 1", so the second x must not have been given that
    // name. The file's name keeps its space, while the path inside it is written with %20.
    EXPECT_TRUE(readFile(homeTrash() + u"/info/x 1.trashinfo"_s).contains("/c/x%201\n"));
}

TEST(Trash, UnusableTrashIsAFailureAndTheItemStays)
{
    TempHome home;
    writeFile(home.path(u"lib/item/f"_s), "keep me");
    breakTrash();
    EXPECT_THROW(Trash::moveToTrash(home.path(u"lib/item"_s)), Trash::Error);
    EXPECT_EQ(readFile(home.path(u"lib/item/f"_s)), "keep me");
    // A trash path that came out empty would put the item in a files folder below the current one.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + u"/files/item"_s));
}

TEST(Trash, MissingItemIsAFailure)
{
    TempHome home;
    EXPECT_THROW(Trash::moveToTrash(home.path(u"never-was"_s)), Trash::Error);
}

TEST(Trash, ItemOnAnotherDiskGoesToThatDisksTrash)
{
    TempHome home;
    // /dev/shm must be the top of a file system of its own: where it is only a folder of /dev, that
    // disk's top (and trash) is elsewhere.
    struct stat shm {}, dev {}, tmp {};
    // Equal device numbers mean one file system. If the home shared one with /dev/shm, the item
    // would not be on another disk at all.
    if (::stat("/dev/shm", &shm) != 0 || ::stat("/dev", &dev) != 0
        || ::stat(QFile::encodeName(home.path()).constData(), &tmp) != 0 || shm.st_dev == tmp.st_dev
        || shm.st_dev == dev.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "needs /dev/shm as the top of a separate, writable file system";

    QTemporaryDir other(u"/dev/shm/orlatch-trash-test-XXXXXX"_s);
    ASSERT_TRUE(other.isValid());
    writeFile(other.path() + u"/rec/meta.json"_s, "{}");
    const QString diskTrash = u"/dev/shm/.Trash-"_s + QString::number(::getuid());
    QString target;
    // What the test put in the disk's trash goes, whether or not it passes.
    const auto cleanUp = qScopeGuard([&] {
        // Still empty when moveToTrash() threw: there is then no name by which to find anything to
        // remove.
        if (target.isEmpty())
            return;
        const QString name = QFileInfo(target).fileName();
        QDir(target).removeRecursively();
        QFile::remove(diskTrash + u"/info/"_s + name + u".trashinfo"_s);
    });
    target = Trash::moveToTrash(other.path() + u"/rec"_s);
    EXPECT_TRUE(target.startsWith(diskTrash + u"/files/"_s)) << target.toStdString();
    EXPECT_EQ(readFile(target + u"/meta.json"_s), "{}");
    // Within a disk's own trash the path is written relative to the disk's top.
    const QString name = QFileInfo(target).fileName();
    const QByteArray info = readFile(diskTrash + u"/info/"_s + name + u".trashinfo"_s);
    // For a folder /dev/shm/orlatch-trash-test-Ab12Cd the line reads
    // Path=orlatch-trash-test-Ab12Cd/rec.
    EXPECT_TRUE(info.contains("\nPath=" + QFile::encodeName(QFileInfo(other.path()).fileName()) + "/rec\n"))
        << info.toStdString();
}
