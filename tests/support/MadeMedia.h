#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// Media a test makes with FFmpeg from FFmpeg's own sources (lavfi), encoded once for the whole
// build: a file of a few minutes of sound or video takes seconds of a core to encode, and dozens
// of test programs ask for the same ones.
namespace MadeMedia {

// Writes `output` as `ffmpeg -hide_banner -loglevel error -y <arguments> <output>` would, or copies
// what the same arguments made before in this build. False when FFmpeg fails, or takes over `limit`.
bool make(const QStringList& arguments, const QString& output,
          std::chrono::milliseconds limit = std::chrono::minutes(2));

}  // namespace MadeMedia
