// The chapter sections with their blocks and the questions section of the report page.

#include "report/ReportHTMLPage.h"

#include <QMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportHTML {

namespace {

// Takes raw report texts: inlineText does the escaping and the ==words== marks, so items must not
// be escaped beforehand. An empty list gives an empty string, and the enclosing ul or ol is the
// caller's job.
QString listItems(const QStringList& items)
{
    QString out;
    for (const QString& item : items)
        out += u"<li>"_s + inlineText(item) + u"</li>"_s;
    return out;
}

}  // namespace

// Builds the section from the inside out: the user's marks that belong to this chapter, then its
// blocks, then the frame with kicker, title and lede. The index is zero-based and serves three
// ends: the match with chapterOf, the colour class, which repeats after ten chapters, and the
// printed number, which is index + 1. c.id enters the attribute unescaped, so it depends on the
// ids having been checked before the Page was filled.
QString Page::chapterSection(const ReportChapter& c, qsizetype index) const
{
    QString marksText;
    for (const ReportMark& m : marks) {
        // chapterOf gives an optional, and an empty one compares unequal to any index, so a mark
        // at or after the questions' start is printed in no chapter.
        if (chapterOf(m.time) != index)
            continue;
        marksText += u"<p class=\"mymark\"><span>"_s + escape(labels.myMarker()) + u" · "_s + text(labels.markKind(m.kind))
                   + u"</span>"_s + timeLink(m.time) + (m.note.isEmpty() ? QString() : u" <b>"_s + text(m.note) + u"</b>"_s)
                   + (m.context.isEmpty() ? QString() : u" <q>"_s + text(m.context) + u"</q>"_s) + u"</p>"_s;
    }
    QString blocks;
    for (const ReportBlock& b : c.blocks)
        blocks += block(b);
    return u"<section class=\"chapter "_s + colour(index) + u"\" id=\""_s + c.id
         + u"\"><div class=\"wrap\">\n<p class=\"kicker\"><span class=\"no\">"_s + escape(labels.number(index + 1))
         + u"</span>"_s + text(c.label) + timeRange(c.start, c.end) + u"</p>\n<h2>"_s + inlineText(c.title) + u"</h2>\n"_s
         + (c.lede.isEmpty() ? QString() : u"<p class=\"lede\">"_s + inlineText(c.lede) + u"</p>"_s) + u"\n"_s + marksText
         + u"\n"_s + blocks + u"\n</div></section>"_s;
}

