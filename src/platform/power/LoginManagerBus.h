#pragma once

#include <QDBusConnection>
#include <QString>

// The bus on which this process reaches logind's manager: the system bus, or
// the bus DBUS_SYSTEM_BUS_ADDRESS names at the moment of making. Tests point
// the variable at a bus of their own, which the shared system connection would
// never see again once made; such a connection is ours alone and closes with us.
class LoginManagerBus {
public:
    inline static const QString service = QStringLiteral("org.freedesktop.login1");
    inline static const QString path = QStringLiteral("/org/freedesktop/login1");
    inline static const QString interface = QStringLiteral("org.freedesktop.login1.Manager");

    LoginManagerBus();
    explicit LoginManagerBus(const QDBusConnection& bus);  // one the caller keeps open
    ~LoginManagerBus();

    LoginManagerBus(const LoginManagerBus&) = delete;
    LoginManagerBus& operator=(const LoginManagerBus&) = delete;

    QDBusConnection& connection() { return bus_; }
    const QDBusConnection& connection() const { return bus_; }

private:
    QString privateName_;  // set while bus_ is made; empty for a shared connection
    QDBusConnection bus_;
};
