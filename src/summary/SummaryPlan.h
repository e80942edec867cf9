#pragma once

#include "library/TranscriptParagraph.h"

#include <QString>

#include <limits>
#include <vector>

// How long transcripts are cut for the language model: a token estimate without
// a tokenizer, and the split into consecutive parts within a budget.
namespace SummaryPlan {

inline constexpr double noLimit = std::numeric_limits<double>::infinity();

// ⌈0.7 × wide⌉ + ⌈narrow ÷ 4⌉, where wide scalars are CJK ideographs, full-width forms and the like.
qint64 estimateTokens(const QString& text);

// Consecutive parts of at most `maxTokens` (a paragraph costs its estimate plus 6)
// and, when given, spanning at most `maxSpan` seconds. Paragraphs are never cut:
// a single costlier paragraph forms a part of its own. No paragraphs, no parts.
std::vector<std::vector<TranscriptParagraph>> split(const std::vector<TranscriptParagraph>& paragraphs,
                                                    qint64 maxTokens, double maxSpan = noLimit);

}  // namespace SummaryPlan
