#include "platform/audio/StreamAligner.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The drift loop: a second-order loop on the offset in seconds. It settles in
// about a minute and lets a 300 ppm clock difference move the mix by a few ms;
// a fragment's jitter moves the ratio by well under 0.1 %.
constexpr double loopRate = 0.05;  // rad/s
constexpr double proportional = 2 * 0.7 * loopRate;
constexpr double integralGain = loopRate * loopRate;
constexpr double ratioLimit = 0.001;  // well above any sound card's clock error
constexpr double smoothing = 2;  // seconds over which the arrival jitter is averaged out
// Seconds averaged for the starting offset, so that one fragment's jitter does not stay in it.
constexpr double referenceSeconds = 2;
// Which share of the recent deliveries may come earlier than the stream's timing says: a few
// early ones after the start, none later.
constexpr double lowEnd = 0.1;

// Catmull-Rom: passes through the samples and keeps a straight line straight.
float interpolate(float a, float b, float c, float d, float t)
{
    return b + 0.5f * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
}

}  // namespace

StreamAligner::StreamAligner(double stallSeconds, int backlogFrames, int blockFrames, int rate)
    : stall_(stallSeconds),
      backlog_(backlogFrames),
      blockFrames_(blockFrames),
      rate_(std::max(1, rate)),
      silence_(size_t(blockFrames), 0.0f)
{
}

int StreamAligner::add(double now)
{
    const int id = nextId_++;
    Stream& s = streams_[id];
    // Room for the backlog and a burst on top, so that pushing never allocates.
    s.buffer.assign(size_t(backlog_) + size_t(blockFrames_) * 8, 0.0f);
    s.block.assign(size_t(blockFrames_), 0.0f);
    s.lastDelivery = now;
    s.holeFrom = now;
    return id;
}

void StreamAligner::lead(int stream)
{
    leader_ = stream;
    const auto found = streams_.find(stream);
    if (found != streams_.end()) {
        found->second.ratio = 1;
        found->second.integral = 0;
    }
}

void StreamAligner::retire(int stream)
{
    const auto found = streams_.find(stream);
    if (found == streams_.end())
        return;
    if (found->second.size() == 0)
        streams_.erase(found);
    else
        found->second.retired = true;
    if (stream == leader_ && !contains(stream))
        leader_ = 0;
}

void StreamAligner::append(Stream& s, const float* samples, int frames)
{
    if (s.tail + size_t(frames) > s.buffer.size()) {
        std::copy(s.buffer.begin() + std::ptrdiff_t(s.head), s.buffer.begin() + std::ptrdiff_t(s.tail), s.buffer.begin());
        s.tail -= s.head;
        s.head = 0;
        if (s.tail + size_t(frames) > s.buffer.size())
            s.buffer.resize(std::max(s.buffer.size() * 2, s.tail + size_t(frames)));  // a burst past all bounds
    }
    const auto at = s.buffer.begin() + std::ptrdiff_t(s.tail);
    if (samples)
        std::copy_n(samples, frames, at);
    else
        std::fill_n(at, frames, 0.0f);
    s.tail += size_t(frames);
}

void StreamAligner::push(int stream, const float* samples, int frames, double now)
{
    const auto found = streams_.find(stream);
    if (found == streams_.end() || frames <= 0)
        return;
    Stream& s = found->second;
    if (s.padded > 0)
        s.holeDelivered += frames;  // weighed in next(), once the whole delivery is in
    s.lastDelivery = now;
    s.delivered = true;
    append(s, samples, frames);
    s.count += frames;
    if (!s.based)
        s.latenessCount = s.latenessNext = 0;
    s.lateness[size_t(s.latenessNext)] = now - double(s.count) / rate_;
    s.latenessNext = (s.latenessNext + 1) % int(s.lateness.size());
    s.latenessCount = std::min(s.latenessCount + 1, int(s.lateness.size()));
    const auto first = scratch_.begin();
    const auto last = std::copy_n(s.lateness.begin(), s.latenessCount, first);
    const auto low = first + std::ptrdiff_t(lowEnd * (s.latenessCount - 1));
    std::nth_element(first, low, last);
    s.base = *low;
    s.based = true;
}

void StreamAligner::track(Stream& s, double now)
{
    const auto found = streams_.find(leader_);
    if (found == streams_.end() || s.padded > 0 || !s.based)
        return;
    const Stream& lead = found->second;
    if (lead.padded > 0 || !lead.based)
        return;
    // Their first deliveries say little about when they come: they are measured once each has had a
    // window's worth.
    if (s.latenessCount < int(s.lateness.size()) || lead.latenessCount < int(lead.lateness.size()))
        return;
    // How far apart, in capture time, the two samples are that go out together now.
    const double offset = (double(s.consumed) + s.frac - double(lead.consumed)) / rate_ + s.base - lead.base;
    const double dt = s.tracked ? std::clamp(now - s.lastTrack, 0.0, 1.0) : 0.0;
    s.lastTrack = now;
    s.tracked = true;
    if (!s.referenced) {
        s.reference += offset * dt;
        s.referenceTime += dt;
        if (s.referenceTime >= referenceSeconds) {
            s.reference /= s.referenceTime;
            s.referenced = true;
            s.error = 0;
        }
        return;
    }
    s.error += (offset - s.reference - s.error) * std::min(1.0, dt / smoothing);
    s.integral = std::clamp(s.integral + integralGain * s.error * dt, -ratioLimit, ratioLimit);
    s.ratio = 1 - std::clamp(proportional * s.error + s.integral, -ratioLimit, ratioLimit);
}

