#include "platform/power/SleepInhibitor.h"

#include <QPointer>

using namespace Qt::StringLiterals;

SleepInhibitor::SleepInhibitor(QString who, QString why, QObject* parent)
    : QObject(parent), who_(std::move(who)), why_(std::move(why))
{
    QDBusConnection& bus = bus_.connection();
    // Naming the service matches the sender: a signal of the same name from
    // another peer never arrives here.
    listening_ = bus.isConnected()
                 && bus.connect(LoginManagerBus::service, LoginManagerBus::path, LoginManagerBus::interface,
                                u"PrepareForSleep"_s, this, SLOT(prepareForSleep(bool)));
    idle_ = std::make_unique<InhibitorLock>(bus, idleWhat, idleMode, who_, why_);
    connect(idle_.get(), &InhibitorLock::failed, this, &SleepInhibitor::failed);
    takeSleepLock();
}

SleepInhibitor::~SleepInhibitor()
{
    // The locks before the connection they were asked on goes.
    idle_.reset();
    sleep_.reset();
    if (listening_)
        bus_.connection().disconnect(LoginManagerBus::service, LoginManagerBus::path, LoginManagerBus::interface,
                                     u"PrepareForSleep"_s, this, SLOT(prepareForSleep(bool)));
}

void SleepInhibitor::takeSleepLock()
{
    sleep_ = std::make_unique<InhibitorLock>(bus_.connection(), sleepWhat, sleepMode, who_, why_);
    connect(sleep_.get(), &InhibitorLock::failed, this, &SleepInhibitor::failed);
}

void SleepInhibitor::prepareForSleep(bool starting)
{
    if (starting) {
        // A handler may end what this guards, and this with it.
        const QPointer<SleepInhibitor> self(this);
        emit sleepStarting();
        if (self)
            sleep_.reset();  // saved: let the machine go
        return;
    }
    if (!sleep_)
        takeSleepLock();
    emit resumed();
}
