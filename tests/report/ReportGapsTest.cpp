/*
 * Checks how terms of a transcript, numbers and names, are found missing from a written report,
 * and when a refilled report may replace the old one. Small in-memory paragraphs and blocks go in,
 * and the tests compare exact terms, surrounding text and verdicts. Matching rests on a squeezed
 * form of the text, so spacing, case and punctuation do not make a term count as missing.
 */
#include "report/ReportGaps.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

ReportBlock points(const QString& title, QStringList items)
{
    ReportBlock b;
    b.title = title;
    b.items = std::move(items);
    return b;
}

QStringList terms(const std::vector<ReportGap>& gaps)
{
    QStringList out;
    for (const ReportGap& g : gaps)
        out << g.term;
    return out;
}

}  // namespace

TEST(ReportGaps, Numbers)
{
    // Grouping commas go and a percent sign stays. The lone digit 7 is dropped while 12 is kept,
    // digits joined to Latin letters do not count, and repeats stay in the list.
    const std::pair<QString, QStringList> cases[] = {
        {u"赚了 1,000 美元，35% 的人，3.5 倍，7 个，12 次"_s, {u"1000"_s, u"35%"_s, u"3.5"_s, u"12"_s}},
        {u"GPT4 和 B2.0 还有 v1.5"_s, {}},
        {u"2024 年 2024 年"_s, {u"2024"_s, u"2024"_s}},
    };
    for (const auto& [text, numbers] : cases)
        EXPECT_EQ(ReportGaps::numbers(text), numbers) << text.toStdString();
}

TEST(ReportGaps, Find)
{
    const std::vector<TranscriptParagraph> paragraphs = {
        {0, 10, u"第一个月收入 1,000 美元，转化率 35%，我用 Notion 和 chat gpt，还有 notion"_s},
        {10, 20, u"【幻灯片】Figma 99 元"_s},
        {20, 30, u"后来用 Midjorney 画图，3.5 倍，12 个客户，Zapier"_s},
    };
    const QString written = u"收入 1000 美元\nChatGPT 很好用\nMidjourney"_s;
    // The written text covers 1,000 as 1000, and the correction pair turns the misheard name into
    // one it holds. The second, lower-case notion adds no second gap.
    const auto gaps = ReportGaps::find(paragraphs, written, {{u"midjorney"_s, u"Midjourney"_s}});
    // Per paragraph numbers first, then names; slide lines never count.
    EXPECT_EQ(terms(gaps), (QStringList{u"35%"_s, u"Notion"_s, u"3.5"_s, u"12"_s, u"Zapier"_s}));
    EXPECT_EQ(gaps[0].context, u"第一个月收入 1,000 美元，转化率 35%，我用 Notion 和 chat gpt，还有 notion"_s);
    // A term that does not occur as written takes the first 80 characters.
    const QString longText = QString(100, u'字') + u"1,000"_s;
    const auto missing = ReportGaps::find({{0, 1, longText}}, QString(), {});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].context, QString(80, u'字'));
    // Forty characters are kept on each side of the term, and the space next to it is one of them,
    // which leaves 39 letters.
    const auto around = ReportGaps::context(u"X1"_s, QString(50, u'a') + u" X1 "_s + QString(50, u'b'), 40);
    EXPECT_EQ(around, QString(39, u'a') + u" X1 "_s + QString(39, u'b'));
}

TEST(ReportGaps, TextAndAcceptance)
{
    ReportBlock methods;
    methods.kind = ReportBlock::Kind::methods;
    methods.title = u"方法"_s;
    methods.entries = std::vector<ReportEntry>{{u"看站"_s, u"t"_s, QString(), std::nullopt}};
    ReportBlock table;
    table.kind = ReportBlock::Kind::table;
    table.header = {u"列"_s};
    table.rows = {{u"格"_s}};
    // Each text takes a line of its own, and empty titles or details leave no blank line.
    EXPECT_EQ(ReportGaps::text({methods, table, points(QString(), {u"a"_s})}), u"方法\n看站\nt\n列\n格\na"_s);

    // A refill must keep the number of blocks and may not lose text.
    const std::vector<ReportBlock> old = {points(u"t"_s, {u"一句话"_s}), points(u"u"_s, {})};
    struct Case {
        std::vector<ReportBlock> filled;
        bool accepted;
    } cases[] = {
        {{}, false},
        {{points(u"t"_s, {u"一句话，加 35%"_s})}, false},                        // a block fewer
        {{points(u"t"_s, {u"一"_s}), points(u"u"_s, {})}, false},                 // less text
        {{points(u"t"_s, {u"一句话 35%"_s}), points(u"u"_s, {})}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportGaps::accepts(old, c.filled), c.accepted);
    EXPECT_EQ(ReportGaps::squeezed(u"Chat GPT, 1,000\t"_s), u"chatgpt1000"_s);
}