bool StreamAligner::stalled(const Stream& s, double now) const
{
    // What resampling holds back at the end does not count: it is only given out when the stream ends.
    return available(s, false) == 0 && now - s.lastDelivery >= stall_;
}

int StreamAligner::available(const Stream& s, bool draining) const
{
    if (!s.resampled())
        return s.size();
    // Resampling reads two samples past the position; a stream that is ending gives its last ones.
    const double room = s.size() - s.frac - (draining ? 0 : 2);
    return room > 0 ? int(std::ceil(room / s.ratio)) : 0;
}

void StreamAligner::fill(Stream& s, int frames)
{
    const int size = s.size();
    if (!s.resampled()) {
        const int take = std::min(frames, size);
        std::copy_n(s.buffer.begin() + std::ptrdiff_t(s.head), take, s.block.begin());
        std::fill(s.block.begin() + take, s.block.begin() + frames, 0.0f);
        if (take > 0)
            s.before = s.buffer[s.head + size_t(take) - 1];
        s.head += size_t(take);
        s.consumed += take;
    } else {
        const float* q = s.buffer.data() + s.head;
        const auto at = [&](int i) { return i < 0 ? s.before : q[std::min(i, size - 1)]; };
        for (int j = 0; j < frames; ++j) {
            const double p = s.frac + j * s.ratio;
            const int i = int(p);
            s.block[size_t(j)] = i >= size ? 0.0f : interpolate(at(i - 1), at(i), at(i + 1), at(i + 2), float(p - i));
        }
        const double end = s.frac + frames * s.ratio;
        const int advance = int(end);
        if (advance >= size) {
            if (size > 0)
                s.before = q[size - 1];
            s.head = s.tail;
            s.consumed += size;
            s.frac = 0;
        } else {
            if (advance > 0)
                s.before = q[advance - 1];
            s.head += size_t(advance);
            s.consumed += advance;
            s.frac = end - advance;
        }
    }
    if (s.head == s.tail)
        s.head = s.tail = 0;
}

void StreamAligner::settle(int stream, Stream& s)
{
    // What the device took while silence went out for it: by the clock, and from what came since.
    long long missing = std::max(0LL, std::llround(rate_ * (s.lastDelivery - s.holeFrom)) - s.holeDelivered);
    if (missing < std::llround(rate_ * stall_ * 0.5))
        missing = 0;  // within a fragment or so: it was all only late
    // Its oldest samples stand where the silence went out.
    const int drop = int(std::min<long long>(std::max(0LL, s.padded - missing), s.size()));
    if (drop > 0) {
        s.head += size_t(drop);
        s.consumed += drop;
        s.before = s.buffer[s.head - 1];
        s.frac = 0;
    }
    if (missing > 0) {
        // A real hole: it starts again where the output stands, and is measured against the leader from there.
        s.based = false;
        for (auto& [id, other] : streams_) {
            if (stream == leader_ || id == stream) {
                other.referenced = false;
                other.reference = 0;
                other.referenceTime = 0;
                other.tracked = false;
            }
        }
    }
    s.padded = 0;
}

int StreamAligner::next(double now)
{
    // A retired stream goes once its last block has been read.
    std::erase_if(streams_, [](const auto& entry) { return entry.second.retired && entry.second.size() == 0; });
    if (leader_ && !contains(leader_))
        leader_ = 0;
    for (auto& [id, s] : streams_)
        if (s.padded > 0 && s.size() > 0)
            settle(id, s);
    int least = INT_MAX;
    int most = 0;
    for (const auto& [id, s] : streams_) {
        const bool holding = !s.retired && !stalled(s, now);
        const int frames = available(s, !holding);
        most = std::max(most, frames);
        if (holding)
            least = std::min(least, frames);
    }
    int frames = least == INT_MAX ? most : std::max(least, most - backlog_);
    frames = std::min(frames, blockFrames_);
    if (frames <= 0)
        return 0;
    for (auto& [id, s] : streams_) {
        if (!s.retired && stalled(s, now)) {
            if (s.padded == 0) {
                s.holeFrom = s.lastDelivery;
                s.holeDelivered = 0;
            }
            s.padded += std::max(0LL, std::llround(frames * s.ratio - (s.size() - s.frac)));
        }
        fill(s, frames);
    }
    for (auto& [id, s] : streams_)
        if (leader_ && id != leader_ && !s.retired)
            track(s, now);
    return frames;
}

const float* StreamAligner::block(int stream) const
{
    const auto found = streams_.find(stream);
    return found == streams_.end() ? silence_.data() : found->second.block.data();
}

int StreamAligner::queued(int stream) const
{
    const auto found = streams_.find(stream);
    return found == streams_.end() ? 0 : found->second.size();
}

double StreamAligner::ratio(int stream) const
{
    const auto found = streams_.find(stream);
    return found == streams_.end() ? 1.0 : found->second.ratio;
}
