#pragma once

#include "library/SessionStore.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// Slides afterwards from a recording's video: the video is decoded once, in
// order, and one picture a second goes to a slide collector writing into a
// private temporary library; only a finished run with slides is swapped in.
namespace SlideExtraction {

// The number of slides the recording has after the run; none when cancelled, when the
// recording vanished or the swap failed; 0 when the video cannot be read, has no duration
// or shows no slide (the slides already there then stay). Blocks the calling thread.
std::optional<int> extract(const QString& video, const QString& id, double offset, const SessionStore& store,
                           const std::function<void(double)>& progress, const std::function<bool()>& cancelled);

// Every whole second from 0 up to, not including, the duration.
std::vector<double> seconds(double duration);

}  // namespace SlideExtraction
