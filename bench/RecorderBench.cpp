// The recorder's cost: one 0.1 s drain step, a synthetic hour of recording
// run through the real recorder faster than real time, and a live recording
// of two inputs against a private PulseAudio daemon. Target: the whole
// recorder under 2 % of one core without live transcription.

#include "BenchSupport.h"

#include "library/SessionStore.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "platform/desktop/DesktopNotifications.h"
#include "recording/RecordingController.h"
#include "services/Notifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// A recorder on a temporary library that records without live text (a
// language with no model here) from the daemon's sources.
struct Bench {
    QTemporaryDir dir;
    SessionStore store{dir.path() + u"/Sessions"_s};
    DesktopNotifications desktop{QDBusConnection(u"orlatch-bench-none"_s)};
    Notifier notifier{desktop};
    RecordingController recorder{store, notifier};

    bool start(RecordingKind kind)
    {
        QCoro::waitFor(recorder.start(kind, true, std::nullopt, ScreenMode::off, u"zh-CN"_s, std::nullopt));
        return recorder.phase() == Recorder::Phase::recording;
    }
    double stop()
    {
        QElapsedTimer took;
        took.start();
        QCoro::waitFor(recorder.stop());
        return double(took.elapsed()) / 1000;
    }
};

}  // namespace

// One drain step with 0.1 s of sound: levels, watches, resampling, the write.
static void BM_RecordingTick(benchmark::State& state)
{
    if (!SoundDaemon::available()) {
        state.SkipWithError("needs pulseaudio and pulseaudio-utils");
        return;
    }
    SoundDaemon daemon;
    Bench bench;
    if (!bench.start(RecordingKind::online)) {
        state.SkipWithError("the recording did not start");
        return;
    }
    const std::vector<float> step = noise(size_t(bench.recorder.capture().sampleRate() / 10), 7);
    for (auto _ : state) {
        bench.recorder.capture().fifo().append(step.data(), step.size());
        bench.recorder.tick();
    }
    bench.stop();
}
BENCHMARK(BM_RecordingTick)->Unit(benchmark::kMicrosecond);

// An hour of sound handed to the recorder in 36,000 steps as fast as it takes
// them: the CPU time of the whole process for an hour's steps, and the stop
// that compresses the hour.
static void BM_SyntheticHour(benchmark::State& state)
{
    if (!SoundDaemon::available()) {
        state.SkipWithError("needs pulseaudio and pulseaudio-utils");
        return;
    }
    SoundDaemon daemon;
    for (auto _ : state) {
        Bench bench;
        if (!bench.start(RecordingKind::online)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        const std::vector<float> step = noise(size_t(bench.recorder.capture().sampleRate() / 10), 7);
        const double cpuStart = processCpuSeconds();
        for (int i = 0; i < 36'000; ++i) {
            bench.recorder.capture().fifo().append(step.data(), step.size());
            bench.recorder.tick();
            if (i % 100 == 0)
                QCoreApplication::processEvents();  // what else the main thread serves meanwhile
        }
        const double cpu = processCpuSeconds() - cpuStart;
        const double recorded = bench.recorder.elapsed();
        const double stopSeconds = bench.stop();
        state.counters["audio_hours"] = recorded / 3600;
        state.counters["cpu_seconds_per_hour"] = cpu / (recorded / 3600);
        state.counters["percent_of_one_core"] = cpu / recorded * 100;
        state.counters["stop_seconds"] = stopSeconds;
    }
}
BENCHMARK(BM_SyntheticHour)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The real thing: an online recording with the microphone, speech into both,
// the 0.1 s drain on its own timer. This process's CPU time (capture thread,
// mixing, drain, writes) over 30 s of wall time, five recordings; the median
// is the figure.
static void BM_LiveRecordingTwoInputs(benchmark::State& state)
{
    if (!SoundDaemon::available()) {
        state.SkipWithError("needs pulseaudio and pulseaudio-utils");
        return;
    }
    SoundDaemon daemon;
    QTemporaryDir speechDir;
    const bool speech = speechToolsAvailable();
    const Speech talk =
        speech ? makeSpeech(speechDir.path(), u"talk"_s,
                            u"We are measuring how much the recorder costs while two voices are heard for a while."_s)
               : Speech{};
    constexpr double seconds = 30;
    for (auto _ : state) {
        CoreShares shares;
        double recorded = 0;
        for (int r = 0; r < CoreShares::repetitions; ++r) {
            Bench bench;
            if (!bench.start(RecordingKind::online)) {
                state.SkipWithError("the recording did not start");
                return;
            }
            const auto speak = [&] {
                if (!speech)
                    return;
                daemon.play(talk.wav, u"mic_feed"_s, u"talker"_s);
                daemon.play(talk.wav, u"rec_sink"_s, u"player"_s);
            };
            const double cpuStart = processCpuSeconds();
            const double wallStart = wallSeconds();
            // The event loop alone runs the recorder, as in the app: its drain timer and the capture's calls.
            QEventLoop loop;
            QTimer voices;
            QObject::connect(&voices, &QTimer::timeout, speak);
            voices.start(int(talk.seconds() * 1000) + 500);
            speak();
            QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
            shares.add(processCpuSeconds() - cpuStart, wallSeconds() - wallStart);
            voices.stop();
            recorded += bench.recorder.elapsed();
            bench.stop();
        }
        state.counters["recorded_seconds"] = recorded / CoreShares::repetitions;
        shares.report(state.counters);
    }
}
BENCHMARK(BM_LiveRecordingTwoInputs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// From the start call (the hot key's) to the first sample the recording keeps,
// with the speech model and the recogniser loading meanwhile: the wall time from
// the start call to the stop call, less the sound the recording holds. Ten
// starts; the median is the figure, the start call's own length beside it.
static void BM_StartKeyToFirstSample(benchmark::State& state)
{
    if (!SoundDaemon::available()) {
        state.SkipWithError("needs pulseaudio and pulseaudio-utils");
        return;
    }
    SoundDaemon daemon;
    for (auto _ : state) {
        std::vector<double> latencies;
        std::vector<double> starts;
        for (int r = 0; r < 10; ++r) {
            Bench bench;
            const double key = wallSeconds();
            QCoro::waitFor(bench.recorder.start(RecordingKind::inPerson, true, std::nullopt, ScreenMode::off,
                                                u"en-US"_s, std::nullopt));
            if (bench.recorder.phase() != Recorder::Phase::recording) {
                state.SkipWithError("the recording did not start");
                return;
            }
            starts.push_back(wallSeconds() - key);
            QEventLoop loop;
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            loop.exec();
            const double stopAt = wallSeconds();
            const QString id = bench.recorder.current()->id;
            bench.stop();
            const auto meta = bench.store.meta(id);
            if (meta)
                latencies.push_back(stopAt - key - meta->duration);
        }
        state.counters["key_to_first_sample_ms"] = CoreShares::median(latencies) * 1000;
        state.counters["highest_ms"] = *std::max_element(latencies.begin(), latencies.end()) * 1000;
        state.counters["start_call_ms"] = CoreShares::median(starts) * 1000;
        state.counters["load_average"] = loadAverage();
    }
}
BENCHMARK(BM_StartKeyToFirstSample)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
