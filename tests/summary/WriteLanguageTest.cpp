/*
 * Checks how a summary's language is chosen and how a transcript is cut to fit a model's context.
 * The language tests go from plain lookups to the step that weighs a locale against a detected
 * language, first with scripted detectors and then with the real recogniser. The planning tests
 * use texts whose token cost can be worked out by hand, so a changed weight or limit shows as a
 * wrong count.
 */
#include "summary/SummaryPlan.h"
#include "summary/WriteLanguage.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(WriteLanguage, FromALocale)
{
    // The script tag outranks the region: zh-Hans-HK is simplified, while yue-HK, with no script,
    // is traditional. Underscore and letter case make no difference, and an unknown or empty
    // locale gives English.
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
    // A new language has to raise this count. The loop then proves its code unique, since two
    // languages sharing one could not both survive the round trip.
    EXPECT_EQ(WriteLanguages::allCases().size(), 33u);
    for (const WriteLanguage language : WriteLanguages::allCases())
        EXPECT_EQ(WriteLanguages::fromCode(WriteLanguages::code(language)), language);
    EXPECT_EQ(WriteLanguages::code(WriteLanguage::indonesian), u"id"_s);
    EXPECT_EQ(WriteLanguages::fromCode(u"zh-Hant"_s), WriteLanguage::zhHant);
    // Codes match by exact case, unlike locales. fromStoredCode turns the same miss, or no code,
    // into simplified Chinese instead of an empty result.
    EXPECT_FALSE(WriteLanguages::fromCode(u"zh-hant"_s));
    EXPECT_EQ(WriteLanguages::fromStoredCode(std::nullopt), WriteLanguage::zh);
    EXPECT_EQ(WriteLanguages::fromStoredCode(u"zh-hant"_s), WriteLanguage::zh);
    EXPECT_TRUE(WriteLanguages::sameFamily(WriteLanguage::ca, WriteLanguage::es));
    EXPECT_TRUE(WriteLanguages::sameFamily(WriteLanguage::ms, WriteLanguage::indonesian));
    // The two Chinese scripts are no family, and neither is a language with itself, so a caller
    // that also accepts equal languages has to compare them separately.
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
    // Each wide character here takes two UTF-16 units. Two scalars cost 1.4 and the three narrow
    // characters 0.75, which rounds up to 3; counting units would give 2.8 + 0.75 and so 4.
    EXPECT_EQ(SummaryPlan::estimateTokens(u"𠀀𠀁 ab"_s), 2 + 1);   // two wide scalars outside the BMP

    const std::vector<TranscriptParagraph> paragraphs = {
        {0, 10, u"abcd"_s}, {10, 20, u"abcd"_s}, {20, 30, QString(100, u'x')}, {3000, 3010, u"abcd"_s}};
    // Four letters cost 1 and the paragraph itself 6 more; the long one costs 25 + 6. Two short
    // ones make exactly 14, so the budget is inclusive, and the last cannot join the 31 before it.
    const auto byTokens = SummaryPlan::split(paragraphs, 14);  // 7 a short paragraph, 31 the long one
    ASSERT_EQ(byTokens.size(), 3u);
    EXPECT_EQ(byTokens[0].size(), 2u);
    EXPECT_EQ(byTokens[1].size(), 1u);  // costlier than the budget: a part of its own
    EXPECT_EQ(byTokens[2].size(), 1u);
    // Together the paragraphs cost 52 tokens, far under 1000, so time makes the cut: 3010 − 0
    // exceeds the span of 2700 seconds.
    const auto bySpan = SummaryPlan::split(paragraphs, 1000, 2700);
    ASSERT_EQ(bySpan.size(), 2u);
    EXPECT_EQ(bySpan[1].front().start, 3000);
    EXPECT_TRUE(SummaryPlan::split({}, 10).empty());
}

