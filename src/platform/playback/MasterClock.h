#pragma once

#include <chrono>
#include <functional>
#include <mutex>

// The time line's one clock, shared by the sound and picture threads and read
// by the main thread. It runs on the steady clock at the playing speed; the
// sound thread pulls it to what the sound server has played, so the picture
// follows the sound. Thread-safe.
class MasterClock {
public:
    using Steady = std::chrono::steady_clock;

    // Seconds on the time line now, never past `limit`.
    double now() const;
    bool running() const;
    double rate() const;

    void setLimit(double limit);
    // Stands still at `time`.
    void hold(double time);
    // Runs from `time`, from now on, at `rate` seconds a second.
    void run(double time, double rate);
    // The sound heard now is at `time`: re-anchors when the clock is off by more than `tolerance`.
    void correct(double time, double tolerance);

    // Called (on the changing thread, outside the lock) after each hold, run or correction.
    void onChange(std::function<void()> listener);

private:
    double nowLocked(Steady::time_point at) const;
    void changed();

    mutable std::mutex mutex_;
    double base_ = 0;
    Steady::time_point since_ = Steady::now();
    double rate_ = 1;
    bool running_ = false;
    double limit_ = 0;
    std::function<void()> listener_;
};
