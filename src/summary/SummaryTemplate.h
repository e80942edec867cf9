#pragma once

#include "base/Json.h"
#include "library/RecordingKind.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// What a summary holds and how it is laid out: the Markdown instruction that
// heads the summary prompt. Six built-in templates ship; the user's own ones
// ("custom-" and 8 hexadecimal digits) live in templates.json.
struct SummaryTemplate {
    Q_DECLARE_TR_FUNCTIONS(SummaryTemplate)

public:
    QString id;
    QString name;
    QString instruction;

    bool operator==(const SummaryTemplate&) const = default;

    // talk, lecture, quotes, actions, qa, meeting: the order pickers list them in.
    static const std::vector<SummaryTemplate>& builtIns();
    static const SummaryTemplate& talk();
    static const SummaryTemplate& defaultFor(RecordingKind kind);  // online: talk, in person: meeting
    // Built-ins first, then the custom list (templates.json when none is given); exact id match.
    static std::optional<SummaryTemplate> find(const QString& id,
                                               const std::optional<std::vector<SummaryTemplate>>& custom = std::nullopt);

    bool isBuiltIn() const;
    QString displayName() const;  // a built-in's name in the interface language
    // A built-in's English instruction when `english`; otherwise the template's own.
    QString instructionFor(bool english) const;

    Json::Value toJson() const;                           // {"id","name","instruction"}
    static SummaryTemplate fromJson(const QJsonObject& o);  // all three required; throws Json::DecodeError
};
