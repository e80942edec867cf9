#include "platform/desktop/SingleInstance.h"

#include "base/FileError.h"
#include "base/JsonReader.h"
#include "base/PrivateTemp.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 maxRequest = 64 * 1024;
constexpr int retryMs = 50;
constexpr int probeMs = 500;

std::optional<uid_t> peerUid(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    const auto fd = int(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return std::nullopt;
    return peer.uid;
}

bool fromThisUser(const QLocalSocket& socket) { return peerUid(socket) == getuid(); }

// A folder only this user may enter, and no link to one.
bool isPrivate(const QString& folderPath)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(folderPath).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 0077) == 0;
}

// A listener that does not take connections in time (its queue full, say) is
// alive but slow; any other failure to connect means nobody listens there.
bool slowToConnect(const QLocalSocket& socket) { return socket.error() == QLocalSocket::SocketTimeoutError; }

int remaining(const QDeadlineTimer& deadline) { return int(std::max<qint64>(0, deadline.remainingTime())); }

QString lockPath(const QString& name) { return SingleInstance::folder() + u'/' + name + u".lock"_s; }

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::folder()
{
    if (const auto runtime = PrivateTemp::runtimeFolder(); runtime && isPrivate(*runtime))
        return *runtime;
    return PrivateTemp::folder();
}

QString SingleInstance::socketPath(const QString& name) { return folder() + u'/' + name + u".sock"_s; }

SingleInstance::Handover SingleInstance::sendToRunning(const QString& name, const QStringList& request,
                                                       int timeoutMs, uid_t owner)
{
    QString path, lock;
    try {
        path = socketPath(name);
        lock = lockPath(name);
    } catch (const FileError&) {
        return Handover::nobody;  // no folder of ours: nobody of ours listens there
    }
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(remaining(deadline)))
            break;
        if (slowToConnect(socket))
            return Handover::unanswered;
        if (!FileLock::isHeld(lock))
            return Handover::nobody;
        // Alive but not listening (yet): it is starting, or its socket was taken away.
        if (deadline.hasExpired())
            return Handover::unanswered;
        socket.abort();
        QThread::msleep(retryMs);
    }
    // The request may carry private links: spoken only to a listener of the owner's.
    if (peerUid(socket) != owner) {
        socket.abort();
        return Handover::refused;
    }
    socket.write(QJsonDocument(QJsonArray::fromStringList(request)).toJson(QJsonDocument::Compact) + '\n');
    socket.waitForBytesWritten(remaining(deadline));
    // The answer says the request was taken, so the caller may end.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired())
            return Handover::unanswered;
        if (!socket.waitForReadyRead(remaining(deadline)) && !socket.canReadLine()
            && socket.state() != QLocalSocket::ConnectedState)
            return FileLock::isHeld(lock) ? Handover::unanswered : Handover::nobody;
    }
    return socket.readLine().startsWith("ok") ? Handover::taken : Handover::unanswered;
}

bool SingleInstance::listen()
{
    error_.clear();
    if (server_)
        return true;
    QString path;
    try {
        path = socketPath(name_);
        lock_ = FileLock::tryTake(lockPath(name_));
    } catch (const FileError& e) {
        error_ = QString::fromStdString(e.what());
        return false;
    }
    if (!lock_)
        return false;  // another instance lives, however slow
    {
        // An earlier version listens without the lock: a listener there, even a slow one, is alive.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(probeMs) || slowToConnect(probe)) {
            lock_.reset();
            return false;
        }
    }
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        error_ = server->errorString();
        delete server;
        lock_.reset();
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

SingleInstance::Start SingleInstance::claim(const QStringList& request, int timeoutMs)
{
    // A few rounds: the running one may end between our look and our handover.
    for (int round = 0; round < 3; ++round) {
        if (listen())
            return Start::first;
        if (!error_.isEmpty())
            return Start::failed;
        switch (sendToRunning(name_, request, timeoutMs)) {
        case Handover::taken:
            return Start::handedOver;
        case Handover::unanswered:
            return Start::unanswered;
        case Handover::refused:
            error_ = u"the listener on the socket of "_s + name_ + u" is another user's"_s;
            return Start::failed;
        case Handover::nobody:
            break;
        }
    }
    return Start::unanswered;
}

bool SingleInstance::waitForEnd(const QString& name, int timeoutMs)
{
    QString lock;
    try {
        lock = lockPath(name);
    } catch (const FileError&) {
        return true;  // no folder of ours: nobody of ours runs
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (FileLock::isHeld(lock)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(retryMs);
    }
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!fromThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maxRequest) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QJsonDocument doc = Json::document(socket->readLine());
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (!doc.isArray())
                return;
            QStringList request;
            for (const QJsonValue& v : doc.array())
                if (v.isString())
                    request << v.toString();
            emit received(request);
        });
    }
}
