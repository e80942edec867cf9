/*
 * Converts lists between C++ containers and JSON for the report records, in both directions. The
 * overloads of texts and records that take a list write it, and those that take a Json::Reader and
 * a key read it back. Records need only a toJson() and a static fromJson(), which the templates
 * call for each element.
 */
#pragma once

// Shared pieces of the report records' JSON coding: lists of texts and lists of
// records, read strictly (one element of the wrong type fails the whole list).

#include "base/Json.h"
#include "base/JsonReader.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ReportFields {

inline Json::Value texts(const QStringList& list)
{
    Json::Array a;
    a.reserve(size_t(list.size()));
    for (const QString& s : list)
        a.emplace_back(s);
    return a;
}

template <class Record>
Json::Value records(const std::vector<Record>& list)
{
    Json::Array a;
    a.reserve(list.size());
    for (const Record& r : list)
        a.push_back(r.toJson());
    return a;
}

inline QStringList readTexts(const QJsonArray& a, const QString& key)
{
    QStringList out;
    out.reserve(a.size());
    for (const QJsonValue& v : a)
        out.push_back(Json::readString(v, key));
    return out;
}

inline QStringList texts(const Json::Reader& r, const QString& key) { return readTexts(r.array(key), key); }

// nullopt stands for no list at all, so an empty array still comes back as an empty list and the
// two stay distinguishable.
inline std::optional<QStringList> optionalTexts(const Json::Reader& r, const QString& key)
{
    const auto a = r.optionalArray(key);
    if (!a)
        return std::nullopt;
    return readTexts(*a, key);
}

template <class Record>
std::vector<Record> records(const Json::Reader& r, const QString& key)
{
    return r.objects(key, [](const QJsonObject& o) { return Record::fromJson(o); });
}

template <class Record>
std::optional<std::vector<Record>> optionalRecords(const Json::Reader& r, const QString& key)
{
    return r.optionalObjects(key, [](const QJsonObject& o) { return Record::fromJson(o); });
}

}  // namespace ReportFields
