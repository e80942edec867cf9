/*
 * Checks the pass that trims and merges what was parsed: limits, time windows, cutting a
 * transcript into pieces, sorting questions into segments, and merging near-duplicates. Merging
 * generally keeps the place of the first entry and fills it with the better parts of the later
 * ones, while lists that are too long are thinned evenly instead of being cut at the end. Where a
 * result depends on text similarity, the test first proves that its own sample texts lie on the
 * right side of the threshold.
 */
#include "report/ReportCheck.h"

#include "library/Slides.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(ReportCheck, LimitsAndBlockRanges)
{
    // The limit is twice the chapter count, held between 3 and 10: two chapters give 4, one gives
    // 3, seven give 10.
    const std::pair<int, int> limits[] = {{0, 3}, {1, 3}, {2, 4}, {3, 6}, {4, 8}, {5, 10}, {7, 10}};
    for (const auto& [chapters, limit] : limits)
        EXPECT_EQ(ReportCheck::highlightLimit(chapters), limit) << chapters;

    // The lower bound is the length divided by 300 seconds, rounded and held between 2 and 10. The
    // upper bound is three more, at most 12. So 749 / 300 = 2.497 gives 2 to 5, 750 / 300 = 2.5
    // gives 3 to 6, and 2700 gives 9 to 12.
    struct Case {
        double seconds;
        std::pair<int, int> range;
    } cases[] = {
        {0, {2, 5}},      {749, {2, 5}},     {750, {3, 6}},   {1200, {4, 7}},   {2400, {8, 11}},
        {2700, {9, 12}},  {3000, {10, 12}},  {36000, {10, 12}}, {-500, {2, 5}},
        {std::numeric_limits<double>::quiet_NaN(), {2, 5}}, {1e300, {10, 12}},
    };
    // NaN and 1e300 are among the cases because converting such a double straight to an integer is
    // undefined in C++, so the value must be bounded first.
    for (const Case& c : cases)
        EXPECT_EQ(ReportCheck::blockRange(c.seconds), c.range) << c.seconds;
    EXPECT_EQ(ReportCheck::maxTools, 20);
    EXPECT_EQ(ReportCheck::maxOpenPoints, 10);
    EXPECT_EQ(ReportCheck::calloutTags(true).first(), u"Case"_s);
    EXPECT_EQ(ReportCheck::calloutTags(false).size(), 7);
}

TEST(ReportCheck, TimeWindows)
{
    EXPECT_FALSE(ReportCheck::time(std::nullopt, 0, 100));
    // The end of the window belongs to it.
    EXPECT_EQ(ReportCheck::time(100, 0, 100), 100);
    EXPECT_FALSE(ReportCheck::time(100.5, 0, 100));

    // The window from 200 to 500 is widened by 60 seconds on each side, so 140 and 560 just stay.
    // A time outside is removed, not moved to the edge, and the entry that carried it remains.
    for (const auto& [t, kept] : std::vector<std::pair<double, bool>>{{140, true}, {560, true}, {139, false}, {561, false}}) {
        ReportBlock b;
        b.kind = ReportBlock::Kind::methods;
        b.time = t;
        b.entries = std::vector<ReportEntry>{{u"a"_s, u"b"_s, QString(), t}};
        const ReportBlock c = ReportCheck::clampTimes(b, 200, 500);
        EXPECT_EQ(c.time.has_value(), kept) << t;
        EXPECT_EQ(c.entries->at(0).time.has_value(), kept) << t;
    }
}

TEST(ReportCheck, Pieces)
{
    // 4 ASCII characters are one token; each paragraph then costs 25 + 6.
    const QString text(100, u'a');
    std::vector<TranscriptParagraph> paragraphs;
    for (int minute = 0; minute < 45; ++minute)
        paragraphs.push_back({minute * 60.0, minute * 60.0 + 50, text});
    // Thirty paragraphs cost 30 * 31 = 930 and two more would still fit into 1000, so the cut
    // after the thirtieth comes from the 1800-second span, not from the budget.
    const auto bySpan = ReportCheck::pieces(paragraphs, 1000, 0, 1e9, 1800);
    ASSERT_EQ(bySpan.size(), 2u);
    EXPECT_EQ(bySpan[0].size(), 30u);  // the 31st starts 30 minutes after the first
    EXPECT_EQ(bySpan[1].front().start, 1800);

    // The budget of 62 is exactly two paragraphs, so a piece may fill it completely. The five
    // paragraphs split into 2, 2 and 1, and the one starting at 900 is outside because the end is
    // exclusive.
    const auto byBudget = ReportCheck::pieces(paragraphs, 62, 600, 900, 1800);
    ASSERT_EQ(byBudget.size(), 3u);  // paragraphs at 600, 660, …, 840: two fit a piece
    EXPECT_EQ(byBudget[0].size(), 2u);
    EXPECT_EQ(byBudget[2].size(), 1u);
    // A paragraph that is over the budget by itself still gets a piece of its own, so no text is
    // lost.
    EXPECT_EQ(ReportCheck::pieces(paragraphs, 1, 0, 120, 1800).size(), 2u);  // one over the budget alone
    EXPECT_EQ(ReportCheck::paragraphs(paragraphs, 60, 180).size(), 2u);
}

