/*
 * Answers the ScreenCast portal's D-Bus calls on the given bus, with the object path and service
 * name that clients look for. CreateSession, SelectSources and Start each return a request path at
 * once, and answer() sends their results later as a Response signal, so the owning thread must run
 * its event loop. OpenPipeWireRemote has no such second step: its reply carries the connected
 * descriptor or an error. Session paths and the order of calls are not checked.
 */
#include "support/ScreenCastStandIn.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

struct CastSize {
    int width = 0;
    int height = 0;
};
struct CastStream {
    uint node = 0;
    QVariantMap properties;
};

}  // namespace

// The macro specialises a Qt template and has to stand at global scope, hence the break between
// the two unnamed namespaces.
Q_DECLARE_METATYPE(CastSize)
Q_DECLARE_METATYPE(CastStream)
Q_DECLARE_METATYPE(QList<CastStream>)

namespace {

QDBusArgument& operator<<(QDBusArgument& a, const CastSize& s)
{
    a.beginStructure();
    // The order of writing is the wire format: two ints give (ii), and the reader below must take
    // them in the same order.
    a << s.width << s.height;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, CastSize& s)
{
    a.beginStructure();
    a >> s.width >> s.height;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const CastStream& s)
{
    a.beginStructure();
    // Gives (ua{sv}), the entry type of the portal's stream list.
    a << s.node << s.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, CastStream& s)
{
    a.beginStructure();
    a >> s.node >> s.properties;
    a.endStructure();
    return a;
}

}  // namespace

ScreenCastStandIn::ScreenCastStandIn(const QString& busAddress, const QString& pipewireSocket, quint32 node,
                                     QSize size)
    : connection_(QDBusConnection::connectToBus(busAddress, u"cast-stand-in"_s)), socket_(pipewireSocket),
      node_(node), size_(size)
{
    // QtDBus can marshal these types inside a QVariant, as Start() sends them, only once they are
    // registered.
    qDBusRegisterMetaType<CastSize>();
    qDBusRegisterMetaType<CastStream>();
    qDBusRegisterMetaType<QList<CastStream>>();
    // The service name comes last: a client that sees the name appear finds the object already in
    // place. The first step that fails skips the rest and leaves registered_ false.
    registered_ = connection_.isConnected()
                  && connection_.registerObject(u"/org/freedesktop/portal/desktop"_s, this,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
                  && connection_.registerService(u"org.freedesktop.portal.Desktop"_s);
}

ScreenCastStandIn::~ScreenCastStandIn()
{
    connection_.unregisterService(u"org.freedesktop.portal.Desktop"_s);
    // Drops Qt's named entry; the connection itself closes when the last copy, such as
    // connection_, is gone.
    QDBusConnection::disconnectFromBus(u"cast-stand-in"_s);
}

QDBusObjectPath ScreenCastStandIn::answer(const QVariantMap& options, const QVariantMap& results)
{
    // A caller ":1.42" with handle_token "t1" gets ".../request/1_42/t1", which it can work out
    // itself and listen on before it calls. message() is valid only while a D-Bus call is being
    // handled, so the path is made here and not in the timer.
    QString sender = message().service().mid(1);
    sender.replace(u'.', u'_');
    const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/'
                         + options.value(u"handle_token"_s).toString();
    // After the call's reply, as the portal answers.
    QTimer::singleShot(0, this, [this, path, results] {
        QDBusMessage signal = QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        // Code 0 tells the caller that the request was granted. With `this` as the timer's
        // context, nothing is sent once the object is destroyed.
        signal << 0u << results;
        connection_.send(signal);
    });
    return QDBusObjectPath(path);
}

QDBusObjectPath ScreenCastStandIn::CreateSession(const QVariantMap& options)
{
    QString sender = message().service().mid(1);
    sender.replace(u'.', u'_');
    const QString session = u"/org/freedesktop/portal/desktop/session/"_s + sender + u'/'
                            + options.value(u"session_handle_token"_s).toString();
    return answer(options, {{u"session_handle"_s, session}});
}

QDBusObjectPath ScreenCastStandIn::SelectSources(const QDBusObjectPath&, const QVariantMap& options)
{
    // Each call replaces the last one's options, so selected() shows only the newest.
    selected_ = options;
    return answer(options, {});
}

QDBusObjectPath ScreenCastStandIn::Start(const QDBusObjectPath&, const QString&, const QVariantMap& options)
{
    // The size is a structure inside a variant map, so it has to be wrapped with fromValue to go
    // out as (ii).
    const CastStream stream{node_, {{u"source_type"_s, 2u},
                                    {u"size"_s, QVariant::fromValue(CastSize{size_.width(), size_.height()})}}};
    return answer(options, {{u"streams"_s, QVariant::fromValue(QList<CastStream>{stream})},
                            {u"restore_token"_s, u"stand-in-token"_s}});
}

QDBusUnixFileDescriptor ScreenCastStandIn::OpenPipeWireRemote(const QDBusObjectPath&, const QVariantMap&)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = socket_.toLocal8Bit();
    // The zeroed address and the copy's limit, one byte short of the buffer, keep the path
    // null-terminated.
    std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0)
            ::close(fd);
        // An error reply sent by hand stops QtDBus from also sending the empty descriptor returned
        // below.
        sendErrorReply(QDBusError::Failed, u"no PipeWire"_s);
        return {};
    }
    QDBusUnixFileDescriptor out(fd);  // a copy of its own
    ::close(fd);
    return out;
}
