#pragma once

#include <QRect>
#include <QString>

// Re-encodes a video file's picture cut to a rectangle (HEVC), copies its sound
// as it is stored, and puts the result in the file's place by one rename: the
// file is never changed unless the new one was written completely. Throws
// MediaError with the writer's own error.
struct VideoCrop {
    QRect rect;  // in the video's pixels, even sides
    qint64 bitRate = 0;
    int frameRate = 15;
    int keyFrameInterval = 60;
};

// False when the file has no video track (nothing is touched).
bool cropVideo(const QString& path, const VideoCrop& crop);
