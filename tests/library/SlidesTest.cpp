/*
 * Tests the slide helpers that count pairs of neighbouring characters, name image files by number
 * and time, and decide whether two texts are the same.
 */
#include "library/Slides.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(Slides, Pairs)
{
    // White space goes first, leaving abab with the pairs ab, ba and ab.
    const Slides::Pairs abab = Slides::pairs(u"ab a\nb\u3000"_s);
    EXPECT_EQ(abab.total, 3);
    EXPECT_EQ(abab.counts, (std::unordered_map<std::u32string, int>{{U"ab", 2}, {U"ba", 1}}));

    // One character makes no pair, so it counts by itself. The emoji is one entry though it takes
    // two UTF-16 units.
    const Slides::Pairs single = Slides::pairs(u" 😀 "_s);
    EXPECT_EQ(single.total, 1);
    EXPECT_EQ(single.counts, (std::unordered_map<std::u32string, int>{{U"😀", 1}}));

    EXPECT_EQ(Slides::pairs(u" \t "_s), Slides::Pairs{});
    // Case and accents count.
    EXPECT_EQ(Slides::pairs(u"Éa"_s).counts, (std::unordered_map<std::u32string, int>{{U"Éa", 1}}));
}

TEST(Slides, FileNames)
{
    const struct {
        int index;
        double time;
        QString name;
    } cases[] = {
        {7, 3725.6, u"0007_01-02-05.jpg"_s},
        {12, 59.999, u"0012_00-00-59.jpg"_s},
        {1, -4, u"0001_00-00-00.jpg"_s},
        {3, 100 * 3600 + 1, u"0003_100-00-01.jpg"_s},  // hours are not wrapped at 24
        {12345, 0, u"12345_00-00-00.jpg"_s},
    };
    // Time is cut to whole seconds: 3725.6 is 1 hour, 2 minutes and 5 seconds. A negative time
    // becomes zero, and the number is padded to four digits but not shortened.
    for (const auto& c : cases) {
        EXPECT_EQ(Slides::fileName(c.index, c.time), c.name);
        EXPECT_TRUE(Slides::isFileName(c.name)) << c.name.toStdString();
    }
    for (const QString& other : {u"slides.json"_s, u"../0001_00-00-00.jpg"_s, u"0001_00-00-00.jpg.png"_s,
                                 u"001_00-00-00.jpg"_s, u"0001_00-60-00.jpg"_s, u"report"_s, u""_s})
        EXPECT_FALSE(Slides::isFileName(other)) << other.toStdString();
}

// Equal text is not enough: 11 matching letters still give false, as do two empty strings. One
// mark added to 14 characters is tolerated.
TEST(Slides, SameTextNeedsTwelveScalarsAndNinetyPercent)
{
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {u"abcdefghijk"_s, u"abcdefghijk"_s, false},              // 11 scalars
        {u"abcdefghijkl"_s, u"abcd efgh\nijkl"_s, true},          // 12, white space left out
        {u""_s, u""_s, false},
        {u"三层笔记法：结论、观点、方法"_s, u"三层笔记法：结论、观点、方法！"_s, true},
        {u"Three layers of notes"_s, u"Four kinds of questions"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Slides::isSameText(c.a, c.b), c.same) << c.a.toStdString() << " / " << c.b.toStdString();
}
