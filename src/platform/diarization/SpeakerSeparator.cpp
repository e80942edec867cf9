#include "platform/diarization/SpeakerSeparator.h"

#include "platform/diarization/VoiceFeatures.h"
#include "platform/diarization/VoiceVector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int d = VoiceFeatures::dimensions;
using Range = VoiceFeatures::Range; // frames [first, last)

constexpr int frameUnits = 60; // progress units for the features, of 100
constexpr double maxWindows = 1500;
constexpr std::size_t stepFrames = 10; // the labelling's unit, a tenth of a second
constexpr std::size_t mostTrainingFrames = 30000;

std::size_t frames(double seconds)
{
    return std::size_t(std::lround(seconds / VoiceFeatures::frameSeconds));
}

using VoiceFeatures::percentile;

// Speech is louder than the noise floor by a share of the way up to the loud
// speech, within bounds; a run of speech, once started, lasts while it stays
// above a lower threshold, so that soft word endings stay speech.
// Gaps shorter than `bridge` are closed and specks dropped; every longer pause
// stays a boundary, since that is where one speaker gives way to the next.
std::vector<Range> speechRegions(const std::vector<float>& energy, float floor, const SpeakerSeparator::Tuning& t)
{
    std::vector<Range> regions;
    if (energy.empty())
        return regions;
    const float loud = percentile(energy, 0.95);
    const float above = float(std::clamp(t.speechShare * double(loud - floor), t.leastAboveFloor, t.mostAboveFloor));
    const float on = std::max(-62.0f, floor + above);
    const float off = std::max(-65.0f, floor + float(std::max(2.0, t.holdShare * double(above))));
    const std::size_t gap = frames(t.bridge), speck = frames(0.12), pad = frames(0.05);
    std::vector<Range> runs;
    for (std::size_t i = 0; i < energy.size();) {
        if (energy[i] <= on) {
            ++i;
            continue;
        }
        std::size_t first = i;
        while (first > 0 && energy[first - 1] > off)
            --first;
        std::size_t end = i;
        while (end < energy.size() && energy[end] > off)
            ++end;
        if (!runs.empty() && first <= runs.back().second + gap)
            runs.back().second = end;
        else
            runs.push_back({first, end});
        i = end;
    }
    for (const Range& r : runs) {
        if (r.second - r.first < speck)
            continue;
        const std::size_t first = r.first > pad ? r.first - pad : 0;
        const std::size_t last = std::min(energy.size(), r.second + pad);
        if (!regions.empty() && first <= regions.back().second)
            regions.back().second = last;
        else
            regions.push_back({first, last});
    }
    return regions;
}

// The eigenvalues and eigenvectors (columns of `vectors`) of a symmetric n × n
// matrix, by Jacobi rotations: small matrices only.
void symmetricEigen(std::vector<double> a, int n, std::vector<double>& values, std::vector<double>& vectors)
{
    vectors.assign(std::size_t(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        vectors[std::size_t(i * n + i)] = 1;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q)
                off += a[std::size_t(p * n + q)] * a[std::size_t(p * n + q)];
        if (off < 1e-22)
            break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[std::size_t(p * n + q)];
                if (std::abs(apq) < 1e-300)
                    continue;
                const double theta = (a[std::size_t(q * n + q)] - a[std::size_t(p * n + p)]) / (2 * apq);
                const double tangent = (theta >= 0 ? 1 : -1) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(tangent * tangent + 1), s = tangent * c;
                for (int k = 0; k < n; ++k) {
                    const double akp = a[std::size_t(k * n + p)], akq = a[std::size_t(k * n + q)];
                    a[std::size_t(k * n + p)] = c * akp - s * akq;
                    a[std::size_t(k * n + q)] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const double apk = a[std::size_t(p * n + k)], aqk = a[std::size_t(q * n + k)];
                    a[std::size_t(p * n + k)] = c * apk - s * aqk;
                    a[std::size_t(q * n + k)] = s * apk + c * aqk;
                }
                for (int k = 0; k < n; ++k) {
                    const double vkp = vectors[std::size_t(k * n + p)], vkq = vectors[std::size_t(k * n + q)];
                    vectors[std::size_t(k * n + p)] = c * vkp - s * vkq;
                    vectors[std::size_t(k * n + q)] = s * vkp + c * vkq;
                }
            }
    }
    values.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        values[std::size_t(i)] = a[std::size_t(i * n + i)];
}

constexpr int mostComponents = 64;

