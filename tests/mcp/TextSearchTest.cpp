/*
 * Checks how transcript paragraphs are joined into passages for the search, at which second of a
 * passage a query is placed, and how a long text is cut down to an excerpt around a match.
 */
#include "mcp/Passages.h"
#include "mcp/Tools.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(Passages, MadeFromTheFileWithItsIdAndSpeakers)
{
    AIReadFile f;
    f.id = u"r1"_s;
    const auto a = std::optional<QString>(u"A"_s);
    f.paragraphs = {{0, 30, a, u" one "_s}, {30, 59, a, u"two"_s}, {59, 61, std::nullopt, u"three"_s},
                    {61, 62, a, u"four"_s}};
    // The first three paragraphs join into one passage of 61 seconds and the fourth starts
    // another. A speaker is written when it changes, and again at the start of a new passage.
    const std::vector<Passage> p = Passages::make(f);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], (Passage{u"r1"_s, 0, 61, u"A: one two three"_s, {}}));
    EXPECT_EQ(p[0].lines, (std::vector<std::pair<double, QString>>{{0, u"A: one"_s}, {30, u"two"_s}, {59, u"three"_s}}));
    EXPECT_EQ(p[1].text, u"A: four"_s);
    EXPECT_EQ(p[1].lines.front().first, 61);
}

TEST(Passages, HitTime)
{
    Passage p{u"r"_s, 10, 40, u"A: hello there B: apples"_s, {{10, u"A: hello there"_s}, {25, u"B: apples"_s}}};
    EXPECT_EQ(p.hitTime(u"apple apples"_s), 25);
    EXPECT_EQ(p.hitTime(u"b"_s), 25);  // the speaker's name counts
    // No line holds the word, so the passage's own start, 10, is used.
    EXPECT_EQ(p.hitTime(u"title-only"_s), 10);
    EXPECT_EQ(p.hitTime(u"the"_s), 10);
}

TEST(Tools, Excerpt)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += i == 1000 ? u'Z' : u'.';
    // The cut keeps 300 of the 900 characters before the match at 1000, so it runs from 700 to
    // 1600 with an ellipsis at both ends.
    const QString middle = Tools::excerpt(text, u"z"_s, 900);
    EXPECT_TRUE(middle.startsWith(u'\u2026'));
    EXPECT_TRUE(middle.endsWith(u'\u2026'));
    EXPECT_EQ(middle.size(), 902);
    EXPECT_EQ(middle.indexOf(u'Z'), 1 + 300);  // starts at character 700

    QString early = text;
    early[1000] = u'.';
    early[100] = u'Z';
    const QString head = Tools::excerpt(early, u"missing z"_s, 900);  // the first token found decides
    EXPECT_FALSE(head.startsWith(u'\u2026'));
    EXPECT_EQ(head.indexOf(u'Z'), 100);
    EXPECT_EQ(Tools::excerpt(early, u"nothing"_s, 900), early.left(900) + u'\u2026');

    EXPECT_EQ(Tools::excerpt(u"short text"_s, u"text"_s, 900), u"short text"_s);
    // Characters, not code units: an emoji never splits, accents fold.
    const QString emoji = u"😀😀😀Café😀😀"_s;
    EXPECT_EQ(Tools::excerpt(emoji, u"cafe"_s, 3), u"\u2026😀Ca\u2026"_s);
}
