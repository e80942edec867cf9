#include "platform/desktop/PackageInstaller.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace PackageInstaller {

bool isAvailable(const QDBusConnection& bus)
{
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
}

void install(const QStringList& packages, const QDBusConnection& bus)
{
    if (packages.isEmpty())
        return;
    if (!isAvailable(bus))
        throw PackageInstallError(u"PackageKit's session interface is not on the bus"_s);
    QDBusMessage call = QDBusMessage::createMethodCall(service, u"/org/freedesktop/PackageKit"_s,
                                                       u"org.freedesktop.PackageKit.Modify2"_s,
                                                       u"InstallPackageNames"_s);
    call << packages << u"show-confirm-search,hide-finished"_s << u"orlatch"_s << QVariantMap();
    // The user answers PackageKit's own questions and the download runs inside this call.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3600 * 1000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw PackageInstallError(reply.errorName() + u": "_s + reply.errorMessage());
}

QString aptCommand(const QStringList& packages)
{
    return u"sudo apt install "_s + packages.join(u' ');
}

}  // namespace PackageInstaller