TEST(SummaryPlan, BudgetAndLongRecordings)
{
    // The larger results fit 0.6 × context − 2000. For 4000 that would be 400, so the expected
    // 2000 shows a lower bound taking over.
    EXPECT_EQ(SummaryPlan::budget(4000), 2000);
    EXPECT_EQ(SummaryPlan::budget(100000), 58000);
    EXPECT_EQ(SummaryPlan::budget(24000), 12400);

    // One paragraph a minute: 80 minutes fit one request, 91 are cut into 45-minute parts.
    const auto minutes = [](int n) {
        std::vector<TranscriptParagraph> out;
        for (int i = 0; i < n; ++i)
            out.push_back({i * 60.0, i * 60.0 + 60, u"今天讲的是笔记。"_s});
        return out;
    };
    EXPECT_FALSE(SummaryPlan::parts(minutes(80), 58000));
    const auto parts = SummaryPlan::parts(minutes(91), 58000);
    ASSERT_TRUE(parts);
    // The minutes fall into 45, 45 and 1. Their token cost is far below 58000, so the recording's
    // length alone forces the cut; an unset result means no cutting.
    ASSERT_EQ(parts->size(), 3u);
    for (const auto& part : *parts)
        EXPECT_LE(part.back().end - part.front().start, 2700);
    EXPECT_FALSE(SummaryPlan::parts({}, 2000));
    // Over the budget: cut by tokens alone; a single paragraph beyond it is one part.
    const std::vector<TranscriptParagraph> huge = {{0, 10, QString(4000, u'字')}};
    // 4000 wide characters cost 2800 before the paragraph's own 6. The result is set, unlike for
    // an empty transcript, though there is nothing to cut between.
    ASSERT_TRUE(SummaryPlan::parts(huge, 2000));
    EXPECT_EQ(SummaryPlan::parts(huge, 2000)->size(), 1u);
}

TEST(WriteLanguage, PagesAndQuotationMarks)
{
    EXPECT_EQ(WriteLanguages::htmlLang(WriteLanguage::zh), u"zh-CN"_s);
    EXPECT_EQ(WriteLanguages::htmlLang(WriteLanguage::zhHant), u"zh-TW"_s);
    EXPECT_EQ(WriteLanguages::htmlLang(WriteLanguage::indonesian), u"id"_s);
    EXPECT_FALSE(WriteLanguages::quoteMarks(WriteLanguage::ja));
    EXPECT_EQ(WriteLanguages::localizeQuotes(u"他说「好」"_s, WriteLanguage::de), u"他说„好“"_s);
    EXPECT_EQ(WriteLanguages::localizeQuotes(u"他说「好」"_s, WriteLanguage::fr), u"他说« 好 »"_s);
    // A 『』 inside 「」 takes the same marks as the outer pair, while one standing alone, as round a
    // book title, stays.
    EXPECT_EQ(WriteLanguages::localizeQuotes(u"「a『b』」"_s, WriteLanguage::pl), u"„a„b””"_s);
    EXPECT_EQ(WriteLanguages::localizeQuotes(u"只有『书名』"_s, WriteLanguage::en), u"只有『书名』"_s);
    EXPECT_EQ(WriteLanguages::localizeQuotes(u"「好」"_s, WriteLanguage::zhHant), u"「好」"_s);
    EXPECT_EQ(OutputLanguages::label(OutputLanguage::chinese), u"简体中文"_s);
    EXPECT_EQ(OutputLanguages::label(OutputLanguage::automatic), u"跟随录音语言"_s);
}

namespace {

// Builds a detector that ignores its text and reports fixed values, so the rules can be tried
// right at their thresholds. It captures by copy because it outlives this call.
LanguageDetector says(std::optional<WriteLanguage> language, double confidence, int letters)
{
    return [=](const QString&) { return LanguageDetection{language, confidence, letters}; };
}

}  // namespace

