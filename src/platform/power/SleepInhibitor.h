#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

// Keeps the machine from going to sleep or idling while it lives: a logind
// inhibitor lock ("sleep:idle", mode "block") asked for over the system bus.
// logind holds the lock for as long as the file descriptor it hands back
// stays open, so the lock ends when this object goes, or when the process
// dies. Asking does not wait: the lock is held from the moment logind answers.
// A machine without logind only loses the lock; failed() tells why.
class SleepInhibitor : public QObject {
    Q_OBJECT

public:
    inline static const QString what = QStringLiteral("sleep:idle");
    inline static const QString mode = QStringLiteral("block");

    // On the system bus, or the bus DBUS_SYSTEM_BUS_ADDRESS names at this moment.
    SleepInhibitor(const QString& who, const QString& why, QObject* parent = nullptr);
    SleepInhibitor(const QDBusConnection& bus, const QString& who, const QString& why, QObject* parent = nullptr);
    ~SleepInhibitor() override;

    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    bool isHeld() const { return fd_ >= 0; }
    const std::optional<QString>& failure() const { return failure_; }

signals:
    void held();
    void failed(const QString& reason);

private:
    void ask(const QString& who, const QString& why);
    void answered(QDBusPendingCallWatcher* call);

    QString privateName_;  // a connection of our own, closed with us; made before bus_
    QDBusConnection bus_;
    int fd_ = -1;
    std::optional<QString> failure_;
};
