#include "platform/diarization/VoiceFeatures.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace VoiceFeatures {

namespace {

constexpr int fftSize = 512;
constexpr int bins = fftSize / 2 + 1;
// Pitch: autocorrelation over 40 ms, fundamentals from 60 to 400 Hz.
constexpr int pitchWindow = 640;
constexpr int pitchFft = 2048;
constexpr int shortestLag = sampleRate / 400;
constexpr int longestLag = sampleRate / 60;
constexpr float voicedPeak = 0.5f;
constexpr int melBands = 32;
constexpr double lowHz = 100;
constexpr double highHz = 7600;

double toMel(double hz)
{
    return 2595 * std::log10(1 + hz / 700);
}
double fromMel(double mel)
{
    return 700 * (std::pow(10, mel / 2595) - 1);
}

struct Tables {
    std::array<float, window> hamming{};
    // Triangular mel filters as (first bin, weights).
    std::array<int, melBands> first{};
    std::array<std::vector<float>, melBands> weights;
    std::array<std::array<float, melBands>, dimensions> dct{};

    Tables()
    {
        for (int i = 0; i < window; ++i)
            hamming[i] = float(0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (window - 1)));
        std::array<double, melBands + 2> edges{};
        for (int i = 0; i < melBands + 2; ++i)
            edges[i] =
                fromMel(toMel(lowHz) + (toMel(highHz) - toMel(lowHz)) * i / (melBands + 1)) * fftSize / sampleRate;
        for (int m = 0; m < melBands; ++m) {
            const double lo = edges[m], mid = edges[m + 1], hi = edges[m + 2];
            first[m] = int(std::ceil(lo));
            for (int b = first[m]; b <= int(std::floor(hi)) && b < bins; ++b) {
                const double w = b <= mid ? (b - lo) / (mid - lo) : (hi - b) / (hi - mid);
                weights[m].push_back(float(std::max(0.0, w)));
            }
        }
        for (int k = 0; k < dimensions; ++k)
            for (int m = 0; m < melBands; ++m)
                dct[k][m] =
                    float(std::sqrt(2.0 / melBands) * std::cos(std::numbers::pi * (k + 1) * (m + 0.5) / melBands));
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

// FFTW's planner is not thread-safe; executing a made plan is.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

struct Plan {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
    // The pitch's autocorrelation: forward, power, back.
    float* lagIn = nullptr;
    fftwf_complex* lagSpectrum = nullptr;
    float* lagOut = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;

