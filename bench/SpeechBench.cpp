// How fast on-device recognition runs against real time (target: under 0.5 on
// one core, live and from a file) and how much memory the engine takes.

#include "BenchSupport.h"

#include "recording/AudioFiles.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The LibriVox utterances, one after the other with a second of silence between.
const std::vector<qint16>& speech()
{
    static const std::vector<qint16> all = [] {
        std::vector<qint16> out;
        for (const Utterance& u : librivox()) {
            out.insert(out.end(), u.samples.begin(), u.samples.end());
            out.insert(out.end(), 16000, 0);
        }
        return out;
    }();
    return all;
}

void report(benchmark::State& state, double cpu, double audio, qint64 runs)
{
    state.counters["real_time_factor"] = cpu / (audio * double(runs));
    state.counters["peak_memory_MB"] = peakMegabytes();
}

}  // namespace

// The recorder's path: 0.1 s of samples at a time, volatile and final results.
static void BM_LiveTranscription(benchmark::State& state)
{
    const auto& samples = speech();
    if (samples.empty()) {
        state.SkipWithError("needs pocketsphinx-testdata");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        LiveTranscriber transcriber(u"en-US"_s);
        Deliveries out;
        out.attach(transcriber);
        const double before = processCpuSeconds();
        QCoro::waitFor(transcribeLive(transcriber, samples));
        cpu += processCpuSeconds() - before;
        benchmark::DoNotOptimize(out.finals());
    }
    report(state, cpu, double(samples.size()) / 16000, state.iterations());
}
BENCHMARK(BM_LiveTranscription)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// A finished recording's audio.m4a, decoded and analysed as one sequence.
static void BM_FileTranscription(benchmark::State& state)
{
    const auto& samples = speech();
    if (samples.empty()) {
        state.SkipWithError("needs pocketsphinx-testdata");
        return;
    }
    QTemporaryDir folder;
    const QString raw = folder.filePath(u"audio.pcm"_s);
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly))
        return state.SkipWithError("cannot write the raw audio");
    file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    file.close();
    const QString m4a = folder.filePath(u"audio.m4a"_s);
    AudioFiles::compress(raw, m4a);

    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        auto work = LiveTranscriber::transcribeFile(m4a, u"en-US"_s);
        benchmark::DoNotOptimize(QCoro::waitFor(std::move(work)));
        cpu += processCpuSeconds() - before;
    }
    report(state, cpu, double(samples.size()) / 16000, state.iterations());
}
BENCHMARK(BM_FileTranscription)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
