/*
 * Checks the rules that bring report blocks into a fixed form: exact kind texts, matching free
 * tags to a fixed list, and a tidy pass that converts, limits and retags callouts. The tidy tests
 * build blocks with the block() helper, first compare the order of kinds, then look at single
 * fields. The last test checks how question items are counted over groups and segments.
 */
#include "report/ReportChapter.h"
#include "report/ReportQA.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = ReportBlock::Kind;

// A tag left at nullopt means no tag at all, which isn't the same as an empty one.
ReportBlock block(Kind kind, const QString& title = {}, std::optional<QString> tag = std::nullopt)
{
    ReportBlock b;
    b.kind = kind;
    b.title = title;
    // The text repeats the title, so blocks with different titles stay distinguishable even after
    // tidy clears a title.
    b.text = u"正文 "_s + title;
    b.tag = std::move(tag);
    return b;
}

std::vector<Kind> kinds(const std::vector<ReportBlock>& blocks)
{
    std::vector<Kind> out;
    for (const ReportBlock& b : blocks)
        out.push_back(b.kind);
    return out;
}

}  // namespace

TEST(ReportBlock, KindTexts)
{
    // The trip there and back covers the whole kind list, so a kind added without a text of its
    // own fails here.
    for (const Kind kind : ReportBlock::allKinds)
        EXPECT_EQ(ReportBlock::kindFromText(ReportBlock::kindText(kind)), kind);
    EXPECT_EQ(ReportBlock::kindText(Kind::calculator), u"calculator"_s);
    // Reading a kind is exact: case isn't folded and spaces aren't trimmed.
    for (const QString& text : {u"Points"_s, u"CALLOUT"_s, u" quote"_s, u""_s, u"chart"_s})
        EXPECT_FALSE(ReportBlock::kindFromText(text)) << text.toStdString();
}

// An empty string is contained in any tag, so blank input has to be turned away before the
// containing checks, or it would match the first tag.
TEST(ReportBlock, MatchTag)
{
    const QStringList zh = ReportBlock::calloutTags(false);
    const QStringList en = ReportBlock::calloutTags(true);
    struct Case {
        QString tag;
        // A reference, so the two lists have to outlive the cases.
        const QStringList& tags;
        std::optional<QString> match;
    };
    const Case cases[] = {
        {u" 重点\t"_s, zh, u"重点"_s},
        {u"KEY POINT"_s, en, u"Key point"_s},
        {u"案例：一家店"_s, zh, u"案例"_s},     // the text holds a tag
        {u"实验"_s, zh, u"实验成功"_s},          // a tag holds the text; the first one wins
        {u"work"_s, en, u"Didn't work"_s},      // containing is case sensitive: not "Worked"
        {u"Worked well"_s, en, u"Worked"_s},
        {u"总结"_s, zh, std::nullopt},
        {u"  "_s, zh, std::nullopt},
        {u""_s, en, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportBlock::matchTag(c.tag, c.tags), c.match) << c.tag.toStdString();
}

TEST(ReportBlock, TidyKeepsTwoCalloutsWithFixedTags)
{
    const std::vector<ReportBlock> blocks = {
        block(Kind::insight, u"反思一下这件事"_s),
        block(Kind::points, u"要点"_s),
        block(Kind::callout, u"留着的标题"_s, u"完全无关"_s),
        block(Kind::callout, u"三"_s, u"提醒"_s),
        block(Kind::warning, u"提醒"_s),
        block(Kind::table, u"表"_s),
        block(Kind::callout, u"五"_s),
    };
    // Insight and warning count as callouts, which puts five at positions 0, 2, 3, 4 and 6. The
    // first two stay and the other three go; points and table keep their places between them.
    const auto tidied = ReportBlock::tidy(blocks, false);
    ASSERT_EQ(kinds(tidied), (std::vector{Kind::callout, Kind::points, Kind::callout, Kind::table}));

    // The converted insight takes the tag 反思 found in its wording and loses its title. A callout
    // whose tag matches nothing falls back to 重点 and keeps its title.
    EXPECT_EQ(tidied[0].title, u""_s);
    EXPECT_EQ(tidied[0].tag, u"反思"_s);
    EXPECT_EQ(tidied[0].text, blocks[0].text);
    EXPECT_EQ(tidied[1], blocks[1]);
    EXPECT_EQ(tidied[2].title, u"留着的标题"_s);
    EXPECT_EQ(tidied[2].tag, u"重点"_s);
    EXPECT_EQ(tidied[3], blocks[5]);
}

TEST(ReportBlock, TidyKeepsTheFirstQuoteAndSettlesEnglishTags)
{
    const std::vector<ReportBlock> blocks = {
        block(Kind::quote, u"一"_s),
        block(Kind::callout, {}, u"heads-up"_s),
        block(Kind::quote, u"二"_s),
        block(Kind::callout, {}, std::nullopt),
        block(Kind::steps),
    };
    // The second quote is dropped, and quotes don't use up the two callout places. A matched tag
    // takes the spelling of the list, so heads-up becomes Heads-up, and a missing tag becomes Key
    // point.
    const auto tidied = ReportBlock::tidy(blocks, true);
    ASSERT_EQ(kinds(tidied), (std::vector{Kind::quote, Kind::callout, Kind::callout, Kind::steps}));
    EXPECT_EQ(tidied[0], blocks[0]);
    EXPECT_EQ(tidied[1].tag, u"Heads-up"_s);
    EXPECT_EQ(tidied[2].tag, u"Key point"_s);
    EXPECT_TRUE(ReportBlock::tidy({}, true).empty());
}

TEST(ReportQA, ItemCount)
{
    const ReportQAItem item{u"问"_s, u"答"_s, {}, {}, {}};
    const auto items = [&](size_t n) { return std::vector<ReportQAItem>(n, item); };

    ReportQA qa{0, {{u"a"_s, items(2)}, {u"b"_s, items(1)}}, std::nullopt, std::nullopt};
    EXPECT_EQ(qa.itemCount(), 3);

    qa.groups.clear();
    qa.segments = std::vector<ReportQASegment>{{u"一"_s, 0, items(4)}, {u"二"_s, 10, {}}, {u"三"_s, 20, items(2)}};
    EXPECT_EQ(qa.itemCount(), 6);

    // Groups and segments are added together: 1 + (4 + 0 + 2) = 7.
    qa.groups = {{u"a"_s, items(1)}};
    EXPECT_EQ(qa.itemCount(), 7);
}
