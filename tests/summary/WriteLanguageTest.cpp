#include "summary/SummaryPlan.h"
#include "summary/WriteLanguage.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(WriteLanguage, FromALocale)
{
    const std::pair<QString, WriteLanguage> cases[] = {
        {u"zh_TW"_s, WriteLanguage::zhHant}, {u"zh-Hant-MO"_s, WriteLanguage::zhHant},
        {u"zh-Hans-HK"_s, WriteLanguage::zh}, {u"yue-CN"_s, WriteLanguage::zh},
        {u"yue-HK"_s, WriteLanguage::zhHant}, {u"EN-gb"_s, WriteLanguage::en},
        {u"id-ID"_s, WriteLanguage::indonesian}, {u"xx-YY"_s, WriteLanguage::en},
        {QString(), WriteLanguage::en},       {u"zh-CN"_s, WriteLanguage::zh},
        {u"fr-CA"_s, WriteLanguage::fr},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(WriteLanguages::fromLocale(locale), language) << locale.toStdString();
}

TEST(WriteLanguage, CodesAndFamilies)
{
    EXPECT_EQ(WriteLanguages::allCases().size(), 33u);
    for (const WriteLanguage language : WriteLanguages::allCases())
        EXPECT_EQ(WriteLanguages::fromCode(WriteLanguages::code(language)), language);
    EXPECT_EQ(WriteLanguages::code(WriteLanguage::indonesian), u"id"_s);
    EXPECT_EQ(WriteLanguages::fromCode(u"zh-Hant"_s), WriteLanguage::zhHant);
    EXPECT_FALSE(WriteLanguages::fromCode(u"zh-hant"_s));
    EXPECT_EQ(WriteLanguages::fromStoredCode(std::nullopt), WriteLanguage::zh);
    EXPECT_EQ(WriteLanguages::fromStoredCode(u"zh-hant"_s), WriteLanguage::zh);
    EXPECT_TRUE(WriteLanguages::sameFamily(WriteLanguage::ca, WriteLanguage::es));
    EXPECT_TRUE(WriteLanguages::sameFamily(WriteLanguage::ms, WriteLanguage::indonesian));
    EXPECT_FALSE(WriteLanguages::sameFamily(WriteLanguage::zh, WriteLanguage::zhHant));
    EXPECT_FALSE(WriteLanguages::sameFamily(WriteLanguage::es, WriteLanguage::es));
    EXPECT_FALSE(WriteLanguages::isNonChinese(WriteLanguage::zhHant));
    EXPECT_TRUE(WriteLanguages::isNonChinese(WriteLanguage::ja));
    EXPECT_FALSE(WriteLanguages::fixedLanguage(OutputLanguage::automatic));
    EXPECT_EQ(WriteLanguages::fixedLanguage(OutputLanguage::chineseTraditional), WriteLanguage::zhHant);
    EXPECT_EQ(WriteLanguages::fixedLanguage(OutputLanguage::korean), WriteLanguage::ko);
}

TEST(SummaryPlan, TokenEstimateAndParts)
{
    EXPECT_EQ(SummaryPlan::estimateTokens(QString()), 0);
    EXPECT_EQ(SummaryPlan::estimateTokens(u"一"_s), 1);          // ⌈0.7⌉
    EXPECT_EQ(SummaryPlan::estimateTokens(u"一二三"_s), 3);      // ⌈2.1⌉
    EXPECT_EQ(SummaryPlan::estimateTokens(u"abcde"_s), 2);       // ⌈5 ÷ 4⌉
    EXPECT_EQ(SummaryPlan::estimateTokens(u"𠀀𠀁 ab"_s), 2 + 1);   // two wide scalars outside the BMP

    const std::vector<TranscriptParagraph> paragraphs = {
        {0, 10, u"abcd"_s}, {10, 20, u"abcd"_s}, {20, 30, QString(100, u'x')}, {3000, 3010, u"abcd"_s}};
    const auto byTokens = SummaryPlan::split(paragraphs, 14);  // 7 a short paragraph, 31 the long one
    ASSERT_EQ(byTokens.size(), 3u);
    EXPECT_EQ(byTokens[0].size(), 2u);
    EXPECT_EQ(byTokens[1].size(), 1u);  // costlier than the budget: a part of its own
    EXPECT_EQ(byTokens[2].size(), 1u);
    const auto bySpan = SummaryPlan::split(paragraphs, 1000, 2700);
    ASSERT_EQ(bySpan.size(), 2u);
    EXPECT_EQ(bySpan[1].front().start, 3000);
    EXPECT_TRUE(SummaryPlan::split({}, 10).empty());
}
