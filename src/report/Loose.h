#pragma once

// Lenient readers of the values in a language model's JSON reply. Every reader
// takes any value, an absent one (QJsonValue::Undefined) included, and never
// fails: what it cannot use becomes "", [], false or nothing. Booleans are never
// numbers and numbers never booleans. report.json is never read with these.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Loose {

// A text trimmed of white space and line breaks; a number's decimal text; else "".
QString text(const QJsonValue& v);
// The non-empty texts of a list; a single text is no list.
QStringList texts(const QJsonValue& v);
// A finite number, or a text such as "30%" or " 12.5 " read in the C locale.
std::optional<double> number(const QJsonValue& v);
// A number as it is (not checked for finiteness), or a text such as "[00:01:30]",
// "1:30" or "95.5".
std::optional<double> seconds(const QJsonValue& v);
// true for the boolean true and the exact text "true" only.
bool flag(const QJsonValue& v);
// The elements of a list that are objects.
std::vector<QJsonObject> objects(const QJsonValue& v);

// seconds(), kept only when finite: the time of a record read from a reply.
std::optional<double> time(const QJsonValue& v);

}  // namespace Loose
