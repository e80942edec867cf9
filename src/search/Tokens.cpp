/*
 * Cuts text into search tokens by walking it one grapheme cluster at a time. forEachToken() feeds
 * each cluster to a Walker, which gathers runs of word characters or of CJK characters and hands a
 * run to the callback when a cluster of another kind, or finish(), ends it. Words pass through
 * folded() and the stop-word list on the way out, while CJK runs leave as overlapping pairs,
 * unfolded. tokens() collects the same stream into a list.
 */
#include "search/Tokens.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

namespace Tokens {

namespace {

enum class Kind { cjk, word, other };

Kind classify(char32_t c)
{
    if (c < 0x80) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return Kind::word;
        return Kind::other;
    }
    // Tested before the alphabetic property, which ideographs and Hangul also have; the other way
    // round they would be gathered as words.
    if (isCJK(c))
        return Kind::cjk;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE)
        return Kind::word;
    return Kind::other;
}

// Entries are compared with folded words, so each must be lower case and without accents.
const QSet<QString>& stopWords()
{
    // Built once; a function-local static is initialised under the language's own guard.
    static const QSet<QString> words = [] {
        const char* const list[] = {"a",     "an",    "the",   "of",    "to",     "in",    "on",   "at",    "for",
                                    "by",    "with",  "and",   "or",    "but",    "is",    "are",  "was",   "were",
                                    "be",    "been",  "it",    "its",   "this",   "that",  "these", "those", "i",
                                    "you",   "he",    "she",   "we",    "they",   "do",    "does", "did",   "how",
                                    "what",  "which", "who",   "why",   "when",   "where", "can",  "could", "should",
                                    "would", "will",  "about", "from",  "as",     "so",    "if",   "my",    "your",
                                    "me",    "there", "any",   "some"};
        QSet<QString> set;
        for (const char* w : list)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

// At most one of word_ and cjk_ holds anything between calls, since each kind flushes the other
// before it appends; tokens thus come out in text order. The callback is held by reference and
// must outlive the walker.
class Walker {
public:
    explicit Walker(const std::function<void(const QString&)>& take) : take_(take) {}

    void character(const QString& text, qsizetype from, qsizetype to)
    {
        // The first code point decides for the whole cluster, so a combining mark stays with its
        // letter instead of ending the word.
        const char32_t first = QChar::isHighSurrogate(text[from].unicode()) && from + 1 < to
                                   ? QChar::surrogateToUcs4(text[from], text[from + 1])
                                   : char32_t(text[from].unicode());
        switch (classify(first)) {
        case Kind::cjk:
            emitWord();
            cjk_.append(text.mid(from, to - from));
            break;
        case Kind::word:
            emitCJK();
            word_.append(QStringView(text).mid(from, to - from));
            break;
        case Kind::other:
            emitWord();
            emitCJK();
            break;
        }
    }

    void finish()
    {
        emitWord();
        emitCJK();
    }

private:
    void emitWord()
    {
        if (word_.isEmpty())
            return;
        const QString f = folded(word_);
        word_.clear();
        if (!stopWords().contains(f))
            take_(f);
    }

    void emitCJK()
    {
        if (cjk_.isEmpty())
            return;
        // A lone character has no neighbour to pair with and goes out alone; three characters ABC
        // give AB and BC.
        if (cjk_.size() == 1)
            take_(cjk_.front());
        for (qsizetype i = 1; i < cjk_.size(); ++i)
            take_(cjk_[i - 1] + cjk_[i]);
        cjk_.clear();
    }

    const std::function<void(const QString&)>& take_;
    QString word_;
    QStringList cjk_;
};

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

bool isCJK(char32_t c)
{
    // Ideographic punctuation such as U+3002 lies outside these ranges, so it ends a run and no
    // pair spans two sentences.
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F)
           || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
           || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F);
}

bool isStopWord(const QString& folded) { return stopWords().contains(folded); }

QString folded(const QString& text)
{
    // ASCII has no marks to strip, and lower-casing it equals case folding, so the normalisations
    // can be skipped.
    if (isAscii(text))
        return text.toLower();
    // Decompose, drop the marks that decomposition split off, fold case, compose again.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size()) {
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            width = 2;
        }
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            bare.append(QStringView(decomposed).mid(i, width));
        i += width - 1;
    }
    // Composing again also rejoins Hangul syllables, which the decomposition split into jamo.
    return bare.toCaseFolded().normalized(QString::NormalizationForm_C);
}

void forEachToken(const QString& text, const std::function<void(const QString&)>& take)
{
    Walker walker(take);
    if (isAscii(text)) {
        // Every ASCII character is a cluster of its own, except CR LF, which classifies as CR alone.
        for (qsizetype i = 0; i < text.size(); ++i)
            walker.character(text, i, i + 1);
    } else {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype from = 0;
        for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
            if (to > from)
                walker.character(text, from, to);
            from = to;
        }
    }
    // No cluster follows the last run, so it would be lost without this.
    walker.finish();
}

QStringList tokens(const QString& text)
{
    QStringList out;
    forEachToken(text, [&](const QString& t) { out.append(t); });
    return out;
}

}  // namespace Tokens
