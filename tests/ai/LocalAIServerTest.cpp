#include "ai/LLMClient.h"
#include "ai/LLMStream.h"
#include "ai/LocalAIError.h"
#include "ai/LocalAIServer.h"
#include "ai/Network.h"
#include "core/AppLog.h"
#include "support/Await.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>

#include <qcoro/qcoronetworkreply.h>

#include "support/Testing.h"

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Signal 0 delivers nothing; the call only checks that the process exists and may be signalled.
bool alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

// A process that has ended but not been reaped still answers kill(0); its executable link is gone.
QString processExe(qint64 pid) { return QFile::symLinkTarget(u"/proc/"_s + QString::number(pid) + u"/exe"_s); }

// Listening on port 0 makes the system choose an unused port. The probe closes when it goes out of
// scope, which leaves the number for the process started next.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Sets the flag only once acquire has returned, so a test can see whether a request is still
// waiting without awaiting the task. Server and flag are held by reference and must outlive the
// task.
QCoro::Task<LocalPlace> acquireAndMark(LocalAIServer& server, bool& done)
{
    LocalPlace place = co_await server.acquire();
    done = true;
    co_return place;
}

struct Reply {
    // Stays 0 when no HTTP answer came, since the missing attribute converts to 0.
    int status = 0;
    QByteArray body;
};

// The arguments are taken by value so that they live in the coroutine frame across the suspension.
// An empty key sends no Authorization header, which is how the refusal with 401 is provoked.
QCoro::Task<Reply> post(QString url, QByteArray key, QByteArray body)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "application/json");
    if (!key.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + key);
    QNetworkReply* reply = sharedNetwork().post(request, body);
    co_await reply;
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    co_return out;
}

// Member order matters. The home comes first because the record, script and model paths lie in it,
// and the spec comes before the server made from it. Destruction runs backwards, so the server
// goes while the environment and the home still exist.
class LocalAIServerTest : public ::testing::Test {
protected:
    TempHome home;
    ScopedEnv path{"PATH", QByteArray(ORLATCH_STANDIN_DIR) + ':' + qgetenv("PATH")};
    ScopedEnv record{"LLAMA_STANDIN_RECORD", QFile::encodeName(home.path(u"record"_s))};
    ScopedEnv script{"LLAMA_STANDIN_SCRIPT", QFile::encodeName(home.path(u"script.json"_s))};
    ModelSpec spec = makeSpec(ModelSpec::Kind::chat);
    std::unique_ptr<LocalAIServer> server = makeServer(spec);

    // This body runs before the members are destroyed, so the client no longer points at the
    // server when it goes.
    ~LocalAIServerTest() override { LLMClient::setLocalRuntime(nullptr); }

    // Builds a spec that counts as installed: the expected size is 16 and the file written has
    // exactly 16 bytes. The changed folder keeps its model and pid file apart from those of the
    // default spec.
    static ModelSpec makeSpec(ModelSpec::Kind kind)
    {
        ModelSpec s = kind == ModelSpec::Kind::chat ? ModelSpec::chat() : ModelSpec::embedding();
        s.folderPath += u"-test"_s;
        s.fileBytes = 16;
        writeFile(s.modelFile(), QByteArray(16, 'g'));
        return s;
    }
    static std::unique_ptr<LocalAIServer> makeServer(const ModelSpec& s, std::chrono::milliseconds idle = 10s)
    {
        auto server = std::make_unique<LocalAIServer>(s);
        // In order: hold step, health poll, health deadline, idle time. The 10 s idle default is
        // long enough that the server does not stop by itself in tests that are not about idling.
        server->setTiming({20ms, 20ms, 10s, idle});
        return server;
    }
    void setScript(const char* json) { writeFile(home.path(u"script.json"_s), json); }
    // One record per process that got far enough to write it. The pattern wants a digit right
    // before ".json", so 1234.json counts and 1234-chat.json, a recorded request, does not.
    QStringList started() const { return QDir(home.path(u"record"_s)).entryList({u"[0-9]*[0-9].json"_s}); }
    QStringList argsOf(qint64 pid) const
    {
        const QJsonObject o =
            QJsonDocument::fromJson(readFile(home.path(u"record/"_s) + QString::number(pid) + u".json"_s)).object();
        QStringList args;
        for (const QJsonValue& v : o[u"args"_s].toArray())
            args.append(v.toString());
        return args;
    }
    // Turns a failed acquire into its user text. Only LocalAIError is caught; any other exception
    // goes on and fails the test. The text for success matches none of the expected messages, but
    // that acquire then stays counted.
    QString failure(QCoro::Task<LocalPlace> task)
    {
        try {
            await(std::move(task));
        } catch (const LocalAIError& e) {
            return e.userText();
        }
        return u"(started)"_s;
    }
    static QString logText()
    {
        // Flushing first brings lines still waiting to be written into the file before it is read.
        AppLog::flush();
        return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
    }
};

}  // namespace

