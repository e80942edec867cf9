#include "library/Replace.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(Replace, Variants)
{
    EXPECT_EQ(Replace::variants(u"A、bb ，; abc\n"_s), (QStringList{u"abc"_s, u"bb"_s, u"A"_s}));
    EXPECT_EQ(Replace::variants(u"ab;cd；x\n\u3000yz\t"_s), (QStringList{u"ab"_s, u"cd"_s, u"yz"_s, u"x"_s}));
    // Lengths are counted in characters.
    EXPECT_EQ(Replace::variants(u"😀😀,abc"_s), (QStringList{u"abc"_s, u"😀😀"_s}));
    EXPECT_TRUE(Replace::variants(u" 、,\n；"_s).isEmpty());
}

TEST(Replace, ApplyLongestFirstIgnoringCaseOnly)
{
    const struct {
        QString find, replacement, text, expected;
    } cases[] = {
        {u"ab, a"_s, u"x"_s, u"ab a"_s, u"x x"_s},
        {u"deep seek"_s, u"DeepSeek"_s, u"Deep Seek and DEEP SEEK"_s, u"DeepSeek and DeepSeek"_s},
        {u"Cafe"_s, u"Café"_s, u"café cafe"_s, u"café Café"_s},
        {u"e\u0301t\u00e9"_s, u"summer"_s, u"\u00e9te\u0301!"_s, u"summer!"_s},  // canonically equal spellings
        {u"a"_s, u"$1\\"_s, u"bab"_s, u"b$1\\b"_s},                              // inserted literally
        {u"、"_s, u"x"_s, u"ab"_s, u"ab"_s},
        {u"e"_s, u"x"_s, u"e\u0301e"_s, u"e\u0301x"_s},  // accents count here
        {u"too lazy"_s, u"school visit"_s, u"Too lazy, TOO LAZY, too Lazy"_s,
         u"School visit, SCHOOL VISIT, school visit"_s},  // a lower-case fix takes the capitals
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace::apply(c.find, c.replacement, c.text), c.expected) << c.find.toStdString();
}

TEST(Replace, ApplyNeverRescansWhatItInserted)
{
    // Sequential passes would turn the first fix into "ChatChatGPT".
    EXPECT_EQ(Replace::apply(u"chat gpt, gpt"_s, u"ChatGPT"_s, u"chat gpt or gpt"_s), u"ChatGPT or ChatGPT"_s);
    EXPECT_EQ(Replace::apply(u"chat gpt、chat"_s, u"ChatGPT"_s, u"Chat GPT, chat"_s), u"ChatGPT, ChatGPT"_s);
    // Nor joins text across a replacement: "a" + "b" left around a replaced "xy" is no "ab".
    EXPECT_EQ(Replace::apply(u"xy, ab"_s, u""_s, u"axyb"_s), u"ab"_s);
    EXPECT_EQ(Replace::count(u"xy, ab"_s, {u"axyb"_s}), 1);
}

TEST(Replace, ContainsAndCount)
{
    EXPECT_TRUE(Replace::contains(u"foo, BAR"_s, u"a bar b"_s));
    EXPECT_FALSE(Replace::contains(u"Cafe"_s, u"café"_s));
    EXPECT_FALSE(Replace::contains(u" , "_s, u"anything"_s));
    EXPECT_EQ(Replace::count(u"ab, a"_s, {u"ab a"_s}), 2);
    EXPECT_EQ(Replace::count(u"Cafe"_s, {u"café CAFE"_s, u"cafe, cafe"_s, u""_s}), 3);
    EXPECT_EQ(Replace::count(u"aa"_s, {u"aaaaa"_s}), 2);
    EXPECT_EQ(Replace::count(u""_s, {u"aaaaa"_s}), 0);
}

TEST(Replace, ApplyToCleanup)
{
    const std::vector<TranscriptParagraph> raw{
        {0, 4, u"we used chat gpt"_s}, {5, 9, u"gpt again"_s}, {10, 14, u"nothing"_s}};
    CleanupState state;
    state.terms = {u"gpt"_s, u"chat gpt"_s, u"Other"_s};
    state.paragraphs = {{10, 14, u"Nothing."_s}, {0, 4, u"We used Chat GPT."_s}};
    state.names = {u"Ann"_s};
    state.models = {u"m"_s};
    state.unchanged = {u"10.0-14.0"_s};

    const CleanupState next = Replace::applyToCleanup(u"chat gpt, gpt"_s, u"ChatGPT"_s, state, raw);
    EXPECT_EQ(next.paragraphs,
              (std::vector<TranscriptParagraph>{
                  {0, 4, u"We used ChatGPT."_s}, {5, 9, u"ChatGPT again"_s}, {10, 14, u"Nothing."_s}}));
    EXPECT_EQ(next.terms, (QStringList{u"ChatGPT"_s, u"Other"_s}));
    EXPECT_EQ(next.names, state.names);
    EXPECT_EQ(next.models, state.models);
    EXPECT_EQ(next.unchanged, state.unchanged);

    EXPECT_EQ(Replace::applyToCleanup(u"、 ;"_s, u"x"_s, state, raw), state);
    // Nothing proofread yet: only paragraphs holding the word gain a proofread version.
    EXPECT_EQ(Replace::applyToCleanup(u"again"_s, u"once more"_s, {}, raw).paragraphs,
              (std::vector<TranscriptParagraph>{{5, 9, u"gpt once more"_s}}));
}
