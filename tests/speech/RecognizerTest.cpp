#include "speech/Recognizer.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

SpeechResult finalResult(std::vector<SpeechRun> runs, double start, double duration)
{
    return SpeechResult{std::move(runs), start, duration, true};
}

}  // namespace

TEST(Recognizer, ModulesByLanguage)
{
    const RecognizerOptions live = Recognizer::make(u"en_US"_s, true);
    EXPECT_EQ(live.kind, RecognizerKind::transcriber);
    EXPECT_EQ(live.locale, u"en-US"_s);
    EXPECT_TRUE(live.volatileResults && live.fastResults);
    EXPECT_FALSE(live.punctuation);
    const RecognizerOptions file = Recognizer::make(u"pl-PL"_s, false);
    EXPECT_EQ(file.kind, RecognizerKind::dictation);
    EXPECT_TRUE(file.punctuation);
    EXPECT_FALSE(file.volatileResults || file.fastResults);

    EXPECT_EQ(Recognizer::timeScale(RecognizerKind::dictation, {u"hi-IN"_s}), 2.0);
    EXPECT_EQ(Recognizer::timeScale(RecognizerKind::dictation, {u"pl-PL"_s, u"hi_IN"_s}), 2.0);
    EXPECT_EQ(Recognizer::timeScale(RecognizerKind::dictation, {u"pl-PL"_s}), 1.0);
    EXPECT_EQ(Recognizer::timeScale(RecognizerKind::transcriber, {u"hi-IN"_s}), 1.0);
}

TEST(Recognizer, FinalResultsBecomeSegmentsOnTheRecordingsTimeLine)
{
    // Word times shift by the offset; one segment covers the whole result.
    const auto words = Recognizer::segments(
        finalResult({{u"hello"_s, 1.0, 1.4}, {u" world"_s, 1.5, 2.0}}, 0.8, 1.5), RecognizerKind::transcriber, 1, 10);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], (TranscriptSegment{10.8, 12.3, u"hello world"_s}));

    // Runs without times take the result's span.
    const auto untimed =
        Recognizer::segments(finalResult({{u"no times here"_s, {}, {}}}, 3, 2), RecognizerKind::transcriber, 1, 0);
    ASSERT_EQ(untimed.size(), 1u);
    EXPECT_EQ(untimed[0], (TranscriptSegment{3, 5, u"no times here"_s}));

    // Punctuation alone has nothing to attach to.
    EXPECT_TRUE(Recognizer::segments(finalResult({{u"。"_s, 1, 1.1}}, 1, 0.2), RecognizerKind::transcriber, 1, 0)
                    .empty());

    // A dictation recogniser cuts at a pause of 0.8 s (once a clause has gathered).
    const auto paused = Recognizer::segments(
        finalResult({{u"a fairly long first clause"_s, 0, 0.5}, {u" two"_s, 1.4, 1.8}}, 0, 2),
        RecognizerKind::dictation, 1, 0);
    ASSERT_EQ(paused.size(), 2u);
    EXPECT_EQ(paused[0].text, u"a fairly long first clause"_s);
    EXPECT_EQ(Recognizer::segments(finalResult({{u"a fairly long first clause"_s, 0, 0.5}, {u" two"_s, 1.4, 1.8}}, 0, 2),
                                   RecognizerKind::transcriber, 1, 0)
                  .size(),
              1u);

    // Hindi word times are doubled about the result's start, which here opens a
    // pause of 0.8 s; unless doubling would run past the result's end (+0.5 s).
    const std::vector<SpeechRun> runs = {{u"a fairly long first clause"_s, 1.0, 1.2}, {u" b"_s, 1.6, 1.8}};
    const auto doubled = Recognizer::segments(finalResult(runs, 1.0, 1.6), RecognizerKind::dictation, 2, 0);
    ASSERT_EQ(doubled.size(), 2u);
    EXPECT_DOUBLE_EQ(doubled[1].start, 2.2);
    EXPECT_EQ(Recognizer::segments(finalResult(runs, 1.0, 1.6), RecognizerKind::dictation, 1, 0).size(), 1u);
    EXPECT_EQ(Recognizer::segments(finalResult(runs, 1.0, 0.8), RecognizerKind::dictation, 2, 0).size(), 1u);
}
