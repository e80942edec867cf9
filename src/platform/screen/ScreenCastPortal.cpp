/*
 * Carries out the portal's screen cast handshake over D-Bus and turns a granted cast into a
 * session object with a live PipeWire stream. choose() asks offer() what the portal supports, then
 * goes through CreateSession, SelectSources and Start in that order, because the later two need
 * the session handle the first returns. It then fetches a PipeWire descriptor and hands a
 * duplicate to ScreenCastSession, which from there owns both the stream and the portal session.
 * The request being waited on is shared through one file-wide pointer, which is how cancel()
 * reaches it.
 */
#include "platform/screen/ScreenCastPortal.h"

#include "platform/desktop/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

#include <qcoro/qcorodbuspendingcall.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString castInterface = u"org.freedesktop.portal.ScreenCast"_s;
const QString sessionInterface = u"org.freedesktop.portal.Session"_s;

// Source types and pointer modes, as the portal numbers them.
constexpr uint typeMonitor = 1;
constexpr uint typeWindow = 2;
// In the portal's offer these are bits of one mask, but choose() sends exactly one of them.
constexpr uint pointerHidden = 1;
constexpr uint pointerEmbedded = 2;
constexpr uint pointerMetadata = 4;
constexpr uint persistUntilRevoked = 2;

// Turns null by itself when the request object is deleted, so cancel() never follows a stale
// pointer.
QPointer<Portal::Request> current;  // the request a choice waits on now (main thread)

QSize sizeOf(const QVariant& value)
{
    // A stream without a size property arrives here as an invalid variant and gives an invalid
    // QSize, not 0 by 0.
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument arg = value.value<QDBusArgument>();
    int w = 0;
    int h = 0;
    arg.beginStructure();
    arg >> w >> h;
    arg.endStructure();
    return QSize(w, h);
}

struct StreamInfo {
    quint32 node = 0;
    ScreenCastSession::Source source = ScreenCastSession::Source::other;
    QSize size;
};

// Unpacks an array of (node, properties) structures and keeps the first. No value means the
// variant held no D-Bus argument or the array was empty.
std::optional<StreamInfo> firstStream(const QVariant& streams)
{
    if (!streams.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = streams.value<QDBusArgument>();
    std::optional<StreamInfo> first;
    arg.beginArray();
    while (!arg.atEnd()) {
        uint node = 0;
        QVariantMap props;
        arg.beginStructure();
        arg >> node >> props;
        arg.endStructure();
        // Later entries are still read in full above, since only reading moves the argument on
        // towards atEnd().
        if (first)
            continue;
        StreamInfo info;
        info.node = node;
        const uint type = props.value(u"source_type"_s).toUInt();
        info.source = type == typeMonitor  ? ScreenCastSession::Source::monitor
                      : type == typeWindow ? ScreenCastSession::Source::window
                                           : ScreenCastSession::Source::other;
        info.size = sizeOf(props.value(u"size"_s));
        first = info;
    }
    arg.endArray();
    return first;
}

// Sends Close without waiting for a reply, so destructors can call it. With an empty handle or a
// lost connection there is nothing to send.
void closeSession(const QDBusConnection& bus, const QString& handle)
{
    if (handle.isEmpty() || !bus.isConnected())
        return;
    QDBusConnection(bus).asyncCall(QDBusMessage::createMethodCall(Portal::service, handle, sessionInterface, u"Close"_s));
}

}  // namespace

ScreenCastSession::ScreenCastSession(QDBusConnection bus, QString handle, quint32 node, Source source, QSize size, int fd)
    : bus_(std::move(bus)), handle_(std::move(handle)), node_(node), source_(source), size_(size),
      stream_(std::make_unique<ScreenCastStream>(fd, node))
{
}

ScreenCastSession::~ScreenCastSession()
{
    // The stream goes first: its destructor stops the PipeWire thread, so nothing is still reading
    // when the portal is told to close the session.
    stream_.reset();
    closeSession(bus_, handle_);
}

