/*
 * Pairs original paragraphs with their translations, either as joined text for an export or as
 * extra lines inside subtitle cues. On the cue path, each cue's original text is measured in
 * user-perceived characters, the paragraph's translation is cut in those proportions by split(),
 * and the shares are appended to the cues in order. Because split() counts in the same unit, a cut
 * can't fall inside a surrogate pair or a combined emoji. No state is kept between calls.
 */
#include "captions/Bilingual.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// User-perceived characters, each as its own text.
QStringList characters(const QString& text)
{
    // The finder starts at 0 and steps to the end of each grapheme; for empty text it returns -1
    // at once, so the list is empty.
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

bool isBreak(const QString& c)
{
    static const QStringList breaks = {u" "_s, u"，"_s, u"。"_s, u"、"_s, u","_s, u"."_s, u"；"_s,
                                       u";"_s, u"！"_s, u"？"_s, u"!"_s, u"?"_s, u"："_s, u":"_s};
    return breaks.contains(c);
}

// Line breaks don't count as blank, so cutText() keeps them at a share's ends. CR LF is one
// grapheme of two code units and already fails the size test.
bool isBlank(const QString& c)
{
    return c.size() == 1 && c[0] != u'\n' && c[0] != u'\r' &&
           (c[0] == u'\t' || c[0].category() == QChar::Separator_Space);
}

// A range of blanks alone gives an empty string, which cues() skips instead of adding an empty
// line.
QString cutText(const QStringList& chars, qsizetype from, qsizetype to)
{
    while (from < to && isBlank(chars[from]))
        ++from;
    while (to > from && isBlank(chars[to - 1]))
        --to;
    QString out;
    for (qsizetype i = from; i < to; ++i)
        out += chars[i];
    return out;
}

// Halves away from zero.
qsizetype roundAway(double x) { return qsizetype(std::round(x)); }

}  // namespace

namespace Bilingual {

std::vector<TranscriptParagraph> paragraphs(const std::vector<TranscriptParagraph>& texts,
                                            const std::optional<std::vector<TranscriptParagraph>>& shown,
                                            const std::optional<TranscriptTranslation>& translation,
                                            TranscriptLanguage mode)
{
    const std::vector<TranscriptParagraph>& written = shown ? *shown : texts;
    if (!translation || mode == TranscriptLanguage::original)
        return written;
    std::vector<TranscriptParagraph> out;
    // Paragraphs are matched by index; if the lists differ in length, the surplus is dropped.
    const size_t n = std::min(texts.size(), written.size());
    for (size_t i = 0; i < n; ++i) {
        const TranscriptParagraph& t = texts[i];
        TranscriptParagraph s = written[i];
        if (const auto translated = translation->text(t)) {
            // The label is whatever the written text has in front of the readable one, found by
            // length alone: "Ann: Hi" against "Hi" gives left(5), "Ann: ". This needs the written
            // text to end with the readable one unchanged.
            const QString label = s.text.size() > t.text.size() ? s.text.left(s.text.size() - t.text.size()) : QString();
            s.text = mode == TranscriptLanguage::translated ? label + *translated
                                                            : s.text + u"\n"_s + label + *translated;
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<SubtitleCue> cues(const std::vector<TranscriptParagraph>& paragraphs,
                              const TranscriptTranslation& translation)
{
    std::vector<SubtitleCue> out;
    // groups[k] is read for paragraphs[k], so this relies on one group per paragraph, in the same
    // order.
    std::vector<std::vector<SubtitleCue>> groups = Subtitles::cueGroups(paragraphs);
    for (size_t k = 0; k < paragraphs.size(); ++k) {
        std::vector<SubtitleCue>& own = groups[k];
        if (const auto translated = translation.text(paragraphs[k])) {
            QList<int> weights;
            for (const SubtitleCue& c : own)
                weights.append(int(characters(c.text).size()));
            const QStringList parts = split(*translated, weights);
            for (size_t i = 0; i < own.size() && qsizetype(i) < parts.size(); ++i)
                if (!parts[qsizetype(i)].isEmpty())
                    own[i].text += u"\n"_s + parts[qsizetype(i)];
        }
        out.insert(out.end(), own.begin(), own.end());
    }
    return out;
}

QStringList split(const QString& text, const QList<int>& weights)
{
    if (weights.size() < 2)
        return {text};
    const QStringList chars = characters(text);
    const qsizetype n = chars.size();
    qint64 total = 0;
    for (int w : weights)
        total += w;
    // Keeps the division below from dividing by zero when the weights add up to 0.
    if (total < 2)
        total = 1;
    QStringList out;
    qsizetype prev = 0;
    qint64 running = 0;
    for (qsizetype k = 0; k + 1 < weights.size(); ++k) {
        running += weights[k];
        // For "ab, cdefgh" with weights 1 and 1, n is 10 and the target 5. The character before it
        // is "c", the nearest break is the space at index 3, so the cut moves to 4 and the shares
        // are "ab," and "cdefgh".
        const qsizetype target = roundAway(double(running) * double(n) / double(total));
        // An earlier cut may have moved forward past this target; cuts must not run backwards.
        const qsizetype want = std::max(prev, target);
        qsizetype cut = std::min(want, n);
        // Also keeps empty text from being indexed, since want is then never below n.
        if (want < n) {
            const qsizetype before = cut == 0 ? 0 : cut - 1;
            if (!isBreak(chars[before])) {
                std::optional<qsizetype> forward, backward;
                // Both searches cover up to eight characters, and the cut goes after the break, so
                // punctuation stays with the text before it.
                for (qsizetype i = cut; i <= cut + 7 && i < n; ++i)
                    if (isBreak(chars[i])) {
                        forward = i + 1;
                        break;
                    }
                for (qsizetype i = cut - 1; i >= std::max(cut - 8, prev) && i >= 0; --i)
                    if (isBreak(chars[i])) {
                        backward = i + 1;
                        break;
                    }
                std::optional<qsizetype> chosen = forward;
                // At equal distance the forward break wins.
                if (backward && (!chosen || (cut - *backward) < (*chosen - cut)))
                    chosen = backward;
                if (chosen && *chosen > prev)
                    cut = *chosen;
            }
        }
        out.append(cutText(chars, prev, cut));
        prev = cut;
    }
    // The last share takes all that remains, so rounding loses no text.
    out.append(cutText(chars, std::min(prev, n), n));
    return out;
}

QString subtitleText(const std::vector<SubtitleCue>& cues, bool vtt, double offset)
{
    return vtt ? Subtitles::vttFromCues(cues, offset) : Subtitles::srtFromCues(cues, offset);
}

}  // namespace Bilingual
