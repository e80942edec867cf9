#pragma once

// The one JSON writer of the app. Every file format pins its own form (pretty or
// compact, sorted or declared key order, "/" escaped or not); QJsonDocument can
// give none of these, so records are built as Json::Value trees and written here.
// Reading stays with QJsonDocument (see JsonReader.h).

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace Json {

class Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;  // members in the order they were added

class Value {
public:
    // Defined below Member: each may destroy data_, an Object among its kinds, which needs
    // Member complete (GCC lets it pass, Clang does not).
    Value() = default;  // null
    Value(std::nullptr_t);
    Value(bool b);
    Value(int i);
    Value(qint64 i);
    Value(double d);
    Value(const QString& s);
    Value(const char*) = delete;  // say QString (or u""_s) so the text's encoding is explicit
    Value(Array a);
    Value(Object o);

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    bool isBool() const { return std::holds_alternative<bool>(data_); }
    bool isInteger() const { return std::holds_alternative<qint64>(data_); }
    bool isDouble() const { return std::holds_alternative<double>(data_); }
    bool isString() const { return std::holds_alternative<QString>(data_); }
    bool isArray() const { return std::holds_alternative<Array>(data_); }
    bool isObject() const { return std::holds_alternative<Object>(data_); }

    bool toBool() const { return std::get<bool>(data_); }
    qint64 toInteger() const { return std::get<qint64>(data_); }
    double toDouble() const { return std::get<double>(data_); }
    const QString& toString() const { return std::get<QString>(data_); }
    const Array& toArray() const { return std::get<Array>(data_); }
    const Object& toObject() const { return std::get<Object>(data_); }

    // Untyped data (provider answers, settings) passes through unchanged;
    // Qt keeps whole numbers as integers.
    static Value fromQt(const QJsonValue& v);
    // A 32-bit float written in its own shortest form (0.1f as 0.1), which reads back to the same float.
    static Value fromFloat(float f);

    bool operator==(const Value&) const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> data_;
};

struct Member {
    QString key;
    Value value;
    bool operator==(const Member&) const = default;
};

inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(int i) : data_(qint64(i)) {}
inline Value::Value(qint64 i) : data_(i) {}
inline Value::Value(double d) : data_(d) {}
inline Value::Value(const QString& s) : data_(s) {}

enum class Keys { declared, sorted };        // sorted = ascending code-point (UTF-8 byte) order
enum class Slashes { escaped, plain };       // "\/" or "/"

struct Format {
    bool pretty = false;                     // two-space indent, "key" : value, one member per line
    Keys keys = Keys::declared;
    Slashes slashes = Slashes::escaped;
};

// A number that is not finite has no JSON form.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray write(const Value& value, const Format& format = {});  // throws EncodingError

// Shortest text that reads back to the same double: 12.0 → "12", 15.4 → "15.4".
QByteArray numberText(double d);
// The same, always with a fractional part where no exponent is used (12.0 → "12.0",
// 1e16 → "1e+16"), and "nan", "inf" or "-inf" for what is not finite: the keys of
// cleaned.json and the time stamps of files.
QString decimalText(double d);

// Dates in every file: ISO-8601 in UTC with whole seconds, e.g. 2025-05-01T06:03:07Z.
QString isoDate(const QDateTime& date);
// Strict: whole seconds, "Z" or a ±hh:mm offset; anything else (fractions, no zone, a UTC year
// outside 1–9999, which isoDate cannot write) is refused.
std::optional<QDateTime> parseIsoDate(const QString& text);

// Builders for the usual shape of an encoder.
void put(Object& o, const QString& key, Value v);
template <class T>
void putIfPresent(Object& o, const QString& key, const std::optional<T>& v)
{
    if (v)
        put(o, key, Value(*v));
}

}  // namespace Json
