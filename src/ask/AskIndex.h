#pragma once

#include "library/TranscriptParagraph.h"

#include <QString>
#include <QStringList>

#include <vector>

// One transcript line of an indexed passage: the paragraph's start and its trimmed text.
struct AskLine {
    double start = 0;
    QString text;
    bool operator==(const AskLine&) const = default;
};

// A short run of a recording's readable transcript; a recording's passages are
// numbered from 0 in list order.
struct AskPassage {
    double start = 0;
    double end = 0;  // the greatest end among the paragraphs that gave its lines
    std::vector<AskLine> lines;

    QString text() const;  // the lines' texts joined with one blank
    bool operator==(const AskPassage&) const = default;
};

// The passage index of one recording and the keyword tokens of asking all recordings.
namespace AskIndex {

// Kana, CJK ideographs and Hangul; CJK punctuation and full-width forms are not in it.
bool isCJK(char32_t scalar);
// A CJK character weighs 1, a run of letters or digits 2 whatever its length.
qint64 weight(const QString& text);
// Blank paragraphs are skipped; a passage closes once it spans 60 s or weighs more than 399.
std::vector<AskPassage> passages(const std::vector<TranscriptParagraph>& paragraphs);
// The lower-case hex SHA-256 over "<start×100>|<text>\n" per line.
QString fingerprint(const std::vector<TranscriptParagraph>& lines);
// The paragraphs followed by the title line {-1, -1, title}: what a stored index is checked against.
QString fingerprint(const std::vector<TranscriptParagraph>& paragraphs, const QString& title);

// Words folded for case and diacritics (English stop words dropped) and CJK runs
// as overlapping pairs, in text order with repeats.
QStringList tokens(const QString& text);
bool isStopWord(const QString& folded);

}  // namespace AskIndex
