#pragma once

// Opening a media file for playback: shared by the track probe and the two
// track readers of this folder. FFmpeg types stay inside the folder.

#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

// Opens the file and makes sure every stream has its codec parameters (an MP4
// states them up front; other files are probed). Throws MediaError.
InputPtr openMediaInput(const QString& path);

// The index of the first sound stream, or of the first moving-picture stream; -1 without one.
int firstAudioStream(const AVFormatContext* input);
int firstVideoStream(const AVFormatContext* input);

// Where a stream begins and ends in the file's time, in seconds.
double streamStart(const AVFormatContext* input, int stream);
double streamEnd(const AVFormatContext* input, int stream);
