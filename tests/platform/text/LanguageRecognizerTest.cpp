/*
 * Runs the fastText and CLD2 recognizers over the same passages and checks that they agree on the
 * language, then tests the shared LanguageCodes helpers on hand-made input. Those helpers limit
 * guesses to the permitted languages, rescale probabilities, and decide between Chinese scripts or
 * between Chinese and Japanese by looking at the characters. The fastText engine depends on a
 * model file found relative to the test program, so tests that use it assert that it loaded before
 * calling it.
 */
#include "platform/text/LanguageRecognizer.h"

#include "SampleTexts.h"

#include <QCoreApplication>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// These 33 codes are the candidates passed to the engines. Chinese is listed by script rather than
// region, so answers have to come back as zh-Hans or zh-Hant.
const QStringList writingLanguages = {
    u"zh-Hans"_s, u"zh-Hant"_s, u"en"_s, u"es"_s, u"fr"_s, u"de"_s, u"it"_s, u"pt"_s, u"ja"_s, u"ko"_s, u"ar"_s,
    u"ca"_s, u"cs"_s, u"da"_s, u"el"_s, u"fi"_s, u"he"_s, u"hi"_s, u"hr"_s, u"hu"_s, u"ms"_s, u"nb"_s, u"nl"_s,
    u"pl"_s, u"ro"_s, u"ru"_s, u"sk"_s, u"sv"_s, u"th"_s, u"tr"_s, u"uk"_s, u"vi"_s, u"id"_s};

// Returns null when no model file is found, which callers must check before use.
std::unique_ptr<LanguageRecognizer> fastText()
{
    const auto path = LanguageRecognizer::modelPath(QCoreApplication::applicationDirPath());
    if (!path)
        return nullptr;
    return makeFastTextRecognizer(*path);
}

}  // namespace

