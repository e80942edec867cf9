/*
 * Cuts transcripts into pieces that fit a prompt and gathers small facts about a series. Both
 * question functions hand their paragraphs to SummaryPlan::split and differ in how a part's lines
 * are written: time stamps for one recording, numbered citations for a series. Nothing here keeps
 * state, so the functions may be called in any order.
 */
#include "app/model/PromptMaterial.h"

#include "library/SeriesText.h"
#include "library/TranscriptTexts.h"
#include "summary/SummaryPlan.h"

#include <QMap>

namespace PromptMaterial {

QStringList questionParts(const std::vector<TranscriptParagraph>& paragraphs, qint64 maxTokens)
{
    QStringList parts;
    for (const auto& part : SummaryPlan::split(paragraphs, maxTokens))
        parts.append(Transcript::stampedLines(part));
    return parts;
}

QStringList seriesQuestionParts(const std::vector<std::vector<TranscriptParagraph>>& recordings, bool english,
                                qint64 maxTokens)
{
    QStringList parts;
    for (size_t i = 0; i < recordings.size(); ++i) {
        const int number = int(i) + 1;
        // Splitting recording by recording means that a part never holds lines of two recordings,
        // even when both would fit the budget together.
        for (const auto& part : SummaryPlan::split(recordings[i], maxTokens)) {
            QStringList lines;
            for (const TranscriptParagraph& p : part)
                lines.append(SeriesText::citedLine(p.text, number, english, p.start));
            parts.append(lines.join(u'\n'));
        }
    }
    return parts;
}

QString seriesSummaryText(const std::vector<std::pair<QString, std::optional<QString>>>& items)
{
    QStringList summaries;
    for (const auto& [title, summary] : items)
        if (summary)
            summaries.append(*summary);
    return summaries.join(u'\n');
}

std::optional<QString> mostCommonLocale(const std::vector<SessionMeta>& sessions)
{
    QMap<QString, int> counts;  // ordered, so the first of equal counts sorts first
    for (const SessionMeta& meta : sessions)
        ++counts[meta.locale];
    std::optional<QString> best;
    int bestCount = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        // Strictly greater, so a tie changes nothing: with "en" and "zh" at 2 each, "en" is met
        // first and stays.
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

}  // namespace PromptMaterial
