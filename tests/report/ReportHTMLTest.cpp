/*
 * Checks the HTML page built from a report, its marks and an optional share. Whole pages are
 * compared with golden files, while the other tests change one part of a sample report and look
 * for exact fragments of markup. The helpers for inline text, axis ticks, numbers and addresses
 * are also called directly, since their edge cases are easier to see there. Fragments are matched
 * to the letter, so a change of markup or attribute order in the page needs the same change here.
 */
#include "ReportPageSamples.h"
#include "ReportSamples.h"
#include "support/Golden.h"

#include "report/ReportHTML.h"
#include "report/ReportPageWriter.h"

#include "support/Testing.h"

#include <QRegularExpression>

#include <cmath>
#include <ctime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The first text is the site and the second the address of this page on it; the tests below vary
// the two separately.
const ReportShare share{u"https://share.example.org"_s, u"https://share.example.org/r/abc123"_s};

// The date line uses the device's time zone; the golden pages are written in UTC.
void inUtc()
{
    // Setting the variable changes only the environment; tzset makes the C library read it again.
    // The zone then stays in force for later tests in the same process.
    qputenv("TZ", "UTC");
    tzset();
}

// Builds the local form of the page by default: times link through localLink and there is no
// share. Tests of shared pages mostly call ReportHTML::page with an empty link function instead.
QString page(const Report& r, std::vector<ReportMark> marks = {}, const std::optional<ReportShare>& s = std::nullopt)
{
    return ReportHTML::page(r, std::move(marks), ReportPageSamples::localLink, s);
}

// Gives the sample a short first chapter of 30 s and lets the second run to the end, so bar widths
// follow from the duration alone. It needs a sample with at least two chapters. Questions and
// highlights are removed so that they add nothing to the page.
Report twoChapters(double duration)
{
    Report r = ReportSamples::full();
    r.qa.reset();
    r.highlights.reset();
    r.duration = duration;
    r.chapters[0].start = 0;
    r.chapters[0].end = 30;
    r.chapters[1].start = 30;
    r.chapters[1].end = duration;
    return r;
}

}  // namespace

TEST(ReportHTML, GoldenPages)
{
    inUtc();
    // The local pages carry marks and time links, the shared ones neither. The English shared page
    // has a site but no address, which covers the page before its address is known.
    expectGolden(u"page-zh-local.html"_s, page(ReportSamples::full(), ReportPageSamples::chineseMarks()));
    expectGolden(u"page-zh-shared.html"_s, ReportHTML::page(ReportSamples::full(), {}, {}, share));
    expectGolden(u"page-en-local.html"_s, page(ReportPageSamples::english(), ReportPageSamples::englishMarks()));
    expectGolden(u"page-en-shared.html"_s,
                 ReportHTML::page(ReportPageSamples::english(), {}, {}, ReportShare{u"https://share.example.org"_s, {}}));
}

