#include "aitools/Shell.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <csignal>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<Shell::Output> runNow(const QString& command, double timeout = 30)
{
    return Shell::runBlocking(u"/bin/bash"_s, command, timeout);
}

// An interactive shell without a terminal says so on its error stream first; what the
// command printed is at the end.
QString lastLines(const QString& text, int n)
{
    QStringList lines = text.split(u'\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - n)).join(u'\n');
}

// A coroutine's parameters live in its frame; a lambda's captures would not outlive the call.
QCoro::Task<> runInto(std::optional<std::optional<Shell::Output>>* result, QString command)
{
    *result = co_await Shell::run(command, 30);
}

bool gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

TEST(Shell, ChoosesTheAccountsShellThenTheEnvironmentsThenBash)
{
    const struct {
        QString account;
        QString environment;
        QString chosen;
    } cases[] = {
        {u"/bin/zsh"_s, u"/bin/bash"_s, u"/bin/zsh"_s},
        {u"/usr/local/bin/bash"_s, u""_s, u"/usr/local/bin/bash"_s},
        {u"/usr/bin/fish"_s, u"/opt/bash"_s, u"/opt/bash"_s},
        {u""_s, u"/usr/bin/zsh"_s, u"/usr/bin/zsh"_s},
        {u""_s, u""_s, u"/bin/bash"_s},
        {u"/bin/sh"_s, u"/usr/bin/fish"_s, u"/bin/bash"_s},
        {u"/bin/Bash"_s, u"/bin/ZSH"_s, u"/bin/bash"_s},
        {u"/usr/sbin/nologin"_s, u"bash"_s, u"bash"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shell::choose(c.account, c.environment), c.chosen)
            << c.account.toStdString() << " / " << c.environment.toStdString();
}

TEST(Shell, CollectsBothStreamsInOrderWithTheStatus)
{
    const auto out = runNow(u"echo one; echo two >&2; printf 'x\\377y\\n'; echo 四 >&2; (exit 3)"_s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 3);
    EXPECT_EQ(lastLines(out->text, 5), u"one\ntwo\nx\uFFFDy\n四\n"_s);

    const auto errorsOnly = runNow(u"echo only-errors >&2"_s);
    ASSERT_TRUE(errorsOnly);
    EXPECT_EQ(errorsOnly->status, 0);
    EXPECT_TRUE(errorsOnly->text.endsWith(u"only-errors\n"_s)) << errorsOnly->text.toStdString();
}

TEST(Shell, TheCommandLineIsOneArgumentTheShellReads)
{
    const auto out = runNow(u"a='it'\\''s here' && echo \"[$a]\" && false || echo \"chained ok\"; cat; echo \"stdin ended\""_s);
    ASSERT_TRUE(out);
    EXPECT_EQ(lastLines(out->text, 4), u"[it's here]\nchained ok\nstdin ended\n"_s);
}

TEST(Shell, ReadsTheLoginProfile)
{
    TempHome home;
    writeFile(home.path(u".bash_profile"_s), "export ORLATCH_PROFILE_READ=yes\n");
    const auto out = runNow(u"echo \"profile: $ORLATCH_PROFILE_READ\""_s);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->text.endsWith(u"profile: yes\n"_s)) << out->text.toStdString();
}

TEST(Shell, ABackgroundProcessHoldingThePipeLeavesTheTextEmpty)
{
    TempHome home;
    const QString pidFile = home.path(u"bg.pid"_s);
    const auto out = runNow(u"echo early; sleep 30 & echo $! > '"_s + pidFile + u"'; exit 4"_s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 4);
    EXPECT_EQ(out->text, QString());
    const pid_t background = QFile(pidFile).open(QIODevice::ReadOnly) ? readFile(pidFile).trimmed().toInt() : 0;
    ASSERT_GT(background, 0);
    kill(background, SIGKILL);
}

TEST(Shell, ACommandPastItsTimeIsEndedAndGivesNothing)
{
    TempHome home;
    const QString pidFile = home.path(u"shell.pid"_s);
    const struct {
        const char* what;
        QString command;
    } cases[] = {
        {"ends on the request", u"echo $$ > '"_s + pidFile + u"'; exec sleep 30"_s},
        {"ignores the request", u"trap '' TERM; echo $$ > '"_s + pidFile + u"'; exec sleep 30"_s},
    };
    for (const auto& c : cases) {
        QFile::remove(pidFile);
        EXPECT_FALSE(runNow(c.command, 1)) << c.what;
        const pid_t pid = readFile(pidFile).trimmed().toInt();
        ASSERT_GT(pid, 0) << c.what;
        EXPECT_TRUE(gone(pid)) << c.what;
    }
}

TEST(Shell, AShellThatCannotStartGivesNothing)
{
    EXPECT_FALSE(Shell::runBlocking(u"/nonexistent/bash"_s, u"true"_s, 5));
}

TEST(Shell, RunResumesTheCallerWithTheResult)
{
    ScopedEnv shell("SHELL", "/bin/bash");
    std::optional<std::optional<Shell::Output>> result;
    runInto(&result, u"echo resumed"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->status, 0);
    EXPECT_TRUE((*result)->text.endsWith(u"resumed\n"_s));
}
