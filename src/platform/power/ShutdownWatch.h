#pragma once

#include "platform/power/InhibitorLock.h"
#include "platform/power/LoginManagerBus.h"

#include <QObject>
#include <QString>

#include <memory>

// Hears logind announce that the machine powers off or restarts, and can hold
// that back for a while with a "shutdown" lock in mode "delay": after the
// announcement logind waits for such locks to go (at most its
// InhibitDelayMaxSec) before it goes on. A delay lock taken after the
// announcement holds nothing back, so whoever needs the time takes the lock
// beforehand, for as long as work that would be lost may be under way.
// Only logind's own announcements count, never another peer's.
class ShutdownWatch : public QObject {
    Q_OBJECT

public:
    inline static const QString what = QStringLiteral("shutdown");
    inline static const QString mode = QStringLiteral("delay");

    // On the system bus, or the bus DBUS_SYSTEM_BUS_ADDRESS names at this moment.
    ShutdownWatch(QString who, QString why, QObject* parent = nullptr);
    ~ShutdownWatch() override;

    bool isListening() const { return listening_; }

    // Takes the delay lock, or gives it back; asking again changes nothing.
    void setDelaying(bool delaying);
    bool isDelaying() const { return lock_ != nullptr; }
    bool holdsLock() const { return lock_ && lock_->isHeld(); }

signals:
    void shutdownStarting();
    void shutdownCancelled();
    void lockFailed(const QString& reason);

private slots:
    void prepareForShutdown(bool starting);

private:
    void listen();

    LoginManagerBus bus_;
    QString who_;
    QString why_;
    std::unique_ptr<InhibitorLock> lock_;
    bool listening_ = false;
};