TEST_F(LocalAIServerTest, TwoWaitersShareOneProcess)
{
    int pastHold = 0;
    // QCoro tasks run as soon as they are created, so both requests are under way before either is
    // awaited, and the second meets a start already in progress. Each callback runs once its own
    // request is past the hold.
    auto first = server->acquire([&] { ++pastHold; });
    auto second = server->acquire([&] { ++pastHold; });
    const LocalPlace a = await(std::move(first));
    const LocalPlace b = await(std::move(second));
    EXPECT_EQ(a, b);
    EXPECT_EQ(pastHold, 2);
    // The count follows requests, not processes: two acquires give 2 with a single process.
    EXPECT_EQ(server->inFlight(), 2);
    EXPECT_EQ(started().size(), 1);
    EXPECT_TRUE(a.baseURL.startsWith(u"http://127.0.0.1:"_s) && a.baseURL.endsWith(u"/v1"_s));
    EXPECT_EQ(a.key.size(), 64);

    const qint64 pid = server->processId().value();
    EXPECT_EQ(readFile(spec.pidFile()), QByteArray::number(pid));
    const QStringList args = argsOf(pid);
    // The port comes from the base URL, so this also proves that the address handed out is the one
    // the process was told to use.
    EXPECT_EQ(args, spec.serverArguments(QUrl(a.baseURL).port()));
    EXPECT_FALSE(args.join(u' ').contains(a.key));  // the key travelled in the environment

    // The server wants the key; the model client sends it.
    EXPECT_EQ(await(post(a.baseURL + u"/chat/completions"_s, {}, "{}")).status, 401);
    // From here the client acquires its place from this server by itself and gets no key from the
    // test.
    LLMClient::setLocalRuntime(server.get());
    LLMClient local(ProviderProfile::localAI(), {});
    EXPECT_EQ(await(local.complete(u"s"_s, u"u"_s, false)), u"Hello from the local model."_s);
    const QJsonObject sent =
        QJsonDocument::fromJson(readFile(home.path(u"record/"_s) + QString::number(pid) + u"-chat.json"_s)).object();
    // The recorded request shows that the token limit of the local plan really reaches the server.
    EXPECT_EQ(sent[u"max_tokens"_s].toInt(), 8192);
    EXPECT_EQ(server->inFlight(), 2);  // the client's own acquire was released

    const QString log = logText();
    EXPECT_TRUE(log.contains(u"local AI: server starting on port "_s + QString::number(QUrl(a.baseURL).port())));
    EXPECT_TRUE(log.contains(u"local AI: server ready"_s));
    EXPECT_FALSE(log.contains(a.key));
    EXPECT_TRUE(readFile(AppLog::folder() + u"/local-ai-server.log"_s).contains("listening on port"));
}

TEST_F(LocalAIServerTest, ItsKeyIsMaskedInTheLog)
{
    const LocalPlace place = await(server->acquire());
    ASSERT_EQ(place.key.size(), 64);
    // Text that runs into the key leaves it no word boundary to be found by.
    AppLog::error(u"本机 AI 拒绝了密钥"_s + place.key + u"。"_s);
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"ERROR 本机 AI 拒绝了密钥[hidden]。"_s)) << log.toStdString();
    // Looking for the first 16 characters also catches a key that was masked only in part.
    EXPECT_FALSE(log.contains(place.key.left(16)));
    server->release();
}

TEST_F(LocalAIServerTest, TheEmbeddingServerServesVectors)
{
    const ModelSpec search = makeSpec(ModelSpec::Kind::embedding);
    // A second server object with its own spec; it shares only the environment and the home with
    // the fixture's server.
    auto embedding = makeServer(search);
    const LocalPlace place = await(embedding->acquire());
    const Reply reply = await(post(place.baseURL + u"/embeddings"_s, place.key.toUtf8(), R"({"input":["a","b"]})"));
    EXPECT_EQ(reply.status, 200);
    // Two inputs must give two vectors.
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).object()[u"data"_s].toArray().size(), 2);
    EXPECT_TRUE(argsOf(embedding->processId().value()).contains(u"--embedding"_s));
    EXPECT_TRUE(QFileInfo::exists(AppLog::folder() + u"/search-server.log"_s));
    embedding->release();
}

