#pragma once

#include "platform/notifications/NotificationServer.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

#include <optional>

// The desktop portal's settings as the test plays them, on a private bus:
// registered as org.freedesktop.portal.Desktop, it answers Read for the colour
// scheme, and for GNOME's "enable-animations" when it holds one, with the value
// it holds (any other key is not found, as the portal says) and emits
// SettingChanged when told.
class PortalStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    PortalStandIn(const PrivateBus& bus, uint scheme, std::optional<bool> animations = std::nullopt);
    ~PortalStandIn() override;

    bool isRegistered() const { return registered_; }
    int reads() const { return reads_; }  // of the colour scheme
    // Sets the scheme and tells the bus, as the portal does when the desktop's changes.
    void change(uint scheme);
    void changeAnimations(bool on);

public slots:
    QDBusVariant Read(const QString& group, const QString& key);

private:
    QDBusConnection connection_;
    bool registered_ = false;
    uint scheme_;
    std::optional<bool> animations_;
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
