#include "mcp/LocalLinks.h"

#include "base/TextTrim.h"
#include "mcp/AIReadLink.h"
#include "mcp/RecordingId.h"
#include "mcp/SafeTime.h"
#include "mcp/TextRules.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <memory>
#include <mutex>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int startWaitMs = 2000;
constexpr qint64 receiveLimit = 8192;
constexpr int connectionLifeMs = 5000;
constexpr int openAnswerMs = 4000;
constexpr int probeRequestMs = 1000;
constexpr int probeWaitMs = 1500;

const LocalLinks::Reply badRequest{u"400 Bad Request"_s, u"text/plain"_s, u"bad request"_s};
const LocalLinks::Reply forbidden{u"403 Forbidden"_s, u"text/plain"_s, u"forbidden"_s};
const LocalLinks::Reply notFound{u"404 Not Found"_s, u"text/plain"_s, u"not found"_s};
const QString probeAnswer = u"orlatch-mcp"_s;

// The value of the first line from `from` on whose lower-cased text begins with
// `name` (ASCII), spaces and tabs trimmed.
std::optional<QString> header(const QStringList& lines, const QString& name, qsizetype from)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines[i].toLower().startsWith(name))
            return trimSpacesAndTabs(lines[i].mid(name.size()));
    }
    return std::nullopt;
}

}  // namespace

// One accepted connection, on the link thread.
struct LocalLinks::Connection {
    QPointer<QTcpSocket> socket;
    bool received = false;
    bool ended = false;  // answered, or cancelled: nothing more is done for it
    QString url;         // the app's URL it waits to open
};

LocalLinks::LocalLinks(std::function<bool(const QString&)> isKnown, std::function<bool(const QString&)> open)
    : isKnown_(std::move(isKnown)), open_(std::move(open))
{
    if (!open_)
        open_ = [this](const QString& url) { return systemOpen(url, std::chrono::milliseconds(openAnswerMs)); };
    context_ = new QObject;
    context_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.setObjectName(u"orlatch-mcp.links"_s);
    thread_.start();
    openerContext_ = new QObject;
    openerContext_->moveToThread(&openerThread_);
    QObject::connect(&openerThread_, &QThread::finished, openerContext_, &QObject::deleteLater);
    openerThread_.setObjectName(u"orlatch-mcp.opener"_s);
    openerThread_.start();
}

LocalLinks::~LocalLinks()
{
    openerThread_.quit();
    openerThread_.wait();
    thread_.quit();
    thread_.wait();
}

bool LocalLinks::start()
{
    if (listening_)
        return true;
    struct Attempt {
        std::mutex mutex;
        bool ready = false;
        bool abandoned = false;
        QSemaphore done;
    };
    auto attempt = std::make_shared<Attempt>();
    QMetaObject::invokeMethod(
        context_,
        [this, attempt] {
            auto* server = new QTcpServer(context_);
            // Qt asks for SO_REUSEADDR here, which on Linux only lifts the wait after
            // TIME_WAIT: a port another program listens on still fails, as it must.
            const bool ok = server->listen(QHostAddress(host), port);
            const std::lock_guard lock(attempt->mutex);
            if (!ok || attempt->abandoned) {
                delete server;
                attempt->done.release();
                return;
            }
            QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
                while (QTcpSocket* socket = server->nextPendingConnection())
                    accept(socket);
            });
            attempt->ready = true;
            listening_ = true;
            attempt->done.release();
        },
        Qt::QueuedConnection);
    attempt->done.tryAcquire(1, startWaitMs);
    const std::lock_guard lock(attempt->mutex);
    if (attempt->ready)
        return true;
    attempt->abandoned = true;  // a listener that comes up late is closed at once
    return false;
}

void LocalLinks::accept(QTcpSocket* socket)
{
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { receive(connection); });
    // A browser that went away (or a preconnect it never used) gets nothing more.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, connection] { end(connection); });
    QTimer::singleShot(connectionLifeMs, Qt::PreciseTimer, socket, [this, connection] { end(connection); });
    if (socket->bytesAvailable() > 0)
        receive(connection);
}

void LocalLinks::receive(const std::shared_ptr<Connection>& connection)
{
    if (connection->received || connection->ended)
        return;
    connection->received = true;
    // One receive: what it brings is the whole request.
    const Decision decision = decide(QString::fromUtf8(connection->socket->read(receiveLimit)));
    if (decision.reply) {
        send(connection, *decision.reply);
        return;
    }
    connection->url = decision.open;
    waiting_.push_back(connection);
    openNext();
}

void LocalLinks::send(const std::shared_ptr<Connection>& connection, const Reply& reply)
{
    if (connection->ended)
        return;
    connection->ended = true;
    connection->socket->write(response(reply));
    connection->socket->disconnectFromHost();  // once the reply is out; then `disconnected` ends it
}

