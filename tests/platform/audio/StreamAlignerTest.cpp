#include "platform/audio/StreamAligner.h"

#include "support/CountedAllocations.h"

#include "support/Testing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

std::vector<float> ramp(int from, int count)
{
    std::vector<float> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), float(from));
    return v;
}

std::vector<float> blockOf(const StreamAligner& a, int stream, int frames)
{
    const float* p = a.block(stream);
    return {p, p + frames};
}

std::vector<float> silence(int frames) { return std::vector<float>(static_cast<size_t>(frames), 0.0f); }

constexpr double stall = 0.1;

}  // namespace

TEST(StreamAligner, OneStreamGoesOutAtOnceInBlocks)
{
    StreamAligner a(stall, 1000, 64, 1000);
    const int s = a.add(0);
    a.push(s, ramp(0, 150).data(), 150, 0);
    EXPECT_EQ(a.next(0), 64);
    EXPECT_EQ(a.next(0), 64);
    EXPECT_EQ(a.next(0), 22);
    EXPECT_EQ(blockOf(a, s, 22), ramp(128, 22));
    EXPECT_EQ(a.next(0), 0);
}

TEST(StreamAligner, WaitsForTheSlowerStreamThenKeepsBothInStep)
{
    StreamAligner a(stall, 1000, 1000, 1000);
    const int mic = a.add(0);
    const int tap = a.add(0);
    a.push(mic, ramp(0, 40).data(), 40, 0.01);
    EXPECT_EQ(a.next(0.01), 0);  // the tap may still come
    a.push(tap, ramp(1000, 30).data(), 30, 0.02);
    EXPECT_EQ(a.next(0.02), 30);
    EXPECT_EQ(blockOf(a, mic, 30), ramp(0, 30));
    EXPECT_EQ(blockOf(a, tap, 30), ramp(1000, 30));
    a.push(tap, ramp(1030, 10).data(), 10, 0.03);
    EXPECT_EQ(a.next(0.03), 10);
    EXPECT_EQ(blockOf(a, mic, 10), ramp(30, 10));
    EXPECT_EQ(blockOf(a, tap, 10), ramp(1030, 10));
}

TEST(StreamAligner, AStreamThatStopsDeliveringIsSilentAfterTheStallTime)
{
    StreamAligner a(stall, 1000, 1000, 1000);
    const int mic = a.add(0);
    const int quiet = a.add(0);
    a.push(mic, ramp(1, 50).data(), 50, 0.05);
    EXPECT_EQ(a.next(0.05), 0);  // not stalled yet
    a.push(mic, ramp(51, 50).data(), 50, 0.1);
    ASSERT_EQ(a.next(0.1), 100);
    EXPECT_EQ(blockOf(a, mic, 100), ramp(1, 100));
    EXPECT_EQ(blockOf(a, quiet, 100), silence(100));
    // When it delivers again, its sound meets the output where the output stands.
    a.push(quiet, ramp(500, 20).data(), 20, 0.5);
    a.push(mic, ramp(101, 20).data(), 20, 0.5);
    ASSERT_EQ(a.next(0.5), 20);
    EXPECT_EQ(blockOf(a, mic, 20), ramp(101, 20));
    EXPECT_EQ(blockOf(a, quiet, 20), ramp(500, 20));
}

TEST(StreamAligner, ABurstWaitsInItsQueueInsteadOfLeavingGaps)
{
    StreamAligner a(stall, 1000, 4096, 1000);
    const int mic = a.add(0);
    const int tap = a.add(0);
    a.push(tap, ramp(1, 800).data(), 800, 0.01);  // far ahead of real time
    for (int step = 0; step < 8; ++step) {
        const double t = 0.02 * (step + 1);
        a.push(mic, ramp(1000 + 100 * step, 100).data(), 100, t);
        ASSERT_EQ(a.next(t), 100);
        EXPECT_EQ(blockOf(a, tap, 100), ramp(1 + 100 * step, 100));  // unbroken
        EXPECT_EQ(blockOf(a, mic, 100), ramp(1000 + 100 * step, 100));
    }
}

