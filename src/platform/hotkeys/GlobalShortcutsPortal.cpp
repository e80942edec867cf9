/*
 * Holds at most one portal session and turns its D-Bus signals into activated(). bind() closes the
 * session it has, asks the portal for a new one, hands that the shortcuts and keeps the triggers
 * the desktop reports back. Both requests suspend the coroutine, so generation_ tells a resumed
 * bind() whether a later bind() or a release() has taken over in the meantime. onActivated()
 * passes on only signals that carry the path in session_, which is empty while no session is held.
 */
#include "platform/hotkeys/GlobalShortcutsPortal.h"

#include "platform/desktop/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QPointer>

#include <qcoro/qcorodbuspendingcall.h>

using namespace Qt::StringLiterals;

namespace {

const QString shortcutsInterface = u"org.freedesktop.portal.GlobalShortcuts"_s;

// One entry of a shortcut list, (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

}  // namespace

// The macro specialises a template in the global namespace, so it can't stand inside the unnamed
// one; that is why the namespace closes here and opens again below.
Q_DECLARE_METATYPE(PortalShortcut)
Q_DECLARE_METATYPE(QList<PortalShortcut>)

namespace {

// The order of the fields is the wire format: id, then properties, as (sa{sv}) says. The reading
// operator below has to keep the same order.
QDBusArgument& operator<<(QDBusArgument& a, const PortalShortcut& s)
{
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, PortalShortcut& s)
{
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

void registerTypes()
{
    // The initialiser of a static runs once per process, however many objects are built.
    // Unregistered, the list in bind() could not be marshalled.
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)done;
}

}  // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
{
    registerTypes();
    // Naming the service matches the sender: another peer's Activated never arrives here.
    bus_.connect(Portal::service, Portal::path, shortcutsInterface, u"Activated"_s, this,
                 SLOT(onActivated(QDBusMessage)));
}

GlobalShortcutsPortal::~GlobalShortcutsPortal()
{
    closeSession();
    bus_.disconnect(Portal::service, Portal::path, shortcutsInterface, u"Activated"_s, this,
                    SLOT(onActivated(QDBusMessage)));
}

QCoro::Task<bool> GlobalShortcutsPortal::offered(QDBusConnection bus)
{
    if (!bus.isConnected())
        co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(Portal::service, Portal::path,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << shortcutsInterface << u"version"_s;
    // Reading the version serves as the probe: a portal without this interface answers with an
    // error, and ten seconds of silence end in one too. Both count as not offered.
    const QDBusMessage reply = co_await bus.asyncCall(get, 10'000);
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QString GlobalShortcutsPortal::trigger(const HotKeyChord& chord)
{
    // Control, Alt and the key "R" give "CTRL+ALT+r"; "Space" becomes "space", while a name such
    // as "F5" goes through unchanged.
    QStringList parts;
    if (chord.control)
        parts << u"CTRL"_s;
    if (chord.alt)
        parts << u"ALT"_s;
    if (chord.shift)
        parts << u"SHIFT"_s;
    if (chord.super)
        parts << u"LOGO"_s;
    // Keys by their keysym names: the letters' unshifted ones.
    const QString key = chord.key.size() == 1 ? chord.key.toLower() : chord.key == u"Space"_s ? u"space"_s : chord.key;
    parts << key;
    return parts.join(u'+');
}

void GlobalShortcutsPortal::release()
{
    // Closing alone would miss a bind() still waiting for its session, as session_ is empty until
    // then. The new number makes that bind() give up when it resumes.
    ++generation_;
    closeSession();
    bound_.clear();
}

void GlobalShortcutsPortal::closeSession()
{
    if (session_.isEmpty())
        return;
    bus_.asyncCall(QDBusMessage::createMethodCall(Portal::service, session_, u"org.freedesktop.portal.Session"_s,
                                                  u"Close"_s));
    // The close call is not waited for. With the path cleared at once, presses still on their way
    // from the old session are dropped in onActivated().
    session_.clear();
}

QCoro::Task<std::optional<std::vector<GlobalShortcutsPortal::Bound>>> GlobalShortcutsPortal::bind(
    std::vector<Shortcut> shortcuts)
{
    // The object may be destroyed while a request is pending. This pointer lives in the coroutine
    // and turns null then, so it is tested before any member is read.
    const QPointer<GlobalShortcutsPortal> self(this);
    // If this call takes 1 and another bind() takes 2 while it waits, the first finds 1 != 2 on
    // resuming and returns nothing.
    const quint64 mine = ++generation_;
    closeSession();
    bound_.clear();
    auto creating = Portal::request(bus_, shortcutsInterface, u"CreateSession"_s, {},
                                    {{u"session_handle_token"_s, Portal::token()}});
    const Portal::Response created = co_await std::move(creating);
    if (!self || !created.granted())
        co_return std::nullopt;
    const QString session = created.results.value(u"session_handle"_s).toString();
    if (mine != generation_) {
        // A later bind or a release took over: this session is nobody's.
        bus_.asyncCall(QDBusMessage::createMethodCall(Portal::service, session, u"org.freedesktop.portal.Session"_s,
                                                      u"Close"_s));
        co_return std::nullopt;
    }
    // Stored before the shortcuts are sent, so that a release() during the second wait finds a
    // session to close.
    session_ = session;
    QList<PortalShortcut> list;
    for (const Shortcut& s : shortcuts) {
        QVariantMap properties{{u"description"_s, s.description}};
        if (s.preferred)
            properties.insert(u"preferred_trigger"_s, trigger(*s.preferred));
        list.append({s.id, properties});
    }
    auto binding = Portal::request(bus_, shortcutsInterface, u"BindShortcuts"_s,
                                   {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(list), QString()},
                                   {});
    const Portal::Response answered = co_await std::move(binding);
    // No session to close by hand here: whatever raised the counter has already closed session_.
    if (!self || mine != generation_)
        co_return std::nullopt;
    if (!answered.granted())
        co_return std::nullopt;
    std::vector<Bound> out;
    const QVariant given = answered.results.value(u"shortcuts"_s);
    // A list nested in the results arrives still packed, and qdbus_cast unpacks it with the
    // operator above. When it is missing, the answer is an empty list, which differs from the
    // nullopt of a refusal.
    if (given.canConvert<QDBusArgument>()) {
        const QList<PortalShortcut> got = qdbus_cast<QList<PortalShortcut>>(given.value<QDBusArgument>());
        for (const PortalShortcut& s : got)
            out.push_back({s.id, s.properties.value(u"trigger_description"_s).toString()});
    }
    bound_ = out;
    co_return out;
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message)
{
    // (o session, s id, t timestamp, a{sv} options)
    const QVariantList args = message.arguments();
    if (args.size() < 2 || session_.isEmpty())
        return;
    const QDBusObjectPath session = qdbus_cast<QDBusObjectPath>(args.at(0));
    if (session.path() != session_)
        return;  // another session's, or one of ours that is gone
    emit activated(args.at(1).toString());
}
