#pragma once

// The web report of one recording, kept as report.json in its folder (see
// ReportCoding.h for the file). Plain values: a copy holds all of it.

#include "base/Json.h"
#include "vocabulary/ReplacementRule.h"
#include "report/ReportChapter.h"
#include "report/ReportQA.h"
#include "summary/WriteLanguage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A headline figure as written, what it measures, and a quotation that goes with it.
struct ReportStat {
    QString value;
    QString label;
    QString quote;

    bool operator==(const ReportStat&) const = default;
    Json::Value toJson() const;
    static ReportStat fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

struct ReportHighlight {
    QString title;  // a short claim
    QString text;
    std::optional<double> time;

    bool operator==(const ReportHighlight&) const = default;
    Json::Value toJson() const;
    static ReportHighlight fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

struct ReportTool {
    QString name;
    QString use;  // what the speaker does with it
    std::optional<double> time;

    bool operator==(const ReportTool&) const = default;
    Json::Value toJson() const;
    static ReportTool fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// A statement the speaker marked as untested, guessed or not to be copied.
struct ReportOpenPoint {
    QString text;
    std::optional<double> time;

    bool operator==(const ReportOpenPoint&) const = default;
    Json::Value toJson() const;
    static ReportOpenPoint fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// A name the transcript got wrong, in the transcript's spelling, and the right one.
struct ReportCorrection {
    QString wrong;
    QString right;

    bool operator==(const ReportCorrection&) const = default;
    Json::Value toJson() const;
    static ReportCorrection fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// The speaker's own closing summary.
struct ReportEnding {
    QString title;
    QStringList points;
    std::optional<double> time;

    bool operator==(const ReportEnding&) const = default;
    Json::Value toJson() const;
    static ReportEnding fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// Fields in stored order, which is also the order of aggregate initialisation.
struct Report {
    QString navTitle;
    QString title;  // may hold one ==…== mark
    QString lede;
    QString occasion;  // may be empty
    QStringList tags;
    std::vector<ReportStat> stats;
    std::vector<ReportChapter> chapters;
    std::optional<ReportQA> qa;
    QStringList takeaways;
    QString closing;
    QDateTime recordedAt;
    double duration = 0;
    QString summaryDigest;  // contentDigest of the summary it was written from
    QString model;
    QDateTime createdAt;
    std::optional<qint64> version;  // absent: a first-generation report
    std::optional<QString> thesis;
    std::optional<QStringList> notes;
    std::optional<std::vector<ReportHighlight>> highlights;
    std::optional<std::vector<ReportTool>> tools;
    std::optional<std::vector<ReportOpenPoint>> openPoints;
    std::optional<std::vector<ReportCorrection>> corrections;
    std::optional<ReportEnding> ending;
    std::optional<QString> language;  // a writing-language code
    std::optional<bool> correctionsHandled;

    // Dates compare as instants.
    bool operator==(const Report&) const = default;

    // Declared order; absent optionals are left out, never written as null.
    Json::Value toJson() const;
    // Strict: a missing required key or any value of the wrong type throws Json::DecodeError.
    static Report fromJson(const QJsonObject& o);

    // Keys whose values no text pass changes, at any depth.
    static const QSet<QString>& untouchedKeys();
    // Every free text through `transform`, except the values under the untouched
    // keys and under `except`. Never fails: on any failure the report comes back as it was.
    Report mapTexts(const QSet<QString>& except, const std::function<QString(const QString&)>& transform) const;
    // The find-and-replace of a misheard word (with its variant spellings) in every free text.
    Report replacing(const QString& find, const QString& replacement) const;

    // The language it is written in: Simplified Chinese when `language` is absent or unknown.
    WriteLanguage writeLanguage() const;
    // English rather than Chinese page labels and share settings.
    bool isNonChinese() const;

    // The corrections worth applying, as stored and in stored order.
    std::vector<ReportCorrection> usableCorrections() const;
    // One replacement rule per usable correction, in order.
    std::vector<ReplacementRule> correctionRules() const;
    // The usable corrections applied to every free text except `notes` (which may
    // name a word as the transcript spells it) and the corrections themselves.
    // `apply` is the app's replacement-rule pass (ReplacementRules::apply), which
    // lives above this record.
    using RuleApplier = std::function<QString(const std::vector<ReplacementRule>& rules, const QString& text)>;
    Report applyingOwnCorrections(const RuleApplier& apply) const;
};