TEST(StreamAligner, ARetiredStreamIsPlayedOutAndHoldsNothingBack)
{
    StreamAligner a(stall, 1000, 1000, 1000);
    const int clock = a.add(0);
    const int app = a.add(0);
    a.push(app, ramp(1, 30).data(), 30, 0);
    a.retire(app);
    a.push(clock, ramp(100, 50).data(), 50, 0);
    ASSERT_EQ(a.next(0), 50);  // no waiting for the ended stream
    std::vector<float> expected = ramp(1, 30);
    expected.resize(50, 0.0f);
    EXPECT_EQ(blockOf(a, app, 50), expected);
    EXPECT_TRUE(a.contains(app));  // its last block is still being read
    a.push(clock, ramp(150, 10).data(), 10, 0);
    EXPECT_EQ(a.next(0), 10);
    EXPECT_FALSE(a.contains(app));
    EXPECT_EQ(blockOf(a, app, 10), silence(10));
}

TEST(StreamAligner, AFasterClockIsHeldToTheBacklog)
{
    StreamAligner a(stall, 100, 4096, 1000);
    const int fast = a.add(0);
    const int slow = a.add(0);
    // The fast stream delivers 101 frames for every 100 of the slow one.
    int padded = 0;
    for (int round = 0; round < 1000; ++round) {
        const double t = round * 0.01;
        a.push(fast, ramp(0, 101).data(), 101, t);
        a.push(slow, ramp(1, 100).data(), 100, t);
        for (int n = a.next(t); n > 0; n = a.next(t)) {
            const float* s = a.block(slow);
            for (int j = 0; j < n; ++j)
                padded += s[j] == 0.0f;
        }
        ASSERT_LE(a.queued(fast), 100);
    }
    EXPECT_NEAR(padded, 1000 - 100, 101);  // about a frame a round once the backlog is full
}

TEST(StreamAligner, NullSamplesAreSilence)
{
    StreamAligner a(stall, 1000, 1000, 1000);
    const int s = a.add(0);
    a.push(s, nullptr, 5, 0);
    ASSERT_EQ(a.next(0), 5);
    EXPECT_EQ(blockOf(a, s, 5), silence(5));
    EXPECT_EQ(a.block(12345)[0], 0.0f);  // an unknown stream reads as silence
}

namespace {

// A capture device whose clock is off by `ppm`: every sample carries the true
// time it was taken at, so the mix shows how far apart the two sources are.
struct Device {
    double ppm = 0;
    std::vector<std::pair<double, double>> late;  // from, seconds: nothing arrives, then all of it
    std::pair<double, double> stop{-1, 0};        // from, seconds: nothing is taken at all
    std::vector<std::array<double, 3>> slow;      // from, seconds, by how much: each delivery comes later
    long long delivered = 0;
    std::vector<float> fragment;

    void deliver(StreamAligner& a, int id, int rate, double t)
    {
        const double r = rate * (1 + ppm * 1e-6);
        for (const auto& [from, length] : late)
            if (t >= from && t < from + length)
                return;
        const auto [stopFrom, stopLength] = stop;
        if (t >= stopFrom && t < stopFrom + stopLength)
            return;
        const double stopped = stopFrom >= 0 && t >= stopFrom ? stopLength : 0;
        double delay = 0;
        for (const auto& [from, length, by] : slow)
            if (t >= from && t < from + length)
                delay = by;
        const int size = rate / 20;  // 50 ms fragments
        fragment.resize(size_t(size));
        while (double(delivered + size) <= r * (t - stopped - delay)) {
            for (int j = 0; j < size; ++j)
                fragment[size_t(j)] = float(1 + stopped + double(delivered + j) / r);
            a.push(id, fragment.data(), size, t);
            delivered += size;
        }
    }
};

struct Drift {
    double ppm;
    double followerLate;  // seconds a late delivery of the follower takes
    bool leads = true;    // without a leader nothing is resampled, as in the live capture
};

void PrintTo(const Drift& d, std::ostream* os) { *os << d.ppm << " ppm, late " << d.followerLate << " s" << (d.leads ? "" : ", no leader"); }

class StreamAlignerDrift : public ::testing::TestWithParam<Drift> {};

}  // namespace