TEST_F(LocalAIServerTest, EveryRequestToARunningServerGetsItsPlace)
{
    // This request is never released, so the count in the loop goes 1, 2, 1 and never reaches 0,
    // which would start the idle timer. Equal places mean the same address and key each time.
    const LocalPlace first = await(server->acquire());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(await(server->acquire()), first) << i;
        server->release();
    }
}

TEST_F(LocalAIServerTest, AHoldKeepsNewRequestsWaiting)
{
    server->setHold(true);
    bool done = false;
    auto waiting = acquireAndMark(*server, done);
    // A condition that is never true makes this a plain wait in which events still run. With a
    // hold step of 20 ms, 150 ms covers about seven checks.
    waitUntil([] { return false; }, 150ms);  // several hold steps go by
    EXPECT_FALSE(done);
    // A request is not counted while it waits in the hold, only once it has got past it.
    EXPECT_EQ(server->inFlight(), 0);
    EXPECT_TRUE(started().isEmpty());
    server->setHold(false);
    await(std::move(waiting));
    EXPECT_TRUE(done);
    EXPECT_EQ(server->inFlight(), 1);

    // A hold does not touch a running server or its counted requests.
    server->setHold(true);
    EXPECT_TRUE(server->processId());
    server->release();
    EXPECT_EQ(server->inFlight(), 0);
}

TEST_F(LocalAIServerTest, ACancelledAcquireCountsNothing)
{
    // Given up during the hold: it ends without a start, though the hold goes on.
    server->setHold(true);
    bool gaveUp = false;
    // The second argument is asked repeatedly whether the caller has given up; the first, the
    // callback after the hold, is left empty.
    auto held = server->acquire({}, [&] { return gaveUp; });
    waitUntil([] { return false; }, 60ms);
    gaveUp = true;
    // The hold is still on, so only the cancellation can end the task within the 5 s.
    EXPECT_THROW(await(std::move(held), 5s), AcquireCancelled);
    EXPECT_EQ(server->inFlight(), 0);
    EXPECT_FALSE(server->processId());
    EXPECT_TRUE(started().isEmpty());

    // Given up while the server starts: the start goes on for others, uncounted.
    server->setHold(false);
    // The condition turns true as soon as there is a process id, so the caller gives up after the
    // launch but while the server is still getting ready.
    EXPECT_THROW(await(server->acquire({}, [&] { return server->processId().has_value(); })), AcquireCancelled);
    EXPECT_EQ(server->inFlight(), 0);
    const qint64 pid = server->processId().value();
    await(server->acquire());
    // The same id shows that the next request joined the start its first caller had abandoned,
    // instead of launching a second process.
    EXPECT_EQ(server->processId(), pid);
    EXPECT_EQ(server->inFlight(), 1);
}

TEST_F(LocalAIServerTest, AStreamDroppedDuringTheHoldStartsNoServer)
{
    LLMClient::setLocalRuntime(server.get());
    server->setHold(true);
    LLMClient local(ProviderProfile::localAI(), {});
    LLMStream* stream = local.stream(u"s"_s, u"u"_s, false);
    waitUntil([] { return false; }, 60ms);  // waiting in the hold
    // Deleting the stream is the only sign of giving up here. The waiting request must notice it,
    // or lifting the hold would launch a server for nobody.
    delete stream;
    server->setHold(false);
    waitUntil([] { return false; }, 200ms);  // many hold steps: time enough to have started
    EXPECT_EQ(server->inFlight(), 0);
    EXPECT_FALSE(server->processId());
    EXPECT_TRUE(started().isEmpty());
}

