#pragma once

// Strict reading of one JSON object into a record: a required key that is
// missing, or any present value of the wrong type, fails the whole record.
// Optional keys may be missing or null; both read as no value.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace Json {

class DecodeError : public std::runtime_error {
public:
    DecodeError(const QString& key, const QString& problem);
    const QString& key() const { return key_; }

private:
    QString key_;
};

// QJsonDocument::fromJson, except that a U+FEFF opening a string or a key is kept
// (Qt's reader drops it as if it were a byte-order mark); one before the document
// is the file's mark and is skipped, as before. Every reader of JSON text uses it.
QJsonDocument document(const QByteArray& bytes, QJsonParseError* error = nullptr);

// Parses a whole document that must be one object.
QJsonObject parseObject(const QByteArray& bytes);  // throws DecodeError
// Parses a whole document that must be one array.
QJsonArray parseArray(const QByteArray& bytes);    // throws DecodeError

// Typed reads of single values; `what` names the value in the error.
QString readString(const QJsonValue& v, const QString& what);
double readNumber(const QJsonValue& v, const QString& what);
// A number a 32-bit float holds finitely: beyond its range it would become infinite
// and have no JSON form to be written back with.
float readFloat(const QJsonValue& v, const QString& what);
qint64 readInteger(const QJsonValue& v, const QString& what);  // a whole number only
bool readBool(const QJsonValue& v, const QString& what);
QDateTime readDate(const QJsonValue& v, const QString& what);  // ISO-8601, see parseIsoDate
QJsonObject readObject(const QJsonValue& v, const QString& what);
QJsonArray readArray(const QJsonValue& v, const QString& what);

class Reader {
public:
    explicit Reader(QJsonObject object) : object_(std::move(object)) {}

    QString string(const QString& key) const { return readString(required(key), key); }
    double number(const QString& key) const { return readNumber(required(key), key); }
    qint64 integer(const QString& key) const { return readInteger(required(key), key); }
    bool boolean(const QString& key) const { return readBool(required(key), key); }
    QDateTime date(const QString& key) const { return readDate(required(key), key); }
    QJsonObject object(const QString& key) const { return readObject(required(key), key); }
    QJsonArray array(const QString& key) const { return readArray(required(key), key); }

    std::optional<QString> optionalString(const QString& key) const;
    std::optional<double> optionalNumber(const QString& key) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    std::optional<QDateTime> optionalDate(const QString& key) const;
    std::optional<QJsonObject> optionalObject(const QString& key) const;
    std::optional<QJsonArray> optionalArray(const QString& key) const;

    // An array whose every element decodes with `decode(QJsonObject)`; one bad element fails it.
    template <class Decode>
    auto objects(const QString& key, Decode decode) const
    {
        return decodeAll(array(key), key, decode);
    }
    template <class Decode>
    auto optionalObjects(const QString& key, Decode decode) const
        -> std::optional<std::vector<decltype(decode(QJsonObject()))>>
    {
        const auto a = optionalArray(key);
        if (!a)
            return std::nullopt;
        return decodeAll(*a, key, decode);
    }

    bool has(const QString& key) const;  // present and not null
    const QJsonObject& raw() const { return object_; }

private:
    QJsonValue required(const QString& key) const;

    template <class Decode>
    static auto decodeAll(const QJsonArray& a, const QString& key, Decode decode)
    {
        std::vector<decltype(decode(QJsonObject()))> out;
        out.reserve(size_t(a.size()));
        for (const QJsonValue& e : a)
            out.push_back(decode(readObject(e, key)));
        return out;
    }

    QJsonObject object_;
};

}  // namespace Json
