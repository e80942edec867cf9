#pragma once

// The text functions the report checks share: English names inside mostly Chinese
// speech, the common-English-word test, spelling keys and distances, and Chinese
// character pairs. Pure; the two word sets are built once per process.

#include <QSet>
#include <QString>
#include <QStringList>

namespace ReportWords {

const QSet<QString>& stopWords();
// The lower-cased lines of the system word list, read once; empty when it is missing.
const QSet<QString>& commonWords();
// The lower-cased non-empty lines of a word list file; empty when it cannot be read.
QSet<QString> readWordList(const QString& path);

// Letter-digit tokens of at least 3 characters with a letter, stop words left out.
QStringList latinWords(const QString& text);
// Only ASCII letters, and in the word list (the system's, or `words`).
bool isCommonWord(const QString& word);
bool isCommonWord(const QString& word, const QSet<QString>& words);
// Lower-cased, ASCII letters and digits only.
QString asciiKey(const QString& text);
// Levenshtein distance over user-perceived characters.
int editDistance(const QString& a, const QString& b);
// Whether a correction from `wrong` to `right` can name the same thing.
bool isNearSpelling(const QString& wrong, const QString& right);
// The adjacent pairs of the text's CJK ideographs (U+4E00–U+9FFF), others dropped.
QSet<QString> hanBigrams(const QString& text);

}  // namespace ReportWords
