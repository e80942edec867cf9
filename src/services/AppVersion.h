#pragma once

#include <QList>
#include <QString>

#include <optional>

// Version texts of two to four dotted whole numbers ("1.2", "1.10.0.3").
namespace AppVersion {

// The running app's version; "0" when the build has none.
QString current();

// None unless the text is 2, 3 or 4 pieces of ASCII digits, each fitting 64 bits.
std::optional<QList<qint64>> parse(const QString& text);

// True only when both parse and a is greater, the shorter padded with zeros
// (1.10 is newer than 1.9; 1.2 is not newer than 1.2.0).
bool isNewer(const QString& a, const QString& b);

}  // namespace AppVersion
