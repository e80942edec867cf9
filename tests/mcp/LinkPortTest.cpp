#include "mcp/AIReadLink.h"
#include "mcp/LocalLinks.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>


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
