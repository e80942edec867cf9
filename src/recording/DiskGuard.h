#pragma once

#include "base/DiskSpace.h"

#include <QString>

// The free room on the volume that holds the recordings, and what a running
// recording does about it.
namespace DiskGuard {

enum class Action {
    ok,
    low,            // warn
    stopScreen,     // stop the screen video, keep recording sound
    stopRecording   // stop and save the recording
};

inline constexpr qint64 stopBelow = 300'000'000;
inline constexpr qint64 screenStopAtOrBelow = 799'999'999;
inline constexpr qint64 warnBelow = 2'000'000'000;
inline constexpr qint64 unknown = DiskSpace::unknown;

using DiskSpace::freeBytes;
Action action(qint64 freeBytes, bool withScreen);

}  // namespace DiskGuard