TEST(ReportCheck, MergingQuestions)
{
    // Pick texts by their measured similarity, so the test follows the thresholds.
    const QString first = u"新账号刚开始应该怎么起步才最好"_s;
    const QString near = u"新账号刚开始应该怎么起步才更好"_s;
    // If the similarity measure changes, the test stops here with a clear cause instead of failing
    // later in the merged result.
    ASSERT_GE(Slides::similarity(Slides::pairs(first), Slides::pairs(near)), 0.8);
    const QString other = u"哪个工具最适合做表格"_s;
    ASSERT_LT(Slides::similarity(Slides::pairs(first), Slides::pairs(other)), 0.8);

    const std::vector<ReportQAItem> items{
        {first, u"短"_s, {u"p1"_s}, 300, QStringList{u"起步"_s}},
        {other, u"飞书"_s, {}, std::nullopt, std::nullopt},
        {near, u"长一些的回答"_s, {u"p2"_s}, 200, QStringList{u"起步"_s, u"新手"_s}},
    };
    // The two similar questions merge although another stands between them. The first gives the
    // wording and position, the longer answer wins, the earlier time of 300 and 200 is kept, and
    // the tags are united without repeats.
    const auto merged = ReportCheck::mergeQuestions(items);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].question, first);
    EXPECT_EQ(merged[0].answer, u"长一些的回答"_s);
    // Points travel with the answer they belong to, so p1 goes away with the short answer.
    EXPECT_EQ(merged[0].points, QStringList{u"p2"_s});
    EXPECT_EQ(merged[0].time, 200);
    EXPECT_EQ(merged[0].tags, (QStringList{u"起步"_s, u"新手"_s}));

    // Tags are compared trimmed and without regard to case, and the result takes the spelling of
    // the allowed list. C isn't in that list and is dropped.
    const auto mapped = ReportCheck::mapTags(
        {{u"q"_s, u"a"_s, {}, std::nullopt, QStringList{u" a "_s, u"B"_s, u"C"_s}}}, {u"A"_s, u"B"_s});
    EXPECT_EQ(mapped[0].tags, (QStringList{u"A"_s, u"B"_s}));
    // An item keeps at most two tags, in their order.
    const auto capped = ReportCheck::mapTags(
        {{u"q"_s, u"a"_s, {}, std::nullopt, QStringList{u"A"_s, u"B"_s, u"C"_s}}}, {u"A"_s, u"B"_s, u"C"_s});
    EXPECT_EQ(capped[0].tags, (QStringList{u"A"_s, u"B"_s}));
    // With no allowed tags the item ends up with an empty list, not with nullopt.
    EXPECT_EQ(ReportCheck::mapTags({{u"q"_s, u"a"_s, {}, std::nullopt, QStringList{u"A"_s}}}, {})[0].tags, QStringList());
}

TEST(ReportCheck, Segments)
{
    const std::vector<std::pair<double, QString>> outline{{1000, u"预备问题"_s}, {2000, u"现场提问"_s}, {3000, u"最后"_s}};
    const auto item = [](const char* q, std::optional<double> t) {
        return ReportQAItem{QString::fromUtf8(q), u"a"_s, {}, t, std::nullopt};
    };
    // The number beside an item is an outline index that serves as a fallback when the item has no
    // time. A timed item goes by its time: "late" at 2500 lands in the segment starting at 2000
    // despite its index 0, and "early" at 500 goes to the first segment although it lies before
    // its start. Index 5 is past the end and becomes the last segment.
    const auto segments = ReportCheck::segments(
        outline, {{item("late", 2500), 0}, {item("untimed far", std::nullopt), 5}, {item("early", 500), 1},
                  {item("untimed", std::nullopt), 0}, {item("first", 1000), 2}, {item("mid", 2100), 1}});
    ASSERT_EQ(segments.size(), 3u);
    std::vector<QStringList> questions;
    for (const auto& s : segments) {
        QStringList q;
        for (const auto& i : s.items)
            q.push_back(i.question);
        questions.push_back(q);
    }
    // Within a segment items are sorted by time, with untimed ones at the end.
    EXPECT_EQ(questions[0], (QStringList{u"early"_s, u"first"_s, u"untimed"_s}));
    EXPECT_EQ(questions[1], (QStringList{u"mid"_s, u"late"_s}));
    EXPECT_EQ(questions[2], QStringList{u"untimed far"_s});
    EXPECT_EQ(segments[1].title, u"现场提问"_s);
    EXPECT_EQ(segments[1].start, 2000);
    EXPECT_TRUE(ReportCheck::segments({}, {{item("x", 1), 0}}).empty());
    EXPECT_EQ(ReportCheck::segments(outline, {{item("x", 2500), 0}}).size(), 1u);  // empty segments left out
}