// Each case returns complete markup, outer element included. Quote, calculator and the three
// callout kinds build their own outer element instead of using open, so a change to open does not
// reach them.
QString Page::block(const ReportBlock& b) const
{
    using Kind = ReportBlock::Kind;
    const QString h = b.title.isEmpty() ? QString() : u"<h3>"_s + inlineText(b.title) + u"</h3>"_s;
    const QString open = u"<div class=\"block\">"_s + h;
    switch (b.kind) {
    case Kind::points:
        return open + u"<ul class=\"points\">"_s + listItems(b.items) + u"</ul></div>"_s;
    case Kind::steps:
        return open + u"<ol class=\"steps\">"_s + listItems(b.items) + u"</ol></div>"_s;
    case Kind::compare: {
        QString cards;
        for (const ReportCard& card : b.cards)
            cards += u"<div class=\"card\"><h4>"_s + inlineText(card.title) + u"</h4>"_s
                   + (card.text.isEmpty() ? QString() : u"<p>"_s + inlineText(card.text) + u"</p>"_s)
                   + (card.items.isEmpty() ? QString() : u"<ul>"_s + listItems(card.items) + u"</ul>"_s) + u"</div>"_s;
        // The card count becomes part of the class, so three cards give "cards n3" and a style can
        // depend on how many there are.
        return open + u"<div class=\"cards n"_s + QString::number(b.cards.size()) + u"\">"_s + cards + u"</div></div>"_s;
    }
    case Kind::table: {
        QString head = u"<tr>"_s;
        // Column headings go through text, not inlineText, so == in them is printed as it stands,
        // unlike in the body cells.
        for (const QString& cell : b.header)
            head += u"<th>"_s + text(cell) + u"</th>"_s;
        head += u"</tr>"_s;
        QString rows;
        for (const QStringList& row : b.rows) {
            rows += u"<tr>"_s;
            // The first cell of a row is its heading, hence th with row scope. Rows are written at
            // their own length; nothing pads or cuts them to match the header.
            for (qsizetype i = 0; i < row.size(); ++i)
                rows += i == 0 ? u"<th scope=\"row\">"_s + inlineText(row[i]) + u"</th>"_s
                               : u"<td>"_s + inlineText(row[i]) + u"</td>"_s;
            rows += u"</tr>"_s;
        }
        return open + u"<div class=\"table-wrap\"><table><thead>"_s + head + u"</thead><tbody>"_s + rows
             + u"</tbody></table></div></div>"_s;
    }
    case Kind::quote:
        return u"<figure class=\"block quote\"><blockquote>"_s + inlineText(b.text) + u"</blockquote>"_s
             + (b.time ? u"<figcaption>"_s + timeLink(b.time) + u"</figcaption>"_s : QString()) + u"</figure>"_s;
    case Kind::ratio: {
        QString parts;
        for (size_t k = 0; k < b.parts.size(); ++k) {
            // One string serves as both the flex-grow weight and the printed figure, so the two
            // cannot drift apart. The weights are relative: parts of 30 and 10 share the free
            // space 3 to 1. The class repeats after four parts, so the fifth is p0 again.
            const QString percent = plainNumber(b.parts[k].percent);
            parts += u"<span class=\"part p"_s + QString::number(k % 4) + u"\" style=\"flex-grow:"_s + percent + u"\"><b>"_s
                   + text(b.parts[k].label) + u"</b> "_s + percent + u"%</span>"_s;
        }
        return open + u"<div class=\"ratio\">"_s + parts + u"</div></div>"_s;
    }
    case Kind::calculator:
        return calculator(b);
    case Kind::methods: {
        QString entries;
        int number = 0;
        // entries is optional; value_or returns a copy that lives for the whole loop, and an
        // absent list leaves the ol empty.
        for (const ReportEntry& e : b.entries.value_or(std::vector<ReportEntry>{}))
            entries += u"<li><span class=\"mn\">"_s + QString::number(++number) + u"</span><div><p class=\"mh\"><b>"_s
                     + inlineText(e.label) + u"</b>"_s
                     + (e.tag.isEmpty() ? QString() : u"<span class=\"chip\">"_s + text(e.tag) + u"</span>"_s)
                     + timeLink(e.time) + u"</p>"_s + (e.text.isEmpty() ? QString() : u"<p>"_s + inlineText(e.text) + u"</p>"_s)
                     + u"</div></li>"_s;
        return open + u"<ol class=\"methods\">"_s + entries + u"</ol></div>"_s;
    }
    case Kind::flow: {
        QStringList items;
        for (const QString& item : b.items)
            items.append(u"<li>"_s + text(item) + u"</li>"_s);
        // Joining puts an arrow only between steps, so three items get two arrows. The arrows are
        // list items too, hidden from assistive technology so that they are not read out as steps.
        return open + u"<ol class=\"flow\">"_s + items.join(u"<li class=\"arr\" aria-hidden=\"true\">→</li>"_s) + u"</ol>"_s
             + (b.text.isEmpty() ? QString() : u"<p class=\"flow-note\">"_s + inlineText(b.text) + u"</p>"_s) + u"</div>"_s;
    }
    case Kind::timeline: {
        QString entries;
        for (const ReportEntry& e : b.entries.value_or(std::vector<ReportEntry>{}))
            entries += u"<li><span class=\"when\">"_s + text(e.label) + u"</span><p>"_s + inlineText(e.text)
                     + timeLink(e.time) + u"</p></li>"_s;
        return open + u"<ol class=\"dated\">"_s + entries + u"</ol></div>"_s;
    }
    case Kind::insight:
    case Kind::warning:
    case Kind::callout: {
        // The tag falls back in three steps: the block's own non-empty tag, then its title, then a
        // default chosen by whether the page is Chinese. The first and last pass through localized
        // because they are base language texts; the title is used as it is.
        const QString tag = b.tag && !b.tag->isEmpty() ? labels.localized(*b.tag)
                          : !b.title.isEmpty()         ? b.title
                                                       : labels.localized(ReportBlock::defaultCalloutTag(WriteLanguages::isNonChinese(language)));
        // Only the callout kind prints its title in bold before the text. For insight and warning
        // the title shows up just as the tag, when the block has none.
        const QString bold =
            b.kind == Kind::callout && !b.title.isEmpty() ? u"<b>"_s + inlineText(b.title) + u"</b> "_s : QString();
        return u"<div class=\"block callout\"><span class=\"ctag\">"_s + text(tag) + u"</span><p>"_s + bold
             + inlineText(b.text) + timeLink(b.time) + u"</p></div>"_s;
    }
    }
    // Every case above returns, so control gets here only with a kind that has no case; such a
    // block prints nothing.
    return {};
}

