#include "platform/power/ShutdownWatch.h"

using namespace Qt::StringLiterals;

ShutdownWatch::ShutdownWatch(QString who, QString why, QObject* parent)
    : QObject(parent), who_(std::move(who)), why_(std::move(why))
{
    listen();
}

ShutdownWatch::~ShutdownWatch()
{
    lock_.reset();  // before the connection it was asked on goes
    if (listening_)
        bus_.connection().disconnect(LoginManagerBus::service, LoginManagerBus::path, LoginManagerBus::interface,
                                     u"PrepareForShutdown"_s, this, SLOT(prepareForShutdown(bool)));
}

void ShutdownWatch::listen()
{
    QDBusConnection& bus = bus_.connection();
    // Naming the service matches the sender: a signal of the same name from
    // another peer never arrives here.
    listening_ = bus.isConnected()
                 && bus.connect(LoginManagerBus::service, LoginManagerBus::path, LoginManagerBus::interface,
                                u"PrepareForShutdown"_s, this, SLOT(prepareForShutdown(bool)));
}

void ShutdownWatch::setDelaying(bool delaying)
{
    if (delaying == isDelaying())
        return;
    if (!delaying) {
        lock_.reset();
        return;
    }
    lock_ = std::make_unique<InhibitorLock>(bus_.connection(), what, mode, who_, why_);
    connect(lock_.get(), &InhibitorLock::failed, this, &ShutdownWatch::lockFailed);
}

void ShutdownWatch::prepareForShutdown(bool starting)
{
    if (starting)
        emit shutdownStarting();
    else
        emit shutdownCancelled();
}