TEST_F(LocalAIServerTest, TheLastReleaseStopsTheServerWhenIdle)
{
    // Replaces the fixture's server, which has not started anything, with one that stops after 200
    // ms without requests.
    server = makeServer(spec, 200ms);
    await(server->acquire());
    await(server->acquire());
    const qint64 pid = server->processId().value();
    server->release();
    server->release();
    server->release();  // one too many: the count stays at 0
    EXPECT_EQ(server->inFlight(), 0);
    // The server drops its process id first; the process itself may take a little longer to go,
    // hence the second wait.
    ASSERT_TRUE(waitUntil([&] { return !server->processId(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return !alive(pid); }, 5s));
    EXPECT_FALSE(QFileInfo::exists(spec.pidFile()));
    EXPECT_TRUE(logText().contains(u"local AI: server stopped"_s));
}

TEST_F(LocalAIServerTest, ARequestCancelsTheIdleTimer)
{
    // With 300 ms of idle time, the 500 ms wait below outlasts a timer left running by the first
    // release. The second acquire must therefore have cancelled it.
    server = makeServer(spec, 300ms);
    await(server->acquire());
    server->release();
    const qint64 pid = server->processId().value();
    await(server->acquire());  // before the timer fires
    waitUntil([] { return false; }, 500ms);
    EXPECT_EQ(server->processId(), pid);
    server->release();
    EXPECT_TRUE(waitUntil([&] { return !server->processId(); }, 5s));
}

TEST_F(LocalAIServerTest, ACrashedServerLeavesNothingBehindAndIsStartedAgain)
{
    const auto processes = [&] {
        // Objects given to deleteLater remain children until that event is delivered. Delivering
        // it here means the count shows only QProcess objects that are really kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return server->findChildren<QProcess*>().size();
    };
    const LocalPlace before = await(server->acquire());
    const qint64 pid = server->processId().value();
    server->release();
    ::kill(pid_t(pid), SIGKILL);
    // The pid file's removal is the sign that the exit has been handled, so id and place can be
    // checked right after. The idle time of 10 s is longer than this wait, so an idle stop cannot
    // be what cleared it.
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(spec.pidFile()); }, 5s));
    EXPECT_FALSE(server->processId());
    EXPECT_FALSE(server->place());
    EXPECT_TRUE(waitUntil([&] { return processes() == 0; }, 5s));

    const LocalPlace after = await(server->acquire());
    EXPECT_NE(server->processId().value(), pid);
    // Each start makes its own key, so a place kept from before the crash no longer fits the new
    // server.
    EXPECT_NE(after.key, before.key);
    EXPECT_EQ(started().size(), 2);
    EXPECT_EQ(processes(), 1);
    EXPECT_EQ(readFile(spec.pidFile()), QByteArray::number(server->processId().value()));
}

TEST_F(LocalAIServerTest, AFailedStartReachesEveryWaiterAndTheNextTriesAgain)
{
    // The script has to be in place before the acquire, because the process is launched from
    // there.
    setScript(R"({"exitAtStart": 1})");
    auto first = server->acquire();
    auto second = server->acquire();
    const QString text = u"本机 AI 没能启动：组件意外退出（详见日志 local-ai-server.log）。"_s;
    EXPECT_EQ(failure(std::move(first)), text);
    EXPECT_EQ(failure(std::move(second)), text);
    // A failed start must leave no request counted, although neither waiter calls release.
    EXPECT_EQ(server->inFlight(), 0);
    EXPECT_FALSE(QFileInfo::exists(spec.pidFile()));
    // An empty script brings back the normal behaviour; the earlier failure must not be
    // remembered.
    setScript("{}");
    await(server->acquire());
    EXPECT_EQ(server->inFlight(), 1);
}

TEST_F(LocalAIServerTest, AServerThatNeverGetsHealthyIsEnded)
{
    // Health would come after 600,000 ms, far past the deadline of 1500 ms set next. The error
    // text says two minutes whatever the deadline, in line with the default of 120 s.
    setScript(R"({"healthDelayMs": 600000})");
    server->setTiming({20ms, 20ms, 1500ms, 10s});
    EXPECT_EQ(failure(server->acquire()), u"本机 AI 没能启动：两分钟内没有准备好。"_s);
    EXPECT_EQ(server->inFlight(), 0);
    EXPECT_FALSE(server->processId());
    EXPECT_FALSE(QFileInfo::exists(spec.pidFile()));
    // On a busy machine the process may not have got as far as saying who it is.
    for (const QString& name : started()) {
        // Chopping the five characters of ".json" leaves the process id: "1234.json" gives 1234.
        const qint64 pid = name.chopped(5).toLongLong();
        EXPECT_TRUE(waitUntil([&] { return !alive(pid) || processExe(pid).isEmpty(); }, 5s));
    }
}

TEST_F(LocalAIServerTest, AMissingModelOrServerIsSaidPlainly)
{
    QFile::remove(spec.modelFile());
    EXPECT_EQ(failure(server->acquire()), u"本机 AI 的模型还没下载。打开设置 › AI 接口下载。"_s);
    ModelSpec search = makeSpec(ModelSpec::Kind::embedding);
    QFile::remove(search.modelFile());
    EXPECT_EQ(failure(makeServer(search)->acquire()), u"查找模型还没下载。"_s);

    // With the model back in place, the check for it passes and the missing program becomes the
    // reason for failing.
    writeFile(spec.modelFile(), QByteArray(16, 'g'));
    const ScopedEnv noServer("PATH", QFile::encodeName(home.path(u"empty-bin"_s)));
    EXPECT_FALSE(LocalAIServer::executable(home.path(u"app/bin"_s)));
    EXPECT_TRUE(failure(server->acquire()).contains(u"llama-server 没有安装"_s));
    EXPECT_EQ(server->inFlight(), 0);
}

