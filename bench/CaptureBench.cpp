// The capture path's cost per minute of sound (target: under 1 % of one core
// while capturing and mixing two inputs), and how fast a recording compresses.

#include "BenchSupport.h"

#include "platform/audio/AudioInput.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "platform/audio/StreamAligner.h"
#include "recording/AudioCapture.h"
#include "recording/AudioFiles.h"
#include "recording/RawAudioWriter.h"
#include "recording/Resampler.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <tuple>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

void reportShare(benchmark::State& state, double cpuSeconds, double audioSeconds)
{
    state.counters["cpu_ms_per_audio_minute"] = cpuSeconds / audioSeconds * 60 * 1000;
    state.counters["percent_of_one_core"] = cpuSeconds / audioSeconds * 100;
}

}  // namespace

// Everything our code does with two inputs, without the sound server: line up
// two stereo streams delivered in 20 ms fragments, mix them, hand them over
// through the FIFO, resample and append to the raw file, every 0.1 s.
static void BM_CapturePathTwoInputs(benchmark::State& state)
{
    constexpr int rate = 48000;
    constexpr int fragment = rate / 50;  // 20 ms
    StreamAligner aligner(0.25, rate * 3, 4096, rate);
    const int mic = aligner.add(0);
    const int tap = aligner.add(0);
    aligner.lead(mic);
    const std::vector<float> stereoMic = noise(size_t(fragment + 1) * 2, 1);
    const std::vector<float> stereoTap = noise(size_t(fragment + 1) * 2, 2);
    std::vector<float> mono(fragment + 1);
    int fragments = 0;

    AudioCapture::Cycle cycle;
    cycle.hasTap = true;
    cycle.microphone = true;
    cycle.fifo = std::make_shared<SampleFIFO>();
    cycle.level = std::make_shared<AudioCapture::LevelRecord>();
    cycle.sourceLevels = std::make_shared<AudioCapture::SourceLevelRecord>();
    cycle.energy = std::make_shared<AudioCapture::EnergyRecord>();
    auto resampler = Resampler::make(rate);
    RawAudioWriter writer(u"/dev/null"_s);

    const double cpuStart = processCpuSeconds();
    double now = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k) {  // 0.1 s of sound
            now += 0.02;
            // The computer's sound runs about 100 ppm fast, so that it is resampled all along.
            const int extra = ++fragments % 10 == 0 ? 1 : 0;
            for (const auto& [id, source, frames] :
                 {std::tuple{mic, &stereoMic, fragment}, std::tuple{tap, &stereoTap, fragment + extra}}) {
                for (int j = 0; j < frames; ++j)
                    mono[size_t(j)] = ((*source)[size_t(2 * j)] + (*source)[size_t(2 * j + 1)]) * 0.5f;
                aligner.push(id, mono.data(), frames, now);
            }
            for (int n = aligner.next(now); n > 0; n = aligner.next(now)) {
                const AudioInputBuffer buffers[] = {{aligner.block(mic), 1, n}, {aligner.block(tap), 1, n}};
                AudioCapture::mix(cycle, buffers, 2);
            }
        }
        const auto samples = cycle.fifo->drain();
        if (const auto converted = resampler->convert(samples))
            writer.write(*converted);
        benchmark::DoNotOptimize(samples.data());
    }
    reportShare(state, processCpuSeconds() - cpuStart, double(state.iterations()) * 0.1);
}
BENCHMARK(BM_CapturePathTwoInputs);

// How far apart the two inputs are in the mix after an hour when the computer's
// sound runs 100 ppm fast: every sample carries the time it was taken at.
static void BM_AlignerDriftHour(benchmark::State& state)
{
    constexpr int rate = 48000;
    constexpr int fragment = rate / 10;  // 100 ms, as the capture asks for
    for (auto _ : state) {
        StreamAligner aligner(0.25, rate * 3, 4096, rate);
        const int mic = aligner.add(0);
        const int tap = aligner.add(0);
        aligner.lead(mic);
        std::vector<float> samples(fragment);
        long long delivered[2] = {0, 0};
        const double rates[2] = {rate, rate * (1 + 100e-6)};
        double worst = 0;
        double last = 0;
        for (int step = 1; step <= 3600 * 100; ++step) {
            const double t = step * 0.01;
            for (int k = 0; k < 2; ++k) {
                while (double(delivered[k] + fragment) <= rates[k] * t) {
                    for (int j = 0; j < fragment; ++j)
                        samples[size_t(j)] = float(1 + double(delivered[k] + j) / rates[k]);
                    aligner.push(k ? tap : mic, samples.data(), fragment, t);
                    delivered[k] += fragment;
                }
            }
            for (int n = aligner.next(t); n > 0; n = aligner.next(t)) {
                const float* m = aligner.block(mic);
                const float* f = aligner.block(tap);
                for (int j = 0; j < n; ++j) {
                    if (m[j] > 0 && f[j] > 0) {
                        last = double(f[j] - m[j]);
                        worst = std::max(worst, std::abs(last));
                    }
                }
            }
        }
        state.counters["offset_ms_after_hour"] = last * 1000;
        state.counters["worst_offset_ms"] = worst * 1000;
    }
}
BENCHMARK(BM_AlignerDriftHour)->Iterations(1)->Unit(benchmark::kSecond);