    Plan()
    {
        const std::lock_guard guard(plannerLock());
        in = fftwf_alloc_real(fftSize);
        out = fftwf_alloc_complex(bins);
        plan = fftwf_plan_dft_r2c_1d(fftSize, in, out, FFTW_ESTIMATE);
        lagIn = fftwf_alloc_real(pitchFft);
        lagSpectrum = fftwf_alloc_complex(pitchFft / 2 + 1);
        lagOut = fftwf_alloc_real(pitchFft);
        forward = fftwf_plan_dft_r2c_1d(pitchFft, lagIn, lagSpectrum, FFTW_ESTIMATE);
        backward = fftwf_plan_dft_c2r_1d(pitchFft, lagSpectrum, lagOut, FFTW_ESTIMATE);
    }
    ~Plan()
    {
        const std::lock_guard guard(plannerLock());
        fftwf_destroy_plan(plan);
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(backward);
        fftwf_free(in);
        fftwf_free(out);
        fftwf_free(lagIn);
        fftwf_free(lagSpectrum);
        fftwf_free(lagOut);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

// log2 of the fundamental of the 40 ms around `centre`, or 0 when no period stands out.
float pitchAt(const std::vector<float>& samples, std::ptrdiff_t centre, Plan& plan)
{
    const std::ptrdiff_t first = centre - pitchWindow / 2;
    double power = 0;
    for (int i = 0; i < pitchWindow; ++i) {
        const std::ptrdiff_t at = first + i;
        const float x = at >= 0 && at < std::ptrdiff_t(samples.size()) ? samples[std::size_t(at)] : 0.0f;
        plan.lagIn[i] = x;
        power += double(x) * x;
    }
    if (power < 1e-7 * pitchWindow)
        return 0;
    std::fill(plan.lagIn + pitchWindow, plan.lagIn + pitchFft, 0.0f);
    fftwf_execute(plan.forward);
    for (int k = 0; k <= pitchFft / 2; ++k) {
        fftwf_complex& c = plan.lagSpectrum[k];
        c[0] = c[0] * c[0] + c[1] * c[1];
        c[1] = 0;
    }
    fftwf_execute(plan.backward);
    const float zero = plan.lagOut[0];
    if (!(zero > 0))
        return 0;
    int best = 0;
    float peak = 0;
    for (int lag = shortestLag; lag <= longestLag; ++lag) {
        // Each lag's sum has fewer terms; scale back so that long lags are not slighted.
        const float r = plan.lagOut[lag] / zero * float(pitchWindow) / float(pitchWindow - lag);
        if (r > peak) {
            peak = r;
            best = lag;
        }
    }
    if (peak < voicedPeak || best == 0)
        return 0;
    // The first lag nearly as strong is the period; later ones are its multiples.
    for (int lag = shortestLag; lag < best; ++lag) {
        const float r = plan.lagOut[lag] / zero * float(pitchWindow) / float(pitchWindow - lag);
        const float before = plan.lagOut[lag - 1], after = plan.lagOut[lag + 1];
        if (r >= 0.85f * peak && plan.lagOut[lag] >= before && plan.lagOut[lag] >= after) {
            best = lag;
            break;
        }
    }
    return float(std::log2(double(sampleRate) / best));
}

} // namespace

namespace {

// How far either side of a bin the clean cepstrum's envelope is averaged, in
// spacings of the voice's harmonics: one spacing in all, so that the narrow low
// bands read the throat and not where the harmonics fall, and one voice spoken
// high or low reads much the same. Three spacings kept an acted voice one but
// made two espeak-ng voices of one pitch one speaker.
constexpr double harmonicSpread = 0.5;

// The mel band energies (power, not log) of the frame starting at `x`; with
// `envelope`, also those of the spectrum averaged over the harmonics of
// `fundamental` (Hz; 0 where the frame is not voiced, which leaves it as it is).
void melOf(const float* x, Plan& plan, const Tables& t, std::array<double, melBands>& mel,
           std::array<double, melBands>* envelope = nullptr, double fundamental = 0)
{
    // Pre-emphasis lifts the upper formants, where voices differ most.
    plan.in[0] = x[0] * t.hamming[0];
    for (int i = 1; i < window; ++i)
        plan.in[i] = (x[i] - 0.97f * x[i - 1]) * t.hamming[i];
    std::fill(plan.in + window, plan.in + fftSize, 0.0f);
    fftwf_execute(plan.plan);
    std::array<double, bins> power{};
    for (int b = 0; b < bins; ++b)
        power[std::size_t(b)] = double(plan.out[b][0]) * plan.out[b][0] + double(plan.out[b][1]) * plan.out[b][1];
    for (int m = 0; m < melBands; ++m) {
        double sum = 0;
        for (std::size_t j = 0; j < t.weights[m].size(); ++j)
            sum += t.weights[m][j] * power[std::size_t(t.first[m]) + j];
        mel[m] = sum;
    }
    if (!envelope)
        return;
    const int half =
        fundamental > 0 ? int(std::lround(harmonicSpread * fundamental / (double(sampleRate) / fftSize))) : 0;
    std::array<double, bins + 1> running{};
    for (int b = 0; b < bins; ++b)
        running[std::size_t(b + 1)] = running[std::size_t(b)] + power[std::size_t(b)];
    for (int m = 0; m < melBands; ++m) {
        double sum = 0;
        for (std::size_t j = 0; j < t.weights[m].size(); ++j) {
            const int b = t.first[m] + int(j);
            const int lo = std::max(0, b - half), hi = std::min(bins - 1, b + half);
            sum += t.weights[m][j] * (running[std::size_t(hi + 1)] - running[std::size_t(lo)]) / double(hi - lo + 1);
        }
        (*envelope)[std::size_t(m)] = sum;
    }
}

// Steady noise is taken off each band down to a tenth of itself: where the
// noise fills a band, every frame then reads the same there, whoever speaks.
constexpr double overSubtraction = 1.5;
constexpr double noiseFloorShare = 0.1;
constexpr double quietShare = 0.1;        // the quietest tenth of the frames hold the noise
constexpr std::size_t noiseFrames = 2000; // of which this many at most are measured

} // namespace

float percentile(std::vector<float> values, double share)
{
    if (values.empty())
        return 0;
    const auto k = std::size_t(share * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
    return values[k];
}

Frames compute(const std::vector<float>& samples, const std::function<void(double)>& progress,
               const std::vector<Range>* wanted)
{
    const Tables& t = tables();
    Frames frames;
    if (samples.size() < std::size_t(window))
        return frames;
    const std::size_t count = (samples.size() - window) / hop + 1;
    frames.energy.resize(count);
    frames.cepstrum.resize(count * dimensions);
    frames.clean.resize(count * dimensions);
    frames.pitch.resize(count);
    for (std::size_t f = 0; f < count; ++f) {
        const float* x = samples.data() + f * hop;
        double power = 0;
        for (int i = 0; i < window; ++i)
            power += double(x[i]) * x[i];
        frames.energy[f] = float(10 * std::log10(power / window + 1e-10));
    }
    frames.noiseFloor = percentile(frames.energy, quietShare);

    Plan plan;
    std::array<double, melBands> mel{}, noise{};
    {
        std::vector<std::size_t> quiet;
        for (std::size_t f = 0; f < count; ++f)
            if (frames.energy[f] <= frames.noiseFloor + 1.0f)
                quiet.push_back(f);
        const std::size_t stride = std::max<std::size_t>(1, quiet.size() / noiseFrames);
        std::size_t used = 0;
        for (std::size_t k = 0; k < quiet.size(); k += stride, ++used) {
            melOf(samples.data() + quiet[k] * hop, plan, t, mel);
            for (int m = 0; m < melBands; ++m)
                noise[m] += mel[m];
        }
        for (double& n : noise)
            n /= double(std::max<std::size_t>(1, used));
    }

    std::vector<Range> all;
    if (!wanted)
        all.push_back({0, count});
    const std::vector<Range>& ranges = wanted ? *wanted : all;
    std::size_t total = 0, done = 0;
    for (const Range& r : ranges)
        total += std::min(r.second, count) - std::min(r.first, count);
    const std::size_t step = std::max<std::size_t>(1, total / 100);
    std::array<float, melBands> logMel{}, logClean{};
    std::array<double, melBands> envelope{};
    for (const Range& r : ranges)
        for (std::size_t f = std::min(r.first, count); f < std::min(r.second, count); ++f, ++done) {
            frames.pitch[f] = pitchAt(samples, std::ptrdiff_t(f * hop + window / 2), plan);
            melOf(samples.data() + f * hop, plan, t, mel, &envelope,
                  frames.pitch[f] > 0 ? std::exp2(double(frames.pitch[f])) : 0.0);
            for (int m = 0; m < melBands; ++m) {
                logMel[m] = float(std::log(mel[m] + 1e-8));
                logClean[m] = float(
                    std::log(std::max(envelope[m] - overSubtraction * noise[m], noiseFloorShare * noise[m]) + 1e-8));
            }
            float* out = frames.cepstrum.data() + f * dimensions;
            float* clean = frames.clean.data() + f * dimensions;
            for (int k = 0; k < dimensions; ++k) {
                float c = 0, e = 0;
                for (int m = 0; m < melBands; ++m) {
                    c += t.dct[k][m] * logMel[m];
                    e += t.dct[k][m] * logClean[m];
                }
                out[k] = c;
                clean[k] = e;
            }
            if (progress && done % step == 0)
                progress(double(done) / double(total));
        }
    return frames;
}

} // namespace VoiceFeatures
