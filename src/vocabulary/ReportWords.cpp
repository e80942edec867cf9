/*
 * Breaks text into Latin tokens, ideograph pairs and comparison keys, and judges from such keys
 * whether two spellings are close. isNearSpelling() reduces both sides with asciiKey() and
 * measures them with editDistance(), which walks the same grapheme clusters from characters() as
 * hanBigrams() does. latinWords() filters its tokens through stopWords(), and the one-argument
 * isCommonWord() hands the cached commonWords() set to the two-argument one. The sets hold
 * lower-case entries, so a word is lower-cased before each lookup.
 */
#include "vocabulary/ReportWords.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace ReportWords {

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::vector<QString> characters(const QString& text)
{
    std::vector<QString> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at position 0 and returns -1 once past the end, so each step yields one
    // whole cluster and empty text yields none.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        out.push_back(text.mid(start, end - start));
        start = end;
    }
    return out;
}

}  // namespace

const QSet<QString>& stopWords()
{
    static const QSet<QString> words{
        u"the"_s,  u"and"_s,   u"you"_s,  u"for"_s,   u"with"_s,   u"this"_s,  u"that"_s,  u"are"_s,   u"not"_s,
        u"but"_s,  u"can"_s,   u"all"_s,  u"yes"_s,   u"okay"_s,   u"was"_s,   u"have"_s,  u"has"_s,   u"what"_s,
        u"how"_s,  u"why"_s,   u"who"_s,  u"one"_s,   u"two"_s,    u"get"_s,   u"got"_s,   u"just"_s,  u"very"_s,
        u"like"_s, u"now"_s,   u"out"_s,  u"use"_s,   u"your"_s,   u"our"_s,   u"its"_s,   u"they"_s,  u"them"_s,
        u"then"_s, u"than"_s,  u"from"_s, u"will"_s,  u"would"_s,  u"about"_s, u"there"_s, u"here"_s,  u"some"_s,
        u"more"_s, u"much"_s,  u"good"_s, u"nice"_s,  u"bye"_s,    u"hello"_s, u"thanks"_s, u"thank"_s, u"sorry"_s,
        u"well"_s, u"also"_s,  u"too"_s,  u"any"_s,   u"etc"_s,
    };
    return words;
}

QSet<QString> readWordList(const QString& path)
{
    QSet<QString> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        out.insert(line.toLower());
    return out;
}

const QSet<QString>& commonWords()
{
    // A function-local static is built once, even when first reached from several threads.
    static const QSet<QString> words = readWordList(u"/usr/share/dict/words"_s);
    return words;
}

QStringList latinWords(const QString& text)
{
    // A token has at least two characters and cannot end in "." or "-": "end." gives "end", while
    // "GPT-4" and "C++" stay whole.
    static const QRegularExpression token(u"[A-Za-z0-9][A-Za-z0-9.+\\-]*[A-Za-z0-9+]"_s);
    QStringList out;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        // The size test drops "AI", the letter test drops "2024".
        if (w.size() >= 3 && std::any_of(w.begin(), w.end(), isAsciiLetter) && !stopWords().contains(w.toLower()))
            out.push_back(w);
    }
    return out;
}

bool isCommonWord(const QString& word, const QSet<QString>& words)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), isAsciiLetter) && words.contains(word.toLower());
}

bool isCommonWord(const QString& word) { return isCommonWord(word, commonWords()); }

QString asciiKey(const QString& text)
{
    QString out;
    for (const QChar c : text.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.push_back(c);
    return out;
}

int editDistance(const QString& a, const QString& b)
{
    const std::vector<QString> x = characters(a);
    const std::vector<QString> y = characters(b);
    // One row of the distance table is enough: after round i, row[j] is the distance between the
    // first i characters of x and the first j of y. The start row is the cost of inserting j
    // characters.
    std::vector<int> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j)
        row[j] = int(j);
    for (size_t i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= y.size(); ++j) {
            // Saved before the overwrite, because the next column needs the previous row's value
            // as its diagonal.
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

bool isNearSpelling(const QString& wrong, const QString& right)
{
    const QString a = asciiKey(wrong);
    const QString b = asciiKey(right);
    // Without ASCII letters or digits on one side there is nothing to measure, so the pair is
    // accepted.
    if (a.isEmpty() || b.isEmpty())
        return true;
    const auto nonAscii = [](const QString& s) { return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x80; }); };
    // asciiKey() has dropped the non-ASCII part, so a distance would judge only the remainder;
    // such pairs are accepted too.
    if (nonAscii(wrong) || nonAscii(right))
        return true;
    const int d = editDistance(a, b);
    const qsizetype m = std::min(a.size(), b.size());
    // The limit grows with the right key: at length 4 it is 2.8, so 2 edits pass and 3 do not; at
    // length 10, 7 pass. If either key has 3 characters or fewer, one edit is the most allowed.
    if (m > 3)
        return double(d) <= std::max(0.7 * double(b.size()), 2.0);
    return d <= 1;
}

QSet<QString> hanBigrams(const QString& text)
{
    std::vector<QString> kept;
    for (const QString& c : characters(text)) {
        const auto scalars = c.toUcs4();
        // Every scalar of the cluster must be in range, so an ideograph carrying a variation
        // selector is dropped.
        if (!scalars.isEmpty()
            && std::all_of(scalars.begin(), scalars.end(), [](char32_t s) { return s >= 0x4E00 && s <= 0x9FFF; }))
            kept.push_back(c);
    }
    QSet<QString> out;
    // Pairs are formed after the dropping, so neighbours may have been apart in the text: "中a文"
    // gives "中文". Fewer than two kept characters give an empty set.
    for (size_t i = 1; i < kept.size(); ++i)
        out.insert(kept[i - 1] + kept[i]);
    return out;
}

}  // namespace ReportWords
