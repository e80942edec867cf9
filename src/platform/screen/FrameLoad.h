#pragma once

#include <deque>
#include <optional>

// How the screen video gives way when the machine cannot keep up. First frames
// are skipped: the screen's changes wait for the next frame, which keeps the
// time it was taken, so the time line stays right. When more than a third of
// the frames wanted over 5 s were skipped, the frame rate goes down a step
// (15, 10, 7.5, 5 a second); after 20 s without a skip it goes up a step again.
// A plain value, stepped once a tick with the clock's seconds.
class FrameLoad {
public:
    struct Change {
        double rate = 0;   // frames a second from now on
        bool lower = false;
        int skipped = 0;   // of the wanted frames over the window that led to it
        int wanted = 0;
    };

    static constexpr double window = 5;     // seconds looked back over for skips
    static constexpr double calmFor = 20;   // seconds without a skip before a step up
    static constexpr double skipShare = 1.0 / 3;

    explicit FrameLoad(double fullRate = 15);

    // One tick: whether a frame of a changed screen was taken, and how many were
    // wanted but skipped (the writer was behind, or the tick itself came late).
    std::optional<Change> step(double now, bool taken, int skipped);

    double rate() const { return rate_; }
    double fullRate() const { return full_; }
    double lowestRate() const { return lowest_; }

private:
    struct Tick {
        double at;
        int wanted;
        int skipped;
    };
    double full_;
    double rate_;
    double lowest_;
    std::deque<Tick> ticks_;
    std::optional<double> calmSince_;
    double changedAt_ = -1e300;
};
