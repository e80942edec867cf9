#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <stdexcept>

class PackageInstallError : public std::runtime_error {
public:
    explicit PackageInstallError(const QString& detail) : std::runtime_error(detail.toStdString()) {}
};

// Installing Debian packages for the user: PackageKit's session interface asks
// the user, authenticates and installs where the desktop offers it; everywhere
// else the user runs apt, and the app shows the command to copy.
namespace PackageInstaller {

inline const QString service = QStringLiteral("org.freedesktop.PackageKit");

// Whether the session bus has PackageKit's session interface. Blocks for one bus round trip.
bool isAvailable(const QDBusConnection& bus = QDBusConnection::sessionBus());

// Installs the packages and returns once they are installed. Blocks, so call it
// off the main thread; throws PackageInstallError when nobody installs them
// (no PackageKit, the user declined, the install failed).
void install(const QStringList& packages, const QDBusConnection& bus = QDBusConnection::sessionBus());

// "sudo apt install <packages>", for the user to run in a terminal.
QString aptCommand(const QStringList& packages);

}  // namespace PackageInstaller
