#pragma once

#include "platform/power/InhibitorLock.h"
#include "platform/power/LoginManagerBus.h"

#include <QObject>
#include <QString>

#include <memory>

// While it lives, keeps the machine from going idle (an "idle" lock, mode
// "block") and holds a suspend the user asked for back until the work is saved
// (a "sleep" lock, mode "delay"): a block lock on sleep would refuse that
// suspend outright. logind announces the suspend (PrepareForSleep(true));
// sleepStarting() is emitted then, and once its handlers have returned the
// delay lock goes, so the machine sleeps. A delay lock must exist before the
// announcement, so it is taken again on resume (PrepareForSleep(false)).
// Only logind's own announcements count, never another peer's.
class SleepInhibitor : public QObject {
    Q_OBJECT

public:
    inline static const QString idleWhat = QStringLiteral("idle");
    inline static const QString idleMode = QStringLiteral("block");
    inline static const QString sleepWhat = QStringLiteral("sleep");
    inline static const QString sleepMode = QStringLiteral("delay");

    // On the system bus, or the bus DBUS_SYSTEM_BUS_ADDRESS names at this moment.
    SleepInhibitor(QString who, QString why, QObject* parent = nullptr);
    ~SleepInhibitor() override;

    bool isListening() const { return listening_; }
    bool holdsIdleLock() const { return idle_ && idle_->isHeld(); }
    bool holdsSleepLock() const { return sleep_ && sleep_->isHeld(); }

signals:
    // Save now: the machine suspends once the handlers have returned.
    void sleepStarting();
    void resumed();
    // A lock logind did not give; the recording goes on without it.
    void failed(const QString& reason);

private slots:
    void prepareForSleep(bool starting);

private:
    void takeSleepLock();

    LoginManagerBus bus_;
    QString who_;
    QString why_;
    std::unique_ptr<InhibitorLock> idle_;
    std::unique_ptr<InhibitorLock> sleep_;
    bool listening_ = false;
};
