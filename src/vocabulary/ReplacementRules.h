#pragma once

#include "vocabulary/ReplacementRule.h"
#include "vocabulary/SplitWrongs.h"
#include "library/TranscriptParagraph.h"
#include "library/TranscriptSegment.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// Applying the user's replacement rules (their file: vocabulary/ReplacementRule.h).
// Values in, values out; nothing is kept between calls.
namespace ReplacementRules {

QString fileURL();  // in the data root as it is now

// One rule made ready to apply. `outer` holds the spellings that contain the
// replacement, `inner` the others, longest first in each.
struct Step {
    QRegularExpression protect;
    std::vector<QRegularExpression> outer;
    std::vector<QRegularExpression> inner;
    QString replacement;
};

struct Compiled {
    std::vector<Step> steps;
    QString apply(const QString& text) const;
};

Compiled compile(const std::vector<ReplacementRule>& rules);
QString apply(const std::vector<ReplacementRule>& rules, const QString& text);
// Compiled once for the whole list; times and order stay.
std::vector<TranscriptParagraph> apply(const std::vector<ReplacementRule>& rules,
                                       const std::vector<TranscriptParagraph>& paragraphs);
std::vector<TranscriptSegment> apply(const std::vector<ReplacementRule>& rules,
                                     const std::vector<TranscriptSegment>& segments);

// "已知的识别错误（左边一律改成右边）：a、b → C；d → E" and two line feeds; empty without rules.
QString promptText(const std::vector<ReplacementRule>& rules);

// The rules with these misheard spellings pointing at `term`: taken from any other
// term's rule, added to the term's own rule, or to a new rule at the end.
std::vector<ReplacementRule> adding(const QString& spellings, const QString& term,
                                    const std::vector<ReplacementRule>& rules);
// The rules whose replacement, lower-cased, is not `lowercasedTerm`.
std::vector<ReplacementRule> removing(const QString& lowercasedTerm, const std::vector<ReplacementRule>& rules);

}  // namespace ReplacementRules
