/*
 * Checks the rules for language codes as tables of inputs and expected results, with no fixture or
 * shared state. Speech locales are reduced to a translation source, sources are compared with
 * targets, and a default target is picked from the user's preferred language. The last tests pin
 * the target list, the display names and the stored texts of TranscriptLanguage.
 */
#include "captions/TranscriptLanguage.h"
#include "captions/TranslationLanguages.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(TranslationLanguagesTest, SourceOfASpeechLocale)
{
    // Both "_" and "-" separate the parts. Chinese is reduced to its script: TW, HK, MO or an
    // explicit Hant give zh-Hant, the rest zh-Hans. Other languages lose their region, yue stays a
    // language of its own, and a text that is no language code comes back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"zh_TW"_s, u"zh-Hant"_s}, {u"zh-HK"_s, u"zh-Hant"_s},  {u"zh_MO"_s, u"zh-Hant"_s},
        {u"zh-Hant"_s, u"zh-Hant"_s}, {u"zh-CN"_s, u"zh-Hans"_s}, {u"zh"_s, u"zh-Hans"_s},
        {u"zh-Hans-SG"_s, u"zh-Hans"_s}, {u"yue-CN"_s, u"yue"_s}, {u"en_GB"_s, u"en"_s},
        {u"en-US"_s, u"en"_s},       {u"pt-BR"_s, u"pt"_s},       {u"1234"_s, u"1234"_s}};
    for (const auto& [locale, source] : cases)
        EXPECT_EQ(TranslationLanguages::source(locale), source) << locale.toStdString();
}

TEST(TranslationLanguagesTest, SameLanguage)
{
    struct Case {
        QString a, b;
        bool same;
    };
    // Regions are ignored, so pt and pt-BR match, but the two Chinese scripts count as different
    // languages. Bare zh does not match zh-Hans, so a locale has to go through source() first.
    // With "-" and "" neither side has a language part, and they compare equal.
    const std::vector<Case> cases = {{u"pt"_s, u"pt-BR"_s, true},       {u"en"_s, u"en-US"_s, true},
                                     {u"en"_s, u"en-GB"_s, true},       {u"zh-Hans"_s, u"zh-Hant"_s, false},
                                     {u"zh"_s, u"zh-Hans"_s, false},    {u"zh-Hans"_s, u"zh-Hans"_s, true},
                                     {u"zh-Hans"_s, u"en"_s, false},    {u"-"_s, u""_s, true}};
    for (const Case& c : cases)
        EXPECT_EQ(TranslationLanguages::sameLanguage(c.a, c.b), c.same) << c.a.toStdString() << " " << c.b.toStdString();
}

TEST(TranslationLanguagesTest, DefaultTargetNeverTheSource)
{
    struct Case {
        QString source, preferred, target;
    };
    // The preferred language wins unless it is the source language. Then English is the fallback,
    // or zh-Hans when the source is English itself: en with en-US gives zh-Hans, ja with ja-JP
    // gives en. An empty preference also ends at English for a German source. Note that zh-MO
    // leads to zh-Hans here, while source() maps zh_MO to zh-Hant.
    const std::vector<Case> cases = {
        {u"en"_s, u"zh-Hant-TW"_s, u"zh-Hant"_s}, {u"en"_s, u"zh-HK"_s, u"zh-Hant"_s},
        {u"en"_s, u"zh-MO"_s, u"zh-Hans"_s},      {u"en"_s, u"zh-Hans-CN"_s, u"zh-Hans"_s},
        {u"en"_s, u"en-US"_s, u"zh-Hans"_s},      {u"zh-Hans"_s, u"zh-Hans-CN"_s, u"en"_s},
        {u"ja"_s, u"ja-JP"_s, u"en"_s},           {u"en"_s, u"pt-PT"_s, u"pt"_s},
        {u"en"_s, u"sv-SE"_s, u"sv"_s},           {u"de"_s, u""_s, u"en"_s}};
    for (const Case& c : cases)
        EXPECT_EQ(TranslationLanguages::defaultTarget(c.source, c.preferred), c.target)
            << c.source.toStdString() << " " << c.preferred.toStdString();
    EXPECT_EQ(TranslationLanguages::preferredLanguage(QStringList{}), u"en"_s);
    // The first usable entry wins and keeps its region, which defaultTarget() removes later.
    EXPECT_EQ(TranslationLanguages::preferredLanguage({u"ja-JP"_s, u"en-US"_s}), u"ja-JP"_s);
    // LANG=C names no language: the next one, else English.
    EXPECT_EQ(TranslationLanguages::preferredLanguage({u"C"_s}), u"en"_s);
    EXPECT_EQ(TranslationLanguages::preferredLanguage({u"POSIX"_s, u"C"_s, u"de-DE"_s}), u"de-DE"_s);
    // Both steps together: "C" falls back to English, which differs from Japanese and so stays the
    // target. The source may still carry its region.
    EXPECT_EQ(TranslationLanguages::defaultTarget(u"ja-JP"_s, TranslationLanguages::preferredLanguage({u"C"_s})), u"en"_s);
}

TEST(TranslationLanguagesTest, TargetsAndNames)
{
    const QStringList& targets = TranslationLanguages::targets();
    // Count and positions are pinned, so adding or moving a target has to be matched here.
    ASSERT_EQ(targets.size(), 20);
    EXPECT_EQ(targets.first(), u"en"_s);
    EXPECT_EQ(targets[8], u"pt-BR"_s);
    EXPECT_EQ(targets.last(), u"uk"_s);
    EXPECT_EQ(TranslationLanguages::displayName(u"en"_s, u"en_US"_s), u"English"_s);
    EXPECT_EQ(TranslationLanguages::displayName(u"es"_s, u"zh_CN"_s), u"西班牙语"_s);
    EXPECT_TRUE(TranslationLanguages::displayName(u"zh-Hant"_s, u"zh_CN"_s).contains(u"繁体"_s));
    // A code without a known name is shown as it is, so the label is never blank.
    EXPECT_EQ(TranslationLanguages::displayName(u"qqq"_s, u"en_US"_s), u"qqq"_s);
}

TEST(TranslationLanguagesTest, TranscriptLanguageRawTexts)
{
    // The round trip also shows that no two values share a raw text, since from() could return
    // just one of them.
    for (TranscriptLanguage l : TranscriptLanguages::all)
        EXPECT_EQ(TranscriptLanguages::from(TranscriptLanguages::rawValue(l)), l);
    // The round trip would still pass if a raw text were renamed, so one literal is fixed here.
    EXPECT_EQ(TranscriptLanguages::rawValue(TranscriptLanguage::translated), u"translated"_s);
    // A text that matches no value exactly gives an empty result, not a default.
    EXPECT_FALSE(TranscriptLanguages::from(u"Both"_s));
}
