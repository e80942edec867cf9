// Speaker separation: diarisation error rate (missed speech, false alarm and
// speaker confusion, 0.25 s collar) and the real-time factor on one core, for
// (a) ten minutes of three espeak-ng voices taking turns of 2 to 15 s and (b)
// real recordings of different people from pocketsphinx-testdata joined into
// turns. Goal: under 15 % on (a), under 25 % on (b), real-time factor under 0.1.
// And the voice book's voices of six speakers over an hour (`Diarizer::voices`,
// each speaker's eight longest turns), beside the anchor of one whole pass of
// the voice features over the same hour, which it once made per speaker.

#include "BenchSupport.h"

#include "Conversations.h"

#include "platform/diarization/VoiceFeatures.h"
#include "speech/Diarizer.h"
#include "speech/VoiceBook.h"

#include <QTemporaryDir>

#include <set>

using namespace Qt::StringLiterals;

#include <benchmark/benchmark.h>

namespace {

void measure(benchmark::State& state, const Conversation& talk)
{
    SpeakerSeparator separator;
    SpeakerSeparator::Result result;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        result = separator.separate(talk.samples);
        cpu += processCpuSeconds() - before;
    }
    const ErrorRates r = errorRates(talk, result.segments);
    std::set<QString> found;
    for (const auto& s : result.segments)
        found.insert(s.speaker);
    state.counters["DER_percent"] = 100 * r.total();
    state.counters["missed_percent"] = 100 * r.missed;
    state.counters["false_alarm_percent"] = 100 * r.falseAlarm;
    state.counters["confusion_percent"] = 100 * r.confusion;
    state.counters["speakers_found"] = double(found.size());
    state.counters["speakers_true"] = talk.speakers;
    state.counters["audio_seconds"] = talk.seconds();
    state.counters["real_time_factor"] = cpu / (talk.seconds() * double(state.iterations()));
}

} // namespace

static void BM_ThreeVoicesTenMinutes(benchmark::State& state)
{
    if (!espeakAvailable()) {
        state.SkipWithError("needs espeak-ng");
        return;
    }
    QTemporaryDir folder;
    static const Conversation talk = espeakConversation(600, 20261217, folder.path());
    measure(state, talk);
}
BENCHMARK(BM_ThreeVoicesTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

// An hour of the same three voices: how the clustering holds up over an hour.
// (The talk is made afresh for the hour: six copies of ten minutes would repeat
// every window exactly, which no recording does.)
static void BM_ThreeVoicesAnHour(benchmark::State& state)
{
    if (!espeakAvailable()) {
        state.SkipWithError("needs espeak-ng");
        return;
    }
    QTemporaryDir folder;
    static const Conversation hour = espeakConversation(3600, 20261218, folder.path());
    measure(state, hour);
}
BENCHMARK(BM_ThreeVoicesAnHour)->Unit(benchmark::kMillisecond)->Iterations(1);

// Six speakers' voices from an hour: the three voices of the first half hour
// and those of the second count as six speakers.
static void BM_VoicesSixSpeakersAnHour(benchmark::State& state)
{
    if (!espeakAvailable()) {
        state.SkipWithError("needs espeak-ng");
        return;
    }
    QTemporaryDir folder;
    const Conversation once = espeakConversation(600, 20261217, folder.path());
    Conversation hour;
    std::vector<SpeakerTurn> turns;
    for (int i = 0; i < 6; ++i) {
        const double shift = hour.seconds();
        hour.samples.insert(hour.samples.end(), once.samples.begin(), once.samples.end());
        for (const ReferenceTurn& t : once.turns)
            turns.push_back({t.start + shift, t.end + shift,
                             u"S"_s + QString::number(t.speaker + 1 + (i < 3 ? 0 : once.speakers))});
    }
    const QString path = folder.path() + u"/hour.wav"_s;
    if (!writeWav(hour, path)) {
        state.SkipWithError("cannot write the hour");
        return;
    }
    const Diarizer::Spans spans = VoiceBook::longestTurns(turns, VoiceBook::spansPerSpeaker);
    Diarizer::Voices voices;
    double cpu = 0, anchor = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        voices = Diarizer::voices(path, spans);
        cpu += processCpuSeconds() - before;
        const double start = processCpuSeconds();
        benchmark::DoNotOptimize(VoiceFeatures::compute(hour.samples).count());
        anchor += processCpuSeconds() - start;
    }
    const double n = double(state.iterations());
    state.counters["speakers"] = double(voices.size());
    state.counters["real_time_factor"] = cpu / (hour.seconds() * n);
    state.counters["anchor_one_feature_pass_rtf"] = anchor / (hour.seconds() * n);
}
BENCHMARK(BM_VoicesSixSpeakersAnHour)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_RecordedPeople(benchmark::State& state)
{
    static const Conversation talk = recordedConversation(7);
    if (talk.samples.empty()) {
        state.SkipWithError("needs pocketsphinx-testdata");
        return;
    }
    measure(state, talk);
}
BENCHMARK(BM_RecordedPeople)->Unit(benchmark::kMillisecond)->Iterations(3);
