/*
 * Turns the outline and the listener's marks into prompt sections, and the marks also into
 * Markdown and a per-paragraph lookup. The functions that list marks put them in time order
 * themselves, so callers may pass them unsorted. Prompt wording comes from PromptText in a Chinese
 * and an English variant, and empty input gives an empty result so that sections can be joined
 * without checks.
 */
#include "summary/Marks.h"

#include "core/L10n.h"
#include "library/TranscriptTime.h"
#include "summary/PromptText.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Outline {

QString section(const QString& outline, bool english)
{
    // Blanks are trimmed off before promptText sees the outline, so an outline of blanks alone
    // yields no section.
    const QString kept = promptText(outline.trimmed());
    if (kept.isEmpty())
        return {};
    return PromptText::text(english ? u"outline-intro-en.txt"_s : u"outline-intro-zh.txt"_s) + kept + u"\n\n"_s;
}

}  // namespace Outline

namespace Marks {

namespace {

// An empty label makes promptLine leave out the brackets.
QString promptLabel(MarkKind kind, bool english)
{
    switch (kind) {
    case MarkKind::key: return {};
    case MarkKind::quote: return english ? u"Quote"_s : u"金句"_s;
    case MarkKind::lookup: return english ? u"Follow Up"_s : u"待查"_s;
    case MarkKind::question: return english ? u"Question"_s : u"疑问"_s;
    }
    return {};
}

// Collects one rule for each kind that occurs, in the fixed order below and not in mark order. The
// result starts with the separator, so it continues the sentence it is filled into: quote and
// question marks give "; " + quote rule + "; " + question rule.
QString ruleText(const std::vector<Mark>& marks, bool english)
{
    QStringList rules;
    for (const MarkKind kind : {MarkKind::quote, MarkKind::lookup, MarkKind::question}) {
        if (std::none_of(marks.begin(), marks.end(), [&](const Mark& m) { return m.effectiveKind() == kind; }))
            continue;
        // Each kind listed in the loop needs a resource in both languages, as a missing one stops
        // the program.
        rules.append(PromptText::text(u"mark-rule-"_s + MarkKinds::rawValue(kind) + (english ? u"-en.txt"_s : u"-zh.txt"_s)));
    }
    if (rules.isEmpty())
        return {};
    const QString separator = english ? u"; "_s : u"；"_s;
    return separator + rules.join(separator);
}

QString lines(const std::vector<Mark>& marks, bool english)
{
    QStringList out;
    for (const Mark& m : sorted(marks))
        out.append(promptLine(m, english));
    return out.join(u'\n');
}

}  // namespace

std::vector<Mark> sorted(const std::vector<Mark>& marks)
{
    std::vector<Mark> out = marks;
    std::stable_sort(out.begin(), out.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });
    return out;
}

std::vector<Mark> within(const std::vector<Mark>& marks, double from, double to)
{
    std::vector<Mark> out;
    // Both ends are inclusive, so a mark exactly on the border of two adjoining ranges falls into
    // both.
    for (const Mark& m : sorted(marks))
        if (m.time >= from && m.time <= to)
            out.push_back(m);
    return out;
}

QString promptLine(const Mark& mark, bool english)
{
    QString line = u'[' + Transcript::stamp(mark.time) + u']';
    if (const QString label = promptLabel(mark.effectiveKind(), english); !label.isEmpty())
        line += english ? u" ("_s + label + u')' : u"（"_s + label + u"）"_s;
    const QString note = mark.note.trimmed();
    if (!note.isEmpty())
        line += u' ' + note;
    else
        line += english ? u" (no note)"_s : u"（没写笔记）"_s;
    return line;
}

QString section(const std::vector<Mark>& marks, bool english)
{
    if (marks.empty())
        return {};
    return PromptText::fill(PromptText::text(english ? u"marks-section-en.txt"_s : u"marks-section-zh.txt"_s),
                            {{u"count"_s, QString::number(marks.size())},
                             {u"lines"_s, lines(marks, english)},
                             {u"rules"_s, ruleText(marks, english)}});
}

QString partSection(const std::vector<Mark>& marks, bool english)
{
    if (marks.empty())
        return {};
    return PromptText::text(english ? u"marks-part-en.txt"_s : u"marks-part-zh.txt"_s) + lines(marks, english) +
           u"\n\n"_s;
}

// Expects paragraphs in ascending start order. Paragraphs without marks get no entry in the map.
std::map<size_t, std::vector<Mark>> byParagraph(const std::vector<Mark>& marks,
                                                const std::vector<TranscriptParagraph>& paragraphs)
{
    std::map<size_t, std::vector<Mark>> out;
    if (paragraphs.empty())
        return out;
    for (const Mark& m : sorted(marks)) {
        size_t index = 0;
        // Searches from the back, so the first hit is the latest start: with starts 0, 10 and 20,
        // a mark at 15 gets index 1. A mark before every start keeps index 0.
        for (size_t i = paragraphs.size(); i-- > 0;)
            if (paragraphs[i].start <= m.time) {
                index = i;
                break;
            }
        out[index].push_back(m);
    }
    return out;
}

QString markdown(const std::vector<Mark>& marks)
{
    if (marks.empty())
        return {};
    // Labels and brackets follow the interface language here, not the prompt language the other
    // functions are given.
    const bool english = L10n::isEnglish();
    QStringList rows;
    for (const Mark& m : sorted(marks)) {
        QString row = u"- "_s + Transcript::clock(m.time) + u' ';
        const MarkKind kind = m.effectiveKind();
        const bool tagged = kind != MarkKind::key;
        if (tagged)
            row += english ? u'[' + MarkKinds::label(kind) + u"] "_s : u"【"_s + MarkKinds::label(kind) + u"】"_s;
        const QString note = m.note.trimmed();
        // The star stands in when a mark has neither a tag nor a note, so the row shows more than
        // a time.
        if (!note.isEmpty())
            row += note;
        else if (!tagged)
            row += u"★"_s;
        rows.append(row);
    }
    return u"## "_s + QCoreApplication::translate("Marks", "我的标记") + u"\n\n"_s + rows.join(u'\n') + u'\n';
}

}  // namespace Marks
