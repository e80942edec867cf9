/*
 * Chooses between the shared system connection and a private one under a unique name, and closes
 * only the private one.
 */
#include "platform/power/LoginManagerBus.h"

#include <QAtomicInt>

using namespace Qt::StringLiterals;

namespace {

QDBusConnection systemBus(QString& privateName)
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    static QAtomicInt counter;
    privateName = u"orlatch-login1-"_s + QString::number(counter.fetchAndAddRelaxed(1));
    return QDBusConnection::connectToBus(address, privateName);
}

}  // namespace

// privateName_ is declared before bus_, so it already exists when systemBus() writes to it; keep
// that order.
LoginManagerBus::LoginManagerBus() : bus_(systemBus(privateName_)) {}

LoginManagerBus::LoginManagerBus(const QDBusConnection& bus) : bus_(bus) {}

LoginManagerBus::~LoginManagerBus()
{
    if (!privateName_.isEmpty())
        QDBusConnection::disconnectFromBus(privateName_);
}
