/*
 * Turns the R-labels in a model's answer into links that open a recording at a time.
 * linkCitations() finds the brackets and bracketLinks() rewrites each one, taking the label's
 * number as a position in the source list, counted from 1, and moving a cited time to a shown line
 * with snapTime(). joinSameRecordingLinks() then shortens neighbouring links. citedSources() looks
 * for the finished links, so it has to be given the text after linking.
 */
#include "ask/AskAllCitations.h"

#include "ask/AskIndex.h"
#include "base/Graphemes.h"
#include "library/TranscriptTime.h"
#include "search/Tokens.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace AskAll {

QString linkCitations(const QString& answer, const std::vector<AskSource>& sources, const LineMap& lines)
{
    // Takes up to 80 characters after the label's digits, within one line. The lookahead skips a
    // bracket followed by "(", which is a Markdown link already.
    static const QRegularExpression bracket(u"\\[(R\\d+[^\\]\\n]{0,80})\\](?!\\()"_s);
    std::vector<QRegularExpressionMatch> matches;
    for (auto it = bracket.globalMatch(answer); it.hasNext();)
        matches.push_back(it.next());
    QString out = answer;
    // Last to first, so that the earlier matches' ranges stay valid.
    for (auto m = matches.rbegin(); m != matches.rend(); ++m)
        if (const auto links = bracketLinks(m->captured(1), sources, lines))
            out.replace(m->capturedStart(), m->capturedLength(), *links);
    return joinSameRecordingLinks(out);
}

// A piece that cannot be read gives nothing, and the bracket stays. If the pieces are readable but
// none yields a link, the result is an empty string and the bracket disappears. "R1 00:01:05,
// 02:10; R3" is read as R1 at 65 s, R1 at 130 s and R3 without a time.
std::optional<QString> bracketLinks(const QString& inside, const std::vector<AskSource>& sources,
                                    const LineMap& lines)
{
    static const QRegularExpression separators(u"[,，、;；]"_s);
    static const QRegularExpression piece(
        u"^\\s*(?:R(\\d+))?\\s*(?:(\\d{1,2}):(\\d{2}):(\\d{2})|(\\d{1,2}):(\\d{2}))?\\s*$"_s);
    QStringList links;
    std::optional<qint64> current;
    for (const QString& part : inside.split(separators, Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = piece.match(part);
        if (!m.hasMatch())
            return std::nullopt;
        if (m.hasCaptured(1))
            current = m.captured(1).toLongLong();
        else if (!current)
            return std::nullopt;
        std::optional<double> time;
        if (m.hasCaptured(2))
            time = m.captured(2).toDouble() * 3600 + m.captured(3).toDouble() * 60 + m.captured(4).toDouble();
        else if (m.hasCaptured(5))
            time = m.captured(5).toDouble() * 60 + m.captured(6).toDouble();
        // A number outside the list is skipped but stays current, so bare times after it are
        // skipped too and not credited to an earlier recording.
        if (*current < 1 || *current > qint64(sources.size()))
            continue;
        const AskSource& source = sources[size_t(*current - 1)];
        const QString label = linkTitle(source.title);
        const auto known = lines.constFind(source.id);
        if (time && known != lines.constEnd() && !known->empty()) {
            // Once lines are known, a time that fits none of them drops its link; it does not fall
            // back to the link at @0 below.
            if (const auto snapped = snapTime(*time, *known))
                links.append(u"["_s + label + u" · "_s + Transcript::clock(*snapped) + u"](kest-open:"_s + source.id
                             + u'@' + QString::number(Transcript::seconds(*snapped)) + u')');
            continue;
        }
        links.append(u"["_s + label + u"](kest-open:"_s + source.id + u"@0)"_s);
    }
    return links.join(u' ');
}

// Tries three rules in order: a start less than 1 s away, the last start up to 90 s before, the
// next start up to 5 s after. With starts at 10 and 120, a cited 95 gives 10, 117 gives 120 and
// 105 gives nothing.
std::optional<double> snapTime(double t, const std::vector<AskLine>& lines)
{
    std::vector<double> starts;
    for (const AskLine& l : lines)
        starts.push_back(l.start);
    std::sort(starts.begin(), starts.end());
    for (const double s : starts)
        if (std::abs(s - t) < 1)
            return s;
    const auto after = std::upper_bound(starts.begin(), starts.end(), t);
    if (after != starts.begin() && t - *std::prev(after) <= 90)
        return *std::prev(after);
    if (after != starts.end() && *after - t <= 5)
        return *after;
    return std::nullopt;
}

QString linkTitle(const QString& title)
{
    QString t = title.trimmed();
    // Square brackets and backslashes have a meaning inside Markdown link text, so full-width
    // forms take their place.
    t.replace(u'[', u'［').replace(u']', u'］').replace(u'\\', u'＼');
    const auto scalars = t.toUcs4();
    const bool cjk = std::any_of(scalars.begin(), scalars.end(), [](char32_t c) { return Tokens::isCJK(c); });
    // One CJK character is enough for the shorter limit. A cut title ends up one below its limit,
    // at 13 or 27 characters with the ellipsis.
    const qsizetype limit = cjk ? 14 : 28;
    if (Graphemes::count(t) > limit)
        return Graphemes::prefix(t, limit - 2) + u'…';
    return t;
}

QString joinSameRecordingLinks(const QString& text)
{
    // The back reference \2 demands the same recording in both links. "[T · 0:05](kest-open:a@5),
    // [T · 0:09](kest-open:a@9)" becomes "[T · 0:05](kest-open:a@5)、[0:09](kest-open:a@9)".
    static const QRegularExpression pair(
        u"(\\(kest-open:([^@)\\s]+)@\\d+\\))[ \\t]*[,，、]?[ \\t]*\\[[^\\]\\n]*? · ([0-9:]+)\\]\\(kest-open:\\2@"_s);
    QString out = text;
    // Searches from the start after each change, since the second link of one pair can be the
    // first of the next. It ends because a shortened link has lost the " · " the pattern needs.
    for (QRegularExpressionMatch m = pair.match(out); m.hasMatch(); m = pair.match(out))
        out.replace(m.capturedStart(), m.capturedLength(),
                    m.captured(1) + u"、["_s + m.captured(3) + u"](kest-open:"_s + m.captured(2) + u'@');
    return out;
}

std::vector<AskSource> citedSources(const QString& text, const std::vector<AskSource>& sources)
{
    std::vector<AskSource> out;
    for (const AskSource& s : sources)
        if (text.contains(u"(kest-open:"_s + s.id + u'@'))
            out.push_back(s);
    return out;
}

}  // namespace AskAll
