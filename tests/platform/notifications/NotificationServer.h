#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

// A private session bus for one test: its own dbus-daemon with its own socket,
// ended (it alone) when this object goes. With `serviceDir`, the services
// described there are started on demand; without, nothing starts unless the
// test starts it.
class PrivateBus {
public:
    explicit PrivateBus(const QString& serviceDir = {});
    ~PrivateBus();

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    // A new connection of this process to the bus, under a name of the caller's choosing.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// The desktop's notification service as the test plays it: registered as
// org.freedesktop.Notifications on its own connection, it answers Notify as a
// real server does (a new id, or the replaced one) and records every call.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
        uint answeredId;
    };

    explicit NotificationServer(const PrivateBus& bus);
    ~NotificationServer() override;

    bool isRegistered() const { return registered_; }
    const std::vector<Call>& calls() const { return calls_; }
    // The first call with this summary; null when none came.
    const Call* find(const QString& summary) const;

    // What GetCapabilities answers from now on; by default a server that reads no markup.
    void setCapabilities(const QStringList& capabilities) { capabilities_ = capabilities; }
    // From now on it answers with an error, as a server on its way out may.
    void failCapabilities() { capabilities_.reset(); }
    // How often it was asked what it reads.
    int capabilityQueries() const { return capabilityQueries_; }

    // What the desktop sends when the user clicks a notice, or when one goes away.
    void click(uint id, const QString& action = QStringLiteral("default"));
    void close(uint id, uint reason = 2);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    // Its name, vendor, version and the version of the notification protocol.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    void CloseNotification(uint id);

private:
    QDBusConnection connection_;
    bool registered_ = false;
    std::vector<Call> calls_;
    uint nextId_ = 1;
    std::optional<QStringList> capabilities_{{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")}};
    int capabilityQueries_ = 0;
};

// What a test of the app's notices stands on: a private bus, the notification
// server on it, and the app's own connection to that bus.
struct NotificationBus {
    // Brings the three up in turn; a fatal failure when the bus or the server does not come.
    void startNotifications();
    // Closes the app's connection, then ends the server and the bus.
    void stopNotifications();

    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<QDBusConnection> connection;
};