// A mixture of diagonal Gaussians over the normalised cepstra of one speaker's frames.
class Mixture {
public:
    void train(const std::vector<const float*>& data, int components)
    {
        const std::size_t n = data.size();
        const int k = int(std::clamp<std::size_t>(n / 200, 1, std::size_t(std::clamp(components, 1, mostComponents))));
        means_.assign(std::size_t(k * d), 0.0);
        precisions_.assign(std::size_t(k * d), 1.0);
        weights_.assign(std::size_t(k), 1.0 / k);
        // Starting means spread through the speaker's speech in time.
        for (int c = 0; c < k; ++c) {
            const std::size_t from = n * std::size_t(c) / std::size_t(k), to = n * std::size_t(c + 1) / std::size_t(k);
            for (std::size_t i = from; i < to; ++i)
                for (int j = 0; j < d; ++j)
                    means_[std::size_t(c * d + j)] += data[i][j] / double(to - from);
        }
        update();
        const std::size_t kk = weights_.size();
        std::vector<double> post(kk);
        for (int iteration = 0; iteration < 6; ++iteration) {
            std::vector<double> sum(kk * d), squares(kk * d), count(kk);
            for (const float* x : data) {
                posterior(x, post);
                for (int c = 0; c < k; ++c) {
                    const double p = post[std::size_t(c)];
                    if (p < 1e-4)
                        continue;
                    count[std::size_t(c)] += p;
                    for (int j = 0; j < d; ++j) {
                        sum[std::size_t(c * d + j)] += p * x[j];
                        squares[std::size_t(c * d + j)] += p * double(x[j]) * x[j];
                    }
                }
            }
            for (int c = 0; c < k; ++c) {
                const double w = std::max(count[std::size_t(c)], 1e-3);
                weights_[std::size_t(c)] = w / double(n);
                for (int j = 0; j < d; ++j) {
                    const double mean = sum[std::size_t(c * d + j)] / w;
                    const double var = squares[std::size_t(c * d + j)] / w - mean * mean;
                    means_[std::size_t(c * d + j)] = mean;
                    // The features are normalised to unit spread over the recording.
                    precisions_[std::size_t(c * d + j)] = 1 / std::max(var, 0.02);
                }
            }
            update();
        }
    }

    double logLikelihood(const float* x) const
    {
        double best = -std::numeric_limits<double>::infinity();
        std::array<double, mostComponents> parts{};
        const std::size_t k = weights_.size();
        for (std::size_t c = 0; c < k; ++c) {
            parts[c] = component(c, x);
            best = std::max(best, parts[c]);
        }
        double sum = 0;
        for (std::size_t c = 0; c < k; ++c)
            sum += std::exp(parts[c] - best);
        return best + std::log(sum);
    }

private:
    double component(std::size_t c, const float* x) const
    {
        double q = 0;
        const double* m = means_.data() + c * d;
        const double* p = precisions_.data() + c * d;
        for (int j = 0; j < d; ++j) {
            const double e = x[j] - m[j];
            q += e * e * p[j];
        }
        return constants_[c] - 0.5 * q;
    }

    void posterior(const float* x, std::vector<double>& post) const
    {
        double best = -std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < weights_.size(); ++c) {
            post[c] = component(c, x);
            best = std::max(best, post[c]);
        }
        double sum = 0;
        for (double& p : post) {
            p = std::exp(p - best);
            sum += p;
        }
        for (double& p : post)
            p /= sum;
    }

    void update()
    {
        constants_.resize(weights_.size());
        for (std::size_t c = 0; c < weights_.size(); ++c) {
            double logDet = 0;
            for (int j = 0; j < d; ++j)
                logDet += std::log(precisions_[c * d + std::size_t(j)]);
            constants_[c] = std::log(std::max(weights_[c], 1e-6)) + 0.5 * logDet;
        }
    }

    std::vector<double> means_, precisions_, weights_, constants_;
};

// The cepstra of the speech frames, each dimension brought to zero mean and
// unit spread over the recording: what the channel and the noise add to every
// frame alike goes, what tells one voice from another stays.
std::vector<float> normalised(const VoiceFeatures::Frames& f, const std::vector<Range>& regions)
{
    std::vector<float> z(f.cepstrum.size());
    std::array<double, d> sum{}, squares{};
    double n = 0;
    for (const Range& r : regions)
        for (std::size_t i = r.first; i < r.second; ++i) {
            const float* x = f.cleanAt(i);
            for (int k = 0; k < d; ++k) {
                sum[std::size_t(k)] += x[k];
                squares[std::size_t(k)] += double(x[k]) * x[k];
            }
            n += 1;
        }
    std::array<double, d> mean{}, scale{};
    for (int k = 0; k < d; ++k) {
        mean[std::size_t(k)] = sum[std::size_t(k)] / std::max(1.0, n);
        const double var = squares[std::size_t(k)] / std::max(1.0, n) - mean[std::size_t(k)] * mean[std::size_t(k)];
        scale[std::size_t(k)] = 1 / std::sqrt(std::max(var, 1e-6));
    }
    for (const Range& r : regions)
        for (std::size_t i = r.first; i < r.second; ++i)
            for (int k = 0; k < d; ++k)
                z[i * d + std::size_t(k)] =
                    float((f.clean[i * d + std::size_t(k)] - mean[std::size_t(k)]) * scale[std::size_t(k)]);
    return z;
}

struct Window {
    Range frames;              // from its first speech frame to past its last
    std::vector<Range> speech; // its speech, in one region or in several short ones
    double weight = 0;         // its speech in windows of the nominal size
    std::vector<double> x;
    double pitch = 0; // log2 Hz, the voiced frames' mean (the recording's where too few are voiced)
    bool voiced = false; // enough voiced frames for a pitch of its own
};

constexpr int windowDims = d + 1; // the cepstral mean and the pitch

