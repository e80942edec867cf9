#include "library/ReplacementRuleFile.h"

#include "base/AtomicFile.h"
#include "base/JsonFile.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

Json::Value ReplacementRule::toJson() const
{
    Json::Array spellings;
    for (const QString& spelling : find)
        spellings.emplace_back(spelling);
    return Json::Object{{u"find"_s, std::move(spellings)}, {u"replacement"_s, replacement}};
}

ReplacementRule ReplacementRule::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    ReplacementRule rule;
    for (const QJsonValue& spelling : r.array(u"find"_s))
        rule.find.append(Json::readString(spelling, u"find"_s));
    rule.replacement = r.string(u"replacement"_s);
    return rule;
}

namespace ReplacementRules {

QString fileURL(const QString& dataRoot) { return dataRoot + u"/replacements.json"_s; }

std::vector<ReplacementRule> load(const QString& path) { return JsonFile::readObjectArray<ReplacementRule>(path); }

void save(const std::vector<ReplacementRule>& rules, const QString& path)
{
    const Json::Value array = JsonFile::arrayJson(rules);
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFile::write(path, Json::write(array, {.pretty = true}));
    } catch (const std::exception&) {
        // The old file stays whole; the rules in memory still hold for this run.
    }
}

}  // namespace ReplacementRules