void LocalLinks::end(const std::shared_ptr<Connection>& connection)
{
    connection->ended = true;
    std::erase(waiting_, connection);
    if (QTcpSocket* socket = connection->socket) {
        connection->socket = nullptr;
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
}

void LocalLinks::openNext()
{
    while (!opening_ && !waiting_.empty()) {
        const std::shared_ptr<Connection> next = waiting_.front();
        waiting_.pop_front();
        // A browser that gave up has closed its end; the stream then reads as ended.
        char byte = 0;
        const ssize_t peeked = next->socket ? ::recv(int(next->socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) : 0;
        if (next->ended || next->socket->state() != QAbstractSocket::ConnectedState
            || !(peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))) {
            end(next);
            continue;
        }
        opening_ = true;
        QMetaObject::invokeMethod(openerContext_, [this, next, url = next->url] {
            const bool ok = open_(url);
            QMetaObject::invokeMethod(context_, [this, next, ok] {
                opening_ = false;
                send(next, opened(ok));
                openNext();
            });
        });
    }
}

LinkBuilder LocalLinks::linkBuilder()
{
    if (listening_ || start() || probe())
        return &LocalLinks::link;
    return &AIReadLink::web;
}

QString LocalLinks::link(const QString& id, double at)
{
    return u"http://"_s + host + u':' + QString::number(port) + u"/open?r="_s + TextRules::percentEncoded(id)
           + u"&t="_s + QString::number(SafeTime::seconds(at));
}

bool LocalLinks::probe()
{
    QTcpSocket socket;
    const QDeadlineTimer deadline(probeWaitMs);
    socket.connectToHost(QHostAddress(host), port);
    if (!socket.waitForConnected(probeRequestMs))
        return false;
    socket.write("GET /orlatch HTTP/1.1\r\nHost: " + host.toLatin1() + ':' + QByteArray::number(port)
                 + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (!deadline.hasExpired() && answer.size() < 65536) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    // A sibling answers 200 with exactly its name; anything else is not one of us.
    const qsizetype split = answer.indexOf("\r\n\r\n");
    if (split < 0 || !answer.startsWith("HTTP/1.1 200 "))
        return false;
    return QString::fromUtf8(answer.mid(split + 4)) == probeAnswer;
}

bool LocalLinks::systemOpen(const QString& url, std::chrono::milliseconds answerWait)
{
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty())
        return false;
    // The handler must never write into our standard output, which carries the protocol.
    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(opener, {url});
    if (!process->waitForStarted())
        return false;
    if (process->waitForFinished(int(answerWait.count())))
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    // Without a desktop session xdg-open runs the app itself and only returns when it
    // quits; a handler still busy after a while has taken the link. The request loop
    // runs no events, so only a thread with an event loop sees it end and reaps it.
    QObject::connect(process.get(), &QProcess::finished, process.get(), &QObject::deleteLater);
    process.release()->moveToThread(&thread_);
    return true;
}

LocalLinks::Reply LocalLinks::handle(const QString& request) const
{
    const Decision decision = decide(request);
    return decision.reply ? *decision.reply : opened(open_(decision.open));
}

LocalLinks::Reply LocalLinks::opened(bool ok)
{
    if (ok)
        return {u"200 OK"_s, u"text/html; charset=utf-8"_s, page(u"Opened in Orlatch"_s, true)};
    return {u"500 Internal Server Error"_s, u"text/html; charset=utf-8"_s,
            page(u"Couldn't open Orlatch. Is it installed on this computer?"_s, false)};
}

LocalLinks::Decision LocalLinks::decide(const QString& request) const
{
    const QStringList lines = request.split(u"\r\n"_s);
    const QStringList parts = lines.value(0).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts[0] != u"GET"_s)
        return badRequest;
    const QUrl url(parts[1], QUrl::StrictMode);
    if (!url.isValid())
        return badRequest;

    const QString expectedPort = u':' + QString::number(port);
    const QString hostValue = header(lines, u"host:"_s, 1).value_or(QString());
    // Only our own names: a page on another site that resolves to 127.0.0.1 cannot use us.
    if (hostValue != host + expectedPort && hostValue != u"localhost"_s + expectedPort)
        return forbidden;

    const QString path = url.path(QUrl::FullyDecoded);
    if (path == u"/orlatch"_s)
        return Reply{u"200 OK"_s, u"text/plain"_s, probeAnswer};
    if (path != u"/open"_s)
        return notFound;

    // Only a top-level navigation opens the app, never a script's fetch, a sub-resource
    // or a page in a frame. Browsers without these headers (and curl) go on.
    if (const auto mode = header(lines, u"sec-fetch-mode:"_s, 0); mode && mode->toLower() != u"navigate"_s)
        return forbidden;
    if (const auto dest = header(lines, u"sec-fetch-dest:"_s, 0); dest && dest->toLower() != u"document"_s)
        return forbidden;

    const QUrlQuery query(url);
    const QString id = query.queryItemValue(u"r"_s, QUrl::FullyDecoded);
    const double t = TextRules::decimal(query.queryItemValue(u"t"_s, QUrl::FullyDecoded)).value_or(0);
    if (!RecordingId::isSafe(id) || !isKnown_(id))
        return Reply{u"404 Not Found"_s, u"text/html; charset=utf-8"_s, page(u"This recording isn't on this computer."_s, false)};
    return Decision(u"orlatch://open/"_s + id + u"?t="_s + QString::number(SafeTime::seconds(t)));
}

QString LocalLinks::page(const QString& message, bool close)
{
    QString html =
        u"<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"robots\" content=\"noindex\">"
        "<title>Orlatch</title></head><body style=\"font:16px -apple-system,sans-serif;color:#1d1d1f;"
        "background:#fbfaf8;display:grid;place-items:center;align-content:center;min-height:90vh;margin:0;"
        "text-align:center\"><p>"_s
        + message + u"</p>"_s;
    if (close) {
        html += u"<p style=\"color:#6e6e73;font-size:14px\">You can close this tab.</p>"
                "<script>setTimeout(function(){window.close()},150)</script>"_s;
    }
    return html + u"</body></html>"_s;
}

QByteArray LocalLinks::response(const Reply& reply)
{
    const QByteArray body = reply.body.toUtf8();
    return "HTTP/1.1 " + reply.status.toUtf8() + "\r\nContent-Type: " + reply.contentType.toUtf8()
           + "\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}
