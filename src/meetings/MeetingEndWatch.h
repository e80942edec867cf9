#pragma once

#include <optional>

// Notices that the meeting being recorded has ended and counts down to the
// stop: once the watched app has taken audio input, 10 s without input or
// output (at once when it quits) start a 15 s countdown. A plain value, stepped
// once a second with wall-clock seconds.
class MeetingEndWatch {
public:
    enum class Event { ending, resumed, stop };

    static constexpr double quietFor = 10;   // seconds of quiet before the countdown
    static constexpr double countdown = 15;  // seconds of countdown before the stop

    std::optional<Event> step(bool micInUse, bool playsSound, bool running, double now);
    std::optional<int> secondsLeft(double now) const;
    // The user keeps recording: silent for the rest of the recording.
    void switchOff();

    bool armed() const { return armed_; }
    bool isOff() const { return off_; }
    bool stopped() const { return stopped_; }

private:
    bool armed_ = false;
    bool off_ = false;
    std::optional<double> quietSince_;
    std::optional<double> endingSince_;
    bool stopped_ = false;
};
