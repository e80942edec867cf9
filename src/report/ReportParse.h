#pragma once

// Report records read from a language model's replies. Lenient and entry by entry:
// an unusable entry is dropped and the rest kept; a reply with nothing usable gives
// no result. Nothing here throws, logs or reports.

#include "report/Report.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// One reply as the model sent it: its text, and whether it stopped at the model's
// length limit. A cut-off reply is never taken as a complete draft.
struct ReportReply {
    QString text;
    bool cutOff = false;
};

// The outline reply; chapters still without blocks.
struct ReportOutline {
    QString navTitle;
    QString title;
    QString lede;
    QString occasion;
    QStringList tags;
    std::vector<ReportStat> stats;
    std::vector<ReportChapter> chapters;
    std::optional<double> qaStart;
    QStringList qaTopics;  // at most 10
    QStringList takeaways;
    QString closing;
    QString thesis;
    QStringList notes;  // at most 4
    std::vector<ReportHighlight> highlights;  // at most 10
    std::vector<ReportCorrection> corrections;
    std::vector<std::pair<double, QString>> qaSegments;  // (start, title); empty without QA
    std::optional<ReportEnding> ending;

    bool operator==(const ReportOutline&) const = default;
};

struct ReportChapterDraft {
    std::vector<ReportBlock> blocks;
    std::vector<ReportTool> tools;
    std::vector<ReportOpenPoint> openPoints;
    std::vector<ReportCorrection> corrections;

    bool operator==(const ReportChapterDraft&) const = default;
};

struct ReportQADraft {
    std::vector<ReportQAItem> items;
    std::vector<ReportTool> tools;
    std::vector<ReportOpenPoint> openPoints;
    std::vector<ReportCorrection> corrections;

    bool operator==(const ReportQADraft&) const = default;
};

namespace ReportParse {

// --- records inside a reply ---
// A block its kind can use, or nothing (unknown kind, or what the kind needs missing).
std::optional<ReportBlock> block(const QJsonObject& o);
std::vector<ReportTool> tools(const QJsonValue& v);  // name and use both needed
std::vector<ReportOpenPoint> openPoints(const QJsonValue& v);
std::vector<ReportCorrection> corrections(const QJsonValue& v);  // wrong and right needed and different
// Exactly `columns` cells, or nothing when the value is no list or has no non-empty cell.
std::optional<QStringList> row(const QJsonValue& v, qsizetype columns);
// A whole number below 1,000,000 in magnitude, its fraction cut toward zero.
std::optional<qint64> whole(const QJsonValue& v);

// --- whole replies ---
// `duration`: the recording's length in seconds.
std::optional<ReportOutline> outline(const QString& reply, double duration);
std::optional<ReportChapterDraft> chapter(const QString& reply);
std::optional<ReportQADraft> qa(const QString& reply);
std::optional<std::vector<ReportBlock>> blocks(const QString& reply);  // a gap-fill reply

// The same for a reply with its length-limit flag: a cut-off reply gives no result.
std::optional<ReportOutline> outline(const ReportReply& reply, double duration);
std::optional<ReportChapterDraft> chapter(const ReportReply& reply);
std::optional<ReportQADraft> qa(const ReportReply& reply);
std::optional<std::vector<ReportBlock>> blocks(const ReportReply& reply);

}  // namespace ReportParse
