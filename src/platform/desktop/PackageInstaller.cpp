/*
 * Installs distribution packages through PackageKit's session interface on D-Bus. install() is a
 * coroutine that waits on the event loop and reports its outcome as a Result, while
 * installWaiting() blocks its thread and throws on failure. Both send the message built by
 * installCall() with the same one-hour limit. install() also uses nobodyServes() to tell a missing
 * service from an install that failed.
 */
#include "platform/desktop/PackageInstaller.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <qcoro/qcorosignal.h>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace PackageInstaller {

namespace {

// Errors that mean nobody serves the interface, not that an install failed.
bool nobodyServes(const QDBusError& error)
{
    static const std::array names{
        u"org.freedesktop.DBus.Error.ServiceUnknown"_s, u"org.freedesktop.DBus.Error.NameHasNoOwner"_s,
        u"org.freedesktop.DBus.Error.UnknownObject"_s,  u"org.freedesktop.DBus.Error.UnknownInterface"_s,
        u"org.freedesktop.DBus.Error.UnknownMethod"_s,  u"org.freedesktop.DBus.Error.Spawn.ServiceNotFound"_s,
    };
    // Checked by type, since a lost connection is not among the names in the list.
    if (error.type() == QDBusError::Disconnected)
        return true;
    return std::find(names.begin(), names.end(), error.name()) != names.end();
}

QDBusMessage installCall(const QStringList& packages)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, u"/org/freedesktop/PackageKit"_s,
                                                       u"org.freedesktop.PackageKit.Modify2"_s,
                                                       u"InstallPackageNames"_s);
    call << packages << u"show-confirm-search,hide-finished"_s << u"orlatch"_s << QVariantMap();
    return call;
}

// The user answers PackageKit's own questions and the download runs inside the call.
constexpr int installTimeoutMs = 3600 * 1000;

}  // namespace

QString aptCommand(const QStringList& packages) { return u"sudo apt install "_s + packages.join(u' '); }

// Both parameters are taken by value: the coroutine can outlive the caller's statement, and
// references could dangle after the co_await.
QCoro::Task<Result> install(QDBusConnection bus, QStringList packages)
{
    if (!bus.isConnected())
        co_return Result{Outcome::unavailable, bus.lastError().message()};
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(installCall(packages), installTimeoutMs));
    // Waiting for finished on a call that is already done could wait for a signal that has come
    // and gone.
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    if (!watcher->isError())
        co_return Result{Outcome::installed, {}};
    const QDBusError error = watcher->error();
    // The error text goes along in both cases; the outcome alone says whether another way to
    // install is worth offering.
    co_return Result{nobodyServes(error) ? Outcome::unavailable : Outcome::failed, error.message()};
}

bool isAvailable(const QDBusConnection& bus)
{
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
}

void installWaiting(const QStringList& packages, const QDBusConnection& bus)
{
    if (packages.isEmpty())
        return;
    if (!isAvailable(bus))
        throw PackageInstallError(u"PackageKit's session interface is not on the bus"_s);
    // QDBus::Block runs no event loop, so the calling thread stands still until the install ends,
    // for up to 3600 seconds.
    const QDBusMessage reply = QDBusConnection(bus).call(installCall(packages), QDBus::Block, installTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw PackageInstallError(reply.errorName() + u": "_s + reply.errorMessage());
}

}  // namespace PackageInstaller
