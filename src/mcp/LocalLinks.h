#pragma once

#include "mcp/Tools.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <functional>

class QObject;
class QTcpServer;
class QTcpSocket;

// The link server on 127.0.0.1:47823: a browser opening /open?r=<id>&t=<seconds>
// gets that moment opened in the app; /orlatch tells a sibling copy of the tool
// server that the port is ours. Listener and connections run on their own thread,
// "orlatch-mcp.links"; the app is opened on another, "orlatch-mcp.opener", one URL at
// a time, so that a slow opener holds up no connection's end. Every connection ends
// 5 s after it was accepted, answered or not; one that ended, or whose browser gave up,
// before its turn to open came opens nothing.
class LocalLinks {
public:
    struct Reply {
        QString status;
        QString contentType;
        QString body;
        bool operator==(const Reply&) const = default;
    };

    static inline const QString host = QStringLiteral("127.0.0.1");
    static constexpr quint16 port = 47823;

    // Without `open`, URLs go to systemOpen, whose answer is awaited for 4 s: a page later
    // than the connection's end would reach no one.
    explicit LocalLinks(std::function<bool(const QString& id)> isKnown,
                        std::function<bool(const QString& url)> open = {});
    ~LocalLinks();
    LocalLinks(const LocalLinks&) = delete;
    LocalLinks& operator=(const LocalLinks&) = delete;

    // Starts listening unless already listening; waits up to 2 s for the listener.
    bool start();
    bool isListening() const { return listening_; }
    // Local links while this copy or a sibling serves the port, else web links.
    LinkBuilder linkBuilder();
    static QString link(const QString& id, double at);
    // Whether another copy of the tool server answers on the port.
    static bool probe();

    // Hands a URL to the desktop's URL handler (xdg-open) and waits up to `answerWait`
    // for its answer. A handler still running then has taken the link; it is reaped
    // on the link thread when it ends, whichever thread called.
    bool systemOpen(const QString& url, std::chrono::milliseconds answerWait = std::chrono::seconds(10));

    // A request's reply, the app opened first when it asks for that.
    Reply handle(const QString& request) const;
    static QString page(const QString& message, bool close);
    // The whole HTTP response for a reply.
    static QByteArray response(const Reply& reply);

private:
    // What a request asks for: a reply at once, or the app's URL to open and then the page
    // that tells how that went (`opened`).
    struct Decision {
        Decision(Reply r) : reply(std::move(r)) {}
        explicit Decision(QString url) : open(std::move(url)) {}
        std::optional<Reply> reply;
        QString open;
    };
    Decision decide(const QString& request) const;
    static Reply opened(bool ok);

    struct Connection;
    void accept(QTcpSocket* socket);
    void receive(const std::shared_ptr<Connection>& connection);
    void send(const std::shared_ptr<Connection>& connection, const Reply& reply);
    void end(const std::shared_ptr<Connection>& connection);
    void openNext();

    std::function<bool(const QString&)> isKnown_;
    std::function<bool(const QString&)> open_;
    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_
    QThread openerThread_;
    QObject* openerContext_ = nullptr;  // lives on openerThread_
    std::atomic<bool> listening_ = false;
    // On thread_ only: the connections waiting for their turn to open, and whether one is opening.
    std::deque<std::shared_ptr<Connection>> waiting_;
    bool opening_ = false;
};
