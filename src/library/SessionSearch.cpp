#include "library/SessionSearch.h"

#include "library/FoldedText.h"
#include "library/Slides.h"
#include "library/TranscriptSegment.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SessionSearch {

namespace {

constexpr auto ignored = FoldedText::Accents::ignored;

QStringList words(const QString& query)
{
    QStringList out;
    QString word;
    for (const char32_t c : query.toUcs4()) {
        if (Transcript::isWhiteSpaceOrLineBreak(c)) {
            if (!word.isEmpty())
                out.append(std::exchange(word, {}));
        } else {
            word += QString::fromUcs4(&c, 1);
        }
    }
    if (!word.isEmpty())
        out.append(word);
    return out;
}

// The UTF-16 offset `n` user-perceived characters before or after `from`, clamped to the text.
qsizetype characterOffset(const QString& text, qsizetype from, int n, bool forward)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(from);
    qsizetype at = from;
    for (int i = 0; i < n; ++i) {
        const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        if (next < 0)
            return forward ? text.size() : 0;
        at = next;
    }
    return at;
}

// A cut inside a word moves inwards to the word's edge (never into the hit), so the
// excerpt shows whole words; a word longer than the excerpt keeps the plain cut.
qsizetype wordEdge(const QString& text, qsizetype cut, qsizetype hitStart, qsizetype hitEnd, bool forward)
{
    if (cut <= 0 || cut >= text.size())
        return cut;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(cut);
    if (finder.isAtBoundary())
        return cut;
    const qsizetype edge = forward ? finder.toPreviousBoundary() : finder.toNextBoundary();
    if (edge < 0 || (forward ? edge < hitEnd : edge > hitStart))
        return cut;
    return edge;
}

}  // namespace

std::vector<FindHit> hits(const QString& query, const QStringList& paragraphs)
{
    std::vector<FoldedText> folded;
    if (!Transcript::trimmedWhiteSpace(query).isEmpty()) {
        folded.reserve(size_t(paragraphs.size()));
        for (const QString& p : paragraphs)
            folded.emplace_back(p, ignored);
    }
    return hits(query, folded);
}

std::vector<FindHit> hits(const QString& query, const std::vector<FoldedText>& paragraphs)
{
    const QString needle = FoldedText::fold(Transcript::trimmedWhiteSpace(query), ignored);
    std::vector<FindHit> out;
    if (needle.isEmpty())
        return out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const FoldedText& text = paragraphs[i];
        for (auto m = text.find(needle); m; m = text.find(needle, m->start + m->length))
            out.push_back({qsizetype(i), m->original});
    }
    return out;
}

std::optional<size_t> firstHit(qsizetype paragraph, const std::vector<FindHit>& hits)
{
    const auto it =
        std::find_if(hits.begin(), hits.end(), [paragraph](const FindHit& h) { return h.paragraph >= paragraph; });
    if (it == hits.end())
        return std::nullopt;
    return size_t(it - hits.begin());
}

bool matches(const QString& query, const QString& text)
{
    const QStringList all = words(query);
    if (all.isEmpty())
        return true;
    const FoldedText folded(text, ignored);
    return std::all_of(all.begin(), all.end(),
                       [&](const QString& w) { return folded.find(FoldedText::fold(w, ignored)).has_value(); });
}

std::optional<QString> snippet(const QString& query, const QString& text, int radius)
{
    const QStringList all = words(query);
    if (all.isEmpty())
        return std::nullopt;
    const auto m = FoldedText(text, ignored).find(FoldedText::fold(all.front(), ignored));
    if (!m)
        return std::nullopt;
    const qsizetype start = m->original.offset, end = m->original.end();
    const qsizetype from = wordEdge(text, characterOffset(text, start, radius, false), start, end, false);
    const qsizetype to = wordEdge(text, characterOffset(text, end, radius, true), start, end, true);
    QString excerpt = text.mid(from, to - from);
    excerpt.replace(u'\n', u' ');
    if (from > 0)
        excerpt.prepend(u'…');
    if (to < text.size())
        excerpt.append(u'…');
    return excerpt;
}

std::optional<double> time(const QString& line, const std::vector<TranscriptParagraph>& paragraphs)
{
    static const QRegularExpression clock(u"\\[(\\d{1,2}):(\\d{2}):(\\d{2})\\]"_s);
    if (const QRegularExpressionMatch m = clock.match(line); m.hasMatch())
        return m.captured(1).toInt() * 3600.0 + m.captured(2).toInt() * 60.0 + m.captured(3).toInt();

    static const QRegularExpression linkTarget(u"\\]\\([^)]*\\)"_s);
    static const QString markup = u"*_#[]`>★•：:，,。.、；;！!？?“”\"（）() "_s;
    QString cleaned = line;
    cleaned.remove(linkTarget);
    cleaned.removeIf([](QChar c) { return markup.contains(c); });

    const Slides::Pairs quoted = Slides::pairs(cleaned);
    if (quoted.total < minQuotedPairs)
        return std::nullopt;

    std::optional<double> best;
    double bestOverlap = -1;
    for (const TranscriptParagraph& p : paragraphs) {
        const Slides::Pairs own = Slides::pairs(p.text);
        int shared = 0;
        for (const auto& [pair, count] : quoted.counts) {
            const auto it = own.counts.find(pair);
            if (it != own.counts.end())
                shared += std::min(count, it->second);
        }
        const double overlap = double(shared) / quoted.total;
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = p.start;
        }
    }
    if (!best || bestOverlap < minOverlap)
        return std::nullopt;
    return best;
}

}  // namespace SessionSearch
