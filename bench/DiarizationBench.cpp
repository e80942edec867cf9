// Speaker separation: diarisation error rate (missed speech, false alarm and
// speaker confusion, 0.25 s collar) and the real-time factor on one core, for
// (a) ten minutes of three espeak-ng voices taking turns of 2 to 15 s and (b)
// real recordings of different people from pocketsphinx-testdata joined into
// turns. Goal: under 15 % on (a), under 25 % on (b), real-time factor under 0.1.

#include "BenchSupport.h"

#include "Conversations.h"

#include <QTemporaryDir>

#include <set>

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

// The same talk six times over: how the clustering holds up over an hour.
static void BM_ThreeVoicesAnHour(benchmark::State& state)
{
    if (!espeakAvailable()) {
        state.SkipWithError("needs espeak-ng");
        return;
    }
    QTemporaryDir folder;
    static const Conversation hour = [&] {
        const Conversation once = espeakConversation(600, 20261217, folder.path());
        Conversation all;
        all.speakers = once.speakers;
        for (int i = 0; i < 6; ++i) {
            const double shift = all.seconds();
            all.samples.insert(all.samples.end(), once.samples.begin(), once.samples.end());
            for (ReferenceTurn t : once.turns) {
                t.start += shift;
                t.end += shift;
                all.turns.push_back(t);
            }
        }
        return all;
    }();
    measure(state, hour);
}
BENCHMARK(BM_ThreeVoicesAnHour)->Unit(benchmark::kMillisecond)->Iterations(1);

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
