/*
 * Pins down what SpeechLanguages reports about locales: the two lists, their names, the language
 * it suggests and the order in which locales are released. The expectations are literal values, so
 * a change to a list or a name has to be made here as well. displayName takes no language argument
 * and follows the interface language set through L10n, which outlasts each call; shortLabel and
 * languageName are told by a flag instead. Suggestions run against a scripted detector, so they
 * depend only on the confidence and letter count given for each text.
 */
#include "core/L10n.h"
#include "speech/SpeechLanguages.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// Selects Chinese when constructed. There is no destructor, so the setting stays after the object
// goes.
struct ChineseInterface {
    ChineseInterface() { L10n::useInterfaceLanguage(false); }
};

}  // namespace

// The sizes add up, 30 + 24 = 54, and index 30 is the first entry past the transcriber locales, so
// the order of the joined list is fixed too.
TEST(SpeechLanguages, TheTwoLists)
{
    EXPECT_EQ(SpeechLanguages::transcriberLocales().size(), 30);
    EXPECT_EQ(SpeechLanguages::dictationLocales().size(), 24);
    EXPECT_EQ(SpeechLanguages::all().size(), 54);
    EXPECT_EQ(SpeechLanguages::all().first(), u"en-US"_s);
    EXPECT_EQ(SpeechLanguages::all()[30], u"ar-SA"_s);
    // An underscore is accepted in place of the hyphen, but letter case counts: nb_NO is found and
    // nb-no is not.
    EXPECT_TRUE(SpeechLanguages::isDictation(u"nb_NO"_s));
    EXPECT_FALSE(SpeechLanguages::isDictation(u"nb-no"_s));
    EXPECT_FALSE(SpeechLanguages::isDictation(u"en-US"_s));
}

// The default choice is checked through RecordingPrefs::defaultLocale, which the settings use.

TEST(SpeechLanguages, NamesInTheInterfaceLanguage)
{
    // Must come before the displayName calls, which read this setting.
    L10n::useInterfaceLanguage(false);
    EXPECT_EQ(SpeechLanguages::displayName(u"zh-CN"_s), u"普通话（简体）"_s);
    EXPECT_EQ(SpeechLanguages::displayName(u"yue-CN"_s), u"粤语（中国大陆）"_s);
    EXPECT_EQ(SpeechLanguages::displayName(u"ja-JP"_s), u"日语"_s);  // the language alone
    EXPECT_EQ(SpeechLanguages::displayName(u"en-GB"_s), u"英语（英国）"_s);
    EXPECT_EQ(SpeechLanguages::displayName(u"qq-ZZ"_s), u"qq-ZZ"_s);  // nothing names it
    EXPECT_EQ(SpeechLanguages::shortLabel(u"en-GB"_s, false), u"英语（英国）"_s);
    EXPECT_EQ(SpeechLanguages::languageName(u"de-AT"_s, false), u"德语"_s);

    L10n::useInterfaceLanguage(true);
    // zh-HK is named by its spoken language, Cantonese, not as a kind of Mandarin.
    EXPECT_EQ(SpeechLanguages::displayName(u"zh-HK"_s), u"Cantonese (Hong Kong)"_s);
    EXPECT_EQ(SpeechLanguages::displayName(u"ko-KR"_s), u"Korean"_s);
    EXPECT_EQ(SpeechLanguages::displayName(u"en-GB"_s), u"English (United Kingdom)"_s);
    // The English short label shortens the region to its code, GB, where displayName spells it
    // out; the Chinese one above keeps the full region name.
    EXPECT_EQ(SpeechLanguages::shortLabel(u"en-GB"_s, true), u"English (GB)"_s);
    EXPECT_EQ(SpeechLanguages::shortLabel(u"ja-JP"_s, true), u"Japanese"_s);
    EXPECT_EQ(SpeechLanguages::shortLabel(u"zh-CN"_s, true), u"Mandarin (Simplified)"_s);
    EXPECT_EQ(SpeechLanguages::languageName(u"de-AT"_s, true), u"German"_s);
    EXPECT_EQ(SpeechLanguages::languageName(u"zh-TW"_s, true), u"Mandarin (Traditional)"_s);
    // Puts Chinese back, since displayName would otherwise answer in English for whatever runs
    // next in this process.
    L10n::useInterfaceLanguage(false);
}

