#pragma once

// Numbers and English names a chapter's transcript holds but its written blocks
// leave out, and whether filled blocks may replace the old ones. Pure functions.

#include "library/TranscriptParagraph.h"
#include "report/Report.h"

#include <QString>
#include <QStringList>

#include <vector>

struct ReportGap {
    QString term;
    QString context;

    bool operator==(const ReportGap&) const = default;
};

namespace ReportGaps {

inline constexpr int minimum = 3;   // fewer gaps: no gap fill
inline constexpr int maximum = 15;  // gaps sent at most
inline constexpr int radius = 40;

// Every text of the blocks, empty ones dropped, joined by "\n".
QString text(const std::vector<ReportBlock>& blocks);
std::vector<ReportGap> find(const std::vector<TranscriptParagraph>& paragraphs, const QString& written,
                            const std::vector<ReportCorrection>& corrections);
bool accepts(const std::vector<ReportBlock>& old, const std::vector<ReportBlock>& filled);
// Percentages, decimals and whole numbers of at least 10, thousands commas removed.
QStringList numbers(const QString& text);
// `radius` characters either side of the term's first occurrence, trimmed; the
// first 2 × radius characters when the term does not occur.
QString context(const QString& term, const QString& text, int radius);
std::vector<TranscriptParagraph> spoken(const std::vector<TranscriptParagraph>& paragraphs);
// Lower-cased, without white space and commas.
QString squeezed(const QString& text);

}  // namespace ReportGaps
