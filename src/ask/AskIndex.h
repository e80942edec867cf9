#pragma once

#include "library/TranscriptParagraph.h"
#include "search/Passages.h"

#include <QString>

#include <vector>

// A transcript line of an indexed passage (the paragraph's start and trimmed text),
// and a short run of a recording's readable transcript; a recording's passages are
// numbered from 0 in list order. Cut by the passage rules the tool server's search shares.
using AskLine = PassageLine;
using AskPassage = TextPassage;

// The passage index of one recording. Its keyword tokens are Tokens::tokens.
namespace AskIndex {

// Blank paragraphs are skipped; a passage closes once it spans 60 s or weighs more than 399.
std::vector<AskPassage> passages(const std::vector<TranscriptParagraph>& paragraphs);
// The lower-case hex SHA-256 over "<start×100>|<text>\n" per line.
QString fingerprint(const std::vector<TranscriptParagraph>& lines);
// The paragraphs followed by the title line {-1, -1, title}: what a stored index is checked against.
QString fingerprint(const std::vector<TranscriptParagraph>& paragraphs, const QString& title);

}  // namespace AskIndex