TEST(SpeechLanguages, SuggestsAnotherLanguageOnlyWhenSure)
{
    ChineseInterface chinese;
    // The detector answers by the text it is given, as a recogniser would.
    const auto detector = [](std::map<QString, LanguageDetection> answers) -> LanguageDetector {
        // The map is captured by copy, so the detector stays usable after the outer call returns.
        // A text missing from it gets an empty detection.
        return [answers](const QString& text) {
            const auto it = answers.find(text);
            return it == answers.end() ? LanguageDetection{} : it->second;
        };
    };
    const QString longText = QString(u"word "_s).repeated(80);  // 320 letters
    const QString shortText = u"hello there"_s;                   // 10 letters

    // Every call made through this helper passes the region GB, which is why English comes out as
    // en-GB and not en-US.
    const auto suggest = [&](const QString& current, const QString& text, std::optional<QString> title,
                             std::map<QString, LanguageDetection> answers) {
        return SpeechLanguages::suggestedLocale(current, text, u"GB"_s, title, detector(std::move(answers)));
    };
    EXPECT_EQ(suggest(u"zh-CN"_s, longText, {}, {{longText, {WriteLanguage::en, 0.95, 320}}}), u"en-GB"_s);
    EXPECT_EQ(suggest(u"en-US"_s, longText, {}, {{longText, {WriteLanguage::zhHant, 0.99, 320}}}), u"zh-TW"_s);
    // Sure enough, but the language it is.
    EXPECT_EQ(suggest(u"en-US"_s, longText, {}, {{longText, {WriteLanguage::en, 0.99, 320}}}), std::nullopt);
    // Both Chinese, or a close pair.
    EXPECT_EQ(suggest(u"zh-CN"_s, longText, {}, {{longText, {WriteLanguage::zhHant, 0.99, 320}}}), std::nullopt);
    // Danish and Norwegian are tried in both directions, and even 0.99 does not bring a
    // suggestion.
    EXPECT_EQ(suggest(u"da-DK"_s, longText, {}, {{longText, {WriteLanguage::nb, 0.99, 320}}}), std::nullopt);
    EXPECT_EQ(suggest(u"nb-NO"_s, longText, {}, {{longText, {WriteLanguage::da, 0.99, 320}}}), std::nullopt);
    // Not sure about a long transcript: the title is never asked.
    EXPECT_EQ(suggest(u"zh-CN"_s, longText, u"An English title"_s,
                      {{longText, {WriteLanguage::en, 0.85, 320}}, {u"An English title"_s, {WriteLanguage::en, 1, 14}}}),
              std::nullopt);
    // A short transcript falls back on the title.
    EXPECT_EQ(suggest(u"zh-CN"_s, shortText, u"An English title"_s, {{u"An English title"_s, {WriteLanguage::en, 0.8, 14}}}),
              u"en-GB"_s);
    // A title is held to a lower bar than a transcript: 0.8 was enough above, while 0.85 failed
    // for the long text. It still needs some length, and two letters are too few even at 0.99.
    EXPECT_EQ(suggest(u"zh-CN"_s, shortText, u"Hi"_s, {{u"Hi"_s, {WriteLanguage::en, 0.99, 2}}}), std::nullopt);
    EXPECT_EQ(suggest(u"zh-CN"_s, shortText, {}, {}), std::nullopt);
    // A language without a speech locale of its own.
    EXPECT_EQ(suggest(u"en-US"_s, longText, {}, {{longText, {WriteLanguage::el, 0.99, 320}}}), u"el-GR"_s);
    // A detector with nothing to call gives no suggestion instead of failing.
    EXPECT_EQ(SpeechLanguages::suggestedLocale(u"zh-CN"_s, longText, {}, {}, LanguageDetector{}), std::nullopt);
}

TEST(SpeechLanguages, ReleaseOrder)
{
    const QHash<QString, double> lastUsed = {{u"fr-FR"_s, 30}, {u"de-DE"_s, 10}, {u"es-ES"_s, 10}, {u"it-IT"_s, 5}};
    // ko-KR has no last use and goes first. de-DE and es-ES tie at 10 and come out by name,
    // although es-ES was passed in earlier, and fr-FR, used latest, goes last. it-IT has the
    // oldest use, 5, but is left out because the third argument names it.
    EXPECT_EQ(SpeechLanguages::releaseOrder({u"fr-FR"_s, u"es-ES"_s, u"ko-KR"_s, u"de-DE"_s, u"it-IT"_s}, lastUsed,
                                            {u"it-IT"_s}),
              (QStringList{u"ko-KR"_s, u"de-DE"_s, u"es-ES"_s, u"fr-FR"_s}));
}
