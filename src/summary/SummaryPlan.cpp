/*
 * Decides whether a transcript has to be split for the language model, and cuts it. parts()
 * compares the estimate of the whole stamped transcript with the budget first and looks at the
 * time span only when that fits. split() then fills one part after another in order.
 */
#include "summary/SummaryPlan.h"

#include "library/TranscriptTexts.h"

#include <algorithm>

namespace SummaryPlan {

namespace {

bool isWide(char32_t c)
{
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)
           || (c >= 0x20000 && c <= 0x2FFFF);
}

}  // namespace

qint64 estimateTokens(const QString& text)
{
    qint64 wide = 0;
    qint64 narrow = 0;
    for (const char32_t c : text.toUcs4())
        ++(isWide(c) ? wide : narrow);
    // Both divisions round up in whole numbers: 10 wide and 10 narrow characters give 79 / 10 = 7
    // and 13 / 4 = 3, so 10 tokens.
    return (7 * wide + 9) / 10 + (narrow + 3) / 4;
}

std::vector<std::vector<TranscriptParagraph>> split(const std::vector<TranscriptParagraph>& paragraphs,
                                                    qint64 maxTokens, double maxSpan)
{
    std::vector<std::vector<TranscriptParagraph>> parts;
    std::vector<TranscriptParagraph> current;
    qint64 sum = 0;
    for (const TranscriptParagraph& p : paragraphs) {
        const qint64 cost = estimateTokens(p.text) + 6;
        // With a limit of 2000, costs of 1500 and 600 end up in two parts. The check for an empty
        // part lets an oversized paragraph open one without leaving an empty part before it.
        if (!current.empty() && (sum + cost > maxTokens || p.end - current.front().start > maxSpan)) {
            parts.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied before reuse.
            current.clear();
            sum = 0;
        }
        current.push_back(p);
        sum += cost;
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

qint64 budget(qint64 contextTokens)
{
    // A window of 8000 tokens gives 2800; one of 6000 would give 1600 and is raised to 2000.
    return std::max<qint64>(2000, qint64(double(contextTokens) * 0.6) - 2000);
}

std::optional<std::vector<std::vector<TranscriptParagraph>>> parts(const std::vector<TranscriptParagraph>& paragraphs,
                                                                  qint64 budget)
{
    if (paragraphs.empty())
        return std::nullopt;
    if (estimateTokens(Transcript::stampedLines(paragraphs)) > budget)
        return split(paragraphs, budget);
    if (paragraphs.back().end - paragraphs.front().start > longRecording)
        return split(paragraphs, budget, longPartSpan);
    return std::nullopt;
}

}  // namespace SummaryPlan
