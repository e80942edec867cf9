#include "library/AskEntry.h"

#include "base/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

Json::Value AskEntry::toJson() const
{
    return Json::Object{{u"question"_s, question}, {u"answer"_s, answer}, {u"askedAt"_s, Json::isoDate(askedAt)}};
}

AskEntry AskEntry::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"question"_s), r.string(u"answer"_s), r.date(u"askedAt"_s)};
}

std::vector<AskEntry> AskEntry::listFromJson(const QByteArray& bytes, bool* damaged)
{
    bool bad = false;
    std::vector<AskEntry> entries;
    QJsonParseError error;
    const QJsonDocument document = Json::document(bytes, &error);
    if (!document.isArray()) {
        bad = !bytes.trimmed().isEmpty();
    } else {
        for (const QJsonValue& value : document.array()) {
            try {
                entries.push_back(fromJson(Json::readObject(value, u"entry"_s)));
            } catch (const Json::DecodeError&) {
                bad = true;
            }
        }
    }
    if (damaged)
        *damaged = bad;
    return entries;
}