// Prints the sliders, a funnel of running products and the formula, all from the inputs' default
// values. Inputs of 1000, 20% and 5% give the products 1000, 200 and 10, bars 100%, 20% and 2%
// wide, and a formula ending in 10. The data attributes repeat names, unit and percent flags in a
// form a script can read.
QString Page::calculator(const ReportBlock& b) const
{
    QString sliders;
    QStringList terms;
    QStringList names;
    std::vector<double> products;
    double product = 1;
    for (size_t k = 0; k < b.inputs.size(); ++k) {
        const ReportInput& in = b.inputs[k];
        const QString shown = in.percent ? plainNumber(in.value) + u"%"_s : prettyNumber(in.value);
        // The funnel row is named by the stage, or by the label when there is none. The formula
        // takes only the stage, so an input without one appears there as a bare number.
        const QString name = in.stage.isEmpty() ? in.label : in.stage;
        names.append(name);
        terms.append(in.stage.isEmpty() ? shown : shown + u" "_s + isolated(in.stage));
        sliders += u"<label class=\"slider\"><span>"_s + text(in.label) + u"</span><output>"_s + shown
                 + u"</output><input type=\"range\" min=\""_s + plainNumber(in.min) + u"\" max=\""_s + plainNumber(in.max)
                 + u"\" step=\""_s + plainNumber(in.step) + u"\" value=\""_s + plainNumber(in.value) + u"\" data-stage=\""_s
                 + escape(name) + u"\""_s + (in.percent ? u" data-percent=\"1\""_s : QString()) + u"></label>"_s;
        // A percent input multiplies as a fraction, 20 as 0.2, while its slider keeps the value
        // 20.
        product = (k == 0 ? 1 : product) * (in.percent ? in.value / 100 : in.value);
        products.push_back(product);
    }
    double peak = products.empty() ? 0 : *std::max_element(products.begin(), products.end());
    // Keeps the division below from dividing by zero when every product is zero. The negated
    // comparison also replaces a NaN peak.
    if (!(peak > 1e-6))
        peak = 1e-6;
    QString funnel;
    // Bars are scaled to the largest product rather than the first, since a factor above 1 makes a
    // later one larger. The floor of 2 keeps a tiny stage visible: 10 of 1000 would be 1% and is
    // drawn as 2%.
    for (size_t k = 0; k < products.size(); ++k)
        funnel += u"<div class=\"f-row\"><span class=\"f-name\">"_s + text(names[k])
                + u"</span><span class=\"f-bar\"><i style=\"width:"_s
                + plainNumber(std::round(std::max(2.0, products[k] / peak * 100))) + u"%\"></i></span><span class=\"f-val\">"_s
                + prettyNumber(products[k]) + u"</span></div>"_s;
    const QString resultLabel = b.resultLabel.isEmpty() ? labels.result() : b.resultLabel;
    // The formula is assembled as plain text and escaped once, where it enters the markup. Names
    // therefore go through isolated; text would add elements here that the later escape turns into
    // visible tags.
    QString formula = terms.join(u" × "_s) + u" = "_s + isolated(resultLabel) + u" "_s + prettyNumber(products.empty() ? 1 : product);
    if (!b.unit.isEmpty())
        formula += u" "_s + isolated(b.unit);
    const QString h = b.title.isEmpty() ? QString() : u"<h3>"_s + inlineText(b.title) + u"</h3>"_s;
    return u"<div class=\"block calc\" data-calc data-result=\""_s + escape(resultLabel) + u"\" data-unit=\""_s + escape(b.unit)
         + u"\">\n"_s + h + u"\n<div class=\"calc-in\"><div class=\"sliders\">"_s + sliders + u"</div><div class=\"funnel\">"_s
         + funnel + u"</div></div>\n<p class=\"formula\">"_s + escape(formula) + u"</p>\n<p class=\"hint\">"_s
         + escape(labels.calculatorHint()) + u"</p>\n</div>"_s;
}

