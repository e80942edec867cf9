#include "platform/diarization/SpeakerSeparator.h"

#include "platform/diarization/VoiceFeatures.h"
#include "platform/diarization/VoiceVector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int d = VoiceFeatures::dimensions;
using Range = std::pair<std::size_t, std::size_t>; // frames [first, last)

constexpr int frameUnits = 60; // progress units for the features, of 100
constexpr double maxWindows = 1500;

std::size_t frames(double seconds)
{
    return std::size_t(std::lround(seconds / VoiceFeatures::frameSeconds));
}

float percentile(std::vector<float> values, double share)
{
    if (values.empty())
        return 0;
    const auto k = std::size_t(share * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
    return values[k];
}

// Speech is louder than the quietest tenth of the recording by a share of its
// range; short gaps inside speech are closed and specks of noise dropped.
std::vector<Range> speechRegions(const std::vector<float>& energy)
{
    std::vector<Range> regions;
    if (energy.empty())
        return regions;
    const float quiet = percentile(energy, 0.10);
    const float loud = percentile(energy, 0.95);
    const float threshold = std::max(-60.0f, quiet + 0.3f * (loud - quiet));
    std::vector<bool> speech(energy.size());
    for (std::size_t i = 0; i < energy.size(); ++i)
        speech[i] = energy[i] > threshold;
    const std::size_t gap = frames(0.5), speck = frames(0.2), pad = frames(0.05);
    std::size_t i = 0;
    while (i < speech.size()) {
        if (!speech[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < speech.size()) {
            if (speech[end]) {
                ++end;
                continue;
            }
            std::size_t next = end;
            while (next < speech.size() && !speech[next] && next - end < gap)
                ++next;
            if (next < speech.size() && speech[next] && next - end < gap)
                end = next;
            else
                break;
        }
        if (end - i >= speck) {
            const std::size_t first = i > pad ? i - pad : 0;
            const std::size_t last = std::min(speech.size(), end + pad);
            if (!regions.empty() && first <= regions.back().second)
                regions.back().second = last;
            else
                regions.push_back({first, last});
        }
        i = end;
    }
    return regions;
}

std::vector<double> unit(std::vector<double> v)
{
    double norm = 0;
    for (double x : v)
        norm += x * x;
    norm = std::sqrt(norm);
    if (norm > 0)
        for (double& x : v)
            x /= norm;
    return v;
}

} // namespace

SpeakerSeparator::Result SpeakerSeparator::separate(const std::vector<float>& samples,
                                                    const std::function<void(int, int)>& progress) const
{
    const auto report = [&](int done) {
        if (progress)
            progress(done, 100);
    };
    const VoiceFeatures::Frames f =
        VoiceFeatures::compute(samples, [&](double share) { report(int(share * frameUnits)); });
    Result result;
    const std::vector<Range> regions = speechRegions(f.energy);
    if (regions.empty()) {
        report(100);
        return result;
    }

    // Windows of 2 s every second inside speech, each described by its voice
    // vector; every window starts as its own cluster. The clustering compares
    // every pair of windows: long recordings space them out to at most maxWindows.
    std::vector<Range> windows;
    double speechSeconds = 0;
    for (const Range& r : regions)
        speechSeconds += double(r.second - r.first) * VoiceFeatures::frameSeconds;
    const double strideSeconds = std::max(1.0, speechSeconds / maxWindows);
    const std::size_t stride = frames(strideSeconds), length = frames(std::max(2.0, strideSeconds)),
                      least = frames(0.5);
    for (const Range& r : regions) {
        if (r.second - r.first < length) {
            if (r.second - r.first >= least)
                windows.push_back(r);
            continue;
        }
        std::size_t at = r.first;
        for (; at + length <= r.second; at += stride)
            windows.push_back({at, at + length});
        if (at + length - stride < r.second && r.second - at >= least)
            windows.push_back({r.second - length, r.second});
    }
    const std::size_t n = windows.size();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<float>> vectors(n);
    for (std::size_t p = 0; p < n; ++p) {
        std::vector<std::size_t> list(windows[p].second - windows[p].first);
        std::iota(list.begin(), list.end(), windows[p].first);
        vectors[p] = VoiceVector::of(f, list);
    }
    // Average linkage on cosine similarity: merge the two most alike clusters
    // while they are as alike as one voice's windows are; that threshold is the
    // first half of the stopping rule that decides how many speakers there are.
    std::vector<int> owner(n);
    std::iota(owner.begin(), owner.end(), 0);
    std::vector<double> size(n, 1);
    std::vector<bool> live(n, true);
    std::vector<double> sim(n * n, 0);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
            double dot = 0;
            if (vectors[a].size() == vectors[b].size())
                for (std::size_t k = 0; k < vectors[a].size(); ++k)
                    dot += double(vectors[a][k]) * vectors[b][k];
            sim[a * n + b] = sim[b * n + a] = dot;
        }
    std::size_t alive = n;
    while (alive > 1) {
        std::size_t bestA = 0, bestB = 0;
        double best = -inf;
        for (std::size_t a = 0; a < n; ++a) {
            if (!live[a])
                continue;
            for (std::size_t b = a + 1; b < n; ++b)
                if (live[b] && sim[a * n + b] > best) {
                    best = sim[a * n + b];
                    bestA = a;
                    bestB = b;
                }
        }
        if (best < tuning_.alike)
            break;
        for (std::size_t c = 0; c < n; ++c)
            if (live[c] && c != bestA && c != bestB) {
                const double v =
                    (size[bestA] * sim[bestA * n + c] + size[bestB] * sim[bestB * n + c]) / (size[bestA] + size[bestB]);
                sim[bestA * n + c] = sim[c * n + bestA] = v;
            }
        size[bestA] += size[bestB];
        live[bestB] = false;
        for (int& o : owner)
            if (o == int(bestB))
                o = int(bestA);
        --alive;
        report(frameUnits + int(25.0 * double(n - alive) / double(n)));
    }

    // Second stage: a cluster's voice from all of its speech is far steadier than
    // a window's, so clusters are merged on those while two are as alike as two
    // stretches of one voice are.
    for (;;) {
        std::map<int, std::vector<std::size_t>> framesOf;
        {
            std::vector<int> byFrame(f.count(), -1);
            for (std::size_t p = 0; p < n; ++p)
                for (std::size_t i = windows[p].first; i < windows[p].second; ++i)
                    byFrame[i] = owner[p];
            for (std::size_t i = 0; i < f.count(); ++i)
                if (byFrame[i] >= 0)
                    framesOf[byFrame[i]].push_back(i);
        }
        std::vector<std::pair<int, std::vector<float>>> voices;
        for (const auto& [cluster, list] : framesOf) {
            auto v = VoiceVector::of(f, list);
            if (!v.empty())
                voices.push_back({cluster, std::move(v)});
        }
        double best = -inf;
        int keep = -1, fold = -1;
        for (std::size_t a = 0; a < voices.size(); ++a)
            for (std::size_t b = a + 1; b < voices.size(); ++b) {
                double dot = 0;
                for (int k = 0; k < VoiceVector::length; ++k)
                    dot += double(voices[a].second[k]) * voices[b].second[k];
                if (dot > best) {
                    best = dot;
                    keep = voices[a].first;
                    fold = voices[b].first;
                }
            }
        if (keep < 0 || best < tuning_.sameVoice)
            break;
        for (int& o : owner)
            if (o == fold)
                o = keep;
    }

    // Re-segmentation: short windows every quarter second, each compared with
    // every speaker's centre; a Viterbi pass over them, where a change of
    // speaker costs switchCost, places the turn edges. Clusters too small to be
    // a speaker of their own are dropped first and their speech follows the others.
    std::map<int, std::vector<std::size_t>> members;
    for (std::size_t p = 0; p < n; ++p)
        if (!vectors[p].empty())
            members[owner[p]].push_back(p);
    std::vector<std::vector<double>> centres;
    std::vector<std::pair<double, std::vector<double>>> sized;
    for (const auto& [cluster, list] : members) {
        std::vector<double> c(VoiceVector::length);
        for (std::size_t p : list)
            for (int k = 0; k < VoiceVector::length; ++k)
                c[k] += vectors[p][k];
        sized.push_back({double(list.size()), std::move(c)});
    }
    std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [count, c] : sized)
        if (centres.empty() ||
            (count * strideSeconds >= tuning_.shortestSpeaker && count >= tuning_.smallestShare * double(n)))
            centres.push_back(unit(c));

    // A speaker has a fair share of a short recording, or half a minute of a long one.
    const double speakerFloor =
        std::max(tuning_.shortestSpeaker, std::min(tuning_.speakerSeconds, tuning_.speakerShare * speechSeconds));
    const std::size_t hopFrames = frames(0.25), halfWindow = frames(0.75);
    struct Step {
        std::size_t first, last; // frames this step labels
        std::vector<float> voice;
    };
    std::vector<Step> steps;
    for (const Range& r : regions)
        for (std::size_t at = r.first; at < r.second; at += hopFrames) {
            const std::size_t centre = at + hopFrames / 2;
            const std::size_t from = centre > r.first + halfWindow ? centre - halfWindow : r.first;
            const std::size_t to = std::min(r.second, centre + halfWindow);
            std::vector<std::size_t> list(to - from);
            std::iota(list.begin(), list.end(), from);
            steps.push_back({at, std::min(r.second, at + hopFrames), VoiceVector::of(f, list)});
        }
    std::vector<int> stepLabel(steps.size(), 0);
    for (int pass = 0; pass < 3 && !centres.empty(); ++pass) {
        const std::size_t k = centres.size();
        std::vector<double> score(k, 0), next(k);
        std::vector<std::uint8_t> from(steps.size() * k);
        for (std::size_t t = 0; t < steps.size(); ++t) {
            const std::size_t leader = std::size_t(std::max_element(score.begin(), score.end()) - score.begin());
            for (std::size_t s = 0; s < k; ++s) {
                double like = 0;
                if (!steps[t].voice.empty())
                    for (int j = 0; j < VoiceVector::length; ++j)
                        like += centres[s][j] * steps[t].voice[j];
                const double change = score[leader] - tuning_.switchCost;
                const bool stays = score[s] >= change;
                next[s] = (stays ? score[s] : change) + like;
                from[t * k + s] = std::uint8_t(stays ? s : leader);
            }
            std::swap(score, next);
        }
        std::size_t state = std::size_t(std::max_element(score.begin(), score.end()) - score.begin());
        for (std::size_t t = steps.size(); t-- > 0;) {
            stepLabel[t] = int(state);
            state = from[t * k + state];
        }
        // New centres from the labelled steps; a speaker left with too little goes.
        std::vector<std::vector<double>> sums(k, std::vector<double>(VoiceVector::length));
        std::vector<double> time(k);
        for (std::size_t t = 0; t < steps.size(); ++t) {
            if (steps[t].voice.empty())
                continue;
            time[stepLabel[t]] += double(steps[t].last - steps[t].first) * VoiceFeatures::frameSeconds;
            for (int j = 0; j < VoiceVector::length; ++j)
                sums[stepLabel[t]][j] += steps[t].voice[j];
        }
        std::vector<std::vector<double>> kept;
        for (std::size_t s = 0; s < k; ++s)
            if (time[s] >= speakerFloor || k == 1)
                kept.push_back(unit(sums[s]));
        const bool settled = kept.size() == k && pass > 0;
        centres = std::move(kept);
        if (centres.empty())
            centres.push_back(std::vector<double>(VoiceVector::length, 1.0 / std::sqrt(double(VoiceVector::length))));
        report(frameUnits + 25 + (pass + 1) * 4);
        if (settled)
            break;
    }
    std::vector<int> label(f.count(), -1);
    for (std::size_t t = 0; t < steps.size(); ++t)
        for (std::size_t i = steps[t].first; i < steps[t].last; ++i)
            label[i] = stepLabel[t];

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
    const VoiceFeatures::Frames f = VoiceFeatures::compute(samples);
    const std::vector<Range> regions = speechRegions(f.energy);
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
