#include "mcp/AIReadLink.h"
#include "mcp/LocalLinks.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <condition_variable>
#include <mutex>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// Sends one request to the link port and reads until the server closes.
QByteArray exchange(const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, LocalLinks::port);
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write(request);
    QByteArray answer;
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

// Another program holding the port, answering every request the same way.
class Squatter {
public:
    explicit Squatter(const QByteArray& answer)
    {
        context_ = new QObject;
        context_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
        thread_.start();
        QMetaObject::invokeMethod(
            context_,
            [this, answer] {
                auto* server = new QTcpServer(context_);
                listening_ = server->listen(QHostAddress(u"127.0.0.1"_s), LocalLinks::port);
                QObject::connect(server, &QTcpServer::newConnection, server, [server, answer] {
                    while (QTcpSocket* s = server->nextPendingConnection()) {
                        s->write(answer);
                        s->disconnectFromHost();
                    }
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~Squatter()
    {
        thread_.quit();
        thread_.wait();
    }
    bool listening() const { return listening_; }

private:
    QThread thread_;
    QObject* context_ = nullptr;
    bool listening_ = false;
};

LocalLinks makeLinks(QStringList* opened)
{
    return LocalLinks([](const QString& id) { return id == u"2025-03-01_101500"_s; },
                      [opened](const QString& url) {
                          opened->append(url);
                          return true;
                      });
}

}  // namespace

TEST(LinkPort, ServesProbeAndOpenOverRealSockets)
{
    QStringList opened;
    LocalLinks links([](const QString& id) { return id == u"2025-03-01_101500"_s; },
                     [&opened](const QString& url) {
                         opened.append(url);
                         return true;
                     });
    ASSERT_TRUE(links.start());
    EXPECT_TRUE(links.start());  // already listening

    EXPECT_EQ(exchange("GET /orlatch HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n\r\n"),
              QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\nCache-Control: no-store\r\n"
                         "Connection: close\r\n\r\norlatch-mcp"));
    EXPECT_TRUE(exchange("GET /orlatch HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").startsWith("HTTP/1.1 403 Forbidden\r\n"));
    // Judged on the first 8192 bytes: a Host line after them is never seen.
    EXPECT_TRUE(exchange("GET /orlatch HTTP/1.1\r\nX-Pad: " + QByteArray(9000, 'p') + "\r\nHost: 127.0.0.1:47823\r\n\r\n")
                    .startsWith("HTTP/1.1 403 Forbidden\r\n"));
    const QByteArray page = exchange("GET /open?r=2025-03-01_101500&t=754.9 HTTP/1.1\r\nHost: localhost:47823\r\n"
                                     "Sec-Fetch-Mode: navigate\r\n\r\n");
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(page.contains("Opened in Orlatch"));
    EXPECT_EQ(opened, QStringList{u"orlatch://open/2025-03-01_101500?t=754"_s});
    for (const QByteArray& bad : {QByteArray("..%2F2025-03-01_101500"), QByteArray("2025-03-01_101500%3Ft%3D1"), QByteArray("other")}) {
        EXPECT_TRUE(exchange("GET /open?r=" + bad + "&t=1 HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n\r\n")
                        .startsWith("HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n"));
    }
    EXPECT_EQ(opened.size(), 1);
    // A connection that sends nothing and goes away leaves the server answering:
    // the probe below still reaches it.
    {
        QTcpSocket silent;
        silent.connectToHost(u"127.0.0.1"_s, LocalLinks::port);
        ASSERT_TRUE(silent.waitForConnected(5000));
        silent.disconnectFromHost();
    }

    EXPECT_TRUE(LocalLinks::probe());
    EXPECT_EQ(links.linkBuilder()(u"a b"_s, 5), u"http://127.0.0.1:47823/open?r=a%20b&t=5"_s);

    // A sibling copy cannot listen, but finds us and hands out our links.
    QStringList siblingOpened;
    LocalLinks sibling = makeLinks(&siblingOpened);
    EXPECT_FALSE(sibling.start());
    EXPECT_EQ(sibling.linkBuilder()(u"x"_s, 1), u"http://127.0.0.1:47823/open?r=x&t=1"_s);
}

TEST(LinkPort, AnUnrelatedHolderMeansWebLinks)
{
    for (const QByteArray& answer : {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"),
                                     QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 11\r\n\r\norlatch-mcp")}) {
        Squatter squatter(answer);
        ASSERT_TRUE(squatter.listening());
        QStringList opened;
        LocalLinks links = makeLinks(&opened);
        EXPECT_FALSE(links.start());
        EXPECT_FALSE(LocalLinks::probe());
        EXPECT_EQ(links.linkBuilder()(u"x"_s, 1), AIReadLink::web(u"x"_s, 1));
    }
    // Once the port is free, the next choice starts listening after all.
    QStringList opened;
    LocalLinks links = makeLinks(&opened);
    EXPECT_EQ(links.linkBuilder()(u"x"_s, 1), LocalLinks::link(u"x"_s, 1));
    EXPECT_TRUE(links.isListening());
}

namespace {

// What Qt would print on standard error while it is installed.
class QtMessages {
public:
    QtMessages() { previous_ = qInstallMessageHandler(&QtMessages::take); }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    static QStringList taken()
    {
        const std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    static void take(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        const std::lock_guard lock(mutex_);
        messages_.append(message);
    }
    static inline std::mutex mutex_;
    static inline QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

// Reads until the server ends the connection or the limit passes: what came, and when it ended.
std::pair<QByteArray, qint64> readToEnd(QTcpSocket& socket, const QElapsedTimer& since, int limitMs = 20'000)
{
    QByteArray got;
    const QDeadlineTimer deadline(limitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
        got += socket.readAll();
    }
    return {got + socket.readAll(), socket.state() == QAbstractSocket::ConnectedState ? -1 : since.elapsed()};
}

}  // namespace

// Every connection ends 5 s after it was accepted, whatever its opener does meanwhile,
// without a word on standard error; one that ended, or whose browser gave up, before its
// turn to open came opens nothing.
TEST(LinkPort, ConnectionsEndFiveSecondsAfterAcceptanceAndLateOnesOpenNothing)
{
    const QtMessages messages;
    std::mutex mutex;
    std::condition_variable changed;
    QStringList opened;
    bool release = false;
    // An opener that takes longer than a connection lives: it answers once let go.
    LocalLinks links([](const QString& id) { return id == u"2025-03-01_101500"_s; },
                     [&](const QString& url) {
                         std::unique_lock lock(mutex);
                         opened.append(url);
                         changed.notify_all();
                         changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
                         return true;
                     });
    ASSERT_TRUE(links.start());
    const auto connect = [](QTcpSocket& socket, const QByteArray& request) {
        socket.connectToHost(u"127.0.0.1"_s, LocalLinks::port);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        ASSERT_TRUE(socket.waitForBytesWritten(5000) || request.isEmpty());
    };
    const auto click = [](int t) {
        return "GET /open?r=2025-03-01_101500&t=" + QByteArray::number(t) + " HTTP/1.1\r\nHost: 127.0.0.1:47823\r\n\r\n";
    };

    QElapsedTimer clock;
    clock.start();
    QTcpSocket idle;  // a browser's preconnect, never used
    connect(idle, {});
    QTcpSocket first;
    connect(first, click(1));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return opened.size() == 1; }));
    }
    // A click while the first one opens, whose browser gives up after 2 s; and one that waits.
    QTcpSocket gaveUp;
    connect(gaveUp, click(2));
    QTcpSocket waits;
    QElapsedTimer waitsClock;
    waitsClock.start();
    connect(waits, click(3));
    EXPECT_FALSE(gaveUp.waitForReadyRead(2000));
    gaveUp.close();

    for (const auto& [socket, since] : {std::pair{&idle, &clock}, std::pair{&first, &clock}, std::pair{&waits, &waitsClock}}) {
        const auto [got, endedMs] = readToEnd(*socket, *since);
        EXPECT_TRUE(got.isEmpty()) << got.toStdString();
        EXPECT_NE(endedMs, -1) << "the server never ended it";
        EXPECT_GE(endedMs, 5000 - 50);  // not before its time: each clock started before its connection
    }
    {
        const std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    // The next click is the next to open: the two before it opened nothing.
    const QByteArray page = exchange(click(4));
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200 OK\r\n")) << page.toStdString();
    {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(opened, (QStringList{u"orlatch://open/2025-03-01_101500?t=1"_s, u"orlatch://open/2025-03-01_101500?t=4"_s}));
    }
    EXPECT_EQ(QtMessages::taken(), QStringList());
}
