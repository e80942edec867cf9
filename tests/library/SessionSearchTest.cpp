/*
 * Checks the text search: where a query hits within paragraphs, whether a text holds all the words
 * of a query, the excerpt around a hit, and the time a summary line refers to. Comparison ignores
 * case and accents, but hits are given as a paragraph index with an offset and length into the
 * unchanged text. The time comes from a clock in brackets if there is one, and otherwise from the
 * paragraph that shares the most words with the line.
 */
#include "library/SessionSearch.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

// GoogleTest finds this printer through the namespace of FindHit, so it must not move into an
// unnamed namespace.
void PrintTo(const FindHit& h, std::ostream* os)
{
    *os << '{' << h.paragraph << ", {" << h.range.offset << ", " << h.range.length << "}}";
}

TEST(SessionSearch, HitsIgnoreCaseAndAccents)
{
    // Hits need not start a word: "plain" holds "ai" at index 2.
    EXPECT_EQ(SessionSearch::hits(u"ai"_s, {u"AI and Ái"_s, u"plain"_s}),
              (std::vector<FindHit>{{0, {0, 2}}, {0, {7, 2}}, {1, {2, 2}}}));
    EXPECT_EQ(SessionSearch::hits(u"É"_s, {u"cafe"_s}), (std::vector<FindHit>{{0, {3, 1}}}));
    // Hits don't overlap. After the one at 0 the search goes on at 2, so four letters give two
    // hits, not three.
    EXPECT_EQ(SessionSearch::hits(u"aa"_s, {u"aaaa"_s}), (std::vector<FindHit>{{0, {0, 2}}, {0, {2, 2}}}));
    // An empty paragraph has no hits but still counts, so those in "xx" carry index 2.
    EXPECT_EQ(SessionSearch::hits(u"x"_s, {u"a"_s, u""_s, u"xx"_s}), (std::vector<FindHit>{{2, {0, 1}}, {2, {1, 1}}}));
    for (const QString& empty : {u""_s, u"   "_s, u"\t\u3000"_s})
        EXPECT_TRUE(SessionSearch::hits(empty, {u"a b\tc"_s}).empty());
    // The query is trimmed of spaces only.
    EXPECT_EQ(SessionSearch::hits(u"  b \t"_s, {u"abc"_s}), (std::vector<FindHit>{{0, {1, 1}}}));
}

TEST(SessionSearch, HitsAreUtf16RangesIntoTheOriginal)
{
    // The emoji takes two UTF-16 units, so the word starts at 2 although only one character stands
    // before it.
    EXPECT_EQ(SessionSearch::hits(u"word"_s, {u"😀word"_s}), (std::vector<FindHit>{{0, {2, 4}}}));
    // Decomposed accents are part of the character they sit on.
    EXPECT_EQ(SessionSearch::hits(u"cafe"_s, {u"Cafe\u0301 ok"_s}), (std::vector<FindHit>{{0, {0, 5}}}));
    // The length is that of the text found, 1, and not that of the query, which is 2.
    EXPECT_EQ(SessionSearch::hits(u"e\u0301"_s, {u"caf\u00e9"_s}), (std::vector<FindHit>{{0, {3, 1}}}));
    // Full folding: ß is "ss".
    EXPECT_EQ(SessionSearch::hits(u"STRASSE"_s, {u"die Straße"_s}), (std::vector<FindHit>{{0, {4, 6}}}));
}

TEST(SessionSearch, HitsDoNotFoldWidthOrSplitCharacters)
{
    EXPECT_TRUE(SessionSearch::hits(u"ａ"_s, {u"a"_s}).empty());
    EXPECT_TRUE(SessionSearch::hits(u"A"_s, {u"ＡＢ"_s}).empty());
    // Half of a flag or of a Hangul syllable is not a match.
    EXPECT_TRUE(SessionSearch::hits(u"🇺"_s, {u"🇺🇸"_s}).empty());
    // Decomposed, the second syllable begins with the same letters as the first, so comparing code
    // points alone would find a hit. A match has to end where a character ends.
    EXPECT_TRUE(SessionSearch::hits(u"가"_s, {u"각"_s}).empty());
    EXPECT_EQ(SessionSearch::hits(u"中文"_s, {u"说中文吧，中文"_s}), (std::vector<FindHit>{{0, {1, 2}}, {0, {5, 2}}}));
}

TEST(SessionSearch, FirstHit)
{
    const std::vector<FindHit> hits{{1, {0, 1}}, {1, {3, 1}}, {4, {0, 1}}};
    // The result is an index into hits, not a paragraph: the first hit in the given paragraph or
    // later. From paragraph 2 the next hit lies in 4, which is index 2; after 4 there is none.
    const std::pair<qsizetype, std::optional<size_t>> cases[] = {{0, 0}, {1, 0}, {2, 2}, {4, 2}, {5, std::nullopt}};
    for (const auto& [paragraph, expected] : cases)
        EXPECT_EQ(SessionSearch::firstHit(paragraph, hits), expected) << paragraph;
    EXPECT_EQ(SessionSearch::firstHit(0, {}), std::nullopt);
}

