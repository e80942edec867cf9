/*
 * Converts replacement rules to and from JSON and keeps them in one file. load decodes entry by
 * entry, so a bad entry costs only itself, and it asks for a backup before returning, while the
 * file still holds what could not be read. save writes the whole list anew, so an entry that load
 * skipped is gone from the file afterwards.
 */
#include "vocabulary/ReplacementRule.h"

#include "vocabulary/UnreadBackup.h"

#include "base/AtomicFile.h"
#include "base/JsonFile.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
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

std::vector<ReplacementRule> load(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives no rules and no backup.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<ReplacementRule> rules;
    bool lost = false;
    try {
        for (const QJsonValue& v : Json::parseArray(bytes)) {
            // Caught per entry: of three entries with a bad second one, the first and third load
            // and lost is set. The outer catch handles bytes that do not parse as an array, which
            // give no rules at all.
            try {
                rules.push_back(ReplacementRule::fromJson(Json::readObject(v, QString())));
            } catch (const Json::DecodeError&) {
                lost = true;
            }
        }
    } catch (const Json::DecodeError&) {
        lost = true;
    }
    if (lost)
        UnreadBackup::keep(path);
    return rules;
}

void save(const std::vector<ReplacementRule>& rules, const QString& path)
{
    const Json::Value array = JsonFile::arrayJson(rules);
    try {
        // Creates the data folder if it is not there yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFile::write(path, Json::write(array, {.pretty = true}));
    } catch (const std::exception&) {
        // The old file stays whole; the rules in memory still hold for this run.
    }
}

}  // namespace ReplacementRules