TEST(ReportHTML, InlineAndEscape)
{
    // Only a closed pair of == makes a mark. A single or unclosed one is dropped and its text
    // kept, and an empty pair gives an empty result without even the isolate. Escaping applies
    // inside and outside a mark alike.
    const struct {
        QString text;
        QString html;
    } cases[] = {
        // Each text in an isolate of its own, so its direction stays inside it.
        {u"a ==b== c"_s, u"<bdi>a <mark>b</mark> c</bdi>"_s},
        {u"===="_s, u""_s},
        {u"a==b"_s, u"<bdi>ab</bdi>"_s},
        {u"x ==open"_s, u"<bdi>x open</bdi>"_s},
        {u"<q>==\"&'=="_s, u"<bdi>&lt;q&gt;<mark>&quot;&amp;&#39;</mark></bdi>"_s},
        {u"==a== and ==b=="_s, u"<bdi><mark>a</mark> and <mark>b</mark></bdi>"_s},
        {u"\u202Eab"_s, u"<bdi>\u202Eab</bdi>"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportHTML::inlineText(c.text), c.html) << c.text.toStdString();
}

TEST(ReportHTML, AxisTicks)
{
    // Ticks come every 600 s here, and the end is added as a tick of its own although 4000 is no
    // multiple of 600.
    EXPECT_EQ(ReportHTML::axisTicks(4000), (std::vector<double>{0, 600, 1200, 1800, 2400, 3000, 3600, 4000}));
    // Shorter than one step, so only the end is left; the zero tick goes too.
    EXPECT_EQ(ReportHTML::axisTicks(60), (std::vector<double>{60}));
    EXPECT_EQ(ReportHTML::axisTicks(0), (std::vector<double>{}));
    EXPECT_EQ(ReportHTML::axisTicks(std::nan("")), (std::vector<double>{}));
    // A corrupt duration is clamped to a year: the axis ends, with a tick every half hour.
    EXPECT_EQ(ReportHTML::axisTicks(1e300).size(), 17521u);
    // Unlike a huge finite duration, infinity is not clamped but gives no ticks, as NaN does.
    EXPECT_EQ(ReportHTML::axisTicks(std::numeric_limits<double>::infinity()), (std::vector<double>{}));

    const QString html = page(twoChapters(4000));
    // 3600 of 4000 s is 90 %. The end, 1 h 6 min 40 s, is labelled 1:06, so the seconds are cut
    // and not rounded up.
    EXPECT_TRUE(html.contains(u"<span style=\"left:90.00%\">1:00</span><span style=\"left:100.00%\">1:06</span>"_s));
    // Without a duration there is nothing to scale the bars by, and the whole section is left out.
    EXPECT_FALSE(page(twoChapters(0)).contains(u"id=\"overview\""_s));
}

TEST(ReportHTML, TimelineBars)
{
    // 30 s of 600 s is 5 % wide: captioned with 1 minute; the rest is 95 %.
    const QString html = page(twoChapters(600));
    EXPECT_TRUE(html.contains(u"<a class=\"seg c0\" href=\"#s1\" style=\"flex-grow:5.000\" title=\"开场 · 00:00\"><i></i><b><bdi>开场</bdi></b><small>1 分钟</small></a>"_s))
        << html.toStdString();
    // 20 s of 600 s is below 4 %: no caption.
    Report narrow = twoChapters(600);
    // Both edges move together so that the chapters still meet; 20 of 600 s gives 3.333.
    narrow.chapters[0].end = 20;
    narrow.chapters[1].start = 20;
    EXPECT_TRUE(page(narrow).contains(u"style=\"flex-grow:3.333\" title=\"开场 · 00:00\"><i></i></a>"_s));
}

TEST(ReportHTML, Numbers)
{
    // The plain form keeps the decimals and has no grouping. The pretty form groups thousands and
    // rounds: 1234.6 becomes 1,235 and 12.34 becomes 12.3. A value that rounds to zero loses its
    // minus sign, so -0.04 shows as 0.
    const struct {
        double value;
        QString plain;
        QString pretty;
    } cases[] = {
        {25, u"25"_s, u"25"_s},        {2.5, u"2.5"_s, u"2.5"_s},         {1234.6, u"1234.6"_s, u"1,235"_s},
        {12.34, u"12.34"_s, u"12.3"_s}, {1000, u"1000"_s, u"1,000"_s},    {-0.04, u"-0.04"_s, u"0"_s},
        {std::nan(""), u"0"_s, u"nan"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportHTML::plainNumber(c.value), c.plain) << c.value;
        EXPECT_EQ(ReportHTML::prettyNumber(c.value), c.pretty) << c.value;
    }
}

TEST(ReportHTML, Calculator)
{
    Report r = ReportPageSamples::english();
    const QString html = page(r);
    // Each bar is a running product measured against the largest one: 1000, then 30 % of it is
    // 300, then 10 % of that is 30. The widths are therefore 100, 30 and 3 %.
    EXPECT_TRUE(html.contains(u"<i style=\"width:100%\"></i></span><span class=\"f-val\">1,000</span>"_s));
    EXPECT_TRUE(html.contains(u"<i style=\"width:30%\"></i></span><span class=\"f-val\">300</span>"_s));
    EXPECT_TRUE(html.contains(u"<i style=\"width:3%\"></i></span><span class=\"f-val\">30</span>"_s));
    // The characters U+2068 and U+2069 isolate the result label and the unit, so a label written
    // from right to left cannot reorder the formula.
    EXPECT_TRUE(html.contains(u"<p class=\"formula\">1,000 × 30% × 10% = \u2068Result\u2069 30 \u2068USD\u2069</p>"_s));

    // This is the visitor count of the calculator in the English sample, reached by position;
    // reordering the sample's chapters or blocks breaks the test.
    r.chapters[1].blocks[1].inputs[0].value = 0;  // the peak guard: every bar at 2 %
    const QString zero = page(r);
    EXPECT_EQ(zero.count(u"<i style=\"width:2%\"></i>"_s), 3);
}

// Ids and share addresses reach attributes unescaped or as links: they are checked first.
TEST(ReportHTML, CheckedAddresses)
{
    // Plain http passes for the loopback host but not for the named one. A trailing slash is cut
    // so that paths can be appended, and a space or quote in the path is percent-encoded. User
    // data, a query or a fragment make the whole address invalid; they are not stripped.
    const struct {
        QString address;
        std::optional<QString> checked;
    } cases[] = {
        {u"https://share.example.org"_s, u"https://share.example.org"_s},
        {u"https://share.example.org/"_s, u"https://share.example.org"_s},
        {u"https://share.example.org/r/a b\"c"_s, u"https://share.example.org/r/a%20b%22c"_s},
        {u"http://127.0.0.1:8080/x"_s, u"http://127.0.0.1:8080/x"_s},
        {u"http://share.example.org"_s, std::nullopt},
        {u"javascript:alert(1)"_s, std::nullopt},
        {u"https://user:pw@share.example.org"_s, std::nullopt},
        {u"https://share.example.org/?q=1"_s, std::nullopt},
        {u"https://share.example.org/#x"_s, std::nullopt},
        {u"\"><script>"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportHTML::checkedAddress(c.address), c.checked) << c.address.toStdString();

    // Both parts of the share are refused, with different results: the site falls back to the
    // default one, and the address is left out together with its og:url tag.
    const QString html = ReportHTML::page(ReportSamples::full(), {}, {},
                                          ReportShare{u"javascript:alert(1)//"_s, u"data:text/html,<b>"_s});
    EXPECT_FALSE(html.contains(u"javascript"_s));
    EXPECT_FALSE(html.contains(u"og:url"_s));
    EXPECT_TRUE(html.contains(u"<link rel=\"icon\" href=\""_s + ReportHTML::defaultShareSite + u"/favicon-32x32.png\">"_s));
}

TEST(ReportHTML, ChapterIdsOfTheirOwnForm)
{
    // An id of another form is replaced by one made from the chapter's position. The navigation,
    // the section and the timeline must all use the same replacement, or their links would lead
    // nowhere.
    Report r = ReportSamples::full();
    r.chapters[0].id = u"x\" onmouseover=\"alert(1)"_s;
    const QString html = page(r);
    EXPECT_FALSE(html.contains(u"onmouseover"_s));
    EXPECT_TRUE(html.contains(u"<a href=\"#s1\" data-nav=\"s1\">"_s));
    EXPECT_TRUE(html.contains(u"<section class=\"chapter c0\" id=\"s1\">"_s));
    EXPECT_TRUE(html.contains(u"<a class=\"seg c0\" href=\"#s1\""_s));
}

TEST(ReportHTML, ReportThisPage)
{
    const auto footer = [](const std::optional<QString>& address) {
        return ReportHTML::page(ReportSamples::full(), {}, {}, ReportShare{u"https://s.example.org"_s, address});
    };
    // The id in the abuse link is the last part of the page address, with or without a closing
    // slash. Without an address there is no id to name, and the footer offers a mail link instead.
    const QString abuse = u"<a href=\"https://s.example.org/abuse/abc123\">举报此页</a>"_s;
    EXPECT_TRUE(footer(u"https://s.example.org/r/abc123"_s).contains(abuse));
    EXPECT_TRUE(footer(u"https://s.example.org/r/abc123/"_s).contains(abuse));
    EXPECT_TRUE(footer(std::nullopt).contains(u"href=\"mailto:"_s + ReportHTML::supportAddress
                                              + u"?subject=Report%20a%20shared%20page\">"_s));
    // On a shared page no time links into the app.
    EXPECT_FALSE(footer(std::nullopt).contains(u"orlatch://"_s));
}

TEST(ReportHTML, SectionsFollowTheReport)
{
    // Every optional part is removed and one chapter is left, so none of the sections listed below
    // may appear, and the navigation holds a single link.
    Report bare = ReportSamples::full();
    bare.highlights.reset();
    bare.qa.reset();
    bare.tools.reset();
    bare.openPoints.reset();
    bare.ending.reset();
    bare.closing.clear();
    bare.chapters.pop_back();
    const QString html = page(bare);
    for (const QString& id : {u"overview"_s, u"highlights"_s, u"marks"_s, u"qa"_s, u"ending"_s, u"tools"_s, u"open"_s})
        EXPECT_FALSE(html.contains(u" id=\""_s + id + u"\""_s)) << id.toStdString();
    EXPECT_TRUE(html.contains(u"<div class=\"links\"><a href=\"#s1\" data-nav=\"s1\"><i class=\"dot c0\"></i><bdi>开场</bdi></a></div>"_s));

    // Marks: before the first chapter to the first, at the questions' start to the questions only.
    const QString marked = page(ReportSamples::full(), {{3000, u"疑问"_s, u"在问答"_s, {}}, {-5, u"金句"_s, u"最早"_s, {}}});
    EXPECT_TRUE(marked.contains(u"<b><bdi>最早</bdi></b></div><a class=\"to\" href=\"#s1\"><bdi>开场</bdi></a>"_s));
    EXPECT_TRUE(marked.contains(u"<b><bdi>在问答</bdi></b></div><a class=\"to\" href=\"#qa\">答疑</a>"_s));
    // Only the mark placed in a chapter is also shown inside the page's chapters. A second one
    // here would mean that the mark at 3000 had been put in the chapter before the questions as
    // well.
    EXPECT_EQ(marked.count(u"<p class=\"mymark\">"_s), 1);
}

TEST(ReportHTML, SummaryDescription)
{
    Report r = ReportSamples::full();
    r.thesis = QString(250, u'长');
    const QString html = ReportHTML::page(r, {}, {}, share);
    // The 250 characters are cut to 197 and an ellipsis is added.
    EXPECT_TRUE(html.contains(u"<meta name=\"description\" content=\""_s + QString(197, u'长') + u"…\">"_s));
}

TEST(ReportHTML, LanguageRules)
{
    const struct {
        QString code;
        QString lang;
        bool quoteRules;
        QString fonts;  // the start of the sans stack rule, or empty for none
    } cases[] = {
        {u"zh"_s, u"zh-CN"_s, false, {}},
        {u"zh-Hant"_s, u"zh-TW"_s, false, u":root{--sans:-apple-system,BlinkMacSystemFont,\"PingFang TC\""_s},
        {u"ja"_s, u"ja"_s, false, u":root{--sans:-apple-system,BlinkMacSystemFont,\"Hiragino Sans\""_s},
        {u"ko"_s, u"ko"_s, true, u":root{--sans:-apple-system,BlinkMacSystemFont,\"Apple SD Gothic Neo\""_s},
        {u"en"_s, u"en"_s, true, {}},
    };
    for (const auto& c : cases) {
        Report r = ReportSamples::full();
        r.language = c.code;
        const QString html = page(r);
        const QString why = c.code;
        EXPECT_TRUE(html.startsWith(u"<!DOCTYPE html>\n<html lang=\""_s + c.lang + u"\">"_s)) << why.toStdString();
        // The rules the page adds after the fixed stylesheet.
        const qsizetype from = html.indexOf(ReportHTML::stylesheet()) + ReportHTML::stylesheet().size();
        const QString rules = html.mid(from, html.indexOf(u"</style>"_s) - from);
        EXPECT_EQ(rules.contains(u".marklist q,.mymark q{quotes:"_s), c.quoteRules) << why.toStdString();
        // An empty font text passes at once, since every string starts with it. Where quote rules
        // are added too, the font rule may follow them, so it is enough that it occurs.
        EXPECT_EQ(rules.startsWith(c.fonts) || (c.quoteRules && rules.contains(c.fonts)), true) << why.toStdString();
        // The reverse check: a language without fonts of its own must not get a font rule.
        EXPECT_EQ(rules.contains(u":root{--sans:"_s), !c.fonts.isEmpty()) << why.toStdString();
    }
    Report en = ReportSamples::full();
    en.language = u"en"_s;
    EXPECT_TRUE(page(en).contains(u".quote blockquote::before,.closing::before{content:\"“\"}"_s));
}

TEST(ReportHTML, QuestionSegments)
{
    Report r = ReportSamples::full();
    const ReportQAItem item{u"问<b>==重点==？"_s, u"答"_s, {}, std::nullopt, std::nullopt};
    // The same item stands in three untitled segments, and the only listed tag is one it does not
    // carry.
    r.qa = ReportQA{3000, {}, std::vector<ReportQASegment>{{{}, 3000, {item}}, {{}, 3200, {item}}, {{}, 3400, {item}}},
                    QStringList{u"无人用"_s}};
    const QString html = page(r);
    // With several segments each gets a numbered anchor, even without a title. Further down,
    // cutting the list to one segment removes the anchor but keeps the group.
    for (const QString& id : {u"qa1"_s, u"qa2"_s, u"qa3"_s})
        EXPECT_TRUE(html.contains(u"<div class=\"seg-group\"><span id=\""_s + id + u"\"></span><details data-tags=\"\">"_s));
    EXPECT_TRUE(html.contains(u"<span class=\"q\"><bdi>问&lt;b&gt;<mark>重点</mark>？</bdi></span>"_s));
    // A listed tag no item carries has no chip.
    EXPECT_TRUE(html.contains(u"<div class=\"chips\" role=\"group\"><button type=\"button\" class=\"on\" data-tag=\"\">全部<small>3</small></button></div>"_s));

    r.qa->segments->resize(1);
    const QString one = page(r);
    EXPECT_FALSE(one.contains(u"id=\"qa1\""_s));
    EXPECT_TRUE(one.contains(u"<div class=\"seg-group\"><details"_s));
}

TEST(ReportHTML, LocalPageMarks)
{
    // A mark takes its context from the paragraph its time falls in, cut to 70 characters and an
    // ellipsis. The mark at 25 s lies after the last paragraph and gets no context; a mark without
    // a kind is shown as 重点.
    const std::vector<TranscriptParagraph> paragraphs{{0, 10, u"短的一段"_s}, {10, 20, QString(80, u'字')}};
    const struct {
        Mark mark;
        ReportMark shown;
    } cases[] = {
        {{5, u"记住"_s, MarkKind::quote}, {5, u"金句"_s, u"记住"_s, u"短的一段"_s}},
        {{15, QString(), std::nullopt}, {15, u"重点"_s, QString(), QString(70, u'字') + u"…"_s}},
        {{25, u"查"_s, MarkKind::lookup}, {25, u"待查"_s, u"查"_s, QString()}},
        {{1, QString(), MarkKind::question}, {1, u"疑问"_s, QString(), u"短的一段"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportPageWriter::pageMark(c.mark, paragraphs), c.shown) << c.mark.time;

    // The link carries the recording id given here and the mark's time as whole seconds.
    const QString html = ReportPageWriter::localPage(ReportSamples::full(), u"rec-9"_s, {cases[0].mark}, paragraphs);
    EXPECT_TRUE(html.contains(u"<a class=\"t\" href=\"orlatch://open/rec-9?t=5\""_s));
}
