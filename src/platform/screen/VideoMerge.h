#pragma once

#include <QString>

#include <optional>

// Joins a silent video with a sound file into one MP4 without re-encoding either.
// The sound's first `audioSkip` seconds are left out and it starts `audioStart`
// seconds into the result; the video starts at 0. The result is written under
// "<name>.partial.mp4" first and renamed, so a failure never leaves a half file
// under the final name. Throws MediaError.
void mergeVideo(const QString& video, const std::optional<QString>& audio, const QString& into, double audioSkip,
                double audioStart);
