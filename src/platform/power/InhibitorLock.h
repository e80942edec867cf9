#pragma once

#include "platform/power/LoginManagerBus.h"

#include <QObject>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

// One logind inhibitor lock: `what` it holds back ("idle", "sleep", "shutdown", …)
// and `mode` ("block", or "delay": logind announces the event and waits for the
// lock to go before it goes on). logind holds the lock for as long as the file
// descriptor it hands back stays open, so the lock ends when this object goes,
// or when the process dies. Asking does not wait: the lock is held from the
// moment logind answers. A machine without logind only loses the lock;
// failed() tells why.
class InhibitorLock : public QObject {
    Q_OBJECT

public:
    // On the system bus, or the bus DBUS_SYSTEM_BUS_ADDRESS names at this moment.
    InhibitorLock(const QString& what, const QString& mode, const QString& who, const QString& why,
                  QObject* parent = nullptr);
    InhibitorLock(const QDBusConnection& bus, const QString& what, const QString& mode, const QString& who,
                  const QString& why, QObject* parent = nullptr);
    ~InhibitorLock() override;

    InhibitorLock(const InhibitorLock&) = delete;
    InhibitorLock& operator=(const InhibitorLock&) = delete;

    bool isHeld() const { return fd_ >= 0; }
    const std::optional<QString>& failure() const { return failure_; }

signals:
    void held();
    void failed(const QString& reason);

private:
    void ask(const QString& what, const QString& mode, const QString& who, const QString& why);
    void answered(QDBusPendingCallWatcher* call);

    LoginManagerBus bus_;
    int fd_ = -1;
    std::optional<QString> failure_;
};
