#pragma once

#include <QMap>
#include <QString>

// The app's one diagnostic log: orlatch.log in the default root's Logs folder
// (one older generation, orlatch.1.log), mirrored to the system log. Registered
// secrets, and keys, tokens, passwords and web-address queries by their shape,
// are masked before a message goes anywhere. Callers never wait for the disk and
// logging never fails.
namespace AppLog {

void info(const QString& message);
void error(const QString& message);
void write(const QString& message, bool isError);

QString folder();  // AppPaths::defaultRoot() + "/Logs"
inline constexpr qint64 rotationSize = 1'000'000;

// "Orlatch <version> (<date>) · <system> · <machine> · <first preferred language>"
QString header();
QString mask(const QString& message);

// Every later occurrence of `value` (and of its web-address form) is masked in
// whatever is logged or exported, whatever its shape. Values shorter than
// minimumSecretSize are not taken (as for the shapes): masking them would blot
// out ordinary words.
// Any thread; a value stays registered for the life of the process.
void addSecret(const QString& value);
inline constexpr qsizetype minimumSecretSize = 6;

// Waits for every line handed over so far, then returns header, a blank line
// and both generations, oldest first ("(empty)" when there are none), with the
// registered secrets masked again: a line may be older than their registration.
QString exportText(const QString& header);

// Logs each entry of `now` that is new or changed against `old` as
// "<label> <id>: <message>", in id order.
void logErrorChanges(const QMap<QString, QString>& now, const QMap<QString, QString>& old,
                     const QString& label);

// Waits until every line handed over so far is on disk.
void flush();

}  // namespace AppLog
