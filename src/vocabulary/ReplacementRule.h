#pragma once

#include "base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// One replacement rule: these misheard spellings are always this term.
struct ReplacementRule {
    QStringList find;     // in the order they were added
    QString replacement;  // spelled as it must appear

    QString id() const { return replacement.toLower(); }
    bool operator==(const ReplacementRule&) const = default;

    Json::Value toJson() const;  // {"find","replacement"}
    // Both keys required; throws Json::DecodeError.
    static ReplacementRule fromJson(const QJsonObject& o);
};

// The user's replacement rules keep to one file, replacements.json at the data
// root; the app and the AI-read writer read it alike.
namespace ReplacementRules {

QString fileURL(const QString& dataRoot);

// The rules that read, in file order: an object without both keys of the right type
// loses only itself. Whatever could not be read is kept in a backup beside the file
// (UnreadBackup) before any save can rewrite it. Empty when the file is missing.
std::vector<ReplacementRule> load(const QString& path);
// Pretty-printed, "find" before "replacement", replaced atomically; failures are ignored.
void save(const std::vector<ReplacementRule>& rules, const QString& path);

}  // namespace ReplacementRules
