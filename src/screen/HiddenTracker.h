#pragma once

#include "library/SessionMeta.h"

#include <optional>
#include <vector>

// Turns the once-a-second answer "is the recorded window hidden" into one
// warning per hiding and into the stretches of recorded time it lasted.
class HiddenTracker {
public:
    enum class Event { hidden, visible };

    // `at`: recorded seconds. A hiding is reported after 2 s unbroken; a span is kept only for a reported one.
    std::optional<Event> update(bool hidden, double at);
    // Closes an open reported hiding at `at` and gives all spans (they stay).
    std::vector<TimeSpan> finish(double at);

    const std::vector<TimeSpan>& spans() const { return spans_; }

private:
    std::vector<TimeSpan> spans_;
    std::optional<double> since_;
    bool alerted_ = false;
};
