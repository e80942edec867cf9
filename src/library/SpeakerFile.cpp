#include "library/SpeakerFile.h"

#include "base/JsonReader.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

Json::Value textMap(const QMap<QString, QString>& map)
{
    Json::Object o;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        Json::put(o, it.key(), it.value());
    return o;
}

Json::Value textList(const QStringList& list)
{
    Json::Array a;
    for (const QString& s : list)
        a.push_back(s);
    return a;
}

QMap<QString, QString> readTextMap(const QJsonObject& o, const QString& what)
{
    QMap<QString, QString> out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), Json::readString(it.value(), what));
    return out;
}

QStringList readTextList(const QJsonArray& a, const QString& what)
{
    QStringList out;
    for (const QJsonValue& v : a)
        out.append(Json::readString(v, what));
    return out;
}

}  // namespace

Json::Value SpeakerFile::toJson() const
{
    Json::Array turnList;
    for (const SpeakerTurn& t : turns)
        turnList.push_back(Json::Object{{u"start"_s, t.start}, {u"end"_s, t.end}, {u"speaker"_s, t.speaker}});
    Json::Object o;
    Json::put(o, u"turns"_s, turnList);
    Json::put(o, u"names"_s, textMap(names));
    Json::put(o, u"merged"_s, textMap(merged));
    Json::put(o, u"fixes"_s, textMap(fixes));
    Json::put(o, u"extra"_s, textList(extra));
    Json::put(o, u"kept"_s, textList(kept));
    if (fixesBefore)
        Json::put(o, u"fixesBefore"_s, textMap(*fixesBefore));
    if (voices) {
        Json::Object v;
        for (auto it = voices->constBegin(); it != voices->constEnd(); ++it) {
            Json::Array vector;
            for (const float f : it.value())
                vector.push_back(Json::Value::fromFloat(f));
            Json::put(v, it.key(), vector);
        }
        Json::put(o, u"voices"_s, v);
    }
    if (recognized)
        Json::put(o, u"recognized"_s, textMap(*recognized));
    if (learned)
        Json::put(o, u"learned"_s, textMap(*learned));
    return o;
}

SpeakerFile SpeakerFile::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    SpeakerFile f;
    f.turns = r.optionalObjects(u"turns"_s, [](const QJsonObject& t) {
                   const Json::Reader tr(t);
                   return SpeakerTurn{tr.number(u"start"_s), tr.number(u"end"_s), tr.string(u"speaker"_s)};
               }).value_or(std::vector<SpeakerTurn>{});
    const auto map = [&](const QString& key) -> std::optional<QMap<QString, QString>> {
        if (const auto m = r.optionalObject(key))
            return readTextMap(*m, key);
        return std::nullopt;
    };
    const auto list = [&](const QString& key) {
        const auto a = r.optionalArray(key);
        return a ? readTextList(*a, key) : QStringList();
    };
    f.names = map(u"names"_s).value_or(QMap<QString, QString>());
    f.merged = map(u"merged"_s).value_or(QMap<QString, QString>());
    f.fixes = map(u"fixes"_s).value_or(QMap<QString, QString>());
    f.extra = list(u"extra"_s);
    f.kept = list(u"kept"_s);
    f.fixesBefore = map(u"fixesBefore"_s);
    if (const auto v = r.optionalObject(u"voices"_s)) {
        QMap<QString, std::vector<float>> voicesRead;
        for (auto it = v->begin(); it != v->end(); ++it) {
            std::vector<float> vector;
            const QJsonArray values = Json::readArray(it.value(), u"voices"_s);
            // A voice with a value beyond float range is no voice; the file stays writable.
            if (!std::all_of(values.begin(), values.end(), [](const QJsonValue& e) {
                    return std::isfinite(float(Json::readNumber(e, u"voices"_s)));
                }))
                continue;
            for (const QJsonValue& e : values)
                vector.push_back(Json::readFloat(e, u"voices"_s));
            voicesRead.insert(it.key(), std::move(vector));
        }
        f.voices = std::move(voicesRead);
    }
    f.recognized = map(u"recognized"_s);
    f.learned = map(u"learned"_s);
    return f;
}
