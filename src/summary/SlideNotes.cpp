/*
 * Brings slide text into the transcript and into the cleanup prompt. For the transcript, new slide
 * lines become marked paragraphs placed by time, each shortened so that slides stay in proportion
 * to the speech. For cleanup, slides become a plain list under an intro text.
 */
#include "summary/SlideNotes.h"

#include "base/Graphemes.h"
#include "aitools/SlideLines.h"
#include "summary/PromptText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Slides {

namespace {

QString tidied(const QString& text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    return QString(text).replace(blanks, u" "_s).trimmed();
}

}  // namespace

const QString& marker()
{
    static const QString text = u"【幻灯片】"_s;
    return text;
}

const QString& promptNote()
{
    static const QString line = PromptText::text(u"system-zh.txt"_s).split(u'\n').value(6);
    return line;
}

// Collapses blanks inside each line, drops empty lines and joins the rest with " / ". A cut text
// has `limit` characters plus the ellipsis.
QString oneLine(const QString& text, qsizetype limit)
{
    QStringList kept;
    for (const QString& line : text.split(u'\n'))
        if (const QString t = line.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).join(u' '); !t.isEmpty())
            kept.append(t);
    const QString joined = kept.join(u" / "_s);
    if (Graphemes::count(joined) <= limit)
        return joined;
    return Graphemes::prefix(joined, limit) + u"…"_s;
}

std::vector<TranscriptParagraph> mergedIntoParagraphs(const std::vector<TranscriptParagraph>& paragraphs,
                                                      const std::vector<Slide>& slides)
{
    std::vector<Slide> sorted = slides;
    // The placing loop further down walks the groups once, so they must be in time order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Slide& a, const Slide& b) { return a.time < b.time; });
    const auto groups = freshLines(sorted);  // lines repeated from the three slides before are left out
    if (groups.empty())
        return paragraphs;
    qsizetype characters = 0;
    for (const TranscriptParagraph& p : paragraphs)
        characters += Graphemes::count(p.text);
    // Slides may take half the transcript's length but at least 6000 characters; the two rules
    // meet at 12000.
    const qsizetype budget = characters < 12000 ? 6000 : characters / 2;
    qsizetype need = 0;
    // The ellipsis can bring a cut text to 401 characters, so the count is capped again.
    for (const auto& [time, lines] : groups)
        need += std::min<qsizetype>(400, Graphemes::count(oneLine(lines.join(u'\n'), 400)));
    // If everything fits, each slide gets 400 characters. Otherwise the budget is shared out, with
    // 60 as the floor: 6000 over 30 slides gives 200 each, over 200 slides it gives 60 and not 30.
    const qsizetype limit = need <= budget ? 400 : std::max<qsizetype>(60, budget / qsizetype(groups.size()));

    std::vector<TranscriptParagraph> out;
    out.reserve(paragraphs.size() + groups.size());
    size_t next = 0;
    // `next` lives outside the lambda, so each call goes on where the last one stopped and no
    // slide is placed twice. A slide paragraph has equal start and end times.
    const auto place = [&](double until, bool all) {
        for (; next < groups.size() && (all || groups[next].first <= until); ++next)
            out.push_back({groups[next].first, groups[next].first,
                           marker() + oneLine(groups[next].second.join(u'\n'), limit)});
    };
    for (const TranscriptParagraph& p : paragraphs) {
        place(p.start, false);  // a slide at a paragraph's start goes before it
        out.push_back(p);
    }
    // Slides later than the last paragraph's start go to the end; `until` is ignored here.
    place(0, true);
    return out;
}

// Keeps the given order, unlike Marks::within, which sorts.
std::vector<Slide> within(const std::vector<Slide>& slides, double from, double to)
{
    std::vector<Slide> out;
    for (const Slide& s : slides)
        if (s.time >= from && s.time <= to)
            out.push_back(s);
    return out;
}

QString cleanupNote(const std::vector<Slide>& slides)
{
    QStringList items;
    for (const Slide& s : slides)
        if (const QString t = tidied(s.text); !t.isEmpty())
            items.append(u"- "_s + Graphemes::prefix(t, 300));
    if (items.isEmpty())
        return {};
    return PromptText::text(u"slides-cleanup-note.txt"_s) + u'\n' + items.join(u'\n') + u"\n\n"_s;
}

}  // namespace Slides
