#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>
#include <vector>

// A real HTTP/1.1 server on 127.0.0.1 for tests: each request is answered by a
// handler with a scripted reply, sent in chunks with delays between them, then
// the connection is closed (or kept silent, to look stuck).
struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

struct HttpReply {
    struct Chunk {
        int delayMs = 0;  // before this chunk
        QByteArray bytes;
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::vector<Chunk> chunks;
    // After the chunks: more bytes on demand, until it gives nothing (long replies).
    std::function<std::optional<QByteArray>()> more;
    bool hang = false;  // after the last chunk, send nothing more and keep the connection open
    std::function<bool()> lastWaitsFor;  // if set, the last chunk waits (after its delay) until this holds
    // Sent after the chunks when the reply ends (not when it hangs): an event stream's end marker.
    QByteArray ending;

    static HttpReply text(int status, const QByteArray& body, const QByteArray& type = "application/json");
    // Server-sent events: each payload as one "data:" event, `delayMs` apart, then "[DONE]"
    // (clear `ending` for a stream that breaks off).
    static HttpReply events(const QList<QByteArray>& payloads, int delayMs = 0);
};

class HttpPeer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit HttpPeer(Handler handler, QHostAddress address = QHostAddress::LocalHost, quint16 port = 0);

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QString base() const;  // "http://127.0.0.1:<port>"
    const std::vector<HttpRequest>& requests() const { return requests_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Connections not yet closed by either side.
    int openConnections() const { return int(findChildren<QTcpSocket*>().size()); }

private:
    void accept();

    QTcpServer server_;
    Handler handler_;
    std::vector<HttpRequest> requests_;
};
