#include "Conversations.h"

#include "support/Need.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using namespace Qt::StringLiterals;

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

// The noise floor and the stopping rule: two men in steady noise well below
// their speech are two speakers, and one man in the same noise is one; the
// number of speakers must not follow the noise or the loudness.
TEST(SpeakerSeparatorTest, NoiseNeitherMergesNorSplitsVoices)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    struct Case {
        QStringList voices;
        Noise noise;
        float gain; // the whole recording quieter or louder
    };
    const std::vector<Case> cases = {
        {{u"rms"_s, u"kal16"_s}, {false, -45}, 1.0f},
        {{u"rms"_s, u"kal16"_s}, {true, -45}, 0.1f},
        {{u"awb"_s}, {false, -45}, 1.0f},
        {{u"awb"_s}, {true, -50}, 0.1f},
    };
    unsigned seed = 11;
    for (const Case& c : cases) {
        Conversation talk = fliteConversation(c.voices, 60, c.noise, seed++, folder.path());
        for (float& x : talk.samples)
            x *= c.gain;
        const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
        std::set<QString> found;
        for (const auto& s : result.segments)
            found.insert(s.speaker);
        const QString what = c.voices.join(u" and "_s) + (c.noise.pink ? u", pink "_s : u", white "_s) +
                             QString::number(c.noise.dbfs) + u" dBFS, gain "_s + QString::number(c.gain);
        EXPECT_EQ(found.size(), std::size_t(c.voices.size())) << what.toStdString();
        EXPECT_LT(errorRates(talk, result.segments).total(), 0.15) << what.toStdString();
    }
}

// A short answer of the other voice between two stretches of one speaker gets
// the other's label: a change of speaker at a pause is cheap.
TEST(SpeakerSeparatorTest, ShortRepliesKeepTheirOwnSpeaker)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    const Conversation talk = fliteConversation({u"rms"_s, u"awb"_s}, 120, {true, -55}, 3, folder.path(), true);
    const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
    const ErrorRates r = errorRates(talk, result.segments);
    ASSERT_GE(r.replies, 6);
    EXPECT_GE(r.repliesHeard, r.replies - 1) << r.repliesHeard << " of " << r.replies;
    EXPECT_LT(r.total(), 0.1);
}

namespace {

int speakersIn(const SpeakerSeparator::Result& result)
{
    std::set<QString> found;
    for (const auto& s : result.segments)
        found.insert(s.speaker);
    return int(found.size());
}

// The sound as 16-bit samples with ±1 LSB of triangular dither, back as floats.
std::vector<float> dithered(const std::vector<float>& samples, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> bit(0, 1);
    std::vector<float> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const long pcm = std::lround(std::clamp(samples[i] * 32768.0f, -32768.0f, 32767.0f));
        out[i] = float(std::clamp(pcm + bit(random) - bit(random), -32768L, 32767L)) / 32768.0f;
    }
    return out;
}

} // namespace

// Two men whose pitch lies 13 Hz apart are two, and dither of ±1 LSB, far under
// anything heard, changes no count.
TEST(SpeakerSeparatorTest, AClosePairIsTwoAndDitherChangesNoCount)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    const Conversation talk =
        fliteConversation(std::vector<FliteVoice>{{u"awb"_s, 120, 120}, {u"kal16"_s, 133, 133}}, 120, {true, -55}, 31,
                          folder.path());
    const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
    EXPECT_EQ(speakersIn(result), 2);
    EXPECT_LT(errorRates(talk, result.segments).total(), 0.15);
    for (unsigned copy = 1; copy <= 2; ++copy)
        EXPECT_EQ(speakersIn(SpeakerSeparator().separate(dithered(talk.samples, copy))), speakersIn(result))
            << "dithered copy " << copy;
}
