#pragma once

// The report builder's small exact rules between its model calls: how much to ask
// for, which times and paragraphs belong to a chapter, and how the answers of
// several requests merge. Pure functions: no state, no input or output, no failure.

#include "library/TranscriptParagraph.h"
#include "report/Report.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ReportCheck {

inline constexpr int maxHighlights = 10;
inline constexpr int maxTools = 20;
inline constexpr int maxOpenPoints = 10;
inline constexpr double timeMargin = 60;       // a time this far outside its chapter still counts
inline constexpr double questionMatch = 0.8;   // pair similarity of the same question
inline constexpr double openPointMatch = 0.7;  // pair similarity of the same open point
inline constexpr int tagsPerQuestion = 2;
inline constexpr qint64 lineOverhead = 6;      // tokens per paragraph of a transcript piece

int highlightLimit(int chapters);
// (fewest, most) blocks to ask for a chapter or chapter piece of this length.
std::pair<int, int> blockRange(double seconds);
QStringList calloutTags(bool english);
std::vector<ReportBlock> tidy(const std::vector<ReportBlock>& blocks, bool english);

// The time when present and from ≤ time ≤ to.
std::optional<double> time(std::optional<double> time, double from, double to);
// The block's time and its entries' times kept only within the chapter widened by the margin.
ReportBlock clampTimes(const ReportBlock& block, double from, double to);
// The paragraphs that start in [from, to).
std::vector<TranscriptParagraph> paragraphs(const std::vector<TranscriptParagraph>& paragraphs, double from,
                                            double to);
// Consecutive paragraphs of [from, to) cut into pieces within the token budget and
// the longest span; a paragraph over the budget alone still forms a piece.
std::vector<std::vector<TranscriptParagraph>> pieces(const std::vector<TranscriptParagraph>& paragraphs,
                                                     qint64 budget, double from, double to, double span);

std::vector<ReportQAItem> mergeQuestions(const std::vector<ReportQAItem>& items);
std::vector<ReportQAItem> mapTags(const std::vector<ReportQAItem>& items, const QStringList& allowed);
// The items in the outline's segments (start, title); each item with the index of
// the segment whose piece produced it.
std::vector<ReportQASegment> segments(const std::vector<std::pair<double, QString>>& outline,
                                      const std::vector<std::pair<ReportQAItem, int>>& items);
std::vector<ReportTool> mergeTools(const std::vector<ReportTool>& tools, int limit);
std::vector<ReportOpenPoint> mergeOpenPoints(const std::vector<ReportOpenPoint>& points, int limit);
std::vector<ReportCorrection> uniqueCorrections(const std::vector<ReportCorrection>& corrections);

// At most `count` elements, evenly picked, order kept.
template <class T>
std::vector<T> spread(const std::vector<T>& list, int count)
{
    const size_t n = list.size();
    if (count <= 0 || size_t(count) >= n)
        return list;
    std::vector<T> out;
    out.reserve(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i)
        out.push_back(list[i * n / size_t(count)]);
    return out;
}

// The speaker's name written before "：" or ": " at the start of a line.
std::optional<QString> speakerLabel(const QString& line);

}  // namespace ReportCheck