// Window descriptions whitened by how one voice's windows differ from their
// neighbours', so that a distance counts in units of one voice's variation.
void whiten(std::vector<Window>& windows, std::size_t gap)
{
    constexpr int n = windowDims;
    std::vector<std::vector<double>> differences;
    for (std::size_t w = 0; w + 1 < windows.size(); ++w)
        if (windows[w].weight >= 0.5 && windows[w + 1].weight >= 0.5 &&
            windows[w + 1].frames.first <= windows[w].frames.second + gap) {
            std::vector<double> diff(n);
            for (int k = 0; k < n; ++k)
                diff[std::size_t(k)] = windows[w + 1].x[std::size_t(k)] - windows[w].x[std::size_t(k)];
            differences.push_back(std::move(diff));
        }
    // Per dimension first, robustly: a neighbour that is another speaker is rare and large.
    std::array<double, n> spread{};
    for (int k = 0; k < n; ++k) {
        std::vector<float> squares;
        for (const auto& diff : differences)
            squares.push_back(float(diff[std::size_t(k)] * diff[std::size_t(k)]));
        spread[std::size_t(k)] = squares.size() >= 3 ? double(percentile(squares, 0.5)) / 0.455 : 0.0;
    }
    if (differences.size() < 3) {
        // Too little speech to measure: the spread of all windows, as an upper bound.
        for (int k = 0; k < n; ++k) {
            double s = 0, q = 0;
            for (const Window& w : windows) {
                s += w.x[std::size_t(k)];
                q += w.x[std::size_t(k)] * w.x[std::size_t(k)];
            }
            const double m = s / double(windows.size());
            spread[std::size_t(k)] = 2 * std::max(q / double(windows.size()) - m * m, 0.0);
        }
    }
    for (double& s : spread)
        s = std::max(s, 1e-6);
    // The largest fifth of the differences are left out of the full covariance.
    std::vector<std::pair<double, std::size_t>> sizes;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        double q = 0;
        for (int k = 0; k < n; ++k)
            q += differences[i][std::size_t(k)] * differences[i][std::size_t(k)] / spread[std::size_t(k)];
        sizes.push_back({q, i});
    }
    std::sort(sizes.begin(), sizes.end());
    const std::size_t kept = sizes.size() * 4 / 5;
    // Their correlations, drawn a little towards none, over the robust spreads.
    std::vector<double> cov(std::size_t(n * n), 0.0);
    for (int a = 0; a < n; ++a)
        cov[std::size_t(a * n + a)] = spread[std::size_t(a)] / 2;
    if (kept >= std::size_t(3 * n)) {
        std::vector<double> product(std::size_t(n * n), 0.0);
        for (std::size_t s = 0; s < kept; ++s) {
            const auto& diff = differences[sizes[s].second];
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b)
                    product[std::size_t(a * n + b)] += diff[std::size_t(a)] * diff[std::size_t(b)];
        }
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (a != b) {
                    const double r =
                        product[std::size_t(a * n + b)] /
                        std::sqrt(std::max(product[std::size_t(a * n + a)] * product[std::size_t(b * n + b)], 1e-300));
                    cov[std::size_t(a * n + b)] =
                        0.7 * r * std::sqrt(cov[std::size_t(a * n + a)] * cov[std::size_t(b * n + b)]);
                }
    }
    std::vector<double> values, vectors;
    symmetricEigen(cov, n, values, vectors);
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, v);
    for (Window& w : windows) {
        std::vector<double> y(n, 0.0);
        for (int e = 0; e < n; ++e) {
            double dot = 0;
            for (int k = 0; k < n; ++k)
                dot += vectors[std::size_t(k * n + e)] * w.x[std::size_t(k)];
            y[std::size_t(e)] = dot / std::sqrt(std::max(values[std::size_t(e)], 1e-6 * largest));
        }
        w.x = std::move(y);
    }
}

