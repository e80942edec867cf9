/*
 * Keeps a time line position as a base time plus the steady time passed since an anchor, scaled by
 * the speed and a small steering share. Reading computes the position afresh and stores nothing;
 * commands and reports replace the base and the anchor together, so the two stay a matching pair.
 * Reports from the sound must carry the current generation, or they change nothing. The listener
 * is called only after the state lock is released, so it may read the clock itself.
 */
#include "platform/playback/MasterClock.h"

#include <algorithm>
#include <cmath>

namespace {

// Steering meets the sound over about this long, and leaves an error this small alone.
constexpr double meetSeconds = 1.0;
constexpr double closeEnough = 0.01;

}  // namespace

// With base 10, 2 s elapsed, speed 1.5 and steering 0.02 this gives 10 + 2 × 1.5 × 1.02 = 13.06.
// An anchor still in the future counts as no time elapsed, and a negative limit as 0. The caller
// holds mutex_.
double MasterClock::nowLocked(Steady::time_point at) const
{
    double t = base_;
    if (running_)
        t += std::max(std::chrono::duration<double>(at - since_).count(), 0.0) * rate_ * (1 + steering_);
    return std::clamp(t, 0.0, std::max(limit_, 0.0));
}

void MasterClock::rebase(Steady::time_point at)
{
    base_ = nowLocked(at);
    since_ = at;
}

double MasterClock::now() const
{
    std::lock_guard lock(mutex_);
    return nowLocked(Steady::now());
}

bool MasterClock::running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

double MasterClock::rate() const
{
    std::lock_guard lock(mutex_);
    return rate_;
}

int MasterClock::generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

void MasterClock::setLimit(double limit)
{
    std::lock_guard lock(mutex_);
    limit_ = limit;
}

void MasterClock::hold(double time, int generation)
{
    {
        std::lock_guard lock(mutex_);
        generation_ = generation;
        base_ = time;
        since_ = Steady::now();
        steering_ = 0;
        running_ = false;
    }
    changed();
}

void MasterClock::carry(int generation)
{
    std::lock_guard lock(mutex_);
    generation_ = generation;
}

bool MasterClock::run(double time, double rate, Steady::time_point since, int generation)
{
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_)
            return false;
        base_ = time;
        since_ = since;
        rate_ = rate;
        steering_ = 0;
        running_ = true;
    }
    changed();
    return true;
}

bool MasterClock::stop(double time, int generation)
{
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_)
            return false;
        base_ = time;
        since_ = Steady::now();
        steering_ = 0;
        running_ = false;
    }
    changed();
    return true;
}

bool MasterClock::steer(double heard, double slew, double jump, int generation)
{
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || !running_)
            return false;
        const auto at = Steady::now();
        const double ahead = nowLocked(at) - heard;
        if (std::abs(ahead) <= jump) {
            // At speed 1.5 and 0.03 s ahead, the share is -0.03 / 1.5 = -0.02 if slew allows it:
            // the clock then runs at 1.47 and loses 0.03 s in one second.
            const double wanted =
                std::abs(ahead) < closeEnough ? 0 : std::clamp(-ahead / (rate_ * meetSeconds), -slew, slew);
            if (wanted != steering_) {
                // The time run so far is fixed into the base first; otherwise the new share would
                // also apply to the time already elapsed and the clock would jump.
                rebase(at);
                steering_ = wanted;
            }
            return true;
        }
        base_ = heard;
        since_ = at;
        steering_ = 0;
    }
    changed();
    return true;
}

void MasterClock::onChange(std::function<void()> listener)
{
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void MasterClock::changed()
{
    std::lock_guard lock(listenerMutex_);
    if (listener_)
        listener_();
}
