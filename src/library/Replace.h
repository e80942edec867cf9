#pragma once

#include "library/CleanupState.h"
#include "library/TranscriptParagraph.h"

#include <QString>
#include <QStringList>

#include <vector>

// Fixing a misheard word given with its variant spellings. Matching ignores case but
// not accents; canonically equivalent spellings match.
namespace Replace {

// The pieces of a find text split at "、" "," "，" ";" "；" and line breaks, trimmed,
// empty ones dropped, longest first (equal lengths keep their order).
QStringList variants(const QString& find);

// `replacement` as it goes in place of `matched`: a replacement written all in lower case
// takes the capitals of what it replaces ("Too lazy" → "School visit", "TOO LAZY" →
// "SCHOOL VISIT"); one with a capital of its own goes in as written.
QString casedLike(const QString& replacement, const QString& matched);

// Every occurrence of a variant replaced, in one left-to-right pass over the text: a longer
// variant wins over a shorter one it overlaps, and inserted text is never searched again.
QString apply(const QString& find, const QString& replacement, const QString& text);
bool contains(const QString& find, const QString& text);
// The occurrences that apply would replace, over all texts.
qsizetype count(const QString& find, const QStringList& texts);

// The proofread state with the word replaced in its paragraphs and terms; a readable
// paragraph holding the word that has no proofread version gains one.
CleanupState applyToCleanup(const QString& find, const QString& replacement, const CleanupState& state,
                            const std::vector<TranscriptParagraph>& paragraphs);

}  // namespace Replace
