#include "base/JsonReader.h"

#include "base/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Json {

DecodeError::DecodeError(const QString& key, const QString& problem)
    : std::runtime_error((key.isEmpty() ? problem : key + u": "_s + problem).toStdString()), key_(key)
{
}

QJsonDocument document(const QByteArray& bytes, QJsonParseError* error)
{
    static const QByteArray mark("\xEF\xBB\xBF");
    // Outside strings the mark is no JSON at all; inside one, its escape reads as the character.
    const qsizetype from = bytes.startsWith(mark) ? mark.size() : 0;
    if (bytes.indexOf(mark, from) < 0)
        return QJsonDocument::fromJson(bytes, error);
    QByteArray kept = bytes.left(from);
    kept += bytes.mid(from).replace(mark, QByteArrayLiteral("\\ufeff"));
    return QJsonDocument::fromJson(kept, error);
}

namespace {

QJsonDocument parse(const QByteArray& bytes)
{
    QJsonParseError error;
    QJsonDocument doc = document(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QString(), error.errorString());
    return doc;
}

[[noreturn]] void wrongType(const QString& what, const char* expected)
{
    throw DecodeError(what, QStringLiteral("expected %1").arg(QLatin1String(expected)));
}

}  // namespace

QJsonObject parseObject(const QByteArray& bytes)
{
    const QJsonDocument doc = parse(bytes);
    if (!doc.isObject())
        wrongType(QString(), "an object");
    return doc.object();
}

QJsonArray parseArray(const QByteArray& bytes)
{
    const QJsonDocument doc = parse(bytes);
    if (!doc.isArray())
        wrongType(QString(), "an array");
    return doc.array();
}

QString readString(const QJsonValue& v, const QString& what)
{
    if (!v.isString())
        wrongType(what, "a string");
    return v.toString();
}

double readNumber(const QJsonValue& v, const QString& what)
{
    if (!v.isDouble())
        wrongType(what, "a number");
    return v.toDouble();
}

float readFloat(const QJsonValue& v, const QString& what)
{
    const float f = float(readNumber(v, what));
    if (!std::isfinite(f))
        throw DecodeError(what, QStringLiteral("beyond the range of a 32-bit number"));
    return f;
}

qint64 readInteger(const QJsonValue& v, const QString& what)
{
    if (!v.isDouble())
        wrongType(what, "a whole number");
    const double d = v.toDouble();
    if (d != std::trunc(d) || std::abs(d) > 9007199254740992.0)
        wrongType(what, "a whole number");
    return v.toInteger();
}

bool readBool(const QJsonValue& v, const QString& what)
{
    if (!v.isBool())
        wrongType(what, "true or false");
    return v.toBool();
}

QDateTime readDate(const QJsonValue& v, const QString& what)
{
    const auto date = parseIsoDate(readString(v, what));
    if (!date)
        wrongType(what, "an ISO-8601 date");
    return *date;
}

QJsonObject readObject(const QJsonValue& v, const QString& what)
{
    if (!v.isObject())
        wrongType(what, "an object");
    return v.toObject();
}

QJsonArray readArray(const QJsonValue& v, const QString& what)
{
    if (!v.isArray())
        wrongType(what, "an array");
    return v.toArray();
}

QJsonValue Reader::required(const QString& key) const
{
    const auto it = object_.constFind(key);
    if (it == object_.constEnd())
        throw DecodeError(key, QStringLiteral("missing"));
    return *it;
}

bool Reader::has(const QString& key) const
{
    const auto it = object_.constFind(key);
    return it != object_.constEnd() && !it->isNull();
}

// Missing and null both read as no value; any other value must have the right type.
#define ORLATCH_OPTIONAL_READ(Type, name, read)                          \
    std::optional<Type> Reader::name(const QString& key) const          \
    {                                                                    \
        if (!has(key))                                                   \
            return std::nullopt;                                         \
        return read(object_.value(key), key);                            \
    }

ORLATCH_OPTIONAL_READ(QString, optionalString, readString)
ORLATCH_OPTIONAL_READ(double, optionalNumber, readNumber)
ORLATCH_OPTIONAL_READ(qint64, optionalInteger, readInteger)
ORLATCH_OPTIONAL_READ(bool, optionalBool, readBool)
ORLATCH_OPTIONAL_READ(QDateTime, optionalDate, readDate)
ORLATCH_OPTIONAL_READ(QJsonObject, optionalObject, readObject)
ORLATCH_OPTIONAL_READ(QJsonArray, optionalArray, readArray)

#undef ORLATCH_OPTIONAL_READ

}  // namespace Json