// Ward's bottom-up clustering: the two clusters whose merge adds least to the
// within-cluster scatter are merged while that cost is below `price`. Each
// cluster keeps its nearest neighbour, so a merge updates one row.
std::vector<int> ward(const std::vector<Window>& windows, double price, const std::function<void(double)>& progress)
{
    const std::size_t n = windows.size();
    std::vector<int> owner(n);
    std::iota(owner.begin(), owner.end(), 0);
    if (n < 2)
        return owner;
    std::vector<std::vector<double>> centre(n);
    std::vector<double> weight(n);
    std::vector<bool> live(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        centre[i] = windows[i].x;
        weight[i] = windows[i].weight;
    }
    const auto cost = [&](std::size_t a, std::size_t b) {
        double q = 0;
        for (std::size_t k = 0; k < centre[a].size(); ++k) {
            const double e = centre[a][k] - centre[b][k];
            q += e * e;
        }
        return weight[a] * weight[b] / (weight[a] + weight[b]) * q;
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::size_t> nearest(n, 0);
    std::vector<double> nearestCost(n, inf);
    const auto refresh = [&](std::size_t a) {
        nearestCost[a] = inf;
        for (std::size_t b = 0; b < n; ++b)
            if (b != a && live[b]) {
                const double c = cost(a, b);
                if (c < nearestCost[a]) {
                    nearestCost[a] = c;
                    nearest[a] = b;
                }
            }
    };
    for (std::size_t a = 0; a < n; ++a)
        refresh(a);
    std::vector<std::size_t> members(n);
    std::iota(members.begin(), members.end(), 0);
    std::vector<std::vector<std::size_t>> of(n);
    for (std::size_t i = 0; i < n; ++i)
        of[i] = {i};
    for (std::size_t alive = n; alive > 1; --alive) {
        std::size_t a = n;
        for (std::size_t i = 0; i < n; ++i)
            if (live[i] && (a == n || nearestCost[i] < nearestCost[a]))
                a = i;
        if (a == n || !(nearestCost[a] < price))
            break;
        const std::size_t b = nearest[a];
        for (std::size_t k = 0; k < centre[a].size(); ++k)
            centre[a][k] = (weight[a] * centre[a][k] + weight[b] * centre[b][k]) / (weight[a] + weight[b]);
        weight[a] += weight[b];
        live[b] = false;
        of[a].insert(of[a].end(), of[b].begin(), of[b].end());
        of[b].clear();
        refresh(a);
        for (std::size_t c = 0; c < n; ++c) {
            if (!live[c] || c == a)
                continue;
            if (nearest[c] == a || nearest[c] == b)
                refresh(c);
            else {
                const double v = cost(c, a);
                if (v < nearestCost[c]) {
                    nearestCost[c] = v;
                    nearest[c] = a;
                }
            }
        }
        if (progress)
            progress(double(n - alive + 1) / double(n));
    }
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t i : of[c])
            owner[i] = int(c);
    return owner;
}

// How far apart two clusters are against their own spread: their windows
// projected on the line through the two centres, the squared distance of the
// means over the sum of the variances (Fisher's ratio). Cutting one voice's
// windows in two gives about 3.5 whatever the loudness, the noise or the
// number of windows; two voices give more.
double separation(const std::vector<Window>& windows, const std::vector<std::size_t>& a,
                  const std::vector<std::size_t>& b)
{
    const std::size_t n = windows.front().x.size();
    const auto centre = [&](const std::vector<std::size_t>& list) {
        std::vector<double> c(n, 0.0);
        double w = 0;
        for (std::size_t i : list) {
            for (std::size_t k = 0; k < n; ++k)
                c[k] += windows[i].weight * windows[i].x[k];
            w += windows[i].weight;
        }
        for (double& v : c)
            v /= w;
        return c;
    };
    const std::vector<double> ca = centre(a), cb = centre(b);
    std::vector<double> u(n);
    double norm = 0;
    for (std::size_t k = 0; k < n; ++k) {
        u[k] = ca[k] - cb[k];
        norm += u[k] * u[k];
    }
    norm = std::sqrt(norm);
    if (!(norm > 0))
        return 0;
    const auto spread = [&](const std::vector<std::size_t>& list, const std::vector<double>& c) {
        double q = 0, w = 0;
        for (std::size_t i : list) {
            double p = 0;
            for (std::size_t k = 0; k < n; ++k)
                p += (windows[i].x[k] - c[k]) * u[k];
            p /= norm;
            q += windows[i].weight * p * p;
            w += windows[i].weight;
        }
        return q / w;
    };
    return norm * norm / std::max(spread(a, ca) + spread(b, cb), 1e-9);
}

// The same with what the clusters' difference in pitch explains taken off: how
// one voice's windows move with its pitch (the slope of each dimension on the
// pitch inside the two clusters) times the clusters' difference in pitch. A
// voice that speaks low at one time and high at another differs from itself
// in pitch and in what goes with it; two people differ in more.
double pitchFreeSeparation(const std::vector<Window>& windows, const std::vector<std::size_t>& a,
                           const std::vector<std::size_t>& b)
{
    const std::size_t n = windows.front().x.size();
    std::vector<double> slope(n, 0.0);
    double across = 0;
    for (const std::vector<std::size_t>* list : {&a, &b}) {
        std::vector<double> c(n, 0.0);
        double w = 0, p = 0;
        for (std::size_t i : *list) {
            for (std::size_t k = 0; k < n; ++k)
                c[k] += windows[i].weight * windows[i].x[k];
            p += windows[i].weight * windows[i].pitch;
            w += windows[i].weight;
        }
        p /= w;
        for (std::size_t i : *list) {
            const double e = windows[i].pitch - p;
            for (std::size_t k = 0; k < n; ++k)
                slope[k] += windows[i].weight * e * (windows[i].x[k] - c[k] / w);
            across += windows[i].weight * e * e;
        }
    }
    if (!(across > 0))
        return separation(windows, a, b);
    for (double& v : slope)
        v /= across;
    std::vector<Window> corrected;
    std::vector<std::size_t> ca, cb;
    for (const std::vector<std::size_t>* list : {&a, &b})
        for (std::size_t i : *list) {
            Window w;
            w.weight = windows[i].weight;
            w.x = windows[i].x;
            for (std::size_t k = 0; k < n; ++k)
                w.x[k] -= slope[k] * windows[i].pitch;
            (list == &a ? ca : cb).push_back(corrected.size());
            corrected.push_back(std::move(w));
        }
    return separation(corrected, ca, cb);
}

