#pragma once

#include "library/FoldedText.h"
#include "library/TextRange.h"
#include "library/TranscriptParagraph.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One occurrence of a query: the paragraph's index in the searched list and where it is in its text.
struct FindHit {
    qsizetype paragraph = 0;
    TextRange range;  // UTF-16, within that paragraph's text

    bool operator==(const FindHit&) const = default;
};

// Finding in a recording's transcript and across the library. Case and accents are
// ignored (É finds e); full-width and half-width forms are not folded.
namespace SessionSearch {

inline constexpr int snippetRadius = 14;

// Every occurrence of the query, trimmed of spaces and tabs, paragraph by paragraph, left to
// right, none overlapping.
std::vector<FindHit> hits(const QString& query, const QStringList& paragraphs);
// The same over paragraphs folded once (accents ignored), for a view that searches them again and again.
std::vector<FindHit> hits(const QString& query, const std::vector<FoldedText>& paragraphs);
// The index of the first hit in paragraph p or later.
std::optional<size_t> firstHit(qsizetype paragraph, const std::vector<FindHit>& hits);
// Every word of the query occurs somewhere in the text; a query without words matches anything.
bool matches(const QString& query, const QString& text);
// `radius` characters on each side of the query's first word where it first occurs, a cut inside
// a word moved to its edge, line breaks made spaces, "…" where the text goes on.
std::optional<QString> snippet(const QString& query, const QString& text, int radius = snippetRadius);

inline constexpr int minQuotedPairs = 4;
inline constexpr double minOverlap = 0.35;
// The moment a line (of a summary) quotes: its "[h:mm:ss]", else the start of the paragraph
// sharing most of its character pairs, when that share reaches 0.35.
std::optional<double> time(const QString& line, const std::vector<TranscriptParagraph>& paragraphs);

}  // namespace SessionSearch
