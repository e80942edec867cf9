#include "library/ReplacementRuleFile.h"

#include "base/AtomicFile.h"
#include "base/Json.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ReplacementRules {

QString fileURL(const QString& dataRoot) { return dataRoot + u"/replacements.json"_s; }

std::vector<ReplacementRule> load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        std::vector<ReplacementRule> rules;
        for (const QJsonValue& v : Json::parseArray(file.readAll())) {
            const Json::Reader r(Json::readObject(v, u"rule"_s));
            ReplacementRule rule;
            for (const QJsonValue& spelling : r.array(u"find"_s))
                rule.find.append(Json::readString(spelling, u"find"_s));
            rule.replacement = r.string(u"replacement"_s);
            rules.push_back(std::move(rule));
        }
        return rules;
    } catch (const Json::DecodeError&) {
        return {};
    }
}

void save(const std::vector<ReplacementRule>& rules, const QString& path)
{
    Json::Array array;
    for (const ReplacementRule& rule : rules) {
        Json::Array find;
        for (const QString& spelling : rule.find)
            find.emplace_back(spelling);
        array.emplace_back(Json::Object{{u"find"_s, std::move(find)}, {u"replacement"_s, rule.replacement}});
    }
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFile::write(path, Json::write(array, {.pretty = true}));
    } catch (const std::exception&) {
        // The old file stays whole; the rules in memory still hold for this run.
    }
}

}  // namespace ReplacementRules
