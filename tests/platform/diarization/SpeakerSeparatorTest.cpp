#include "Conversations.h"

#include "platform/diarization/VoiceFeatures.h"
#include "support/Need.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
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
    const Conversation talk = fliteConversation(std::vector<FliteVoice>{{u"awb"_s, 120, 120}, {u"kal16"_s, 133, 133}},
                                                120, {true, -55}, 31, folder.path());
    const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
    EXPECT_EQ(speakersIn(result), 2);
    EXPECT_LT(errorRates(talk, result.segments).total(), 0.15);
    for (unsigned copy = 1; copy <= 2; ++copy)
        EXPECT_EQ(speakersIn(SpeakerSeparator().separate(dithered(talk.samples, copy))), speakersIn(result))
            << "dithered copy " << copy;
}

namespace {

// Two seconds of one throat at one pitch: a pulse train through three formant
// resonators (700, 1220 and 2600 Hz), with silence either side and a little noise.
std::vector<float> vowel(double fundamental)
{
    constexpr double rate = 16000;
    std::vector<double> x(std::size_t(2.6 * rate), 0.0);
    for (double t = 0.3 * rate; t < 2.3 * rate; t += rate / fundamental)
        x[std::size_t(t)] = 1;
    for (const auto& [centre, width] :
         std::array<std::pair<double, double>, 3>{{{700, 90}, {1220, 110}, {2600, 160}}}) {
        const double r = std::exp(-std::numbers::pi * width / rate),
                     a1 = 2 * r * std::cos(2 * std::numbers::pi * centre / rate), a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = (1 - r) * v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 0;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    std::mt19937 random(7);
    std::normal_distribution<double> hiss(0, 1e-4);
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = float(0.3 * x[i] / peak + hiss(random));
    return out;
}

// The mean of the voiced frames' cepstra, plain or clean.
std::vector<double> meanCepstrum(const VoiceFeatures::Frames& f, bool clean)
{
    std::vector<double> mean(VoiceFeatures::dimensions, 0.0);
    double n = 0;
    for (std::size_t i = 0; i < f.count(); ++i)
        if (f.pitch[i] > 0) {
            const float* c = clean ? f.cleanAt(i) : f.at(i);
            for (int k = 0; k < VoiceFeatures::dimensions; ++k)
                mean[std::size_t(k)] += c[k];
            n += 1;
        }
    for (double& m : mean)
        m /= std::max(n, 1.0);
    return mean;
}

double distance(const std::vector<double>& a, const std::vector<double>& b)
{
    double q = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        q += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(q);
}

} // namespace

// The separation's own cepstrum reads the throat, not where the harmonics fall:
// one vowel at 220 and at 350 Hz (an acted voice's range) lies much nearer to
// itself there than in the plain cepstrum, which keeps the harmonics.
TEST(SpeakerSeparatorTest, TheCleanCepstrumMovesLittleWithThePitch)
{
    const VoiceFeatures::Frames low = VoiceFeatures::compute(vowel(220)), high = VoiceFeatures::compute(vowel(350));
    const double plain = distance(meanCepstrum(low, false), meanCepstrum(high, false));
    const double clean = distance(meanCepstrum(low, true), meanCepstrum(high, true));
    EXPECT_LT(clean, 0.7 * plain) << "plain " << plain << ", clean " << clean;
}

// An acted voice, each sentence at its own pitch over a wide range with the same
// throat, is one speaker: what its pitch explains of the difference between its
// low and its high sentences does not make them two. Beside another voice it
// is still one of two.
TEST(SpeakerSeparatorTest, AWideVoiceIsOne)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    struct Case {
        std::vector<FliteVoice> voices;
        unsigned seed;
    };
    const std::vector<Case> cases = {
        {{{u"slt"_s, 219, 372}}, 4},
        {{{u"slt"_s, 219, 372}}, 5},
        {{{u"slt"_s, 219, 372}, {u"rms"_s}}, 7},
    };
    for (const Case& c : cases) {
        const Conversation talk = fliteConversation(c.voices, 120, {true, -60}, c.seed, folder.path());
        const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
        const std::string what = c.voices.front().name.toStdString() + " and " + std::to_string(c.voices.size() - 1) +
                                 " more, seed " + std::to_string(c.seed);
        EXPECT_EQ(speakersIn(result), int(c.voices.size())) << what;
        EXPECT_LT(errorRates(talk, result.segments).total(), 0.15) << what;
    }
}

// A voice whose speech the detector finds a syllable at a time, a short pause
// apart (a man spelling; in noise any voice's soft syllable ends vanish so),
// is one speaker beside another: the syllables make windows together, whose
// means follow who speaks rather than which letter is said.
TEST(SpeakerSeparatorTest, AVoiceHeardASyllableAtATimeIsOne)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    struct Case {
        QString voice;
        Noise noise;
        unsigned seed;
    };
    const std::vector<Case> cases = {
        {u"rms"_s, {false, -50}, 2},
        {u"kal16"_s, {false, -50}, 1},
        {u"rms"_s, {true, -45}, 1},
    };
    for (const Case& c : cases) {
        const Conversation talk = spelledConversation(c.voice, 90, c.noise, c.seed, folder.path());
        ORLATCH_NEED(!talk.samples.empty(), "klettres-data");
        const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
        const std::string what = "spelling beside " + c.voice.toStdString() + (c.noise.pink ? ", pink " : ", white ") +
                                 std::to_string(int(c.noise.dbfs)) + " dBFS, seed " + std::to_string(c.seed);
        EXPECT_EQ(speakersIn(result), 2) << what;
        EXPECT_LT(errorRates(talk, result.segments).confusion, 0.05) << what;
    }
}