QSize ScreenCastSession::size() const
{
    // Works on one copy of the frame, so the null check and the size belong to the same picture
    // even if another arrives meanwhile.
    const QImage frame = stream_->frame().image;
    return frame.isNull() ? size_ : frame.size();
}

namespace ScreenCastPortal {

bool preferred(const QString& setting)
{
    if (setting == u"portal"_s)
        return true;
    if (setting == u"x11"_s)
        return false;
    // Any other setting, the empty default included, leaves the decision to the environment, where
    // either variable is enough.
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland"_s, Qt::CaseInsensitive) == 0
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QCoro::Task<Offer> offer(QDBusConnection bus)
{
    Offer out;
    if (!bus.isConnected())
        co_return out;
    // One GetAll brings the version and both masks together. An error, a timeout after ten seconds
    // or an empty property map leaves the offer unreachable.
    QDBusMessage call = QDBusMessage::createMethodCall(Portal::service, Portal::path,
                                                       u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s);
    call << castInterface;
    const QDBusMessage reply = co_await bus.asyncCall(call, 10'000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return out;
    const QVariantMap props = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    if (props.isEmpty())
        co_return out;
    out.reachable = true;
    out.version = props.value(u"version"_s).toUInt();
    const uint types = props.value(u"AvailableSourceTypes"_s).toUInt();
    const uint pointers = props.value(u"AvailableCursorModes"_s).toUInt();
    // The masks are tested bit by bit: with source types 3, both 3 & 1 and 3 & 2 are non-zero, so
    // monitors and windows are offered. A missing property reads as 0 and offers nothing.
    out.monitors = types & typeMonitor;
    out.windows = types & typeWindow;
    out.pointerBeside = pointers & pointerMetadata;
    out.pointerDrawn = pointers & pointerEmbedded;
    co_return out;
}

QCoro::Task<Outcome> choose(Ask ask, QDBusConnection bus)
{
    Outcome out;
    auto asking = offer(bus);
    const Offer offered = co_await std::move(asking);
    if (!offered.reachable) {
        out.error = u"the desktop offers no screen cast portal"_s;
        co_return out;
    }
    uint types = 0;
    if (ask.monitors && offered.monitors)
        types |= typeMonitor;
    if (ask.windows && offered.windows)
        types |= typeWindow;
    // None of the wanted kinds is offered, so fall back to what is there: asking for windows alone
    // from a portal that has only monitors gives types = 1.
    if (types == 0)
        types = offered.monitors ? typeMonitor : typeWindow;

    // The pointer beside the frames is drawn by us, so a still frame can leave it out.
    const uint pointer = !ask.pointer           ? pointerHidden
                         : offered.pointerBeside ? pointerMetadata
                         : offered.pointerDrawn  ? pointerEmbedded
                                                 : pointerHidden;

    // Sends one portal request and waits for its response. The lambda and the bus it refers to
    // live in choose()'s frame, so each step must be awaited before choose() returns. The method
    // name is a reference to a temporary of the caller, so it may be used only before the first
    // co_await; args and options are taken by value.
    const auto step = [&bus](const QString& method, QVariantList args, QVariantMap options) -> QCoro::Task<Portal::Response> {
        auto* request = new Portal::Request(bus, castInterface, method, args, std::move(options));
        current = request;
        // The request may be deleted by others during the wait, so it is looked at again only
        // through this guarded pointer.
        const QPointer<Portal::Request> held(request);
        auto answering = request->answer();
        Portal::Response response = co_await std::move(answering);
        if (held)
            held->deleteLater();
        co_return response;
    };
    // Sorts a failed step into cancelled or error, never both. A cancelled code that carries an
    // error text counts as an error, and a failure without a text becomes for example "the screen
    // cast was refused".
    const auto failed = [&out](const Portal::Response& r, const QString& what) {
        out.cancelled = r.code == Portal::Response::Code::cancelled && !r.error;
        if (!out.cancelled)
            out.error = r.error ? *r.error : what + u" was refused"_s;
    };

    auto creating = step(u"CreateSession"_s, {}, {{u"session_handle_token"_s, Portal::token()}});
    const Portal::Response created = co_await std::move(creating);
    if (!created.granted()) {
        failed(created, u"the screen cast session"_s);
        co_return out;
    }
    const QString handle = created.results.value(u"session_handle"_s).toString();
    const QVariant session = QVariant::fromValue(QDBusObjectPath(handle));
    // From here the session is ours to close, whatever happens.
    struct Closer {
        QDBusConnection bus;
        QString handle;
        bool keep = false;
        // Runs on each co_return below, and also if the coroutine is destroyed while suspended.
        ~Closer()
        {
            if (!keep)
                closeSession(bus, handle);
        }
    } closer{bus, handle};

    // A single source is asked for, which fits firstStream() keeping one entry.
    QVariantMap select{{u"types"_s, types}, {u"multiple"_s, false}, {u"cursor_mode"_s, pointer}};
    // Persisting and restore tokens came with version 4 of the interface, so an older portal is
    // not sent these options.
    if (offered.version >= 4) {
        select.insert(u"persist_mode"_s, persistUntilRevoked);
        if (ask.restoreToken && !ask.restoreToken->isEmpty())
            select.insert(u"restore_token"_s, *ask.restoreToken);
    }
    auto selecting = step(u"SelectSources"_s, {session}, select);
    const Portal::Response selected = co_await std::move(selecting);
    if (!selected.granted()) {
        failed(selected, u"the choice of sources"_s);
        co_return out;
    }
    // This is the step that may wait on the user's dialog; its response carries both the streams
    // and the token for next time.
    auto starting = step(u"Start"_s, {session, QString()}, {});
    const Portal::Response started = co_await std::move(starting);
    if (!started.granted()) {
        failed(started, u"the screen cast"_s);
        co_return out;
    }
    const std::optional<StreamInfo> stream = firstStream(started.results.value(u"streams"_s));
    if (!stream) {
        out.error = u"the screen cast gave no stream"_s;
        co_return out;
    }
    // This method answers directly with a descriptor rather than through a request object, so it
    // does not go through step().
    QDBusMessage open = QDBusMessage::createMethodCall(Portal::service, Portal::path, castInterface,
                                                       u"OpenPipeWireRemote"_s);
    open << session << QVariantMap();
    const QDBusMessage opened = co_await bus.asyncCall(open, 10'000);
    const QDBusUnixFileDescriptor remote =
        opened.type() == QDBusMessage::ReplyMessage && !opened.arguments().isEmpty()
            ? qdbus_cast<QDBusUnixFileDescriptor>(opened.arguments().constFirst())
            : QDBusUnixFileDescriptor();
    // The reply's descriptor closes with the reply; the stream's must outlive it.
    const int fd = remote.isValid() ? ::fcntl(remote.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
    // A failed call, a reply without a descriptor and a failed duplication all end here as -1. The
    // duplicate is numbered 3 or higher, clear of the standard streams, and closes on exec.
    if (fd < 0) {
        out.error = opened.type() == QDBusMessage::ErrorMessage ? opened.errorMessage()
                                                                 : u"the portal opened no PipeWire connection"_s;
        co_return out;
    }
    // Closing the session passes from the guard to ScreenCastSession; without this line the cast
    // would be closed as soon as it was granted.
    closer.keep = true;
    Grant grant;
    grant.session = std::make_shared<ScreenCastSession>(bus, handle, stream->node, stream->source, stream->size, fd);
    const QString token = started.results.value(u"restore_token"_s).toString();
    if (!token.isEmpty())
        grant.restoreToken = token;
    out.grant = std::move(grant);
    co_return out;
}

void cancel()
{
    // Only the step being awaited has a request to cancel; with none alive the call does nothing.
    if (current)
        current->cancel();
}

}  // namespace ScreenCastPortal
