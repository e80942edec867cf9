/*
 * Checks that of several starts under one name just one listens, and that the others hand it their
 * request, wait for it or give up. Where both sides can live in this process, the fixture sends
 * from a second thread while the test's thread runs the event loop. Where the first instance has
 * to be stopped or ended, RunningInstance starts the runner program and follows it through the
 * lines it prints. The fixture points the runtime and temporary folders into a temporary home, so
 * the sockets stay apart from those of a real session.
 */
#include "platform/desktop/SingleInstance.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QtCore/qtestsupport_core.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Handover = SingleInstance::Handover;

// GoogleTest finds these printers by argument-dependent lookup, so they stand in the global
// namespace beside SingleInstance and not in the unnamed one below. The names are picked by the
// enumerator's value, so their order must follow that of the enum.
void PrintTo(Handover h, std::ostream* os)
{
    const char* names[] = {"taken", "nobody", "unanswered", "refused"};
    *os << names[int(h)];
}
void PrintTo(SingleInstance::Start s, std::ostream* os)
{
    const char* names[] = {"first", "handedOver", "unanswered", "failed"};
    *os << names[int(s)];
}

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the system makes a runtime folder: the user's alone.
        QDir().mkpath(home.path(u"run"_s));
        // mkpath() leaves the mode to the umask, so the folder is closed to others explicitly.
        QFile::setPermissions(home.path(u"run"_s), ownerOnly);
        QDir().mkpath(home.path(u"tmp"_s));
    }

    // Sends from another thread while this one runs the event loop, as a second process would.
    Handover sendWhileServing(const QStringList& request, uid_t owner = ::getuid())
    {
        // sendToRunning() blocks its thread until it has an answer or gives up, while the listener
        // needs this thread's event loop to give one. The lambda borrows the arguments by
        // reference, which holds because the future is waited for before this method returns.
        auto sent = std::async(std::launch::async,
                               [&] { return SingleInstance::sendToRunning(name, request, 5000, owner); });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000));
        return sent.get();
    }

    // home comes first because the initialisers of runtime and tmp ask it for paths: members are
    // built in the order they are declared and destroyed in reverse.
    TempHome home;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", QFile::encodeName(home.path(u"run"_s))};
    ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.path(u"tmp"_s))};
    const QString name = u"orlatch-test"_s;
};

// The first instance in a process of its own, which the test can stop and let go on.
class RunningInstance {
public:
    // start() returns before the runner listens, so a test waits for says("listening") before it
    // relies on it.
    explicit RunningInstance(const QString& name)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(ORLATCH_INSTANCE_RUNNER), {name});
    }
    ~RunningInstance()
    {
        // kill() sends SIGKILL, which ends even a stopped process; SIGTERM would stay pending
        // until it was continued.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Lines are kept in lines_, so one that arrived while another was awaited is still found. For
    // the same reason a line said once is found again at once, so each wait needs a text of its
    // own.
    bool says(const QString& line)
    {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine())
                    lines_ << QString::fromUtf8(process_.readLine()).trimmed();
                return lines_.contains(line);
            },
            10'000);
    }
    // SIGSTOP, as a debugger or a frozen desktop leaves it; true once the system shows it stopped.
    bool stop()
    {
        ::kill(pid(), SIGSTOP);
        return QTest::qWaitFor([&] { return state() == 'T'; }, 10'000);
    }
    void resume() { ::kill(pid(), SIGCONT); }
    // Ends it from another thread a moment from now, while the caller waits.
    std::future<void> endSoon()
    {
        // The caller must keep the future: one from std::async waits in its destructor, so a
        // dropped one would hold the caller up until the signal was sent.
        return std::async(std::launch::async, [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid(), SIGTERM);
        });
    }

private:
    pid_t pid() const { return pid_t(process_.processId()); }
    char state() const
    {
        // /proc/<pid>/stat: "<pid> (<name>) <state> ..."
        const QByteArray stat = readFile(u"/proc/%1/stat"_s.arg(pid()));
        // The name may itself hold parentheses, so the last one counts. In "7 (a) T" it is at
        // index 4, and the state two further on, at 6.
        const qsizetype close = stat.lastIndexOf(')');
        return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
    }

    QProcess process_;
    QStringList lines_;
};

}  // namespace

TEST_F(SingleInstanceTest, ALaterStartHandsItsRequestToTheFirst)
{
    EXPECT_EQ(SingleInstance::sendToRunning(name, {u"orlatch://open/x"_s}, 200), Handover::nobody)
        << "nobody runs yet";

    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(SingleInstance::socketPath(name), home.path(u"run/orlatch-test.sock"_s));
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::received, [&](const QStringList& r) { received << r; });

    EXPECT_EQ(sendWhileServing({u"orlatch://open/2026-12-17_093000?t=90"_s}), Handover::taken);
    // An empty request, as from a start without arguments, still has to arrive as a request of its
    // own.
    EXPECT_EQ(sendWhileServing({}), Handover::taken);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], QStringList{u"orlatch://open/2026-12-17_093000?t=90"_s});
    EXPECT_TRUE(received[1].isEmpty());

    SingleInstance second(name);
    EXPECT_FALSE(second.listen()) << "the first one answers";
    // A cleaner of old files took its socket: the first one still lives, and stays the only one.
    ASSERT_TRUE(QFile::remove(SingleInstance::socketPath(name)));
    // With the socket file gone no connection can show that the first instance lives, so listen()
    // has to learn it in another way.
    EXPECT_FALSE(second.listen());
}