// Ward's cost of merging two clusters, as in the first stage, but with each
// cluster's weight counted up to `most` windows only: a voice drifts over a
// long recording (topics, mood, the room), so more of its speech is not ever
// more evidence.
double mergeCost(const std::vector<Window>& windows, const std::vector<std::size_t>& a,
                 const std::vector<std::size_t>& b, double most)
{
    const std::size_t n = windows.front().x.size();
    std::vector<double> ca(n, 0.0), cb(n, 0.0);
    double wa = 0, wb = 0;
    for (std::size_t i : a) {
        for (std::size_t k = 0; k < n; ++k)
            ca[k] += windows[i].weight * windows[i].x[k];
        wa += windows[i].weight;
    }
    for (std::size_t i : b) {
        for (std::size_t k = 0; k < n; ++k)
            cb[k] += windows[i].weight * windows[i].x[k];
        wb += windows[i].weight;
    }
    double q = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double e = ca[k] / wa - cb[k] / wb;
        q += e * e;
    }
    wa = std::min(wa, most);
    wb = std::min(wb, most);
    return wa * wb / (wa + wb) * q;
}

// The second stage of the clustering: the two clusters least apart merge
// while they are less apart than `least`, with their difference in pitch or
// without what it explains, unless so much speech shows them apart that
// Ward's cost is past `sure`: two close voices that talk long are still two.
void mergeBySeparation(const std::vector<Window>& windows, std::vector<int>& owner, double least, double sure,
                       double evidence)
{
    for (;;) {
        std::map<int, std::vector<std::size_t>> members;
        for (std::size_t i = 0; i < owner.size(); ++i)
            members[owner[i]].push_back(i);
        if (members.size() < 2)
            return;
        double lowest = std::numeric_limits<double>::infinity();
        int keep = -1, fold = -1;
        for (auto a = members.begin(); a != members.end(); ++a)
            for (auto b = std::next(a); b != members.end(); ++b) {
                double v = separation(windows, a->second, b->second);
                if (v >= least)
                    v = std::min(v, pitchFreeSeparation(windows, a->second, b->second));
                if (v < lowest && mergeCost(windows, a->second, b->second, evidence) < sure) {
                    lowest = v;
                    keep = a->first;
                    fold = b->first;
                }
            }
        if (!(lowest < least))
            return;
        for (int& o : owner)
            if (o == fold)
                o = keep;
    }
}

// How likely a cluster's windows, were they spread at random among all the
// windows, would fall into as few runs of consecutive windows as they do: the
// share of the ways of placing m windows among n that make at most `runs`
// runs. A person speaks in turns, a few windows in a row; a fragment of a
// voice (its softest words, one kind of sound) is scattered through that
// voice's speech, its windows mostly alone.
double chanceOfSoFewRuns(std::size_t m, std::size_t runs, std::size_t n)
{
    if (m == 0 || m >= n)
        return 1;
    const auto logChoose = [](double a, double b) {
        return std::lgamma(a + 1) - std::lgamma(b + 1) - std::lgamma(a - b + 1);
    };
    const double all = logChoose(double(n), double(m));
    double p = 0;
    // j runs: the m windows cut into j non-empty runs, put into j of the n - m + 1 gaps.
    for (std::size_t j = 1; j <= std::min(runs, n - m + 1); ++j)
        p += std::exp(logChoose(double(m - 1), double(j - 1)) + logChoose(double(n - m + 1), double(j)) - all);
    return std::min(p, 1.0);
}

} // namespace

