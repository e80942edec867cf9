#include "captions/Bilingual.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

TranscriptTranslation translationOf(const std::vector<std::pair<TranscriptParagraph, QString>>& entries)
{
    TranscriptTranslation t{u"en"_s, {}};
    for (const auto& [p, text] : entries)
        t.set(text, p);
    return t;
}

}  // namespace

TEST(BilingualTest, SplitMovesTheCutToANearBreak)
{
    // 30 characters; a cut at 10 finds "，" three after it and "。" five before it: the nearer wins.
    const QString text = u"一二三四五。七八九十一二，四五六七八九十一二三四五六七八九十"_s;
    ASSERT_EQ(text.size(), 30);
    const QStringList parts = Bilingual::split(text, {10, 20});
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], u"一二三四五。七八九十一二，"_s);
    EXPECT_EQ(parts[0] + parts[1], text);

    // A tie (break two before and two after) goes forward.
    const QString tie = u"一二三四五六七，九十一二三四五六七八，十"_s;
    EXPECT_EQ(Bilingual::split(tie, {9, 11})[0], u"一二三四五六七，"_s);
}

TEST(BilingualTest, SplitEdgeCases)
{
    EXPECT_EQ(Bilingual::split(u"  whole  "_s, {5}), QStringList{u"  whole  "_s});
    EXPECT_EQ(Bilingual::split(u" ab cd "_s, {1, 0}), (QStringList{u"ab cd"_s, u""_s}));
    EXPECT_EQ(Bilingual::split(QString(), {3, 4, 5}), (QStringList{u""_s, u""_s, u""_s}));
    // Characters are user-perceived: a family emoji is one.
    const QString emoji = u"👨‍👩‍👧ab"_s;
    EXPECT_EQ(Bilingual::split(emoji, {1, 2})[0], u"👨‍👩‍👧"_s);
}

TEST(BilingualTest, ParagraphsLayTheTranslationIn)
{
    const TranscriptParagraph a{0, 5, u"hello there"_s};
    const TranscriptParagraph b{5, 9, u"changed text"_s};
    const auto translation = translationOf({{a, u"你好"_s}, {{5, 9, u"old text"_s}, u"旧"_s}});
    const std::vector<TranscriptParagraph> shown = {{0, 5, u"Ann: hello there"_s}, {5, 9, u"Bob: changed text"_s}};

    const auto both = Bilingual::paragraphs({a, b}, shown, translation, TranscriptLanguage::both);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].text, u"Ann: hello there\nAnn: 你好"_s);
    EXPECT_EQ(both[1].text, u"Bob: changed text"_s);  // translated before its edit
    const auto translated = Bilingual::paragraphs({a, b}, shown, translation, TranscriptLanguage::translated);
    EXPECT_EQ(translated[0].text, u"Ann: 你好"_s);
    EXPECT_EQ(Bilingual::paragraphs({a, b}, std::nullopt, translation, TranscriptLanguage::original)[0].text,
              u"hello there"_s);
    EXPECT_EQ(Bilingual::paragraphs({a}, std::nullopt, std::nullopt, TranscriptLanguage::both)[0].text, u"hello there"_s);
}

TEST(BilingualTest, CuesAndSubtitleText)
{
    const TranscriptParagraph p{3, 8, u"Short one."_s};
    const auto translation = translationOf({{p, u"Corto."_s}});
    const auto cues = Bilingual::cues({p, {8, 10, u"Untranslated."_s}}, translation);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, u"Short one.\nCorto."_s);
    EXPECT_EQ(cues[1].text, u"Untranslated."_s);

    const std::vector<SubtitleCue> list = {{0, 5, u"gone"_s}, {3, 8, u"a\nb"_s}, {9, 10.5, u"c"_s}};
    EXPECT_EQ(Bilingual::subtitleText(list, false, 5),
              u"1\n00:00:00,000 --> 00:00:03,000\na\nb\n\n2\n00:00:04,000 --> 00:00:05,500\nc\n"_s);
    EXPECT_EQ(Bilingual::subtitleText(list, true, 5),
              u"WEBVTT\n\n00:00:00.000 --> 00:00:03.000\na\nb\n\n00:00:04.000 --> 00:00:05.500\nc\n"_s);
    EXPECT_EQ(Bilingual::subtitleText({}, true, 0), u"WEBVTT\n"_s);
    EXPECT_EQ(Bilingual::subtitleText({}, false, 0), QString());
}
