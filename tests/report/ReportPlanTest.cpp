/*
 * Checks what a report is turned into for its readers: time spans, headline facts and length text,
 * and how a first-generation report is brought up to date. The small builders below make a report
 * with two chapters, and each test changes only what its case needs, mostly on a copy so that
 * earlier cases stay as they were. One test goes through the encoder and decoder first, because an
 * absurd duration can come in from a stored file. The upgrade test compares field by field, then
 * checks that a report with a version comes back equal.
 */
#include "report/ReportCoding.h"
#include "report/ReportPlan.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

using Span = ReportPlan::Span;

// The chapters cover 0 to 600 and 600 to 1500, so a duration above 1500 leaves a tail that no
// chapter claims. The span tests depend on that gap. The version stays unset, which is what makes
// the upgrade test treat the report as an old one.
Report twoChapters(double duration)
{
    Report r;
    r.duration = duration;
    r.chapters = {{u"s1"_s, u"开场"_s, u"t"_s, 0, 600, {}, {}}, {u"s2"_s, u"方法"_s, u"t"_s, 600, 1500, {}, {}}};
    return r;
}

// Only the time differs between items. The tags are absent rather than empty, so tags found after
// an upgrade must come from the group.
ReportQAItem item(std::optional<double> time) { return {u"q"_s, u"a"_s, {}, time, std::nullopt}; }

ReportBlock methods(int entries, const QString& unit)
{
    ReportBlock b;
    b.kind = ReportBlock::Kind::methods;
    b.unit = unit;
    // The entries are identical because the facts depend only on how many there are and on the
    // unit.
    b.entries = std::vector<ReportEntry>(size_t(entries), ReportEntry{u"l"_s, u"t"_s, QString(), std::nullopt});
    return b;
}

}  // namespace

TEST(ReportPlan, Spans)
{
    // Without a Q&A the last chapter is stretched to the duration, here from 1500 to 1800.
    EXPECT_EQ(ReportPlan::spans(twoChapters(1800)),
              (std::vector<Span>{{u"s1"_s, u"开场"_s, 0, 600, false}, {u"s2"_s, u"方法"_s, 600, 1800, false}}));

    Report withQA = twoChapters(1800);
    // The Q&A starts at 1500, so the second chapter keeps its own end and the tail goes to the
    // Q&A. Twelve questions in one group still make a single span.
    withQA.qa = ReportQA{1500, {{u"t"_s, std::vector<ReportQAItem>(12, item(1600))}}, std::nullopt, std::nullopt};
    EXPECT_EQ(ReportPlan::spans(withQA),
              (std::vector<Span>{{u"s1"_s, u"开场"_s, 0, 600, false},
                                 {u"s2"_s, u"方法"_s, 600, 1500, false},
                                 {u"qa"_s, u"答疑"_s, 1500, 1800, true}}));

    Report segments = withQA;
    segments.language = u"en"_s;
    // Segments take the place of the single Q&A span: two chapters and three segments give five
    // spans. Each segment ends where the next starts and the last at the duration. The item times
    // 1 and 2 lie far outside their segments and have no effect. The untitled segment gets a
    // default title in the report's language.
    segments.qa->segments = std::vector<ReportQASegment>{
        {u"Prepared"_s, 1500, {item(1)}}, {QString(), 1600, {}}, {u"Live"_s, 1700, {item(2)}}};
    const auto spans = ReportPlan::spans(segments);
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[2], (Span{u"qa1"_s, u"Prepared"_s, 1500, 1600, true}));
    EXPECT_EQ(spans[3], (Span{u"qa2"_s, u"Q&A"_s, 1600, 1700, true}));
    EXPECT_EQ(spans[4], (Span{u"qa3"_s, u"Live"_s, 1700, 1800, true}));

    Report empty = twoChapters(1800);
    // There is no question to show, yet the last span must still reach the duration.
    empty.qa = ReportQA{1500, {}, std::nullopt, std::nullopt};
    EXPECT_EQ(ReportPlan::spans(empty).back().end, 1800);

    Report zero = twoChapters(1800);
    zero.chapters.push_back({u"s3"_s, u"x"_s, u"t"_s, 1800, 1800, {}, {}});
    EXPECT_EQ(ReportPlan::spans(zero).size(), 2u);  // s3 starts where it ends; s2 is then last but not stretched past it
}

