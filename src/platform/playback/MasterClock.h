#pragma once

#include <chrono>
#include <functional>
#include <mutex>

// The time line's one clock, shared by the sound and picture threads and read
// by the main thread. It runs on the steady clock at the playing speed from
// the moment the sound of a start is handed to the sound server; later the
// sound thread steers it gently toward what the server says it has played,
// so the picture follows the sound without ever jumping for small errors.
//
// Every command of the player (play, pause, seek, speed) opens a generation
// on the main thread; what the sound thread reports for an older generation
// is dropped, so the clock holds or runs in the order the commands were given.
// Thread-safe.
class MasterClock {
public:
    using Steady = std::chrono::steady_clock;

    // Seconds on the time line now, never past `limit`.
    double now() const;
    bool running() const;
    double rate() const;  // the playing speed, without the steering
    int generation() const;

    void setLimit(double limit);

    // Commands, on the main thread. Stands still at `time` from now on.
    void hold(double time, int generation);
    // Goes on as it goes (running or not) under a new generation: a new speed waits for its sound.
    void carry(int generation);

    // From the sound, each for its generation only (false, and nothing changes, for an older one).
    // Runs from `time` at `rate`, from `since` on (the moment its first sample was handed over).
    bool run(double time, double rate, Steady::time_point since, int generation);
    // Stands still at `time` (the end was played, or the sound went away).
    bool stop(double time, int generation);
    // The sound heard now is at `heard`: off by less than `jump`, the clock runs up to `slew`
    // (a fraction of its speed) faster or slower until it meets it; further off, it jumps there.
    bool steer(double heard, double slew, double jump, int generation);

    // Called on the changing thread after each hold, run, stop or jump (never for steering).
    // Once onChange returns, the listener it replaced is not running and is never called again.
    void onChange(std::function<void()> listener);

private:
    double nowLocked(Steady::time_point at) const;
    void rebase(Steady::time_point at);
    void changed();

    mutable std::mutex mutex_;
    double base_ = 0;
    Steady::time_point since_ = Steady::now();
    double rate_ = 1;
    double steering_ = 0;  // fraction added to the speed while meeting the sound
    bool running_ = false;
    double limit_ = 0;
    int generation_ = 0;

    std::mutex listenerMutex_;  // held while the listener runs
    std::function<void()> listener_;
};
