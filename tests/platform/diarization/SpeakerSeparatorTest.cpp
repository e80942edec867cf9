#include "Conversations.h"

#include "support/Need.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

// Three espeak-ng voices taking turns: the separation finds three speakers, and
// each voice's speech goes mostly to one of them.
TEST(SpeakerSeparatorTest, FindsThreeVoicesTakingTurns)
{
    ORLATCH_NEED(espeakAvailable(), "espeak-ng");
    QTemporaryDir folder;
    const Conversation talk = espeakConversation(120, 5, folder.path());
    std::vector<std::pair<int, double>> progress;
    const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples, [&](int done, int total) {
        progress.push_back({done, total});
    });

    std::set<QString> found;
    for (const auto& s : result.segments)
        found.insert(s.speaker);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_GE(worstPurity(talk, result.segments), 0.85);
    EXPECT_LT(errorRates(talk, result.segments).total(), 0.15);
    // One unit-length voice a speaker.
    ASSERT_EQ(result.voices.size(), found.size());
    for (const auto& [speaker, voice] : result.voices) {
        double norm = 0;
        for (float x : voice)
            norm += double(x) * x;
        EXPECT_NEAR(norm, 1.0, 1e-4) << speaker.toStdString();
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);
}

// Silence and near silence hold no speaker.
TEST(SpeakerSeparatorTest, SilenceHasNoTurns)
{
    const std::vector<float> quiet(16000 * 5, 0.0f);
    const SpeakerSeparator::Result result = SpeakerSeparator().separate(quiet);
    EXPECT_TRUE(result.segments.empty());
    EXPECT_TRUE(result.voices.empty());
}