TEST_F(LocalAIServerTest, TheAppsOwnCopyComesBeforeThePath)
{
    const QString bundled = home.path(u"app/libexec/orlatch/llama-server"_s);
    writeFile(bundled, "#!/bin/sh\n");
    // The bundled file exists but is not executable yet, so the search passes over it and takes
    // the one on PATH.
    EXPECT_EQ(LocalAIServer::executable(home.path(u"app/bin"_s)), QString::fromUtf8(ORLATCH_STANDIN_DIR) + u"/llama-server"_s);
    QFile::setPermissions(bundled, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(LocalAIServer::executable(home.path(u"app/bin"_s)), bundled);
}

TEST_F(LocalAIServerTest, LeftoversAreEndedOnlyWhenTheyAreOurs)
{
    // A server a crash left behind.
    QProcess leftover;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LLAMA_API_KEY"_s, u"k"_s);
    leftover.setProcessEnvironment(env);
    // Launched outside LocalAIServer but with the same program, model file and key variable as a
    // server of ours, so it can pass for one from an earlier run.
    leftover.start(QString::fromUtf8(ORLATCH_STANDIN_DIR) + u"/llama-server"_s,
                   {u"-m"_s, spec.modelFile(), u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(freePort())});
    ASSERT_TRUE(leftover.waitForStarted());
    // Written by hand, as a run that ended without cleaning up would have left it.
    writeFile(spec.pidFile(), QByteArray::number(leftover.processId()));
    LocalAIServer::killLeftover(spec.pidFile());
    EXPECT_TRUE(leftover.waitForFinished(5000));
    EXPECT_EQ(leftover.exitStatus(), QProcess::CrashExit);  // ended by SIGTERM
    EXPECT_FALSE(QFileInfo::exists(spec.pidFile()));

    // Its id now belongs to another program: left alone.
    QProcess other;
    // Process ids are reused, so a live id in the file proves nothing about whose process it is.
    // The stale file is removed, but sleep must go on running.
    other.start(u"sleep"_s, {u"30"_s});
    ASSERT_TRUE(other.waitForStarted());
    writeFile(spec.pidFile(), QByteArray::number(other.processId()));
    LocalAIServer::killLeftover(spec.pidFile());
    EXPECT_FALSE(other.waitForFinished(200));
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(spec.pidFile()));
    other.kill();
    other.waitForFinished();

    // Text that is not a positive number is no process id, and the file stays. To kill(), 0 means
    // the caller's own process group and -12 means group 12, so passing such values on would hit
    // unrelated processes.
    for (const QByteArray& text : {QByteArray("not a number"), QByteArray("0"), QByteArray("-12")}) {
        writeFile(spec.pidFile(), text);
        LocalAIServer::killLeftover(spec.pidFile());
        EXPECT_TRUE(QFileInfo::exists(spec.pidFile())) << text.toStdString();
    }
}

TEST_F(LocalAIServerTest, AStartEndsALeftoverFirst)
{
    QProcess leftover;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LLAMA_API_KEY"_s, u"k"_s);
    leftover.setProcessEnvironment(env);
    leftover.start(QString::fromUtf8(ORLATCH_STANDIN_DIR) + u"/llama-server"_s,
                   {u"-m"_s, spec.modelFile(), u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(freePort())});
    ASSERT_TRUE(leftover.waitForStarted());
    writeFile(spec.pidFile(), QByteArray::number(leftover.processId()));
    // The old process has to be ended before the new id is written, since the one pid file can
    // name only one of them.
    await(server->acquire());
    // waitForFinished returns false for a process already known to have ended, so the state is
    // looked at first.
    EXPECT_TRUE(leftover.state() == QProcess::NotRunning || leftover.waitForFinished(5000));
    EXPECT_EQ(readFile(spec.pidFile()), QByteArray::number(server->processId().value()));
}

TEST_F(LocalAIServerTest, StopWithoutAServerClearsThePidFile)
{
    writeFile(spec.pidFile(), "123");
    // This object never started a process, yet stop still removes the file.
    server->stop();
    EXPECT_FALSE(QFileInfo::exists(spec.pidFile()));
    EXPECT_FALSE(server->place());
}
