#pragma once

// The body of a web report: chapters made of typed content blocks. Plain values;
// times are seconds from the start of the recording. Every record writes all its
// keys in stored order (absent optional fields left out) and reads strictly.

#include "base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// One option of a compare block.
struct ReportCard {
    QString title;
    QString text;
    QStringList items;

    bool operator==(const ReportCard&) const = default;
    Json::Value toJson() const;
    static ReportCard fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// One share of a ratio block, 0 to 100.
struct ReportPart {
    QString label;
    double percent = 0;

    bool operator==(const ReportPart&) const = default;
    Json::Value toJson() const;
    static ReportPart fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// One adjustable input of a calculator block.
struct ReportInput {
    QString label;
    QString stage;  // short name of its stage in the chain
    double value = 0;
    double min = 0;
    double max = 0;
    double step = 0;
    bool percent = false;

    bool operator==(const ReportInput&) const = default;
    Json::Value toJson() const;
    static ReportInput fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// One method of a methods block, or one period of a timeline block.
struct ReportEntry {
    QString label;
    QString text;
    QString tag;  // may be empty, but always written
    std::optional<double> time;

    bool operator==(const ReportEntry&) const = default;
    Json::Value toJson() const;
    static ReportEntry fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// One typed piece of a chapter. Every block has all fields; its kind uses some
// of them and leaves the others empty.
struct ReportBlock {
    // In enumeration order; the text value is the name as written here.
    enum class Kind {
        points, steps, compare, table, quote, insight, warning,
        ratio, calculator, methods, flow, timeline, callout,
    };
    static constexpr std::array<Kind, 13> allKinds = {
        Kind::points, Kind::steps, Kind::compare, Kind::table, Kind::quote, Kind::insight, Kind::warning,
        Kind::ratio, Kind::calculator, Kind::methods, Kind::flow, Kind::timeline, Kind::callout,
    };

    Kind kind = Kind::points;
    QString title;
    QString text;
    std::optional<double> time;
    QStringList items;
    std::vector<ReportCard> cards;
    QStringList header;
    std::vector<QStringList> rows;  // one cell per header column
    std::vector<ReportPart> parts;
    std::vector<ReportInput> inputs;
    QString resultLabel;
    QString unit;
    std::optional<std::vector<ReportEntry>> entries;
    std::optional<QString> tag;

    bool operator==(const ReportBlock&) const = default;
    Json::Value toJson() const;
    // A kind outside the thirteen fails the block like any wrong value.
    static ReportBlock fromJson(const QJsonObject& o);  // throws Json::DecodeError

    static QString kindText(Kind kind);
    // Exact match only: "Points" is no kind.
    static std::optional<Kind> kindFromText(const QString& text);

    // The fixed callout tags in their order, and the default one.
    static QStringList calloutTags(bool english);
    static QString defaultCalloutTag(bool english);

    // One pass over a chapter's blocks: insights and warnings become callouts
    // (their title turns into the tag), at most the first two callouts stay,
    // each with a fixed tag, and only the first quote stays.
    static std::vector<ReportBlock> tidy(const std::vector<ReportBlock>& blocks, bool english);
    // The tag of `tags` that the text names: exactly, ignoring case, or by
    // containing it or being contained in it; nothing for an empty text.
    static std::optional<QString> matchTag(const QString& tag, const QStringList& tags);
};

struct ReportChapter {
    QString id;  // unique within the report
    QString label;
    QString title;
    double start = 0;
    double end = 0;
    QString lede;  // may hold one ==…== mark
    std::vector<ReportBlock> blocks;

    bool operator==(const ReportChapter&) const = default;
    Json::Value toJson() const;
    static ReportChapter fromJson(const QJsonObject& o);  // every key required; throws Json::DecodeError
};