// The system still holds a stopped process's listening socket, so silence there must not be read
// as nobody being there.
TEST_F(SingleInstanceTest, AStoppedFirstInstanceIsWaitedForNotTakenForDead)
{
    RunningInstance first(name);
    ASSERT_TRUE(first.says(u"listening"_s));
    ASSERT_TRUE(first.stop());

    EXPECT_EQ(SingleInstance::sendToRunning(name, {u"orlatch://open/a"_s}, 300), Handover::unanswered);
    SingleInstance second(name);
    EXPECT_FALSE(second.listen());
    EXPECT_EQ(second.claim({u"orlatch://open/b"_s}, 300), SingleInstance::Start::unanswered)
        << "a start beside a stopped instance must not run the app";

    first.resume();
    EXPECT_EQ(SingleInstance::sendToRunning(name, {u"orlatch://open/c"_s}, 10'000), Handover::taken);
    EXPECT_TRUE(first.says(u"received orlatch://open/c"_s));
    EXPECT_EQ(second.claim({u"orlatch://open/d"_s}, 10'000), SingleInstance::Start::handedOver);
    EXPECT_TRUE(first.says(u"received orlatch://open/d"_s));
}

TEST_F(SingleInstanceTest, AStartAfterAnEndingInstanceWaitsForItToGo)
{
    EXPECT_TRUE(SingleInstance::waitForEnd(name, 0)) << "nobody runs";
    RunningInstance first(name);
    ASSERT_TRUE(first.says(u"listening"_s));
    EXPECT_FALSE(SingleInstance::waitForEnd(name, 200)) << "the first one lives";

    // The signal comes about 300 ms into the wait below, so waitForEnd() has to notice the end
    // while it is waiting.
    auto ended = first.endSoon();
    EXPECT_TRUE(SingleInstance::waitForEnd(name, 10'000));
    ended.wait();
    SingleInstance second(name);
    EXPECT_EQ(second.claim({}, 1000), SingleInstance::Start::first);
}

TEST_F(SingleInstanceTest, TheSocketIsKeptInAFolderOfTheUsersAlone)
{
    const QString shared = home.path(u"tmp/orlatch-"_s) + QString::number(::getuid());
    const QString own = home.path(u".cache/orlatch"_s);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString folder;  // empty: refused
    };
    // The cases run in this order in one home. The run folder stays open to others after the
    // third, which does not matter to the last two, as they unset the variable.
    const Case cases[] = {
        {"a runtime folder of the user's alone", [] {}, home.path(u"run"_s)},
        {"no runtime folder", [] { qunsetenv("XDG_RUNTIME_DIR"); }, own},
        {"a runtime folder others may enter",
         [&] { QFile::setPermissions(home.path(u"run"_s), ownerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther); },
         home.path(u"run/orlatch"_s)},
        {"another user's folder of the old name in the shared temporary folder",
         [&] {
             qunsetenv("XDG_RUNTIME_DIR");
             QDir().mkpath(shared);
             ::chmod(QFile::encodeName(shared).constData(), 0777);
         },
         own},
        {"a folder of that name in the cache folder others may write to",
         [&] {
             qunsetenv("XDG_RUNTIME_DIR");
             QDir().mkpath(own);
             ::chmod(QFile::encodeName(own).constData(), 0777);
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third case needs the variable the second one unsets, so this stands before arrange()
        // and is undone at the end of each round.
        ScopedEnv keep("XDG_RUNTIME_DIR");
        c.arrange();
        SingleInstance first(name);
        if (c.folder.isEmpty()) {
            EXPECT_FALSE(first.listen());
            EXPECT_FALSE(first.errorString().isEmpty());
            EXPECT_EQ(first.claim({}, 300), SingleInstance::Start::failed);
            continue;
        }
        ASSERT_TRUE(first.listen());
        const QString socket = SingleInstance::socketPath(name);
        EXPECT_EQ(QFileInfo(socket).absolutePath(), c.folder);
        struct stat st {};
        // lstat() looks at the path itself, so a link in place of the folder would not pass with
        // the mode of its target.
        ASSERT_EQ(::lstat(QFile::encodeName(c.folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_TRUE(QFileInfo(socket).exists());
    }
}

TEST_F(SingleInstanceTest, AListenerOfAnotherUserIsNotSpokenTo)
{
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::received, [&](const QStringList& r) { received << r; });

    // Seen from a user the listener is not: the request stays with the sender.
    EXPECT_EQ(sendWhileServing({u"orlatch://open/private"_s}, ::getuid() + 1), Handover::refused);
    // The second request shows that the listener was answering all along, so the refusal came from
    // the owner check; the list below shows that the first request did not reach it.
    EXPECT_EQ(sendWhileServing({u"orlatch://open/x"_s}), Handover::taken);
    EXPECT_EQ(received, QList<QStringList>{QStringList{u"orlatch://open/x"_s}});
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsTakenOver)
{
    {
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(SingleInstance::socketPath(name)));
        stale.close();  // as if the process died: remove the listener, keep the file
    }
    // If close() took the socket file along, a plain file is put in its place. Either way listen()
    // meets a leftover that nobody listens on.
    QFile leftover(SingleInstance::socketPath(name));
    if (!leftover.exists()) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance first(name);
    EXPECT_TRUE(first.listen());
}
