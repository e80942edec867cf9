/*
 * Sends notices to the desktop's notification server over D-Bus and turns a click on one into
 * clicked(). post() holds notices in early_ while the server is being asked for its capabilities,
 * and holds a newer notice in its entry while an earlier one with the same identifier is on its
 * way; otherwise send() makes the Notify call. The reply ties the server's id to the identifier
 * and userInfo, and the two slots look ids up there. The calls are asynchronous, so their answers
 * need a running event loop.
 */
#include "platform/desktop/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString notificationsPath = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;

}  // namespace

DesktopNotifications& DesktopNotifications::shared()
{
    static auto* notifications = new DesktopNotifications(QDBusConnection::sessionBus());
    return *notifications;
}

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus)
{
    bus_.connect(service, notificationsPath, interface, u"ActionInvoked"_s, this, SLOT(actionInvoked(uint, QString)));
    bus_.connect(service, notificationsPath, interface, u"NotificationClosed"_s, this,
                 SLOT(notificationClosed(uint, uint)));
    // A server that comes later, or takes over, may read markup where none did: ask it again.
    auto* watcher = new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                readsMarkup_.reset();
                if (!owner.isEmpty())
                    askCapabilities();
            });
    askCapabilities();
}

void DesktopNotifications::askCapabilities()
{
    asking_ = true;
    // The lambda keeps its own number. If the server changes while question 1 is out, asked_
    // becomes 2, and the answer to 1 returns early with asking_ still set, so notices go on
    // waiting for answer 2.
    const int asked = ++asked_;
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, notificationsPath, interface, u"GetCapabilities"_s);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (asked != asked_)
            return;  // a newer server was asked since
        asking_ = false;
        const QDBusPendingReply<QStringList> reply = *w;
        // No answer: nothing is known of the server, so texts go escaped.
        if (reply.isError())
            readsMarkup_.reset();
        else
            readsMarkup_ = reply.value().contains(u"body-markup"_s);
        // asking_ is already false here, so post() sends these or holds them in their entry
        // instead of queueing them in early_ again.
        const std::vector<DesktopNotice> early = std::exchange(early_, {});
        for (const DesktopNotice& notice : early)
            post(notice);
    });
}

void DesktopNotifications::post(const DesktopNotice& notice)
{
    if (asking_) {
        early_.push_back(notice);
        return;
    }
    Entry& entry = entries_[notice.identifier];
    // The server names the notice only in its answer; until then a newer one waits,
    // so that it replaces the first instead of landing beside it.
    if (entry.sending) {
        // There is one slot: with A on its way and then B and C posted, C overwrites B and B is
        // never sent.
        entry.waiting = notice;
        return;
    }
    send(notice);
}

void DesktopNotifications::send(const DesktopNotice& notice)
{
    Entry& entry = entries_[notice.identifier];
    entry.sending = true;
    QDBusMessage call = QDBusMessage::createMethodCall(service, notificationsPath, interface, u"Notify"_s);
    // Servers play a sound only when asked for one: the theme's sound for a new message.
    const QVariantMap hints{{u"desktop-entry"_s, u"orlatch"_s},
                            {u"urgency"_s, QVariant::fromValue(uchar(1))},
                            {u"sound-name"_s, u"message-new-instant"_s}};
    QString body = notice.body;
    // The ampersand has to go first: done last, it would escape the ampersands that the other two
    // replacements had just put in.
    if (readsMarkup_.value_or(true))
        body.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
    // A serverId of 0 asks for a new notice, any other id asks the server to replace that one. The
    // final -1 leaves the time on screen to the server.
    call << u"Orlatch"_s << entry.serverId << u"orlatch"_s << notice.title << body
         << QStringList{u"default"_s, QString()} << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notice](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // Looked up afresh: entries_ may have grown since the call went out, and a QHash moves its
        // entries when it does.
        Entry& e = entries_[notice.identifier];
        e.sending = false;
        if (!reply.isError()) {
            const uint id = reply.value();
            // The server may answer with another id than the one it was asked to replace. The old
            // id then leaves both tables, so a late click on it finds nothing.
            if (e.serverId != 0 && e.serverId != id) {
                identifiers_.remove(e.serverId);
                userInfo_.remove(e.serverId);
            }
            e.serverId = id;
            identifiers_.insert(id, notice.identifier);
            userInfo_.insert(id, notice.userInfo);
        }
        if (e.waiting) {
            const DesktopNotice next = *e.waiting;
            e.waiting.reset();
            send(next);
        }
    });
}

void DesktopNotifications::actionInvoked(uint id, const QString& action)
{
    // Every client on the bus hears this; only our own notices count.
    if (action != u"default"_s)
        return;
    const auto it = userInfo_.constFind(id);
    if (it == userInfo_.constEnd())
        return;
    emit clicked(*it);
}

void DesktopNotifications::notificationClosed(uint id, uint /*reason*/)
{
    const auto it = identifiers_.constFind(id);
    if (it == identifiers_.constEnd())
        return;
    auto entry = entries_.find(*it);
    // An entry that has moved on to another id stays as it is. Otherwise 0 makes the next post a
    // new notice instead of a replacement for a closed one.
    if (entry != entries_.end() && entry->serverId == id)
        entry->serverId = 0;
    identifiers_.erase(it);
    userInfo_.remove(id);
}