TEST(LanguageRecognizer, TheModelShipsBesideThePrograms)
{
    // scripts/install-deps.sh puts lid.176.ftz into data/models; the build copies it to share/orlatch/models.
    ASSERT_TRUE(LanguageRecognizer::modelPath(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(LanguageRecognizer::shared().engine(), u"fastText"_s);
    EXPECT_FALSE(LanguageRecognizer::modelPath(u"/nonexistent/bin"_s));
    EXPECT_FALSE(makeFastTextRecognizer(u"/nonexistent/lid.176.ftz"_s));
}

TEST(LanguageRecognizer, BothEnginesTellRealTextsApart)
{
    const auto model = fastText();
    ASSERT_TRUE(model);
    const auto cld2 = makeCld2Recognizer();
    struct Case {
        QString text;
        QString language;
        double fastTextAtLeast;  // the top probability, where the job's 0.9 threshold is checked
    };
    const Case cases[] = {
        {SampleTexts::chinese, u"zh-Hans"_s, 0.9},
        {SampleTexts::traditionalChinese, u"zh-Hant"_s, 0.9},
        {SampleTexts::english, u"en"_s, 0.9},
        {SampleTexts::mixed, u"zh-Hans"_s, 0.9},  // English names inside Chinese speech stay Chinese
    };
    // The casts give both list elements one pointer type, so a single loop can drive the two
    // engines through their common base.
    for (const LanguageRecognizer* engine : {static_cast<const LanguageRecognizer*>(model.get()),
                                              static_cast<const LanguageRecognizer*>(cld2.get())}) {
        for (const Case& c : cases) {
            const auto top = engine->hypotheses(c.text, writingLanguages, 3);
            ASSERT_FALSE(top.empty()) << engine->engine().toStdString();
            EXPECT_EQ(top.front().language, c.language) << engine->engine().toStdString();
            // The probability floor applies to fastText alone; CLD2 has to get the language right
            // and keep its guesses in descending order.
            if (engine == model.get()) {
                EXPECT_GE(top.front().probability, c.fastTextAtLeast) << c.language.toStdString();
            }
            for (size_t i = 1; i < top.size(); ++i)
                EXPECT_LE(top[i].probability, top[i - 1].probability);
        }
    }
}

TEST(LanguageRecognizer, ConstraintsShareOutTheProbability)
{
    const auto model = fastText();
    ASSERT_TRUE(model);
    // An empty language list lifts the constraint and -1 lifts the limit on results. More than 33
    // guesses proves that the writing languages were not applied by default.
    const auto free = model->hypotheses(SampleTexts::english, {}, -1);
    ASSERT_GT(free.size(), 33u);  // all 176 languages when nothing is constrained
    // The text is English, yet only French and German are allowed, so the two share the whole
    // probability. The limit of 5 does not pad the result.
    const auto held = model->hypotheses(SampleTexts::english, {u"fr"_s, u"de"_s}, 5);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_NEAR(held[0].probability + held[1].probability, 1.0, 1e-6);

    // "xx" is dropped, leaving 0.6 + 0.2 = 0.8, and 0.6 / 0.8 = 0.75. French counts in that sum
    // although the limit of 1 then cuts it, so rescaling comes before the cut. With the last
    // argument false, as below, 0.6 stays 0.6.
    const auto picked = LanguageCodes::constrained({{u"en"_s, 0.6}, {u"xx"_s, 0.2}, {u"fr"_s, 0.2}}, {u"en"_s, u"fr"_s},
                                                   1, true);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_NEAR(picked[0].probability, 0.75, 1e-9);
    EXPECT_NEAR(LanguageCodes::constrained({{u"en"_s, 0.6}, {u"xx"_s, 0.4}}, {u"en"_s}, 1, false)[0].probability, 0.6,
                1e-9);
    // Blank text may give no guess or a weak one; what matters is that it stays under the 0.9
    // threshold.
    EXPECT_TRUE(model->hypotheses(u"   "_s, writingLanguages, 1).empty() ||
                model->hypotheses(u"   "_s, writingLanguages, 1).front().probability < 0.9);
}

TEST(LanguageRecognizer, ChineseScriptByItsCharacters)
{
    EXPECT_EQ(LanguageCodes::chineseScript(SampleTexts::chinese), u"zh-Hans"_s);
    EXPECT_EQ(LanguageCodes::chineseScript(SampleTexts::traditionalChinese), u"zh-Hant"_s);
    // Text without Chinese characters falls back to Simplified.
    EXPECT_EQ(LanguageCodes::chineseScript(u"hello"_s), u"zh-Hans"_s);
}

TEST(LanguageRecognizer, ShortIdeographRunsAreChineseAndKanaIsJapanese)
{
    const auto model = fastText();
    ASSERT_TRUE(model);
    const auto cld2 = makeCld2Recognizer();
    const std::pair<QString, QString> cases[] = {
        {u"独一无二的关键词"_s, u"zh-Hans"_s},
        {u"这个问题"_s, u"zh-Hans"_s},
        {u"今日は会議の議事録を確認しました。"_s, u"ja"_s},
    };
    for (const LanguageRecognizer* engine : {static_cast<const LanguageRecognizer*>(model.get()),
                                              static_cast<const LanguageRecognizer*>(cld2.get())})
        for (const auto& [text, language] : cases) {
            const auto top = engine->hypotheses(text, writingLanguages, 1);
            ASSERT_FALSE(top.empty()) << text.toStdString();
            EXPECT_EQ(top.front().language, language) << engine->engine().toStdString() << " " << text.toStdString();
        }
    // An engine's "ja" is overruled when the text has ideographs but no kana. Kana keeps it
    // Japanese, and so does text with no ideographs at all, such as romaji.
    EXPECT_EQ(LanguageCodes::fromEngine(u"ja"_s, u"独一无二"_s), u"zh-Hans"_s);
    EXPECT_EQ(LanguageCodes::fromEngine(u"ja"_s, u"ひらがな"_s), u"ja"_s);
    EXPECT_EQ(LanguageCodes::fromEngine(u"ja"_s, u"romaji desu"_s), u"ja"_s);
}
