#pragma once

#include "library/TranscriptParagraph.h"

#include <QString>

#include <limits>
#include <optional>
#include <vector>

// How long transcripts are cut for the language model: a token estimate without
// a tokenizer, and the split into consecutive parts within a budget.
namespace SummaryPlan {

inline constexpr double noLimit = std::numeric_limits<double>::infinity();
inline constexpr double longRecording = 5400;  // seconds: longer ones are split even when they fit
inline constexpr double longPartSpan = 2700;   // seconds: the longest part of such a recording

// The token budget of one request: 60 % of the context window less 2000, at least 2000.
qint64 budget(qint64 contextTokens);

// ⌈0.7 × wide⌉ + ⌈narrow ÷ 4⌉, where wide scalars are CJK ideographs, full-width forms and the like.
qint64 estimateTokens(const QString& text);

// Consecutive parts of at most `maxTokens` (a paragraph costs its estimate plus 6)
// and, when given, spanning at most `maxSpan` seconds. Paragraphs are never cut:
// a single costlier paragraph forms a part of its own. No paragraphs, no parts.
std::vector<std::vector<TranscriptParagraph>> split(const std::vector<TranscriptParagraph>& paragraphs,
                                                    qint64 maxTokens, double maxSpan = noLimit);

// The parts of a long recording, or none when one request serves: split by the
// budget when the stamped transcript exceeds it, else by 45 minutes when it spans
// more than 90.
std::optional<std::vector<std::vector<TranscriptParagraph>>> parts(const std::vector<TranscriptParagraph>& paragraphs,
                                                                  qint64 budget);

}  // namespace SummaryPlan
