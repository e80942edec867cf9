#pragma once

#include "platform/notifications/NotificationServer.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

// The desktop portal's settings as the test plays them, on a private bus:
// registered as org.freedesktop.portal.Desktop, it answers Read for the colour
// scheme with the value it holds and emits SettingChanged when told.
class PortalStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    PortalStandIn(const PrivateBus& bus, uint scheme);
    ~PortalStandIn() override;

    bool isRegistered() const { return registered_; }
    int reads() const { return reads_; }
    // Sets the scheme and tells the bus, as the portal does when the desktop's changes.
    void change(uint scheme);

public slots:
    QDBusVariant Read(const QString& group, const QString& key);

private:
    QDBusConnection connection_;
    bool registered_ = false;
    uint scheme_;
    int reads_ = 0;
};

// Counts the signals it is connected to.
class SignalCount : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    void seen() { ++count; }
};
