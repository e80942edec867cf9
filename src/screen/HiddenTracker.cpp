/*
 * Samples open, report and close one hidden stretch at a time; a stretch that ends before its
 * report leaves no trace.
 */
#include "screen/HiddenTracker.h"

namespace {
constexpr double reportAfter = 2;  // seconds
}

std::optional<HiddenTracker::Event> HiddenTracker::update(bool hidden, double at)
{
    if (hidden) {
        if (!since_)
            since_ = at;
        if (!alerted_ && at - *since_ >= reportAfter) {
            alerted_ = true;
            return Event::hidden;
        }
        return std::nullopt;
    }
    std::optional<Event> event;
    if (since_ && alerted_) {
        // Counted from the first hidden sample, not the report: hidden at 10, reported at 12,
        // visible at 15 keeps 10 to 15.
        spans_.push_back({*since_, at});
        event = Event::visible;
    }
    since_.reset();
    alerted_ = false;
    return event;
}

std::vector<TimeSpan> HiddenTracker::finish(double at)
{
    if (since_ && alerted_)
        spans_.push_back({*since_, at});
    since_.reset();
    alerted_ = false;
    return spans_;
}
