#include "platform/power/SleepInhibitor.h"

#include <QAtomicInt>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.login1"_s;
const QString path = u"/org/freedesktop/login1"_s;
const QString interface = u"org.freedesktop.login1.Manager"_s;

// The system bus as it is named now: tests point the variable at a bus of
// their own, which the shared connection would never see again once made.
QDBusConnection systemBus(QString& privateName)
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    static QAtomicInt counter;
    privateName = u"orlatch-inhibit-"_s + QString::number(counter.fetchAndAddRelaxed(1));
    return QDBusConnection::connectToBus(address, privateName);
}

}  // namespace

SleepInhibitor::SleepInhibitor(const QString& who, const QString& why, QObject* parent)
    : QObject(parent), bus_(systemBus(privateName_))
{
    ask(who, why);
}

SleepInhibitor::SleepInhibitor(const QDBusConnection& bus, const QString& who, const QString& why, QObject* parent)
    : QObject(parent), bus_(bus)
{
    ask(who, why);
}

SleepInhibitor::~SleepInhibitor()
{
    if (fd_ >= 0)
        ::close(fd_);  // the lock ends with the last descriptor
    if (!privateName_.isEmpty())
        QDBusConnection::disconnectFromBus(privateName_);
}

void SleepInhibitor::ask(const QString& who, const QString& why)
{
    if (!bus_.isConnected()) {
        // Reported once the caller could connect to failed().
        QMetaObject::invokeMethod(this, [this, reason = bus_.lastError().message()] {
            failure_ = reason.isEmpty() ? u"no system bus"_s : reason;
            emit failed(*failure_);
        }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Inhibit"_s);
    call << what << who << why << mode;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 10'000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::answered);
}

void SleepInhibitor::answered(QDBusPendingCallWatcher* call)
{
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
    if (fd < 0) {
        failure_ = u"logind gave no lock"_s;
        emit failed(*failure_);
        return;
    }
    fd_ = fd;
    emit held();
}