TEST(SessionSearch, Matches)
{
    // Each word of the query must occur, in whatever order. A blank query has no word that could
    // fail, so it matches even an empty text.
    EXPECT_TRUE(SessionSearch::matches(u"deep  learning"_s, u"Learning is deep"_s));
    EXPECT_FALSE(SessionSearch::matches(u"deep  learning"_s, u"deep sea"_s));
    EXPECT_TRUE(SessionSearch::matches(u""_s, u"anything"_s));
    EXPECT_TRUE(SessionSearch::matches(u" \n\t"_s, u""_s));
    EXPECT_TRUE(SessionSearch::matches(u"resume\nNAIVE"_s, u"Naïve résumé"_s));
    EXPECT_FALSE(SessionSearch::matches(u"a"_s, u""_s));
}

TEST(SessionSearch, Snippet)
{
    // 100 characters, the word at character 50, a line break inside the excerpt: the cut
    // inside the first run of a's moves to the run's end, the one inside the word holding
    // the hit stays where it is.
    QString text = QString(50, u'a') + u"word"_s + QString(46, u'b');
    text[40] = u'\n';
    // The excerpt reaches 14 characters to each side of the hit. On the left that is index 36,
    // which moves on to the line break at 40, shown as a space.
    EXPECT_EQ(SessionSearch::snippet(u"WORD other"_s, text), u"… aaaaaaaaa"_s + u"word"_s + QString(14, u'b') + u"…"_s);

    const QString early = u"abcword and then quite a long tail"_s;
    EXPECT_EQ(SessionSearch::snippet(u"word"_s, early), u"abcword and then …"_s) << "no word cut";
    // Fourteen characters back fall inside "talked" and fourteen on fall inside "numbers", so both
    // ends move inward to whole words.
    EXPECT_EQ(SessionSearch::snippet(u"budget"_s, u"Last week the whole group talked about our budget because the numbers came late"_s),
              u"… about our budget because the …"_s);
    EXPECT_EQ(SessionSearch::snippet(u"word"_s, u"a word"_s, 2), u"a word"_s);
    EXPECT_EQ(SessionSearch::snippet(u"wörd"_s, u"xx word yy"_s, 1), u"… word …"_s);
    // The radius counts characters, not UTF-16 units.
    EXPECT_EQ(SessionSearch::snippet(u"x"_s, u"😀😀😀x😀😀"_s, 2), u"…😀😀x😀😀"_s);
    EXPECT_EQ(SessionSearch::snippet(u"  "_s, text), std::nullopt);
    // The text does hold "word", but the excerpt is looked up by the first word of the query, and
    // "missing" is not there.
    EXPECT_EQ(SessionSearch::snippet(u"missing word"_s, text), std::nullopt);
}

TEST(SessionSearch, TimeFromClock)
{
    EXPECT_EQ(SessionSearch::time(u"[1:02:03] Budget"_s, {}), 3723);
    // Minutes above 59 are accepted: 75 * 60 = 4500. The clock wins although the words fit the
    // paragraph at 0.
    EXPECT_EQ(SessionSearch::time(u"*[0:75:00] Intro*"_s, {{0, 5, u"Intro"_s}}), 4500);
    EXPECT_EQ(SessionSearch::time(u"see [12:00:01](kest-seek:43201) and [0:00:05]"_s, {}), 43201);
}

TEST(SessionSearch, TimeFromQuotedWords)
{
    const std::vector<TranscriptParagraph> paragraphs{{0, 10, u"今天我们先讨论预算的问题"_s},
                                                      {10, 20, u"然后讨论招聘计划和时间表"_s},
                                                      {20, 30, u"招聘计划要在三月前定下来"_s}};
    // Both later paragraphs hold the bold words, and the rest of the line settles it for the one
    // that starts at 20.
    EXPECT_EQ(SessionSearch::time(u"- **招聘计划**：三月前定下来。"_s, paragraphs), 20);
    // The number in the link target is not taken for a time. Without a clock in brackets the words
    // decide, and they lead to the paragraph at 0.
    EXPECT_EQ(SessionSearch::time(u"[讨论预算](kest-seek:3)的问题"_s, paragraphs), 0);
    // Equal overlap keeps the earlier paragraph.
    EXPECT_EQ(SessionSearch::time(u"招聘计划吗"_s, paragraphs), 10);
    EXPECT_EQ(SessionSearch::time(u"OK."_s, paragraphs), std::nullopt);
    EXPECT_EQ(SessionSearch::time(u"完全无关的一句话"_s, paragraphs), std::nullopt);
    EXPECT_EQ(SessionSearch::time(u"招聘计划"_s, {}), std::nullopt);
}
