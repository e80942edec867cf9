/*
 * Serves scripted HTTP replies over real sockets for tests. Each accepted socket gets its own
 * Exchange, which gathers bytes until one whole request is there, passes it to the handler and
 * plays the returned reply. The playing happens in pump(), which timers and bytesWritten enter
 * again and again, while flags record where it stopped. One connection carries one request; input
 * after it is ignored.
 */
#include "support/HttpPeer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// One connection: reads one request, then plays its reply.
class Exchange : public QObject {
public:
    // The socket is the QObject parent, so its deletion after a disconnect also ends this object
    // and cancels the timer callbacks bound to it.
    Exchange(QTcpSocket* socket, std::function<HttpReply(const HttpRequest&)> answer)
        : QObject(socket), socket_(socket), answer_(std::move(answer))
    {
        connect(socket_, &QTcpSocket::readyRead, this, [this] { readRequest(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
    }

private:
    void readRequest()
    {
        if (answered_)
            return;
        buffer_ += socket_->readAll();
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        HttpRequest request;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length reads as 0, so a GET is complete at the blank line. With length
        // 10 and 4 body bytes so far, this returns, and the next readyRead parses the grown buffer
        // from the start.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer_.size() - end - 4 < length)
            return;
        request.body = buffer_.mid(end + 4, length);
        answered_ = true;
        reply_ = answer_(request);

        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply_.status) + ' ' + reason(reply_.status) + "\r\n";
        for (const auto& [name, value] : reply_.headers)
            head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket_->write(head);
        pump();
    }

    // Writes what is due: chunks as their delays pass, then produced bytes while the socket keeps up.
    void pump()
    {
        if (!answered_ || waiting_ || done_)
            return;
        while (next_ < reply_.chunks.size()) {
            const HttpReply::Chunk& chunk = reply_.chunks[next_];
            // delayServed_ keeps the re-entered loop from starting the same delay again; it stays
            // true while lastWaitsFor is polled every 20 ms.
            if (chunk.delayMs > 0 && !delayServed_) {
                waiting_ = true;
                QTimer::singleShot(chunk.delayMs, this, [this] {
                    waiting_ = false;
                    delayServed_ = true;
                    pump();
                });
                return;
            }
            if (next_ + 1 == reply_.chunks.size() && reply_.lastWaitsFor && !reply_.lastWaitsFor()) {
                waiting_ = true;
                QTimer::singleShot(20, this, [this] {
                    waiting_ = false;
                    pump();
                });
                return;
            }
            delayServed_ = false;
            socket_->write(chunk.bytes);
            ++next_;
        }
        // Stops producing once 256 KiB are queued, so a long reply doesn't pile up in memory. An
        // empty optional means the producer is finished and lets the reply end below.
        while (reply_.more && socket_->bytesToWrite() < 256 * 1024) {
            const auto bytes = reply_.more();
            if (!bytes) {
                reply_.more = nullptr;
                break;
            }
            socket_->write(*bytes);
        }
        if (reply_.more)
            return;  // bytesWritten brings us back
        // Set before the ending is written, because that write raises bytesWritten again and the
        // ending must go out once. disconnectFromHost() still sends queued bytes before closing.
        done_ = true;
        if (!reply_.hang) {
            socket_->write(reply_.ending);
            socket_->disconnectFromHost();
        }
    }

    QTcpSocket* socket_;
    std::function<HttpReply(const HttpRequest&)> answer_;
    QByteArray buffer_;
    bool answered_ = false;
    HttpReply reply_;
    size_t next_ = 0;
    bool waiting_ = false;
    bool delayServed_ = false;
    bool done_ = false;
};

}  // namespace

HttpReply HttpReply::text(int status, const QByteArray& body, const QByteArray& type)
{
    HttpReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", type}, {"Content-Length", QByteArray::number(body.size())}};
    reply.chunks = {{0, body}};
    return reply;
}

// Without a Content-Length the client learns the end from the close. Two payloads with delayMs 50
// leave after about 50 and 100 ms, and the ending follows the second at once.
HttpReply HttpReply::events(const QList<QByteArray>& payloads, int delayMs)
{
    HttpReply reply;
    reply.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    for (const QByteArray& payload : payloads)
        reply.chunks.push_back({delayMs, "data: " + payload + "\n\n"});
    reply.ending = "data: [DONE]\n\n";
    return reply;
}

HttpPeer::HttpPeer(Handler handler, QHostAddress address, quint16 port) : handler_(std::move(handler))
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpPeer::accept);
    server_.listen(address, port);
}

QString HttpPeer::base() const { return u"http://127.0.0.1:"_s + QString::number(port()); }

void HttpPeer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // openConnections() counts this object's socket children, so the socket has to move here
        // from the server.
        socket->setParent(this);
        // The request is recorded before the handler runs, so the handler can find it in
        // requests(). handler_ is looked up per request, so setHandler() also reaches connections
        // already accepted.
        new Exchange(socket, [this](const HttpRequest& request) {
            requests_.push_back(request);
            return handler_(request);
        });
    }
}
