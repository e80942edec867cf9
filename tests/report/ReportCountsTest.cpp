/*
 * Checks the word tools and the correction of counts in titles. ReportCounts::fix compares the
 * number in a title with how many things the block really lists and rewrites the number when it
 * clearly refers to that list. The tests build a report with one chapter, run it through the fix
 * and compare the title that comes out. The cases that must stay unchanged matter as much as the
 * others, since a wrong rewrite would damage a good title.
 */
#include "report/ReportCounts.h"
#include "vocabulary/ReportWords.h"

#include "support/TempHome.h"
#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = ReportBlock::Kind;

// The listed things sit in items for steps and in entries for the other kinds built here, so the
// count has to be put where the fix will look for it.
ReportBlock block(Kind kind, const QString& title, int count, const QString& unit = {})
{
    ReportBlock b;
    b.kind = kind;
    b.title = title;
    b.unit = unit;
    if (kind == ReportBlock::Kind::steps)
        for (int i = 0; i < count; ++i)
            b.items.push_back(u"item"_s);
    else
        b.entries = std::vector<ReportEntry>(size_t(count), ReportEntry{u"l"_s, u"t"_s, QString(), std::nullopt});
    return b;
}

Report oneChapter(const QString& title, std::vector<ReportBlock> blocks)
{
    Report r;
    r.chapters = {{u"s1"_s, title, title, 0, 60, {}, std::move(blocks)}};
    return r;
}

}  // namespace

TEST(ReportWords, Words)
{
    // Stop words, two-character words and plain numbers are left out, while a word that mixes
    // letters and digits stays whole, as in GPT-4o.
    EXPECT_EQ(ReportWords::latinWords(u"用 ChatGPT 和 GPT-4o 写 SEO 文案，the end，3D 和 AI，2024 年，Thanks"_s),
              (QStringList{u"ChatGPT"_s, u"GPT-4o"_s, u"SEO"_s, u"end"_s}));
    // The closing dot is cut from "e.g." but a closing plus belongs to the word.
    EXPECT_EQ(ReportWords::latinWords(u"比如 e.g. 这样，Web3 和 A1+"_s), (QStringList{u"e.g"_s, u"Web3"_s, u"A1+"_s}));
    EXPECT_EQ(ReportWords::stopWords().size(), 59);

    TempHome home;
    writeFile(home.path(u"words"_s), "light\nApple\n\nwi-fi\n");
    const QSet<QString> words = ReportWords::readWordList(home.path(u"words"_s));
    // The lookup ignores case on both sides. Wi-Fi isn't common although its line is in the file,
    // because a word with anything but letters in it is refused.
    EXPECT_TRUE(ReportWords::isCommonWord(u"Light"_s, words));
    EXPECT_TRUE(ReportWords::isCommonWord(u"apple"_s, words));
    for (const QString& w : {u"Wi-Fi"_s, u"iPhone15"_s, u""_s, u"light "_s})
        EXPECT_FALSE(ReportWords::isCommonWord(w, words)) << w.toStdString();
    // A missing file gives an empty set, not an error.
    EXPECT_TRUE(ReportWords::readWordList(home.path(u"missing"_s)).isEmpty());

    EXPECT_EQ(ReportWords::asciiKey(u"Chat GPT-4"_s), u"chatgpt4"_s);
    EXPECT_EQ(ReportWords::asciiKey(u"飞书"_s), QString());
    EXPECT_EQ(ReportWords::editDistance(QString(), u"abc"_s), 3);
    EXPECT_EQ(ReportWords::editDistance(u"kitten"_s, u"mitten"_s), 1);
    // The distance counts characters, not UTF-8 bytes, of which these two differ in more than one.
    EXPECT_EQ(ReportWords::editDistance(u"飞数"_s, u"飞书"_s), 1);

    // Text without ASCII letters or digits has an empty key, so 欧拉奇 and Orlatch can't be compared
    // letter by letter; such pairs count as near.
    struct Near {
        QString wrong, right;
        bool near;
    } cases[] = {
        {u"Tolyfe"_s, u"Toolify"_s, true}, {u"Notion"_s, u"Figma"_s, false}, {u"abc"_s, u"xyz"_s, false},
        {u"欧拉奇"_s, u"Orlatch"_s, true}, {u"…"_s, u"Notion"_s, true},      {u"abc"_s, u"abd"_s, true},
    };
    for (const Near& c : cases)
        EXPECT_EQ(ReportWords::isNearSpelling(c.wrong, c.right), c.near) << c.wrong.toStdString();

    // Pairs are formed after everything that isn't a Han character is skipped, so 词 and 法 become
    // neighbours across the 11. A single character makes no pair.
    EXPECT_EQ(ReportWords::hanBigrams(u"找词 11 法"_s), (QSet<QString>{u"找词"_s, u"词法"_s}));
    EXPECT_TRUE(ReportWords::hanBigrams(u"找 abc"_s).isEmpty());
    EXPECT_EQ(ReportWords::hanBigrams(u"找abc词"_s), QSet<QString>{u"找词"_s});
}

