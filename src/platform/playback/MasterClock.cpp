#include "platform/playback/MasterClock.h"

#include <algorithm>
#include <cmath>

double MasterClock::nowLocked(Steady::time_point at) const
{
    double t = base_;
    if (running_)
        t += std::chrono::duration<double>(at - since_).count() * rate_;
    return std::clamp(t, 0.0, std::max(limit_, 0.0));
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

void MasterClock::setLimit(double limit)
{
    std::lock_guard lock(mutex_);
    limit_ = limit;
}

void MasterClock::hold(double time)
{
    {
        std::lock_guard lock(mutex_);
        base_ = time;
        since_ = Steady::now();
        running_ = false;
    }
    changed();
}

void MasterClock::run(double time, double rate)
{
    {
        std::lock_guard lock(mutex_);
        base_ = time;
        since_ = Steady::now();
        rate_ = rate;
        running_ = true;
    }
    changed();
}

void MasterClock::correct(double time, double tolerance)
{
    {
        std::lock_guard lock(mutex_);
        const auto at = Steady::now();
        if (!running_ || std::abs(nowLocked(at) - time) <= tolerance)
            return;
        base_ = time;
        since_ = at;
    }
    changed();
}

void MasterClock::onChange(std::function<void()> listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void MasterClock::changed()
{
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener)
        listener();
}
