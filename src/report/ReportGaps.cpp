/*
 * Finds what a transcript mentions and the written report lacks, and judges whether a refilled set
 * of blocks may take the old one's place. find goes through the paragraphs that spoken keeps,
 * takes numbers and Latin words from each and looks them up in the squeezed written text; what is
 * missing comes back with its surroundings from context. text flattens blocks to lines, which
 * accepts uses to compare lengths. Nothing is kept between calls, and the limits minimum and
 * maximum are not applied here.
 */
#include "report/ReportGaps.h"

#include "base/Graphemes.h"
#include "summary/SlideNotes.h"
#include "vocabulary/ReportWords.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace ReportGaps {

namespace {

// Code-unit offsets of every grapheme boundary, 0 and the end included.
std::vector<qsizetype> boundaries(const QString& text)
{
    std::vector<qsizetype> out{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        out.push_back(finder.position());
    if (out.back() != text.size())
        out.push_back(text.size());
    return out;
}

// The index of the boundary at or before `offset`.
qsizetype boundaryAt(const std::vector<qsizetype>& b, qsizetype offset)
{
    // The list begins with 0, so an offset of 0 or more never gives a negative index. With
    // boundaries 0, 2, 3, offset 1 gives index 0 and offset 2 gives index 1.
    const auto it = std::upper_bound(b.begin(), b.end(), offset);
    return qsizetype(it - b.begin()) - 1;
}

}  // namespace

QString text(const std::vector<ReportBlock>& blocks)
{
    QStringList out;
    auto add = [&](const QString& s) {
        if (!s.isEmpty())
            out << s;
    };
    for (const ReportBlock& b : blocks) {
        add(b.title);
        add(b.text);
        add(b.unit);
        add(b.resultLabel);
        for (const QString& item : b.items)
            add(item);
        for (const QString& cell : b.header)
            add(cell);
        for (const QStringList& row : b.rows)
            for (const QString& cell : row)
                add(cell);
        for (const ReportCard& card : b.cards) {
            add(card.title);
            add(card.text);
            for (const QString& item : card.items)
                add(item);
        }
        if (b.entries)
            for (const ReportEntry& e : *b.entries) {
                add(e.label);
                add(e.text);
                add(e.tag);
            }
        for (const ReportPart& p : b.parts)
            add(p.label);
        for (const ReportInput& i : b.inputs)
            add(i.label);
    }
    return out.join(u'\n');
}

QString squeezed(const QString& text)
{
    QString out;
    const QString lower = text.toLower();
    out.reserve(lower.size());
    for (QChar c : lower)
        if (!c.isSpace() && c != u',')
            out += c;
    return out;
}

std::vector<TranscriptParagraph> spoken(const std::vector<TranscriptParagraph>& paragraphs)
{
    std::vector<TranscriptParagraph> out;
    for (const TranscriptParagraph& p : paragraphs)
        if (!p.text.startsWith(Slides::marker()))
            out.push_back(p);
    return out;
}

QStringList numbers(const QString& text)
{
    // The look-arounds keep out digits that belong to a word or a longer token, such as the 4 in
    // A4 or the 10 in 10th.
    static const QRegularExpression pattern(u"(?<![A-Za-z0-9.])\\d[\\d,]*(?:\\.\\d+)?%?(?![A-Za-z0-9])"_s);
    QStringList out;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QString n = it.next().captured(0);
        n.remove(u',');
        QString c = n;
        c.remove(u'%');
        // Percentages and decimals are kept at any size, so 5% and 3.5 stay while a plain 7 is
        // dropped below.
        if (n.endsWith(u'%') || c.contains(u'.')) {
            out << n;
            continue;
        }
        bool ok = false;
        const double value = c.toDouble(&ok);
        if (ok && value >= 10)
            out << n;
    }
    return out;
}

QString context(const QString& term, const QString& text, int around)
{
    const qsizetype at = term.isEmpty() ? -1 : text.indexOf(term);
    if (at < 0)
        return Graphemes::prefix(text, 2 * qsizetype(around));
    const std::vector<qsizetype> b = boundaries(text);
    const qsizetype first = boundaryAt(b, at);
    qsizetype last = boundaryAt(b, at + term.size());
    if (b[size_t(last)] < at + term.size())
        ++last;  // the term ends inside a character: take all of it
    // Both ends are clamped to the text. With around = 40, a term covering characters 100 to 102
    // gives characters 60 to 142.
    const qsizetype from = b[size_t(std::max<qsizetype>(0, first - around))];
    const qsizetype to = b[size_t(std::min<qsizetype>(qsizetype(b.size()) - 1, last + around))];
    return text.mid(from, to - from).trimmed();
}

std::vector<ReportGap> find(const std::vector<TranscriptParagraph>& paragraphs, const QString& written,
                            const std::vector<ReportCorrection>& corrections)
{
    const QString h = squeezed(written);
    QHash<QString, QString> fixes;
    for (const ReportCorrection& c : corrections)
        fixes.insert(c.wrong.toLower(), c.right);
    // Shared by numbers and lower-cased words across all paragraphs, so a term is judged once, at
    // its first appearance.
    QSet<QString> seen;
    std::vector<ReportGap> gaps;
    for (const TranscriptParagraph& p : spoken(paragraphs)) {
        for (const QString& n : numbers(p.text)) {
            if (seen.contains(n))
                continue;
            seen.insert(n);
            QString bare = n;
            bare.remove(u'%');
            if (h.contains(bare))
                continue;
            gaps.push_back({n, context(n, p.text, radius)});
        }
        for (const QString& w : ReportWords::latinWords(p.text)) {
            const QString k = w.toLower();
            if (seen.contains(k))
                continue;
            seen.insert(k);
            if (h.contains(squeezed(w)))
                continue;
            // A misheard name is no gap when the report already has its corrected spelling.
            const auto fix = fixes.constFind(k);
            if (fix != fixes.constEnd() && h.contains(squeezed(*fix)))
                continue;
            gaps.push_back({w, context(w, p.text, radius)});
        }
    }
    return gaps;
}

// Equal sizes pass. The length is compared in graphemes, so a refill that adds blocks but loses
// text is refused.
bool accepts(const std::vector<ReportBlock>& old, const std::vector<ReportBlock>& filled)
{
    return !filled.empty() && filled.size() >= old.size()
           && Graphemes::count(text(filled)) >= Graphemes::count(text(old));
}

}  // namespace ReportGaps
