/*
 * Answers the GlobalShortcuts portal's D-Bus calls and lets a test fire the shortcuts itself.
 * CreateSession and BindShortcuts record what they were asked, return a request path, and leave
 * the result to a Response signal that answer() sends from the event loop. press() works the other
 * way: it needs no call from the client and emits Activated for a session, by default the one
 * CreateSession stored last.
 */
#include "support/ShortcutsStandIn.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

using namespace Qt::StringLiterals;

QDBusArgument& operator<<(QDBusArgument& a, const StandInShortcut& s)
{
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, StandInShortcut& s)
{
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

namespace {

// Turns a unique bus name into a path element: ":1.42" loses its colon and becomes "1_42", since
// an object path allows no dots.
QString senderPart(const QString& caller)
{
    QString sender = caller.mid(1);
    sender.replace(u'.', u'_');
    return sender;
}

}  // namespace

ShortcutsStandIn::ShortcutsStandIn(const QString& busAddress)
    : connection_(QDBusConnection::connectToBus(busAddress, u"shortcuts-stand-in"_s))
{
    // Both are needed: the list is an argument of BindShortcuts and also travels back inside a
    // variant.
    qDBusRegisterMetaType<StandInShortcut>();
    qDBusRegisterMetaType<QList<StandInShortcut>>();
    registered_ = connection_.isConnected()
                  && connection_.registerObject(u"/org/freedesktop/portal/desktop"_s, this,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
                  && connection_.registerService(u"org.freedesktop.portal.Desktop"_s);
}

ShortcutsStandIn::~ShortcutsStandIn()
{
    connection_.unregisterService(u"org.freedesktop.portal.Desktop"_s);
    QDBusConnection::disconnectFromBus(u"shortcuts-stand-in"_s);
}

QDBusObjectPath ShortcutsStandIn::answer(const QVariantMap& options, const QVariantMap& results)
{
    const QString path = u"/org/freedesktop/portal/desktop/request/"_s + senderPart(message().service()) + u'/'
                         + options.value(u"handle_token"_s).toString();
    // The zero timer lets the method's reply leave first, so the caller knows the request path
    // when the Response arrives. The path is captured because message() no longer holds the call
    // by then.
    QTimer::singleShot(0, this, [this, path, results] {
        QDBusMessage signal = QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        signal << 0u << results;
        connection_.send(signal);
    });
    return QDBusObjectPath(path);
}

QDBusObjectPath ShortcutsStandIn::CreateSession(const QVariantMap& options)
{
    ++sessions_;
    // Kept for press(), which falls back on it; a later session takes its place.
    lastSession_ = u"/org/freedesktop/portal/desktop/session/"_s + senderPart(message().service()) + u'/'
                   + options.value(u"session_handle_token"_s).toString();
    return answer(options, {{u"session_handle"_s, lastSession_}});
}

QDBusObjectPath ShortcutsStandIn::BindShortcuts(const QDBusObjectPath& session, const QList<StandInShortcut>& asked,
                                                const QString&, const QVariantMap& options)
{
    QList<StandInShortcut> given;
    for (const StandInShortcut& s : asked) {
        const QString preferred = s.properties.value(u"preferred_trigger"_s).toString();
        // Bindings pile up over calls and sessions, repeats included. An entry with
        // preferred_trigger "CTRL+a" is recorded and given back with "CTRL+a" as its
        // trigger_description; with none, both are empty.
        bindings_.push_back({session.path(), s.id, s.properties.value(u"description"_s).toString(), preferred});
        given.append({s.id, {{u"description"_s, s.properties.value(u"description"_s)},
                             {u"trigger_description"_s, preferred}}});
    }
    return answer(options, {{u"shortcuts"_s, QVariant::fromValue(given)}});
}

void ShortcutsStandIn::press(const QString& id, const QString& session)
{
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.GlobalShortcuts"_s, u"Activated"_s);
    // The types set the signature (osta{sv}): session, shortcut id, timestamp, options. The
    // session must be an object path and the timestamp 64-bit. Without a session argument,
    // CreateSession must have run before, or the path is empty.
    signal << QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? lastSession_ : session)) << id
           << qulonglong(1234) << QVariantMap();
    connection_.send(signal);
}