// The real thing: a microphone and the computer's sound from a private
// PulseAudio daemon, drained every 0.1 s into the raw file as the recorder
// does, with speech played into both all along. This process's CPU time only
// (the daemon and the players are other processes) over 20 s of wall time,
// five times; the median is the figure.
static void BM_LiveCaptureTwoInputs(benchmark::State& state)
{
    if (!SoundDaemon::available()) {
        state.SkipWithError("needs pulseaudio and pulseaudio-utils");
        return;
    }
    SoundDaemon daemon;
    QTemporaryDir dir;
    const bool speech = speechToolsAvailable();
    const Speech talk = speech ? makeSpeech(dir.path(), u"talk"_s, u"We are measuring how much the capture costs while two voices are heard."_s)
                               : Speech{};
    constexpr double seconds = 20;
    for (auto _ : state) {
        CoreShares shares;
        for (int r = 0; r < CoreShares::repetitions; ++r) {
            AudioCapture capture;
            QCoro::waitFor(capture.start({true, true, std::nullopt, std::nullopt}, false));
            auto resampler = Resampler::make(capture.sampleRate());
            RawAudioWriter writer(dir.path() + u"/audio.pcm"_s);
            const auto speak = [&] {
                if (!speech)
                    return;
                daemon.play(talk.wav, u"mic_feed"_s, u"talker"_s);
                daemon.play(talk.wav, u"rec_sink"_s, u"player"_s);
            };
            QTimer voices;
            QObject::connect(&voices, &QTimer::timeout, speak);
            voices.start(int(talk.seconds() * 1000) + 500);
            speak();
            const double cpuStart = processCpuSeconds();
            const double wallStart = wallSeconds();
            while (wallSeconds() - wallStart < seconds) {
                QEventLoop wait;
                QTimer::singleShot(100, &wait, &QEventLoop::quit);  // the recorder's tick
                wait.exec();
                const auto samples = capture.fifo().drain();
                if (const auto converted = resampler->convert(samples))
                    writer.write(*converted);
                capture.takeEnergy();
            }
            shares.add(processCpuSeconds() - cpuStart, wallSeconds() - wallStart);
            voices.stop();
            capture.stop();
            QFile::remove(dir.path() + u"/audio.pcm"_s);
        }
        shares.report(state.counters);
    }
}
BENCHMARK(BM_LiveCaptureTwoInputs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

namespace {

// Ten minutes of sound to compress: real speech (the LibriVox utterances of
// pocketsphinx-testdata, or espeak-ng's voice, looped to length), or the tone
// with noise the earlier figure came from, which encodes about 2.5 times faster.
enum class Sound { speech, tone };

SpeechBuffer tenMinutes(Sound kind, const QString& folder)
{
    constexpr size_t length = size_t(16000) * 60 * 10;
    SpeechBuffer sound;
    if (kind == Sound::tone) {
        sound.resize(length);
        std::mt19937 random(3);
        std::normal_distribution<float> gauss(0, 2000);
        for (size_t i = 0; i < sound.size(); ++i)
            sound[i] = qint16(std::clamp(gauss(random) + 6000 * std::sin(double(i) * 0.12), -32768.0, 32767.0));
        return sound;
    }
    SpeechBuffer once;
    const QDir librivox(u"/usr/share/pocketsphinx/test/data/librivox"_s);
    for (const QString& name : librivox.entryList({u"*.wav"_s}, QDir::Files, QDir::Name)) {
        const SpeechBuffer utterance = AudioFiles::read(librivox.filePath(name));
        once.insert(once.end(), utterance.begin(), utterance.end());
    }
    if (once.empty() && speechToolsAvailable())
        once = makeSpeech(folder, u"talk"_s,
                          u"We are measuring how fast a recording of people talking is compressed. "
                          "The sound must be speech, since a steady tone encodes far faster."_s)
                   .samples;
    if (once.empty())
        return {};
    while (sound.size() < length)
        sound.insert(sound.end(), once.begin(), once.begin() + qsizetype(std::min(once.size(), length - sound.size())));
    return sound;
}

}  // namespace

// Compressing ten minutes of raw sound into audio.m4a.
static void BM_CompressTenMinutes(benchmark::State& state, Sound kind)
{
    QTemporaryDir dir;
    const QString raw = dir.path() + u"/audio.pcm"_s;
    const QString target = dir.path() + u"/audio.m4a"_s;
    const SpeechBuffer sound = tenMinutes(kind, dir.path());
    if (sound.empty())
        return state.SkipWithError("needs pocketsphinx-testdata, or espeak-ng and sox");
    const QByteArray bytes(reinterpret_cast<const char*>(sound.data()), qsizetype(sound.size() * 2));
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(raw);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        state.ResumeTiming();
        AudioFiles::compress(raw, target);
    }
    state.counters["audio_seconds_per_second"] =
        benchmark::Counter(double(state.iterations()) * double(sound.size()) / 16000, benchmark::Counter::kIsRate);
    state.counters["load_average"] = loadAverage();
}
BENCHMARK_CAPTURE(BM_CompressTenMinutes, speech, Sound::speech)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CompressTenMinutes, tone, Sound::tone)->Unit(benchmark::kSecond)->UseRealTime();
