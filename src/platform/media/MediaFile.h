#pragma once

#include <QString>

#include <optional>

// What a media file holds, and its picture copied into an MP4 file, through FFmpeg.
namespace MediaFile {

struct Facts {
    double duration = 0;  // seconds; 0 when the file states none
    bool hasAudio = false;
    bool hasVideo = false;  // a moving picture, not a cover image
};

// None when FFmpeg cannot open the file or find its streams.
std::optional<Facts> probe(const QString& path);

// Copies the video stream (and the first sound stream) into an MP4 file without
// re-encoding. Throws MediaError when the streams do not fit MP4 or a step fails;
// the destination may then hold a partial file.
void remuxToMP4(const QString& from, const QString& to);

}  // namespace MediaFile
