/*
 * Asks logind for an inhibitor lock over D-Bus without waiting, and keeps the file descriptor that
 * stands for it. Both constructors lead to ask(), whose reply arrives in answered(); that either
 * stores a descriptor and emits held(), or stores a reason and emits failed(). The destructor
 * closes the descriptor.
 */
#include "platform/power/InhibitorLock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

InhibitorLock::InhibitorLock(const QString& what, const QString& mode, const QString& who, const QString& why,
                             QObject* parent)
    : QObject(parent)
{
    ask(what, mode, who, why);
}

InhibitorLock::InhibitorLock(const QDBusConnection& bus, const QString& what, const QString& mode,
                             const QString& who, const QString& why, QObject* parent)
    : QObject(parent), bus_(bus)
{
    ask(what, mode, who, why);
}

InhibitorLock::~InhibitorLock()
{
    // Descriptor 0 is valid; -1 means no lock was obtained.
    if (fd_ >= 0)
        ::close(fd_);  // the lock ends with the last descriptor
}

void InhibitorLock::ask(const QString& what, const QString& mode, const QString& who, const QString& why)
{
    QDBusConnection& bus = bus_.connection();
    if (!bus.isConnected()) {
        // Reported once the caller could connect to failed().
        QMetaObject::invokeMethod(this, [this, reason = bus.lastError().message()] {
            failure_ = reason.isEmpty() ? u"no system bus"_s : reason;
            emit failed(*failure_);
        }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(LoginManagerBus::service, LoginManagerBus::path,
                                                       LoginManagerBus::interface, u"Inhibit"_s);
    // The order Inhibit expects, which differs from this method's own parameters.
    call << what << who << why << mode;
    // As a child of this object the watcher goes with it, so answered() cannot run after
    // destruction. No reply within ten seconds arrives as an error.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10'000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &InhibitorLock::answered);
}

void InhibitorLock::answered(QDBusPendingCallWatcher* call)
{
    // Deleted later because its own signal is still being emitted.
    call->deleteLater();
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    if (reply.isError()) {
        failure_ = reply.error().message();
        emit failed(*failure_);
        return;
    }
    const QDBusUnixFileDescriptor lock = reply.value();
    // The reply's descriptor closes with the reply; ours must outlive it.
    const int fd = lock.isValid() ? ::fcntl(lock.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    // Reached both for an invalid descriptor and for a failed duplication.
    if (fd < 0) {
        failure_ = u"logind gave no lock"_s;
        emit failed(*failure_);
        return;
    }
    fd_ = fd;
    emit held();
}
