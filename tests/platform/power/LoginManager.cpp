#include "LoginManager.h"

#include "NotificationServer.h"

#include <QDBusMessage>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

LoginManager::LoginManager(const PrivateBus& bus) : connection_(bus.connect(u"login-manager"_s))
{
    registered_ = connection_.isConnected()
                  && connection_.registerObject(u"/org/freedesktop/login1"_s, this, QDBusConnection::ExportAllSlots)
                  && connection_.registerService(u"org.freedesktop.login1"_s);
}

LoginManager::~LoginManager()
{
    connection_.unregisterService(u"org.freedesktop.login1"_s);
    QDBusConnection::disconnectFromBus(connection_.name());
    for (const Call& call : calls_)
        ::close(call.lock);
}

QDBusUnixFileDescriptor LoginManager::Inhibit(const QString& what, const QString& who, const QString& why,
                                              const QString& mode)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    calls_.push_back({what, who, why, mode, ends[0]});
    const QDBusUnixFileDescriptor handed(ends[1]);  // a copy of its own
    ::close(ends[1]);
    return handed;
}

bool LoginManager::isHeld(const Call& call) const
{
    pollfd p{call.lock, POLLIN, 0};
    // The read end reports a hang-up once every write end is closed.
    return ::poll(&p, 1, 0) == 0;
}

std::vector<LoginManager::Call> LoginManager::calls(const QString& what, const QString& mode) const
{
    std::vector<Call> found;
    for (const Call& call : calls_)
        if (call.what == what && call.mode == mode)
            found.push_back(call);
    return found;
}

void LoginManager::announceShutdown(bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s,
                                                     u"org.freedesktop.login1.Manager"_s, u"PrepareForShutdown"_s);
    signal << starting;
    connection_.send(signal);
}