TEST(ReportCounts, BlockTitles)
{
    // The new number keeps the style of the old one: 十二 becomes 十五 for 15 items, but 23 items are
    // written in digits. 两 stays when the count is 2 and becomes 三 for 3. "5 个人" stays because
    // people aren't what the block lists.
    struct Case {
        Kind kind;
        QString title;
        int count;
        QString fixed;
    } cases[] = {
        {Kind::methods, u"找词 11 法"_s, 9, u"找词 9 法"_s},
        {Kind::methods, u"找词 11 法"_s, 11, u"找词 11 法"_s},
        {Kind::steps, u"三个步骤"_s, 4, u"四个步骤"_s},
        {Kind::steps, u"两大原则"_s, 2, u"两大原则"_s},
        {Kind::steps, u"两大原则"_s, 3, u"三大原则"_s},
        {Kind::steps, u"十二种做法"_s, 15, u"十五种做法"_s},
        {Kind::steps, u"十二种做法"_s, 23, u"23种做法"_s},
        {Kind::steps, u"5 个冷启动策略"_s, 6, u"6 个冷启动策略"_s},
        {Kind::steps, u"5 个人"_s, 6, u"5 个人"_s},
        {Kind::steps, u"7 Ways to grow"_s, 5, u"5 Ways to grow"_s},
        {Kind::steps, u"7ways to grow"_s, 5, u"7ways to grow"_s},
        // Only whole numbers count, a numeral inside a word is no count, and nothing listed changes nothing.
        {Kind::steps, u"3 steps"_s, 0, u"3 steps"_s},
        {Kind::steps, u"100 ways to grow"_s, 5, u"100 ways to grow"_s},
        {Kind::steps, u"1.5 steps"_s, 5, u"1.5 steps"_s},
        {Kind::steps, u"123 种方法"_s, 5, u"123 种方法"_s},
        {Kind::steps, u"统一大方向"_s, 3, u"统一大方向"_s},
        {Kind::steps, u"每一步都算数"_s, 3, u"每一步都算数"_s},
        {Kind::steps, u"第一步：三个步骤"_s, 4, u"第一步：四个步骤"_s},
        {Kind::steps, u"一百二十种做法"_s, 4, u"一百二十种做法"_s},
    };
    for (const Case& c : cases) {
        const Report fixed = ReportCounts::fix(oneChapter(u"章"_s, {block(c.kind, c.title, c.count)}));
        EXPECT_EQ(fixed.chapters[0].blocks[0].title, c.fixed) << c.title.toStdString() << " " << c.count;
    }
    // A quote isn't a kind that lists things, so its number is left alone.
    ReportBlock quote;
    quote.kind = Kind::quote;
    quote.title = u"3 个方法"_s;
    EXPECT_EQ(ReportCounts::fix(oneChapter(u"章"_s, {quote})).chapters[0].blocks[0].title, u"3 个方法"_s);

    // 十 alone is 10, a digit after it is added and one before it multiplies: 三十五 is 3 * 10 + 5 =
    // 35. Digits in a row without 十 and a doubled 十 are refused.
    const std::pair<QString, std::optional<qint64>> numbers[] = {
        {u"十"_s, 10}, {u"十二"_s, 12}, {u"二十"_s, 20}, {u"三十五"_s, 35}, {u"两"_s, 2}, {u"+7"_s, 7},
        {u"十十"_s, std::nullopt}, {u"一二三"_s, std::nullopt}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ReportCounts::parseCount(text), value) << text.toStdString();
}

TEST(ReportCounts, ChapterTitles)
{
    const auto fixedTitle = [](const QString& title, std::vector<ReportBlock> blocks) {
        return ReportCounts::fix(oneChapter(title, std::move(blocks))).chapters[0].title;
    };
    EXPECT_EQ(fixedTitle(u"找词：11 种方法"_s, {block(Kind::methods, u"找词"_s, 12, u"种找词方法"_s)}), u"找词：12 种方法"_s);
    // Nothing in the block's title or unit appears in this chapter title, so its 3 stays. In the
    // next case both share 找词方法 and the 3 becomes 5.
    EXPECT_EQ(fixedTitle(u"避坑：3 大误区"_s, {block(Kind::methods, u"找词方法"_s, 5, u"个渠道"_s)}), u"避坑：3 大误区"_s);
    EXPECT_EQ(fixedTitle(u"找词方法：3 大招"_s, {block(Kind::methods, u"找词方法"_s, 5, u"个渠道"_s)}), u"找词方法：5 大招"_s);
    // With two listing blocks of 5 and 4 it isn't clear which one the title counts, so 11 stays;
    // their sum of 9 isn't used either.
    EXPECT_EQ(fixedTitle(u"找词：11 种方法"_s, {block(Kind::methods, u"a"_s, 5, u"种"_s), block(Kind::methods, u"b"_s, 4, u"种"_s)}),
              u"找词：11 种方法"_s);
    EXPECT_EQ(fixedTitle(u"找词：11 种方法"_s, {block(Kind::methods, u"a"_s, 2, u"种"_s)}), u"找词：11 种方法"_s);
}
