// Proofreading: blocks, pending paragraphs and the prompts.

#include "summary/Cleanup.h"

#include "base/Graphemes.h"
#include "library/TranscriptTexts.h"
#include "summary/PromptText.h"
#include "summary/SlideNotes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Cleanup {

const QString& systemPrompt() { return PromptText::text(u"cleanup-system.txt"_s); }

QString vocabularyText(const QStringList& words)
{
    if (words.isEmpty())
        return {};
    return PromptText::text(u"cleanup-vocabulary.txt"_s) + words.join(u"、"_s) + u"\n\n"_s;
}

// The marker is filled in before the transcript is appended, so braces or markers in the spoken
// text are not subject to substitution.
QString termPrompt(const QString& transcript, const QStringList& vocabulary)
{
    return vocabularyText(vocabulary) +
           PromptText::fill(PromptText::text(u"cleanup-term-prompt.txt"_s), {{u"marker"_s, Slides::marker()}}) +
           transcript;
}

// Puts the context first and the stamped paragraphs last. Each optional section ends in a blank
// line and is left out when empty.
QString blockPrompt(const std::vector<TranscriptParagraph>& block, const QStringList& terms,
                    const std::optional<QString>& tail, const QStringList& vocabulary, const QStringList& names)
{
    QString out = vocabularyText(vocabulary);
    if (!terms.isEmpty())
        out += PromptText::text(u"cleanup-known-terms.txt"_s) + terms.join(u"、"_s) + u"\n\n"_s;
    // Joined with "；" because a name entry can itself contain "、" between its wrong spellings.
    if (!names.isEmpty())
        out += PromptText::text(u"cleanup-known-names.txt"_s) + names.join(u"；"_s) + u"\n\n"_s;
    if (tail && !tail->isEmpty())
        out += PromptText::text(u"cleanup-tail.txt"_s) + *tail + u"\n\n"_s;
    return out + PromptText::text(u"cleanup-block-request.txt"_s) + Transcript::stampedLines(block);
}

// A paragraph is never split, so a block can exceed maxChars: lengths 700, 600 and 300 with a
// limit of 1200 give blocks of 1300 and 300.
std::vector<std::vector<TranscriptParagraph>> blocks(const std::vector<TranscriptParagraph>& paragraphs, int maxChars)
{
    std::vector<std::vector<TranscriptParagraph>> out;
    std::vector<TranscriptParagraph> current;
    qsizetype total = 0;
    for (const TranscriptParagraph& p : paragraphs) {
        current.push_back(p);
        total += Graphemes::count(p.text);
        if (total >= maxChars) {
            out.push_back(std::move(current));
            // A moved-from vector has no guaranteed contents, so it is cleared before reuse.
            current.clear();
            total = 0;
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::vector<TranscriptParagraph> pending(const std::vector<TranscriptParagraph>& paragraphs,
                                         const CleanupState& state)
{
    return CleanupState::unreached(paragraphs, state);
}

// Searches from the back, so it relies on the stored paragraphs being in time order. The strict
// comparison keeps a paragraph starting exactly at `before` from serving as its own context.
std::optional<QString> previousTail(const CleanupState& state, int limit, double before)
{
    for (auto it = state.paragraphs.rbegin(); it != state.paragraphs.rend(); ++it)
        if (it->start < before)
            return lastCharacters(it->text, limit);
    return std::nullopt;
}

std::vector<TimeSpan> uncoveredRanges(const std::vector<TranscriptParagraph>& paragraphs)
{
    return CleanupState::spans(paragraphs);
}

// Compares whole code points, so ideographs beyond U+FFFF fall outside the range and do not count.
bool hasCJK(const QString& text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](char32_t c) { return c >= 0x3040 && c <= 0x9FFF; });
}

QString trimWhite(const QString& text)
{
    // A tab is a control character, not a space separator, so it needs its own test; line feeds
    // match neither and stay.
    const auto white = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && white(text[from]))
        ++from;
    while (to > from && white(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Steps back by grapheme boundaries, so an emoji or a letter with combining marks is not cut in
// half. A text shorter than n comes back whole, and n of 0 gives an empty string.
QString lastCharacters(const QString& text, qsizetype n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype count = 0;
    qsizetype at = text.size();
    while (count < n) {
        const qsizetype previous = finder.toPreviousBoundary();
        // A negative position means the start of the text has been reached.
        if (previous < 0)
            break;
        at = previous;
        ++count;
    }
    return text.mid(at);
}

}  // namespace Cleanup