namespace {

// Conversations one after the other, each one's speaker 0 becoming `who`.
Conversation joined(const std::vector<const Conversation*>& parts, const std::vector<int>& who)
{
    Conversation out;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const double offset = out.seconds();
        for (const ReferenceTurn& t : parts[p]->turns)
            out.turns.push_back({t.start + offset, t.end + offset, who[p] + t.speaker});
        out.samples.insert(out.samples.end(), parts[p]->samples.begin(), parts[p]->samples.end());
        out.speakers = std::max(out.speakers, who[p] + parts[p]->speakers);
    }
    return out;
}

} // namespace

// A person who says one thing in four minutes of another's talk is a speaker:
// a few seconds in one turn, under the share of the speech a cluster needs
// otherwise (the share that keeps a voice's scattered fragments from becoming
// people), and a dithered copy finds the same.
TEST(SpeakerSeparatorTest, AShortShareInATurnOfItsOwnIsKept)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    const Noise noise{true, -60};
    const Conversation before = fliteConversation({u"awb"_s}, 120, noise, 41, folder.path());
    const Conversation brief =
        fliteSays(u"slt"_s, u"Sorry, could you say that again? I missed the last number."_s, noise, 42, folder.path());
    const Conversation after = fliteConversation({u"awb"_s}, 120, noise, 43, folder.path());
    const Conversation talk = joined({&before, &brief, &after}, {0, 1, 0});
    double briefSeconds = 0, speechSeconds = 0;
    for (const ReferenceTurn& t : talk.turns) {
        speechSeconds += t.end - t.start;
        if (t.speaker == 1)
            briefSeconds += t.end - t.start;
    }
    ASSERT_LT(briefSeconds, SpeakerSeparator::Tuning().speakerShare * speechSeconds)
        << "the short share must lie under the share a speaker needs otherwise";

    const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
    EXPECT_EQ(speakersIn(result), 2);
    EXPECT_GE(worstPurity(talk, result.segments), 0.8);
    EXPECT_LT(errorRates(talk, result.segments).total(), 0.05);
    EXPECT_EQ(speakersIn(SpeakerSeparator().separate(dithered(talk.samples, 1))), speakersIn(result));
}

// A speaker's turn goes on over the short pauses inside it: a man spelling, a
// letter every 0.22 to 0.38 s, beside a flite voice is a turn for each of his
// turns, not a turn a letter, and the speech between his letters is his (in
// noise the soft ends of any voice's words leave such pauses); the change of
// speaker is still where a turn ends.
TEST(SpeakerSeparatorTest, ATurnGoesOnOverShortPauses)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    const Conversation talk = spelledConversation(u"rms"_s, 60, {false, -60}, 3, folder.path());
    ORLATCH_NEED(!talk.samples.empty(), "klettres-data");
    const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
    ASSERT_EQ(speakersIn(result), 2);
    const ErrorRates r = errorRates(talk, result.segments);
    EXPECT_LT(r.missed, 0.05);
    EXPECT_LT(r.confusion, 0.05);
    EXPECT_LT(r.falseAlarm, 0.02);
    EXPECT_LE(result.segments.size(), talk.turns.size() + 2)
        << result.segments.size() << " found for " << talk.turns.size() << " turns";
}

// A woman who says two short things minutes apart in a man's talk is a speaker:
// her few seconds lie under the share a speaker needs and in turns too far apart
// for the rule of turns, but far from his voice in pitch, where a voice's own
// fragments never lie; a dithered copy finds the same.
TEST(SpeakerSeparatorTest, AFewWordsFarInPitchAreAPerson)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    QTemporaryDir folder;
    const Noise noise{true, -60};
    const Conversation first = fliteConversation({u"rms"_s}, 90, noise, 51, folder.path());
    const Conversation asks = fliteSays(u"slt"_s, u"Sorry, which one?"_s, noise, 52, folder.path());
    const Conversation second = fliteConversation({u"rms"_s}, 90, noise, 53, folder.path());
    const Conversation answers = fliteSays(u"slt"_s, u"Yes, that works for me."_s, noise, 54, folder.path());
    const Conversation third = fliteConversation({u"rms"_s}, 90, noise, 55, folder.path());
    const Conversation talk = joined({&first, &asks, &second, &answers, &third}, {0, 1, 0, 1, 0});
    double hers = 0, speech = 0;
    for (const ReferenceTurn& t : talk.turns) {
        speech += t.end - t.start;
        if (t.speaker == 1)
            hers += t.end - t.start;
    }
    ASSERT_LT(hers, SpeakerSeparator::Tuning().speakerShare * speech)
        << "her share must lie under the share a speaker needs otherwise";

    const SpeakerSeparator::Result result = SpeakerSeparator().separate(talk.samples);
    EXPECT_EQ(speakersIn(result), 2);
    EXPECT_GE(worstPurity(talk, result.segments), 0.7);
    EXPECT_EQ(speakersIn(SpeakerSeparator().separate(dithered(talk.samples, 1))), speakersIn(result));
}
