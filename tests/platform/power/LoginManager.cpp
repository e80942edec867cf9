/*
 * Plays logind's manager with one pipe per lock, so a lock's end shows without a message from its
 * holder. Inhibit keeps the read end in calls_, isHeld polls it, and ListInhibitors builds its
 * answer from that check. askHeld takes the client's side over a second connection, so its answer
 * passes through both stream operators. The announcements leave on the connection that registered
 * the service name.
 */
#include "LoginManager.h"

#include "NotificationServer.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingReply>
#include <QtCore/qtestsupport_core.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The field order is the wire format, four strings and then two unsigned numbers; operator>> must
// read in the same order.
QDBusArgument& operator<<(QDBusArgument& out, const Inhibitor& lock)
{
    out.beginStructure();
    out << lock.what << lock.who << lock.why << lock.mode << lock.uid << lock.pid;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Inhibitor& lock)
{
    in.beginStructure();
    in >> lock.what >> lock.who >> lock.why >> lock.mode >> lock.uid >> lock.pid;
    in.endStructure();
    return in;
}

LoginManager::LoginManager(const PrivateBus& bus) : connection_(bus.connect(u"login-manager"_s))
{
    // QtDBus can marshal ListInhibitors' answer only once the struct and its list are registered.
    qDBusRegisterMetaType<Inhibitor>();
    qDBusRegisterMetaType<QList<Inhibitor>>();
    // The name comes last, so a client that sees it finds the object in place.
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
    // Close-on-exec keeps a program started meanwhile from inheriting an end and prolonging the
    // lock. On failure no call is recorded.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    calls_.push_back({what, who, why, mode, ends[0]});
    // The local write end must be closed as well, or the pipe would never hang up and the lock
    // would look held for good.
    const QDBusUnixFileDescriptor handed(ends[1]);  // a copy of its own
    ::close(ends[1]);
    return handed;
}

bool LoginManager::isHeld(const Call& call) const
{
    // With a zero timeout poll returns at once: 0 while a write end is open and nothing was
    // written, 1 after the hang-up.
    pollfd p{call.lock, POLLIN, 0};
    // The read end reports a hang-up once every write end is closed.
    return ::poll(&p, 1, 0) == 0;
}

// The copies share their read ends with calls_, so isHeld accepts them until the manager is
// destroyed, even after calls_ has grown.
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

void LoginManager::announceSleep(bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s,
                                                     u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
    signal << starting;
    connection_.send(signal);
}

QList<Inhibitor> LoginManager::ListInhibitors() const
{
    QList<Inhibitor> held;
    for (const Call& call : calls_)
        if (isHeld(call))
            held.push_back({call.what, call.who, call.why, call.mode, uint(::getuid()), 0});
    return held;
}

std::optional<std::vector<Inhibitor>> LoginManager::askHeld(const PrivateBus& bus)
{
    const QString name = u"inhibitor-asker"_s;
    // Stays without a value when no valid answer came in time; an empty vector means that no lock
    // is held.
    std::optional<std::vector<Inhibitor>> held;
    {
        QDBusConnection asker = bus.connect(name);
        const QDBusMessage call = QDBusMessage::createMethodCall(
            u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
            u"ListInhibitors"_s);
        // The manager answers on this thread: wait serving events, not blocked.
        QDBusPendingReply<QList<Inhibitor>> reply = asker.asyncCall(call, 10'000);
        if (QTest::qWaitFor([&] { return reply.isFinished(); }, 10'000) && reply.isValid()) {
            const QList<Inhibitor> locks = reply.value();
            held.emplace(locks.begin(), locks.end());
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return held;
}
