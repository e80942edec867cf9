#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class PackageInstallError : public std::runtime_error {
public:
    explicit PackageInstallError(const QString& detail) : std::runtime_error(detail.toStdString()) {}
};

// Debian packages the app asks for while it runs (a speech model, a language
// pack, a notification service). PackageKit's session interface installs them
// where the desktop has one: it asks the user itself and does the work; a
// desktop without it leaves the user the apt command to run.
namespace PackageInstaller {

inline const QString service = QStringLiteral("org.freedesktop.PackageKit");

enum class Outcome {
    installed,    // PackageKit reported success
    unavailable,  // nobody on the bus offers PackageKit's session interface
    failed,       // it was asked and said no (refused, not found, an error)
};

struct Result {
    Outcome outcome = Outcome::failed;
    QString error;  // the bus's message when it failed
};

// What the user runs by hand: "sudo apt install a b".
QString aptCommand(const QStringList& packages);

// Asks without waiting on the bus: the answer comes when the user and the
// package manager are done (an hour at most).
QCoro::Task<Result> install(QDBusConnection bus, QStringList packages);

// For work that already runs off the main thread (behind the speech-asset lock):
// whether the bus has PackageKit's session interface, and the same install
// waited for in place, throwing PackageInstallError when nobody installed them.
bool isAvailable(const QDBusConnection& bus = QDBusConnection::sessionBus());
void installWaiting(const QStringList& packages, const QDBusConnection& bus = QDBusConnection::sessionBus());

}  // namespace PackageInstaller