TEST_P(StreamAlignerDrift, AnHourStaysInStepWithoutPaddingAllocationOrLastingOffset)
{
    constexpr int rate = 16000;
    StreamAligner a(0.25, rate * 3, 4096, rate);
    const int mic = a.add(0);
    const int tap = a.add(0);
    if (GetParam().leads)
        a.lead(mic);
    Device leader;
    leader.late = {{2700, 0.4}};
    Device follower;
    follower.ppm = GetParam().ppm;
    follower.late = {{600, GetParam().followerLate}, {1800, 0.4}};
    follower.stop = {3000, 2};  // and then really stops for a while: what comes after is not dropped
    double worst = 0;
    long long both = 0, out = 0;
    for (int step = 1; step <= 3600 * 100; ++step) {
        const double t = step * 0.01 + 0.003 * (step % 3);  // a little jitter in when data comes
        allocationCounting = t > 60;
        // The two devices take turns being first.
        if (step % 2) {
            leader.deliver(a, mic, rate, t);
            follower.deliver(a, tap, rate, t);
        } else {
            follower.deliver(a, tap, rate, t);
            leader.deliver(a, mic, rate, t);
        }
        for (int n = a.next(t); n > 0; n = a.next(t)) {
            const float* m = a.block(mic);
            const float* f = a.block(tap);
            for (int j = 0; j < n; ++j) {
                if (m[j] > 0 && f[j] > 0) {
                    worst = std::max(worst, double(std::abs(f[j] - m[j])));
                    ++both;
                }
            }
            out += n;
        }
        allocationCounting = false;
    }
    EXPECT_LT(worst, 0.020);
    EXPECT_GT(double(out), rate * 3599.0);
    // Silence only where a stream was missing past the limit: the 2 s stop and the 0.4 s late deliveries.
    EXPECT_GT(double(both), double(out) - rate * 3.6);
    EXPECT_EQ(allocationCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Clocks, StreamAlignerDrift,
                         ::testing::Values(Drift{100, 0.15}, Drift{300, 0.15}, Drift{-300, 0.4},
                                           Drift{0, 0.4, false}));

// Deliveries come later for a while when other streams start and stop, and the first ones after a
// start come sooner than the rest: neither is the clock, and neither may move the mix.
TEST(StreamAligner, ChangesInHowLateDeliveriesComeDoNotMoveTheMix)
{
    constexpr int rate = 16000;
    StreamAligner a(0.25, rate * 3, 4096, rate);
    const int mic = a.add(0);
    const int tap = a.add(0);
    a.lead(mic);
    Device leader;
    Device follower;
    follower.slow = {{0.3, 1200, 0.03}, {300, 2, 0.04}, {600, 2, 0.04}, {900, 2, 0.04}};
    leader.slow = {{450, 2, 0.04}};
    std::optional<double> first;  // how far apart they go out once settled
    double worst = 0;
    for (int step = 1; step <= 1200 * 100; ++step) {
        const double t = step * 0.01 + 0.003 * (step % 3);
        leader.deliver(a, mic, rate, t);
        follower.deliver(a, tap, rate, t);
        for (int n = a.next(t); n > 0; n = a.next(t)) {
            const float* m = a.block(mic);
            const float* f = a.block(tap);
            for (int j = 0; j < n; ++j) {
                if (m[j] <= 0 || f[j] <= 0)
                    continue;
                const double apart = double(f[j]) - double(m[j]);
                if (!first && t > 10)
                    first = apart;
                if (first)
                    worst = std::max(worst, std::abs(apart - *first));
            }
        }
    }
    ASSERT_TRUE(first);
    EXPECT_LT(worst, 0.003);
}