TEST(ReportPlan, Facts)
{
    Report plain = twoChapters(2700);
    plain.chapters.push_back({u"s3"_s, u"x"_s, u"t"_s, 1500, 2000, {}, {}});
    plain.language = u"en"_s;
    EXPECT_EQ(ReportPlan::facts(plain),
              (std::vector<ReportPlan::Fact>{{u"45 min"_s, u"long"_s}, {u"3"_s, u"parts"_s}}));

    Report rich = twoChapters(3600);
    // Blocks with the same unit are not added up: 3 and 7 channels give 7, not 10. The block of 9
    // has no unit and is left out. The larger count comes first, so 7 precedes 5 although its
    // block is in a later chapter.
    rich.chapters[0].blocks = {methods(5, u"种方法"_s), methods(9, QString()), methods(3, u"个渠道"_s)};
    rich.chapters[1].blocks = {methods(7, u"个渠道"_s)};
    rich.qa = ReportQA{3000, {{u"t"_s, std::vector<ReportQAItem>(30, item(std::nullopt))}}, std::nullopt, std::nullopt};
    EXPECT_EQ(ReportPlan::facts(rich), (std::vector<ReportPlan::Fact>{{u"1:00"_s, u"时长"_s},
                                                                       {u"7"_s, u"个渠道"_s},
                                                                       {u"5"_s, u"种方法"_s},
                                                                       {u"30"_s, u"个问答"_s}}));
}

TEST(ReportPlan, LengthText)
{
    // Minutes are rounded, so 3570 seconds (59.5 minutes) becomes a full hour while 3540 stays at
    // 59. The result never falls below one minute, which also covers negative and NaN input, and
    // hours stop at 525600.
    const std::pair<double, QString> cases[] = {
        {20, u"1 min"_s},    {3540, u"59 min"_s}, {3570, u"1:00"_s}, {7500, u"2:05"_s}, {-50, u"1 min"_s},
        {std::numeric_limits<double>::quiet_NaN(), u"1 min"_s},    {1e12, u"525600:00"_s},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ReportTime::length(seconds, WriteLanguage::en), text) << seconds;
    EXPECT_EQ(ReportTime::length(600, WriteLanguage::zh), u"10 分钟"_s);
}

TEST(ReportPlan, AbsurdDurationOnDiskGivesSaneSpansAndFacts)
{
    Report report = twoChapters(1800);
    report.version = 2;
    // A huge duration is held to 31,536,000 seconds, which is 8760 hours or 365 days. With a
    // negative one the last chapter keeps its own end of 1500 and the length falls back to one
    // minute.
    for (const auto& [raw, end, length] : std::vector<std::tuple<QByteArray, double, QString>>{
             {"1e12", 31'536'000, u"8760:00"_s}, {"-500", 1500, u"1 分钟"_s}}) {
        QByteArray bytes = ReportCoding::encode(report);
        // The replacement matches the encoder's exact spacing. If that changed, nothing would be
        // replaced and the checks below would see 1800.
        bytes.replace("\"duration\" : 1800", "\"duration\" : " + raw);
        const auto read = ReportCoding::decode(bytes);
        ASSERT_TRUE(read) << raw.toStdString();
        EXPECT_EQ(ReportPlan::spans(*read).back().end, end) << raw.toStdString();
        EXPECT_EQ(ReportPlan::facts(*read).front().first, length) << raw.toStdString();
    }
}

TEST(ReportStore, UpgradesFirstGenerationReports)
{
    Report old = twoChapters(1800);
    old.lede = u"引言"_s;
    old.takeaways = {u"一"_s, u"二"_s};
    ReportBlock insight;
    insight.kind = ReportBlock::Kind::insight;
    insight.title = u"重点提示"_s;
    insight.text = u"x"_s;
    old.chapters[0].blocks = {insight};
    // The groups are out of time order and one item has no time, so the upgrade has to sort: 1600
    // from B, then 1700 from A, then the untimed one.
    old.qa = ReportQA{1500,
                      {{u"A"_s, {item(1700), item(std::nullopt)}}, {u"B"_s, {item(1600)}}},
                      std::nullopt,
                      std::nullopt};
    const Report up = ReportStore::upgraded(old);
    EXPECT_FALSE(up.version);
    EXPECT_EQ(up.thesis, u"引言"_s);
    EXPECT_EQ(up.highlights, (std::vector<ReportHighlight>{{u"一"_s, {}, {}}, {u"二"_s, {}, {}}}));
    EXPECT_EQ(up.chapters[0].blocks.at(0).kind, ReportBlock::Kind::callout);
    EXPECT_EQ(up.chapters[0].blocks.at(0).tag, u"重点"_s);
    ASSERT_TRUE(up.qa && up.qa->segments);
    EXPECT_TRUE(up.qa->groups.empty());
    EXPECT_EQ(up.qa->tags, (QStringList{u"A"_s, u"B"_s}));
    // All groups merge into one untitled segment that starts with the Q&A, and each group title
    // lives on as a tag of its items.
    ASSERT_EQ(up.qa->segments->size(), 1u);
    const ReportQASegment& s = up.qa->segments->front();
    EXPECT_EQ(s.title, QString());
    EXPECT_EQ(s.start, 1500);
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_EQ(s.items[0].time, 1600);
    EXPECT_EQ(s.items[0].tags, QStringList{u"B"_s});
    EXPECT_EQ(s.items[1].tags, QStringList{u"A"_s});
    EXPECT_FALSE(s.items[2].time);

    // The version alone decides: the old lede, takeaways and groups are still there, but nothing
    // is converted.
    Report current = old;
    current.version = 2;
    EXPECT_EQ(ReportStore::upgraded(current), current);
}