// Tags are counted over all segments first, because the filter buttons show the counts. Then each
// segment becomes a group with one details element per question, and the frame with search field,
// buttons and counter goes around them.
QString Page::questionsSection() const
{
    const qsizetype total = questionCount();
    // The uses of r.qa below have no check of their own: they rely on questionCount being below
    // one whenever r.qa is absent.
    if (total < 1)
        return {};
    const std::vector<ReportQASegment> segments = r.qa->segments.value_or(std::vector<ReportQASegment>{});
    QMap<QString, int> counts;
    for (const ReportQASegment& s : segments)
        for (const ReportQAItem& item : s.items)
            for (const QString& tag : item.tags.value_or(QStringList()))
                ++counts[tag];
    const QString totalText = QString::number(total);
    QString chips = u"<button type=\"button\" class=\"on\" data-tag=\"\">"_s + escape(labels.allTags()) + u"<small>"_s
                  + totalText + u"</small></button>"_s;
    // The report's tag list decides which buttons exist and in what order. A listed tag that no
    // question carries gets no button, and a tag found only on questions gets none either.
    for (const QString& tag : r.qa->tags.value_or(QStringList()))
        if (counts.contains(tag))
            chips += u"<button type=\"button\" data-tag=\""_s + escape(tag) + u"\">"_s + text(tag) + u"<small>"_s
                   + QString::number(counts.value(tag)) + u"</small></button>"_s;

    QString groups;
    QStringList titles;
    const qsizetype n = static_cast<qsizetype>(segments.size());
    for (qsizetype k = 0; k < n; ++k) {
        const ReportQASegment& s = segments[k];
        if (!s.title.isEmpty())
            titles.append(isolated(s.title));
        // Only two or more segments get anchors, numbered from one: qa1, qa2. The number counts
        // untitled segments as well, and for those an empty span carries the id that the heading
        // would have had, so no number is skipped.
        const QString id = n >= 2 ? u" id=\"qa"_s + QString::number(k + 1) + u"\""_s : QString();
        const QString heading = s.title.isEmpty() ? QString()
                                                  : u"<h3 class=\"seg-title\""_s + id + u">"_s + text(s.title)
                                                        + timeLink(s.start) + u"</h3>"_s;
        const QString anchor = s.title.isEmpty() && n >= 2 ? u"<span"_s + id + u"></span>"_s : QString();
        QString items;
        for (const ReportQAItem& item : s.items) {
            const QStringList tags = item.tags.value_or(QStringList());
            QString chipsOfItem;
            for (const QString& tag : tags)
                chipsOfItem += u"<span class=\"chip\">"_s + text(tag) + u"</span>"_s;
            // All tags of a question go into one attribute, joined by '|': two tags a and b give
            // "a|b". The visible chips are built separately from the same list.
            items += u"<details data-tags=\""_s + escape(tags.join(u'|')) + u"\"><summary><span class=\"q\">"_s
                   + inlineText(item.question) + u"</span><span class=\"meta\">"_s + chipsOfItem + timeLink(item.time)
                   + u"</span></summary><div class=\"a\"><p>"_s + inlineText(item.answer) + u"</p>"_s
                   + (item.points.isEmpty() ? QString() : u"<ul class=\"points\">"_s + listItems(item.points) + u"</ul>"_s)
                   + u"</div></details>"_s;
        }
        groups += u"<div class=\"seg-group\">"_s + anchor + heading + items + u"</div>"_s;
    }
    const QString search = escape(labels.search());
    const QString showing = escape(labels.showing());
    // The questions are numbered as the part after the last chapter, so eleven chapters make this
    // number twelve, and their time range runs to the end of the recording. The counter starts
    // with everything shown, such as "Showing 12 / 12".
    return u"<section class=\"chapter cq\" id=\"qa\"><div class=\"wrap\">\n<p class=\"kicker\"><span class=\"no\">"_s
         + escape(labels.number(static_cast<qint64>(r.chapters.size()) + 1)) + u"</span>"_s + escape(labels.qa())
         + timeRange(r.qa->start, r.duration) + u"</p>\n<h2>"_s + escape(labels.qa()) + u"</h2>\n<p class=\"lede\">"_s
         + escape(labels.qaIntro(total, titles))
         + u"</p>\n<div class=\"qa-layout\">\n<aside class=\"qa-tools js-only\">\n<input type=\"search\" id=\"qa-search\" placeholder=\""_s
         + search + u"\" aria-label=\""_s + search + u"\">\n<div class=\"chips\" role=\"group\">"_s + chips
         + u"</div>\n<p class=\"qa-actions\"><button type=\"button\" data-open=\"1\">"_s + escape(labels.expandAll())
         + u"</button><button type=\"button\" data-open=\"0\">"_s + escape(labels.collapseAll())
         + u"</button></p>\n<p class=\"qa-count\" id=\"qa-count\" data-total=\""_s + totalText + u"\" data-label=\""_s + showing
         + u"\">"_s + showing + u" "_s + totalText + u" / "_s + totalText + u"</p>\n</aside>\n<div class=\"qa-list\">"_s + groups
         + u"<p class=\"qa-none\" id=\"qa-none\" hidden>"_s + escape(labels.noMatch()) + u"</p></div>\n</div>\n</div></section>"_s;
}

}  // namespace ReportHTML