TEST(ReportCheck, MergingToolsPointsAndCorrections)
{
    const auto tools = ReportCheck::mergeTools(
        {{u"Chat GPT"_s, u"写稿"_s, 300}, {u"chatgpt"_s, u""_s, 100}, {u"Notion"_s, u"笔记"_s, std::nullopt}}, 20);
    ASSERT_EQ(tools.size(), 2u);
    // Names are the same tool when they differ just in case and spaces. The earliest mention, at
    // 100, gives name and time, and its empty use is filled from the other one.
    EXPECT_EQ(tools[0], (ReportTool{u"chatgpt"_s, u"写稿"_s, 100}));
    EXPECT_EQ(tools[1].name, u"Notion"_s);

    std::vector<ReportTool> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({u"tool"_s + QString::number(i), u"use"_s, double(i)});
    const auto spread = ReportCheck::mergeTools(many, ReportCheck::maxTools);
    ASSERT_EQ(spread.size(), 20u);
    // Picks are spread by position * size / limit, rounded down: 2 * 30 / 20 = 3.
    EXPECT_EQ(spread[2].name, u"tool3"_s);

    std::vector<ReportOpenPoint> points;
    for (int i = 0; i < 25; ++i) {
        QString text;  // ten ideographs no other point uses
        for (int k = 0; k < 10; ++k)
            text.push_back(QChar(0x4E00 + i * 10 + k));
        points.push_back({text, double(i)});
    }
    // A limit far above the count shows that nothing merges, so the next call tests the thinning
    // alone.
    const auto kept = ReportCheck::mergeOpenPoints(points, 1000);
    ASSERT_EQ(kept.size(), 25u) << "the fixture must hold no near-duplicates";
    const auto ten = ReportCheck::mergeOpenPoints(points, ReportCheck::maxOpenPoints);
    std::vector<double> positions;
    for (const auto& p : ten)
        positions.push_back(*p.time);
    // The same spread with 25 points and ten places: 1 * 25 / 10 gives 2, 3 * 25 / 10 gives 7.
    EXPECT_EQ(positions, (std::vector<double>{0, 2, 5, 7, 10, 12, 15, 17, 20, 22}));
    EXPECT_EQ(ReportCheck::mergeOpenPoints({{u"这个还没有验证过"_s, 20}, {u"这个还没有验证过。"_s, 10}}, 10),
              (std::vector<ReportOpenPoint>{{u"这个还没有验证过。"_s, 10}}));

    // The wrong spelling is the key, compared without case, and the first correction for it wins.
    EXPECT_EQ(ReportCheck::uniqueCorrections({{u"Notion"_s, u"a"_s}, {u"notion"_s, u"b"_s}, {u"x"_s, u"y"_s}}),
              (std::vector<ReportCorrection>{{u"Notion"_s, u"a"_s}, {u"x"_s, u"y"_s}}));
    EXPECT_EQ(ReportCheck::spread(std::vector<int>{1, 2, 3, 4, 5}, 5).size(), 5u);
    // A limit of 0 returns the list unchanged, not an empty one.
    EXPECT_EQ(ReportCheck::spread(std::vector<int>{1, 2, 3, 4, 5}, 0).size(), 5u);
}

TEST(ReportCheck, SpeakerLabel)
{
    // A label may have 24 characters at most. The full-width colon is tried as well as a plain
    // colon followed by a space: in the Anna case the text before the full-width one is too long,
    // so the plain one counts, while 主持人: 说 is short enough to be taken whole. A colon inside
    // 10:30 has no space after it, and lines opening with a bracket give no label.
    struct Case {
        QString line;
        std::optional<QString> label;
    } cases[] = {
        {QString(24, u'名') + u"：你好"_s, QString(24, u'名')},
        {QString(25, u'名') + u"：你好"_s, std::nullopt},
        {u"Anna: hello, and then "_s + QString(30, u'x') + u"：more"_s, u"Anna"_s},
        {u"[00:01:02] 张三：你好"_s, std::nullopt},
        {u"【幻灯片】标题：内容"_s, std::nullopt},
        {u"会议在 10:30 开始"_s, std::nullopt},
        {u"：开头就是冒号"_s, std::nullopt},
        {u"\u3000王五\u3000：好的"_s, u"王五"_s},
        {u"主持人: 说：好"_s, u"主持人: 说"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportCheck::speakerLabel(c.line), c.label) << c.line.toStdString();
}
