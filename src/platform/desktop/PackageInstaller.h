#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// Debian packages the app asks for while it runs (a speech model, a language
// pack, a notification service). PackageKit's session interface installs them
// where the desktop has one: it asks the user itself and does the work; a
// desktop without it leaves the user the apt command to run.
namespace PackageInstaller {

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

}  // namespace PackageInstaller
