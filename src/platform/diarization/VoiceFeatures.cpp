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
constexpr int melBands = 32;
constexpr double lowHz = 100;
constexpr double highHz = 7600;

double toMel(double hz) { return 2595 * std::log10(1 + hz / 700); }
double fromMel(double mel) { return 700 * (std::pow(10, mel / 2595) - 1); }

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
            edges[i] = fromMel(toMel(lowHz) + (toMel(highHz) - toMel(lowHz)) * i / (melBands + 1)) * fftSize
                       / sampleRate;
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
                dct[k][m] = float(std::sqrt(2.0 / melBands) * std::cos(std::numbers::pi * (k + 1) * (m + 0.5) / melBands));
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

    Plan()
    {
        const std::lock_guard guard(plannerLock());
        in = fftwf_alloc_real(fftSize);
        out = fftwf_alloc_complex(bins);
        plan = fftwf_plan_dft_r2c_1d(fftSize, in, out, FFTW_ESTIMATE);
    }
    ~Plan()
    {
        const std::lock_guard guard(plannerLock());
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

}  // namespace

Frames compute(const std::vector<float>& samples, const std::function<void(double)>& progress)
{
    const Tables& t = tables();
    Frames frames;
    if (samples.size() < std::size_t(window))
        return frames;
    const std::size_t count = (samples.size() - window) / hop + 1;
    frames.energy.resize(count);
    frames.cepstrum.resize(count * dimensions);
    Plan plan;
    std::array<float, melBands> mel{};
    const std::size_t step = std::max<std::size_t>(1, count / 100);
    for (std::size_t f = 0; f < count; ++f) {
        const float* x = samples.data() + f * hop;
        double power = 0;
        for (int i = 0; i < window; ++i)
            power += double(x[i]) * x[i];
        frames.energy[f] = float(10 * std::log10(power / window + 1e-10));
        // Pre-emphasis lifts the upper formants, where voices differ most.
        plan.in[0] = x[0] * t.hamming[0];
        for (int i = 1; i < window; ++i)
            plan.in[i] = (x[i] - 0.97f * x[i - 1]) * t.hamming[i];
        std::fill(plan.in + window, plan.in + fftSize, 0.0f);
        fftwf_execute(plan.plan);
        for (int m = 0; m < melBands; ++m) {
            double sum = 0;
            for (std::size_t j = 0; j < t.weights[m].size(); ++j) {
                const fftwf_complex& c = plan.out[t.first[m] + int(j)];
                sum += t.weights[m][j] * (double(c[0]) * c[0] + double(c[1]) * c[1]);
            }
            mel[m] = float(std::log(sum + 1e-8));
        }
        float* out = frames.cepstrum.data() + f * dimensions;
        for (int k = 0; k < dimensions; ++k) {
            float c = 0;
            for (int m = 0; m < melBands; ++m)
                c += t.dct[k][m] * mel[m];
            out[k] = c;
        }
        if (progress && f % step == 0)
            progress(double(f) / count);
    }
    return frames;
}

}  // namespace VoiceFeatures
