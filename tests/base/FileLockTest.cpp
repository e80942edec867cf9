#include "base/FileLock.h"

#include "support/LockHolder.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(FileLockTest, AnotherProcesssLockHoldsUntilThatProcessEnds)
{
    TempHome home;
    const QString path = home.path(u"owner.lock"_s);
    EXPECT_FALSE(FileLock::isHeld(path)) << "no file: free";

    LockHolder other(path);
    ASSERT_TRUE(other.held());
    EXPECT_TRUE(FileLock::isHeld(path));
    EXPECT_EQ(FileLock::tryTake(path), std::nullopt);

    other.release();
    EXPECT_FALSE(FileLock::isHeld(path));
    auto mine = FileLock::tryTake(path);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(FileLock::isHeld(path));
    EXPECT_EQ(FileLock::tryTake(path), std::nullopt) << "one holder, even within a process";
    mine->removeFile();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(FileLockTest, AProgramTheHolderStartsDoesNotKeepItsLock)
{
    TempHome home;
    const QString path = home.path(u"owner.lock"_s);
    auto lock = FileLock::tryTake(path);
    ASSERT_TRUE(lock);
    QProcess child;  // lives on until its input ends
    child.start(u"cat"_s, {});
    ASSERT_TRUE(child.waitForStarted());
    lock.reset();
    EXPECT_FALSE(FileLock::isHeld(path));
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished());
}
