#include "platform/diarization/VoiceVector.h"

#include <array>
#include <cmath>

namespace VoiceVector {

namespace {

constexpr int d = VoiceFeatures::dimensions;

// A middle voice and the spread of voices around it, per statistic: measured
// once over two-second windows of speech of several men and women; the pitch
// (log2 Hz, about 150 Hz) counts as a fifth of an octave a unit, as one of the
// stronger statistics.
constexpr std::array<double, length> reference{
    -3.939, -0.490, 2.678, -0.680, -1.534, 0.289, -1.708, -1.052, -0.027, 0.118,
    -0.011, -0.353, 0.116, 0.228, -0.330, -0.152, 0.214, -0.277, -0.143, -0.071,
    2.143, 1.199, 1.489, 1.255, 1.086, 1.062, 0.948, 0.630, 0.621, 0.570,
    0.326, 0.403, 0.307, 0.139, 0.097, -0.025, -0.137, -0.207, -0.253, -0.402,
    7.2};
constexpr std::array<double, length> scale{
    2.707, 1.375, 1.405, 1.306, 1.213, 0.814, 0.998, 0.896, 0.583, 0.414,
    0.532, 0.363, 0.590, 0.550, 0.396, 0.239, 0.190, 0.206, 0.161, 0.154,
    0.151, 0.116, 0.197, 0.208, 0.309, 0.313, 0.344, 0.261, 0.215, 0.267,
    0.259, 0.268, 0.265, 0.238, 0.259, 0.191, 0.200, 0.179, 0.221, 0.159,
    0.2};

}  // namespace

std::vector<double> statistics(const VoiceFeatures::Frames& frames, const std::vector<std::size_t>& which)
{
    std::vector<double> out(length);
    if (which.empty())
        return out;
    std::array<double, d> sum{}, squares{};
    for (std::size_t i : which) {
        const float* x = frames.at(i);
        for (int k = 0; k < d; ++k) {
            sum[k] += x[k];
            squares[k] += double(x[k]) * x[k];
        }
    }
    const double n = double(which.size());
    for (int k = 0; k < d; ++k) {
        const double mean = sum[k] / n;
        out[k] = mean;
        out[d + k] = 0.5 * std::log(std::max(1e-6, squares[k] / n - mean * mean));
    }
    // Too few voiced frames say nothing of the pitch: the middle voice's then.
    double pitch = 0;
    int voiced = 0;
    for (std::size_t i : which)
        if (frames.pitch[i] > 0) {
            pitch += frames.pitch[i];
            ++voiced;
        }
    out[2 * d] = voiced >= 5 ? pitch / voiced : reference[2 * d];
    return out;
}

std::vector<float> of(const VoiceFeatures::Frames& frames, const std::vector<std::size_t>& which)
{
    if (double(which.size()) * VoiceFeatures::frameSeconds < 0.5)
        return {};
    const std::vector<double> s = statistics(frames, which);
    std::vector<float> v(length);
    double norm = 0;
    for (int k = 0; k < length; ++k) {
        const double x = (s[k] - reference[k]) / scale[k];
        v[k] = float(x);
        norm += x * x;
    }
    norm = std::sqrt(norm);
    if (!(norm > 0) || !std::isfinite(norm))
        return {};
    for (float& x : v)
        x = float(x / norm);
    return v;
}

}  // namespace VoiceVector
