#include "Conversations.h"

#include "platform/audio/SpeechSamples.h"
#include "speech/LocaleSet.h"
#include "speech/SpeechFixtures.h"

#include "support/BusyPools.h"
#include "support/Need.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QTemporaryDir>

#include <QtCore/qtestsupport_core.h>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Word error rates measured here with Debian's en-US model: 0.30 over the five
// LibriVox utterances (PocketSphinx's own test expects about the same); 0.50 on
// the espeak-ng sentence below (voice en-us+f2), the same in every run since
// the samples are made away from the sound server. One word more wrong of its
// sixteen still passes, two fail; a leaner search (-maxhmmpf 100) reads 0.81.
constexpr double librivoxLimit = 0.35;
constexpr double espeakLimit = 0.57;

class LiveTranscriberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(usEnglishModelInstalled(), "pocketsphinx-en-us");
    }
    TempHome home;
};

void expectInTimeOrder(const std::vector<TranscriptSegment>& segments, double end)
{
    for (size_t i = 0; i < segments.size(); ++i) {
        EXPECT_LE(segments[i].start, segments[i].end);
        EXPECT_LE(segments[i].end, end + 0.01);
        if (i > 0) {
            EXPECT_GE(segments[i].start, segments[i - 1].start);
        }
    }
}

// Where the voice lies in samples padded with digital silence, in seconds.
std::pair<double, double> voiceSpan(const std::vector<qint16>& samples)
{
    const auto loud = [](qint16 s) { return std::abs(int(s)) > 100; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return {double(first - samples.begin()) / 16000, double(samples.rend() - last) / 16000};
}

}  // namespace

TEST_F(LiveTranscriberTest, RecognisesRealSpeechFedInTenthsOfASecond)
{
    const std::vector<Utterance> utterances = librivox();
    ASSERT_EQ(utterances.size(), 5u) << "needs pocketsphinx-testdata";
    std::vector<qint16> recording;
    QStringList reference;
    for (const Utterance& u : utterances) {
        recording.insert(recording.end(), u.samples.begin(), u.samples.end());
        const auto pause = silence(1.0);
        recording.insert(recording.end(), pause.begin(), pause.end());
        reference << u.reference;
    }

    LiveTranscriber transcriber(u"en-US"_s);
    Deliveries out;
    out.attach(transcriber);
    QCoro::waitFor(transcribeLive(transcriber, recording));

    const auto events = out.snapshot();
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(events.front().final) << "volatile text comes before the first final";
    // Every final result first clears the volatile text.
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].final && (i == 0 || !events[i - 1].final)) {
            EXPECT_TRUE(i > 0 && events[i - 1].text.isEmpty());
        }
    }
    const auto finals = out.finals();
    EXPECT_GE(finals.size(), 5u);
    expectInTimeOrder(finals, double(recording.size()) / 16000);
    const double wer = wordErrorRate(reference.join(u' '), out.finalText());
    EXPECT_LT(wer, librivoxLimit) << out.finalText().toStdString();
}

TEST_F(LiveTranscriberTest, RecognisesSynthesisedSentencesOnTheRecordingsTimeLine)
{
    ORLATCH_NEED(speechToolsAvailable(), "espeak-ng and sox");
    const QString said = u"thank you all for coming today. let us begin with a short review of last week"_s;
    const Speech speech = makeSpeech(home.path(), u"sentences"_s, said);

    LiveTranscriber transcriber(u"en-US"_s, 100);  // a transcriber that starts 100 s into the recording
    Deliveries out;
    out.attach(transcriber);
    QCoro::waitFor(transcribeLive(transcriber, speech.samples));

    const auto finals = out.finals();
    ASSERT_FALSE(finals.empty());
    EXPECT_GE(finals.front().start, 100.0);
    expectInTimeOrder(finals, 100 + speech.seconds());
    EXPECT_LT(wordErrorRate(said, out.finalText()), espeakLimit) << out.finalText().toStdString();
    // The words lie where the voice is: from its first sound (a frame or two
    // early) to its last (plus the trailing pad), and they cover it.
    const auto [voiceStart, voiceEnd] = voiceSpan(speech.samples);
    for (const TranscriptSegment& s : finals) {
        EXPECT_GE(s.start, 100 + voiceStart - 0.1) << s.text.toStdString();
        EXPECT_LE(s.end, 100 + voiceEnd + 0.2) << s.text.toStdString();
    }
    EXPECT_LE(finals.front().start, 100 + voiceStart + 0.3);
    EXPECT_GE(finals.back().end, 100 + voiceEnd - 0.3);
}