SpeakerSeparator::Result SpeakerSeparator::separate(const std::vector<float>& samples,
                                                    const std::function<void(int, int)>& progress) const
{
    // Never backwards: the labelling may run a second time.
    int reported = -1;
    const auto report = [&](int done) {
        if (progress && done > reported) {
            reported = done;
            progress(done, 100);
        }
    };
    const VoiceFeatures::Frames f =
        VoiceFeatures::compute(samples, [&](double share) { report(int(share * frameUnits)); });
    Result result;
    const std::vector<Range> regions = speechRegions(f.energy, f.noiseFloor, tuning_);
    if (regions.empty()) {
        report(100);
        return result;
    }
    const std::vector<float> z = normalised(f, regions);

    // Windows: each region cut into equal pieces near the window length,
    // short regions a short pause apart joined; less than half a second of
    // speech is left to the labelling. Long recordings take longer windows, at
    // most maxWindows of them.
    double speechSeconds = 0, pitchSum = 0, pitchCount = 0;
    for (const Range& r : regions) {
        speechSeconds += double(r.second - r.first) * VoiceFeatures::frameSeconds;
        for (std::size_t i = r.first; i < r.second; ++i)
            if (f.pitch[i] > 0) {
                pitchSum += f.pitch[i];
                pitchCount += 1;
            }
    }
    const double meanPitch = pitchCount > 0 ? pitchSum / pitchCount : 7.2;
    const double windowSeconds = std::max(tuning_.windowSeconds, speechSeconds / maxWindows);
    const std::size_t nominal = frames(windowSeconds), least = frames(0.5);
    std::vector<Window> windows;
    const auto addWindow = [&](std::vector<Range> parts) {
        Window w;
        w.frames = {parts.front().first, parts.back().second};
        w.x.assign(windowDims, 0.0);
        double pitch = 0, voiced = 0, count = 0;
        for (const Range& part : parts)
            for (std::size_t i = part.first; i < part.second; ++i) {
                for (int k = 0; k < d; ++k)
                    w.x[std::size_t(k)] += z[i * d + std::size_t(k)];
                if (f.pitch[i] > 0) {
                    pitch += f.pitch[i];
                    voiced += 1;
                }
                count += 1;
            }
        for (int k = 0; k < d; ++k)
            w.x[std::size_t(k)] /= count;
        w.weight = count / double(nominal);
        w.x[d] = voiced >= 10 ? pitch / voiced : meanPitch;
        w.pitch = w.x[d];
        w.voiced = voiced >= 10;
        w.speech = std::move(parts);
        windows.push_back(std::move(w));
    };
    // Short regions a short pause apart make one window, up to the window's
    // length: in noise a voice's soft syllable ends vanish and its speech
    // falls apart a syllable or two at a time, whose means say more about what
    // was said than about who said it.
    const std::size_t join = frames(tuning_.joinPause);
    std::vector<Range> group;
    std::size_t grouped = 0;
    const auto flush = [&] {
        if (grouped >= least)
            addWindow(group);
        group.clear();
        grouped = 0;
    };
    for (const Range& r : regions) {
        const std::size_t length = r.second - r.first;
        if (!group.empty() && (r.first > group.back().second + join || length >= nominal))
            flush();
        if (length < nominal) {
            group.push_back(r);
            grouped += length;
            if (grouped >= nominal)
                flush();
            continue;
        }
        if (length < least)
            continue;
        const std::size_t pieces = std::max<std::size_t>(1, std::size_t(std::lround(double(length) / double(nominal))));
        for (std::size_t p = 0; p < pieces; ++p)
            addWindow({{r.first + length * p / pieces, r.first + length * (p + 1) / pieces}});
    }
    flush();
    report(frameUnits + 2);

    // The number of speakers: merge while a merge costs less than the price of
    // one more speaker, in units of one voice's own variation.
    std::vector<int> owner;
    double price = 0;
    if (!windows.empty()) {
        whiten(windows, frames(0.5));
        double total = 0;
        for (const Window& w : windows)
            total += w.weight;
        price = tuning_.penalty * windowDims * std::log(std::max(total, 2.0));
        owner = ward(windows, price, [&](double share) { report(frameUnits + 2 + int(13 * share)); });
        mergeBySeparation(windows, owner, tuning_.separation, tuning_.sure * price, tuning_.evidence);
    }
    report(frameUnits + 15);

    // Clusters with enough speech become speakers; the speech of the others,
    // and of regions too short for a window, goes to whom the labelling gives it.
    std::map<int, double> seconds;
    for (std::size_t w = 0; w < windows.size(); ++w)
        for (const Range& part : windows[w].speech)
            seconds[owner[w]] += double(part.second - part.first) * VoiceFeatures::frameSeconds;
    std::vector<int> speakers;
    for (const auto& [cluster, time] : seconds)
        if (time >= tuning_.shortestSpeaker)
            speakers.push_back(cluster);
    if (speakers.empty() && !seconds.empty())
        speakers.push_back(std::max_element(seconds.begin(), seconds.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first);
    // A speaker needs a share of the speech, which a fragment of a voice does
    // not reach; but a cluster under that share whose windows come in turns of
    // their own, fewer runs than chance would give, is a person however little
    // they say (the windows are in time order; the level is shared among the
    // clusters so tested).
    const double speakerFloor = std::max(tuning_.shortestSpeaker, tuning_.speakerShare * speechSeconds);
    std::vector<double> chance(speakers.size(), 1.0);
    std::size_t tested = 0;
    for (std::size_t s = 0; s < speakers.size(); ++s) {
        std::size_t m = 0, runs = 0;
        for (std::size_t w = 0; w < windows.size(); ++w)
            if (owner[w] == speakers[s]) {
                ++m;
                if (w == 0 || owner[w - 1] != speakers[s])
                    ++runs;
            }
        if (seconds[speakers[s]] < speakerFloor && m >= 2) {
            chance[s] = chanceOfSoFewRuns(m, runs, windows.size());
            ++tested;
        }
    }
    std::vector<bool> ownTurns;
    for (double p : chance)
        ownTurns.push_back(tested > 0 && p < tuning_.turnsLevel / double(tested));
    // Nor is a cluster under that share whose every voiced window lies far in
    // pitch from every speaker's (a woman's few words in a man's talk): a
    // voice's own fragments keep its pitch.
    if (tuning_.farPitch > 0) {
        std::vector<double> pitchOf;
        for (int cluster : speakers) {
            double sum = 0, weight = 0;
            for (std::size_t w = 0; w < windows.size(); ++w)
                if (owner[w] == cluster && windows[w].voiced) {
                    sum += windows[w].weight * windows[w].pitch;
                    weight += windows[w].weight;
                }
            pitchOf.push_back(weight > 0 ? sum / weight : 0);
        }
        for (std::size_t s = 0; s < speakers.size(); ++s) {
            if (seconds[speakers[s]] >= speakerFloor || ownTurns[s])
                continue;
            bool any = false, far = true;
            for (std::size_t w = 0; w < windows.size() && far; ++w) {
                if (owner[w] != speakers[s] || !windows[w].voiced)
                    continue;
                any = true;
                for (std::size_t o = 0; o < speakers.size(); ++o)
                    if (seconds[speakers[o]] >= speakerFloor && pitchOf[o] > 0 &&
                        std::abs(windows[w].pitch - pitchOf[o]) <= tuning_.farPitch)
                        far = false;
            }
            ownTurns[s] = any && far;
        }
    }

    // Every speech frame in time order, and which frames begin a region.
    std::vector<std::size_t> speech;
    std::vector<bool> pauseBefore;
    for (const Range& r : regions)
        for (std::size_t i = r.first; i < r.second; ++i) {
            pauseBefore.push_back(i == r.first);
            speech.push_back(i);
        }
    std::vector<int> label(f.count(), -1);
    for (std::size_t w = 0; w < windows.size(); ++w) {
        const auto it = std::find(speakers.begin(), speakers.end(), owner[w]);
        if (it != speakers.end())
            for (const Range& part : windows[w].speech)
                for (std::size_t i = part.first; i < part.second; ++i)
                    label[i] = int(it - speakers.begin());
    }

    // Labelling: a mixture per speaker from its frames, then a Viterbi pass
    // over tenths of a second; twice, the second from the first's labels. A
    // speaker left with too little speech goes, and the pass runs again.
    std::vector<int> stepLabel;
    std::vector<std::size_t> stepStart; // index into `speech`
    for (std::size_t s = 0; s < speech.size();) {
        stepStart.push_back(s);
        std::size_t e = s + 1;
        while (e < speech.size() && e - s < stepFrames && !pauseBefore[e])
            ++e;
        s = e;
    }
    const std::size_t steps = stepStart.size();
    const auto resegment = [&](int first) {
        for (int pass = first; pass < 4 && !speakers.empty(); ++pass) {
            const std::size_t k = speakers.size();
            std::vector<Mixture> models(k);
            for (std::size_t s = 0; s < k; ++s) {
                std::vector<const float*> data;
                for (std::size_t i : speech)
                    if (label[i] == int(s))
                        data.push_back(z.data() + i * d);
                if (data.size() > mostTrainingFrames) {
                    std::vector<const float*> fewer;
                    for (std::size_t j = 0; j < mostTrainingFrames; ++j)
                        fewer.push_back(data[j * data.size() / mostTrainingFrames]);
                    data = std::move(fewer);
                }
                if (!data.empty())
                    models[s].train(data, tuning_.components);
            }
            std::vector<double> like(steps * k, 0.0);
            for (std::size_t t = 0; t < steps; ++t) {
                const std::size_t end = t + 1 < steps ? stepStart[t + 1] : speech.size();
                for (std::size_t j = stepStart[t]; j < end; ++j)
                    for (std::size_t s = 0; s < k; ++s)
                        like[t * k + s] += models[s].logLikelihood(z.data() + speech[j] * d);
            }
            std::vector<double> score(k, 0.0), next(k);
            std::vector<std::uint8_t> from(steps * k);
            for (std::size_t t = 0; t < steps; ++t) {
                const double cost = pauseBefore[stepStart[t]] ? tuning_.switchAtPause : tuning_.switchInside;
                const std::size_t leader = std::size_t(std::max_element(score.begin(), score.end()) - score.begin());
                for (std::size_t s = 0; s < k; ++s) {
                    const double change = score[leader] - (t == 0 ? 0 : cost);
                    const bool stays = score[s] >= change;
                    next[s] = (stays ? score[s] : change) + like[t * k + s];
                    from[t * k + s] = std::uint8_t(stays ? s : leader);
                }
                std::swap(score, next);
            }
            stepLabel.assign(steps, 0);
            std::size_t state = std::size_t(std::max_element(score.begin(), score.end()) - score.begin());
            for (std::size_t t = steps; t-- > 0;) {
                stepLabel[t] = int(state);
                state = from[t * k + state];
            }
            std::vector<double> time(k, 0.0);
            for (std::size_t t = 0; t < steps; ++t) {
                const std::size_t end = t + 1 < steps ? stepStart[t + 1] : speech.size();
                for (std::size_t j = stepStart[t]; j < end; ++j)
                    label[speech[j]] = stepLabel[t];
                time[std::size_t(stepLabel[t])] += double(end - stepStart[t]) * VoiceFeatures::frameSeconds;
            }
            // Speakers that kept too little speech go; the others keep their order.
            std::vector<int> renumber(k, -1);
            std::vector<int> kept;
            std::vector<bool> keptTurns;
            for (std::size_t s = 0; s < k; ++s)
                if (time[s] >= (ownTurns[s] ? tuning_.shortestSpeaker : speakerFloor) || k == 1) {
                    renumber[s] = int(kept.size());
                    kept.push_back(speakers[s]);
                    keptTurns.push_back(ownTurns[s]);
                }
            if (kept.empty()) {
                renumber[0] = 0;
                kept.push_back(speakers[0]);
                keptTurns.push_back(ownTurns[0]);
            }
            const bool settled = kept.size() == k && pass >= 1;
            for (std::size_t i : speech)
                label[i] = label[i] >= 0 ? renumber[std::size_t(label[i])] : -1;
            speakers = std::move(kept);
            ownTurns = std::move(keptTurns);
            report(frameUnits + 15 + (pass + 1) * 6);
            if (settled)
                break;
        }
    };
    resegment(0);

    // The labels are now surer than the clustering's: two speakers whose
    // windows, labelled so, are not far enough apart are one, and the
    // labelling runs again.
    if (speakers.size() > 1 && !windows.empty()) {
        std::vector<Window> labelled;
        std::vector<int> by;
        for (const Window& w : windows) {
            std::map<int, std::size_t> votes;
            for (const Range& part : w.speech)
                for (std::size_t i = part.first; i < part.second; ++i)
                    if (label[i] >= 0)
                        ++votes[label[i]];
            if (votes.empty())
                continue;
            labelled.push_back(w);
            by.push_back(std::max_element(votes.begin(), votes.end(), [](const auto& x, const auto& y) {
                             return x.second < y.second;
                         })->first);
        }
        std::vector<int> merged = by;
        mergeBySeparation(labelled, merged, tuning_.separation, tuning_.sure * price, tuning_.evidence);
        std::map<int, int> into;
        for (std::size_t w = 0; w < by.size(); ++w)
            into[by[w]] = merged[w];
        std::map<int, int> renumber;
        for (std::size_t s = 0; s < speakers.size(); ++s) {
            const int target = into.count(int(s)) ? into[int(s)] : int(s);
            renumber.try_emplace(target, int(renumber.size()));
        }
        if (renumber.size() < speakers.size()) {
            for (std::size_t i : speech)
                if (label[i] >= 0)
                    label[i] = renumber[into.count(label[i]) ? into[label[i]] : label[i]];
            std::vector<bool> turns(renumber.size(), false);
            for (std::size_t s = 0; s < speakers.size(); ++s) {
                const std::size_t t = std::size_t(renumber[into.count(int(s)) ? into[int(s)] : int(s)]);
                turns[t] = turns[t] || ownTurns[s];
            }
            ownTurns = std::move(turns);
            speakers.resize(renumber.size());
            resegment(2);
        }
    }

    // Turns: runs of one speaker inside a speech region; names by first speech.
    std::map<int, QString> names;
    std::map<QString, std::vector<std::size_t>> framesOf;
    for (const Range& r : regions) {
        std::size_t at = r.first;
        while (at < r.second) {
            std::size_t end = at;
            while (end < r.second && label[end] == label[at])
                ++end;
            auto [it, fresh] = names.try_emplace(label[at], QString());
            if (fresh)
                it->second = u"S"_s + QString::number(names.size());
            result.segments.push_back(
                {it->second, float(at * VoiceFeatures::frameSeconds),
                 float((end - 1) * VoiceFeatures::frameSeconds + double(VoiceFeatures::window) / sampleRate)});
            for (std::size_t i = at; i < end; ++i)
                framesOf[it->second].push_back(i);
            at = end;
        }
    }
    // One speaker's turn goes on over a short pause: in noise the soft ends of
    // a voice's words vanish into such pauses, and what was heard is one turn.
    std::vector<Segment> turns;
    for (const Segment& s : result.segments)
        if (!turns.empty() && turns.back().speaker == s.speaker && s.start - turns.back().end <= tuning_.turnPause)
            turns.back().end = s.end;
        else
            turns.push_back(s);
    result.segments = std::move(turns);
    for (const auto& [speaker, list] : framesOf) {
        auto voice = VoiceVector::of(f, list);
        if (!voice.empty())
            result.voices[speaker] = std::move(voice);
    }
    report(100);
    return result;
}

std::vector<std::vector<float>> SpeakerSeparator::embed(const std::vector<float>& samples,
                                                        const std::vector<std::pair<double, double>>& spans) const
{
    // Cepstra and pitch only where a span asks for them: a speaker's few
    // longest turns are a small part of a long recording.
    std::vector<Range> wanted;
    for (const auto& [start, end] : spans)
        wanted.push_back({start > 0 ? frames(start) : 0, end > 0 ? frames(end) : 0});
    std::sort(wanted.begin(), wanted.end());
    std::vector<Range> merged;
    for (const Range& r : wanted) {
        if (r.second <= r.first)
            continue;
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    const VoiceFeatures::Frames f = VoiceFeatures::compute(samples, {}, &merged);
    const std::vector<Range> regions = speechRegions(f.energy, f.noiseFloor, tuning_);
    std::vector<std::vector<float>> out;
    out.reserve(spans.size());
    for (const auto& [start, end] : spans) {
        const std::size_t first = start > 0 ? frames(start) : 0;
        const std::size_t last = std::min(f.count(), end > 0 ? frames(end) : 0);
        std::vector<std::size_t> list;
        for (const Range& r : regions)
            for (std::size_t i = std::max(first, r.first); i < std::min(last, r.second); ++i)
                list.push_back(i);
        out.push_back(VoiceVector::of(f, list));
    }
    return out;
}
