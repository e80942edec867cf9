// The new instance after a relaunch waits for the one that started it to end.
#include "services/AppRelaunch.h"

#include <QElapsedTimer>
#include <QProcess>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(AppRelaunch, TheNewInstanceWaitsForTheEarlierOneAndDropsTheArgument)
{
    // The sleep is long enough for awaitPrevious to find the process alive, so the wait itself is
    // tested and not just the handling of the argument.
    QProcess earlier;
    earlier.start(u"sleep"_s, {u"0.4"_s});
    ASSERT_TRUE(earlier.waitForStarted());
    const QString pid = QString::number(earlier.processId());
    QStringList arguments{u"orlatch"_s, AppRelaunch::afterArgument, pid, u"orlatch://open"_s};
    QElapsedTimer clock;
    clock.start();
    // Returns once the earlier process has ended, not before.
    EXPECT_TRUE(AppRelaunch::awaitPrevious(arguments, 20'000));
    // The clock starts only after waitForStarted, so part of the 0.4 s may already be gone; 300 ms
    // leaves room for that and still shows a real wait.
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(arguments, (QStringList{u"orlatch"_s, u"orlatch://open"_s}));
    // QProcess is asked about the end only on the next line, so isRunning has to notice it without
    // that help.
    EXPECT_FALSE(AppRelaunch::isRunning(pid.toLongLong()));
    earlier.waitForFinished();

    struct Case {
        const char* what;
        QStringList arguments;
        QStringList left;
    };
    const Case cases[] = {
        {"an ordinary start", {u"orlatch"_s, u"--hidden"_s}, {u"orlatch"_s, u"--hidden"_s}},
        {"no process id", {u"orlatch"_s, AppRelaunch::afterArgument}, {u"orlatch"_s}},
        {"not a number", {u"orlatch"_s, AppRelaunch::afterArgument, u"x"_s}, {u"orlatch"_s}},
    };
    for (const Case& c : cases) {
        QStringList args = c.arguments;
        // With a timeout of 0, true means there was no process to wait for. A flag without a
        // usable id is dropped all the same.
        EXPECT_TRUE(AppRelaunch::awaitPrevious(args, 0)) << c.what;
        EXPECT_EQ(args, c.left) << c.what;
    }
}

TEST(AppRelaunch, AnEarlierInstanceThatDoesNotEndIsWaitedForOnlyUntilTheTimeout)
{
    QProcess stuck;
    stuck.start(u"sleep"_s, {u"30"_s});
    ASSERT_TRUE(stuck.waitForStarted());
    EXPECT_TRUE(AppRelaunch::isRunning(stuck.processId()));
    QStringList arguments{u"orlatch"_s, AppRelaunch::afterArgument, QString::number(stuck.processId())};
    EXPECT_FALSE(AppRelaunch::awaitPrevious(arguments, 200));
    // The argument is removed after a timeout too, so the caller never sees it.
    EXPECT_EQ(arguments, QStringList{u"orlatch"_s});
    stuck.kill();
    stuck.waitForFinished();
}
