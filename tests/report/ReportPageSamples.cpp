/*
 * Builds the English report, the marks and the link function used by the report page tests. All
 * values are fixed, dates and digest included, so that pages made from them can be compared with
 * stored golden files. Two further functions fill a report and marks with one given text, to show
 * how the page treats it at every place a text can reach. Changing a value or an order here
 * changes the golden pages and can break tests that reach into the report by index.
 */
#include "ReportPageSamples.h"

#include "library/SessionLink.h"
#include "report/ReportCoding.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace ReportPageSamples {

Report english()
{
    Report r;
    r.navTitle = u"Pricing talk"_s;
    r.title = u"How to ==price== a product"_s;
    r.lede = u"A talk on pricing for small teams."_s;
    r.occasion = u"Meetup"_s;
    ReportBlock points;
    points.kind = ReportBlock::Kind::points;
    points.title = u"Start from value"_s;
    points.items = {u"Ask what it is worth to the buyer."_s, u"Then look at cost."_s};
    ReportBlock quote;
    quote.kind = ReportBlock::Kind::quote;
    quote.text = u"Price is a 「promise」."_s;
    quote.time = 200;
    ReportBlock callout;
    callout.kind = ReportBlock::Kind::callout;
    callout.text = u"Never discount in the first month."_s;
    ReportBlock calc;
    calc.kind = ReportBlock::Kind::calculator;
    calc.title = u"Revenue"_s;
    calc.unit = u"USD"_s;
    // The last field tells a percentage from a plain number: 1000 × 30 % × 10 % gives 30. The
    // calculator test counts on these values and on their order.
    calc.inputs = {{u"Visitors"_s, QString(), 1000, 0, 5000, 10, false},
                   {u"Trial rate"_s, QString(), 30, 0, 100, 1, true},
                   {u"Paid rate"_s, QString(), 10, 0, 100, 1, true}};
    // The chapters meet at 900 s and end at 1500 s, where the questions begin. The calculator has
    // to stay the second block of the second chapter, as a test changes it there.
    r.chapters = {
        {u"s1"_s, u"Value"_s, u"Start from ==value=="_s, 0, 900, u"Why cost is the wrong start."_s, {points, quote}},
        {u"s2"_s, u"Numbers"_s, u"Run the numbers"_s, 900, 1500, QString(), {callout, calc}},
    };
    // The two segments bring the titled form with several parts. No item carries the last tag in
    // the list, so it must not appear among the filters.
    r.qa = ReportQA{1500, {},
                    std::vector<ReportQASegment>{
                        {u"Prepared questions"_s, 1500,
                         {{u"What about free plans?"_s, u"Only with a limit."_s, {u"Cap the usage."_s}, 1520,
                           QStringList{u"Plans"_s}},
                          {u"Annual billing?"_s, u"Yes, with two months off."_s, {}, 1600, QStringList{u"Billing"_s}}}},
                        {u"From the floor"_s, 1700,
                         {{u"How often to raise prices?"_s, u"Once a year."_s, {}, 1720,
                           QStringList{u"Billing"_s, u"Plans"_s}}}}},
                    QStringList{u"Billing"_s, u"Plans"_s, u"Unused"_s}};
    r.recordedAt = QDateTime(QDate(2025, 6, 10), QTime(18, 30), QTimeZone::utc());
    r.duration = 1800;
    r.summaryDigest = contentDigest(u"# Summary"_s);
    r.model = u"openai/gpt"_s;
    r.createdAt = QDateTime(QDate(2025, 6, 10), QTime(20, 0), QTimeZone::utc());
    r.version = 2;
    r.thesis = u"Charge for value, not for cost."_s;
    // One highlight points into a chapter and the other, which has no text, into the questions.
    r.highlights = std::vector<ReportHighlight>{{u"Value first"_s, u"Buyers pay for outcomes."_s, 120},
                                                {u"Raise yearly"_s, QString(), 1720}};
    r.tools = std::vector<ReportTool>{{u"Stripe"_s, u"billing"_s, 1000}};
    r.ending = ReportEnding{u"Last words"_s, {u"Test prices."_s}, 1450};
    r.closing = u"Your price tells a story."_s;
    r.language = u"en"_s;
    return r;
}

std::vector<ReportMark> chineseMarks()
{
    // The marks are out of time order on purpose of the test data: the first lies among the
    // questions and the others in chapters. One has no label of its own.
    return {{3100, u"疑问"_s, u"问答里的标记"_s, QString()},
            {50, u"金句"_s, u"开场"_s, u"先讲结论，再讲理由"_s},
            {400, u"重点"_s, QString(), u"方法不难"_s}};
}

std::vector<ReportMark> englishMarks()
{
    // The first mark falls in a chapter; the second comes after 1500 s, so it belongs to the
    // questions.
    return {{600, u"重点"_s, u"value"_s, u"what it is worth"_s}, {1550, u"疑问"_s, QString(), u"free plans"_s}};
}

Report hostile(const Report& report, const QString& text)
{
    // Works on a copy, so the given report stays as it was. The thesis and the chapter ids are set
    // separately below, which makes sure they hold the text whatever mapTexts covers.
    Report r = report.mapTexts({}, [&](const QString&) { return text; });
    r.thesis = text;
    for (ReportChapter& c : r.chapters)
        c.id = text;  // an id that is no id must not reach an attribute
    return r;
}

std::vector<ReportMark> hostileMarks(const QString& text)
{
    // The first mark has an unknown kind as well, while the second keeps a known one, so both ways
    // of showing a kind are reached.
    return {{10, text, text, text}, {2000, u"重点"_s, text, text}};
}

QString localLink(double seconds) { return SessionLink::openURL(u"rec-1"_s, seconds); }

}  // namespace ReportPageSamples
