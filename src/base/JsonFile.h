#pragma once

// Reading JSON files for which every fault, a missing file included, reads as
// nothing there; and the arrays such files hold.

#include "base/Json.h"
#include "base/JsonReader.h"

#include <QByteArray>
#include <QFile>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace JsonFile {

inline std::optional<QByteArray> readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The file's JSON, decoded by `decode`; nothing when any step fails.
template <class T, class Decode>
std::optional<T> readJson(const QString& path, Decode decode)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    try {
        return decode(*bytes);
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

// An array of objects, each read by T::fromJson; empty when the file cannot be
// read or any element is faulty.
template <class T>
std::vector<T> readObjectArray(const QString& path)
{
    return readJson<std::vector<T>>(path, [](const QByteArray& bytes) {
               std::vector<T> out;
               for (const QJsonValue& v : Json::parseArray(bytes))
                   out.push_back(T::fromJson(Json::readObject(v, QString())));
               return out;
           }).value_or(std::vector<T>{});
}

// The items' toJson() as one array, in their order.
template <class T>
Json::Value arrayJson(const std::vector<T>& items)
{
    Json::Array a;
    for (const T& item : items)
        a.push_back(item.toJson());
    return a;
}

}  // namespace JsonFile
