#pragma once

#include "mcp/Tools.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>

class QObject;
class QTcpServer;
class QTcpSocket;

// The link server on 127.0.0.1:47823: a browser opening /open?r=<id>&t=<seconds>
// gets that moment opened in the app; /orlatch tells a sibling copy of the tool
// server that the port is ours. Listener and connections run on their own thread,
// "orlatch-mcp.links", one request at a time.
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

    // Without `open`, URLs go to systemOpen.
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

    Reply handle(const QString& request) const;
    static QString page(const QString& message, bool close);
    // The whole HTTP response for a reply.
    static QByteArray response(const Reply& reply);

private:
    void accept(QTcpSocket* socket) const;

    std::function<bool(const QString&)> isKnown_;
    std::function<bool(const QString&)> open_;
    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_
    std::atomic<bool> listening_ = false;
};