TEST(WriteLanguage, ResolvingAChoice)
{
    using W = WriteLanguage;
    const auto sample = [] { return u"…"_s; };
    const auto resolve = [&](OutputLanguage choice, const QString& locale, const LanguageDetector& d) {
        return OutputLanguages::writeLanguage(choice, locale, sample, d);
    };
    bool asked = false;
    EXPECT_EQ(OutputLanguages::writeLanguage(OutputLanguage::german, u"zh-CN"_s,
                                             [&] { asked = true; return QString(); }, says(W::en, 1, 900)),
              W::de);
    EXPECT_FALSE(asked);  // a fixed choice detects nothing
    EXPECT_EQ(resolve(OutputLanguage::automatic, u"es-ES"_s, says(W::ca, 0.99, 900)), W::es);  // one family
    EXPECT_EQ(resolve(OutputLanguage::automatic, u"es-ES"_s, says(W::en, 0.99, 900)), W::en);
    EXPECT_EQ(resolve(OutputLanguage::automatic, u"zh-CN"_s, says(W::zhHant, 0.99, 900)), W::zh);  // both Chinese
    // Confidence is ample in this pair, so the letter count decides: 299 keeps the locale and 300
    // is enough. The third case has letters to spare and fails on confidence.
    EXPECT_EQ(resolve(OutputLanguage::automatic, u"zh-CN"_s, says(W::en, 0.99, 299)), W::zh);
    EXPECT_EQ(resolve(OutputLanguage::automatic, u"zh-CN"_s, says(W::en, 0.99, 300)), W::en);
    EXPECT_EQ(resolve(OutputLanguage::automatic, u"zh-CN"_s, says(W::en, 0.89, 900)), W::zh);
    EXPECT_EQ(resolve(OutputLanguage::automatic, QString(), says(W::ko, 0.2, 5)), W::ko);  // no locale: no thresholds
    // With neither a locale nor a detected language the answer is simplified Chinese, not the
    // English fromLocale gives an empty locale.
    EXPECT_EQ(resolve(OutputLanguage::automatic, QString(), says(std::nullopt, 0, 0)), W::zh);
}

TEST(WriteLanguage, DetectionOnRealText)
{
    // The shared recogniser (fastText with lid.176.ftz) on natural passages.
    const QString chinese = u"今天我们来聊一聊怎样把一场两个小时的讲座整理成一份真正有用的笔记。很多人听完课以后，手里只有零零散散的几句话，"
                            u"过了一个星期就完全想不起来老师讲过什么。其实问题不在于记得不够多，而在于没有在听的时候就把内容分成几个层次。"
                            u"第一层是这节课最核心的结论，通常只有一两句话；第二层是支撑这个结论的几个观点，每个观点后面最好跟一个例子或者一个数字；"
                            u"第三层才是具体的方法和步骤，也就是你回去以后马上可以照着做的事情。我自己的习惯是，在听的时候只记时间点和关键词，"
                            u"回家以后再对照录音把每一段补完整。"_s;
    const LanguageDetection zh = WriteLanguages::detect(chinese);
    EXPECT_EQ(zh.language, WriteLanguage::zh);
    EXPECT_GE(zh.confidence, 0.9);
    EXPECT_GE(zh.letters, 200);

    const QString english = u"Today I want to talk about how to turn a two-hour lecture into notes that are actually "
                            u"useful. Most people leave a class with a handful of scattered sentences, and a week later "
                            u"they cannot remember what the teacher said at all. The problem is not that they wrote down "
                            u"too little. The problem is that they never sorted what they heard into layers while they "
                            u"were listening."_s;
    const LanguageDetection en = WriteLanguages::detect(english);
    EXPECT_EQ(en.language, WriteLanguage::en);
    EXPECT_GE(en.confidence, 0.9);
    // Exact because the checks below stand on the edge: 299 letters keep the locale, and the three
    // of "Yes" make 302. Editing the passage moves this number.
    EXPECT_EQ(en.letters, 299);
    // An English recording transcribed under zh-CN follows the words once there are 300 letters.
    const auto resolved = [](const QString& sample) {
        return OutputLanguages::writeLanguage(OutputLanguage::automatic, u"zh-CN"_s, [&] { return sample; });
    };
    EXPECT_EQ(resolved(english), WriteLanguage::zh);
    EXPECT_EQ(resolved(english + u" Yes."_s), WriteLanguage::en);

    // Slide lines are not speech: English slides beside Chinese speech leave it Chinese.
    const QString withSlides = chinese + u"\n【幻灯片】"_s + english + u"\n【幻灯片】"_s + english;
    EXPECT_EQ(WriteLanguages::detect(withSlides).language, WriteLanguage::zh);
    // The equal count shows that slide text is dropped before counting, not merely outvoted.
    // Neither passage holds a line break, so the English lies wholly on marked lines.
    EXPECT_EQ(WriteLanguages::detect(withSlides).letters, zh.letters);
    const LanguageDetection none = WriteLanguages::detect(u"12:30 …… 42"_s);
    EXPECT_FALSE(none.language);
    EXPECT_EQ(none.letters, 0);
}
