#include "platform/screen/FrameLoad.h"

#include <algorithm>
#include <array>

namespace {

// Steps as shares of the full rate: 15, 10, 7.5 and 5 of 15.
constexpr std::array<double, 4> steps{1.0, 2.0 / 3, 0.5, 1.0 / 3};
constexpr int minimumWanted = 6;  // a handful of frames say nothing about the machine

}  // namespace

FrameLoad::FrameLoad(double fullRate) : full_(fullRate), rate_(fullRate), lowest_(fullRate) {}

std::optional<FrameLoad::Change> FrameLoad::step(double now, bool taken, int skipped)
{
    skipped = std::max(0, skipped);
    ticks_.push_back({now, (taken ? 1 : 0) + skipped, skipped});
    while (!ticks_.empty() && ticks_.front().at < now - window)
        ticks_.pop_front();
    if (skipped > 0)
        calmSince_.reset();
    else if (!calmSince_)
        calmSince_ = now;

    size_t at = 0;
    while (at + 1 < steps.size() && rate_ < full_ * steps[at] - 1e-9)
        ++at;
    // A change needs a whole window of ticks at the rate it made.
    if (now - changedAt_ < window)
        return std::nullopt;
    int wantedFrames = 0;
    int skippedFrames = 0;
    for (const Tick& t : ticks_) {
        wantedFrames += t.wanted;
        skippedFrames += t.skipped;
    }
    if (wantedFrames >= minimumWanted && skippedFrames > wantedFrames * skipShare && at + 1 < steps.size()) {
        rate_ = full_ * steps[at + 1];
        lowest_ = std::min(lowest_, rate_);
        changedAt_ = now;
        ticks_.clear();
        return Change{rate_, true, skippedFrames, wantedFrames};
    }
    if (at > 0 && calmSince_ && now - *calmSince_ >= calmFor) {
        rate_ = full_ * steps[at - 1];
        changedAt_ = now;
        calmSince_ = now;
        ticks_.clear();
        return Change{rate_, false, 0, 0};
    }
    return std::nullopt;
}