// Speech in steady noise keeps its words, live and from the file alike: flite's slt
// under pink noise 25 dB below her voice reads 0.17 (8 of 46 words wrong; two more
// still pass); without the decoder's second, flat pass it read over a third wrong,
// its first sentence lost to the noise.
TEST_F(LiveTranscriberTest, SpeechInSteadyNoiseKeepsItsWords)
{
    ORLATCH_NEED(fliteAvailable(), "flite");
    const QString said =
        u"the museum opens at ten in the morning and closes at six. on the first floor you can see paintings "
        "from the last two hundred years, and the garden behind the building has a small cafe where visitors "
        "can rest and have a cup of tea."_s;
    QTemporaryDir folder;
    const Conversation talk = fliteSays(u"slt"_s, said, {true, -45}, 8, folder.path());
    std::vector<qint16> samples(talk.samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(std::clamp(talk.samples[i] * 32768.0f, -32768.0f, 32767.0f));

    LiveTranscriber transcriber(u"en-US"_s);
    Deliveries out;
    out.attach(transcriber);
    QCoro::waitFor(transcribeLive(transcriber, samples));
    const QString live = out.finalText();
    const double rate = wordErrorRate(said, live);
    EXPECT_LE(rate, 0.22) << rate << ": " << live.toStdString();

    const QString wav = folder.filePath(u"talk.wav"_s);
    ASSERT_TRUE(writeWav(talk, wav));
    QStringList file;
    for (const TranscriptSegment& s : QCoro::waitFor(LiveTranscriber::transcribeFile(wav, u"en-US"_s)))
        file << s.text;
    EXPECT_EQ(file.join(u' ').simplified(), live.simplified());
}

TEST_F(LiveTranscriberTest, StartsAndFinishesWhileTheGlobalPoolIsBusy)
{
    const std::vector<Utterance> utterances = librivox();
    ASSERT_FALSE(utterances.empty());
    LiveTranscriber transcriber(u"en-US"_s);
    Deliveries out;
    out.attach(transcriber);
    BusyPools busy;

    bool done = false;
    const auto run = [&]() -> QCoro::Task<> {
        co_await transcribeLive(transcriber, utterances[0].samples);
        done = true;
    };
    QCoro::Task<> running = run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30'000)) << "waited behind the global pool's jobs";
    busy.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60'000));
    EXPECT_FALSE(out.finals().empty());
}

TEST_F(LiveTranscriberTest, SettlingAtAPauseMakesTheWordsBeforeItFinal)
{
    const std::vector<Utterance> utterances = librivox();
    ASSERT_GE(utterances.size(), 2u);
    LiveTranscriber transcriber(u"en-US"_s);
    Deliveries out;
    out.attach(transcriber);

    const auto run = [&]() -> QCoro::Task<size_t> {
        co_await transcriber.start();
        transcriber.feed(utterances[1].samples);  // no pause after it: only settling ends it
        co_await transcriber.settle(double(utterances[1].samples.size()) / 16000);
        const size_t settled = out.finals().size();
        transcriber.feed(silence(0.5));
        transcriber.feed(utterances[4].samples);
        co_await transcriber.finish();
        co_return settled;
    };
    const size_t settled = QCoro::waitFor(run());
    EXPECT_GE(settled, 1u);
    EXPECT_LT(wordErrorRate(utterances[1].reference, out.finals().front().text), 0.5);
    EXPECT_GT(out.finals().size(), settled);
}

TEST_F(LiveTranscriberTest, ItsLanguageCountsAsInUseWhileItRuns)
{
    const std::vector<Utterance> utterances = librivox();
    ASSERT_FALSE(utterances.empty());
    auto first = std::make_unique<LiveTranscriber>(u"en-US"_s);
    LiveTranscriber second(u"en-US"_s);
    Deliveries out;
    out.attach(*first);

    const auto run = [&]() -> QCoro::Task<> {
        co_await first->start();
        co_await second.start();
        EXPECT_TRUE(LocaleSet::shared().ids().contains(u"en-US"_s));
        co_await second.finish();
        EXPECT_TRUE(LocaleSet::shared().ids().contains(u"en-US"_s)) << "the first still runs";
        first->feed(utterances[0].samples);
        co_await first->cancel();
        EXPECT_FALSE(LocaleSet::shared().ids().contains(u"en-US"_s));
        const size_t seen = out.snapshot().size();
        first->feed(utterances[0].samples);  // after cancel: nothing
        co_await first->finish();
        EXPECT_EQ(out.snapshot().size(), seen);
        first.reset();
    };
    QCoro::waitFor(run());
    EXPECT_FALSE(LocaleSet::shared().ids().contains(u"en-US"_s));
}
