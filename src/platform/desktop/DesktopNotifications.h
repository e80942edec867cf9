#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// One notice for the desktop's notification list. `userInfo` stays with us
// (the desktop sees only the texts) and comes back when the user clicks it.
struct DesktopNotice {
    QString identifier;  // a later notice with the same identifier replaces this one
    QString title;
    QString body;
    QVariantMap userInfo;
};

// The desktop's notifications over org.freedesktop.Notifications on the
// session bus: shown at once, with the sound theme's message sound, whether or not
// the app is in front. A click on a notice (its default action) comes back as
// clicked(). Delivery failures are not reported: a notice is a courtesy. The
// server is asked what it reads at start and again whenever another program
// takes the service's name; notices wait for its answer. A body goes with "&",
// "<" and ">" escaped to a server that reads markup, and to one that has not
// answered (none was running, or it failed), so that a title like "Q&A <team>"
// shows as it is.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    static DesktopNotifications& shared();  // on the session bus

    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    void post(const DesktopNotice& notice);

signals:
    void clicked(const QVariantMap& userInfo);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    struct Entry {
        uint serverId = 0;  // 0: not on the list
        bool sending = false;
        std::optional<DesktopNotice> waiting;  // posted while the earlier one was on its way
    };

    void askCapabilities();
    void send(const DesktopNotice& notice);

    QDBusConnection bus_;
    std::optional<bool> readsMarkup_;     // known once the server answered; unknown reads as markup
    bool asking_ = false;
    int asked_ = 0;                       // the latest question's number: older answers are stale
    std::vector<DesktopNotice> early_;    // posted while asking, in order
    QHash<QString, Entry> entries_;      // by identifier
    QHash<uint, QString> identifiers_;   // server id -> identifier
    QHash<uint, QVariantMap> userInfo_;  // server id -> what a click hands back
};
