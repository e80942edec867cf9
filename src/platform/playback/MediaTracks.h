#pragma once

#include <QString>

#include <optional>

// The first sound track and the first picture track of a media file, as
// FFmpeg reads them: where each begins and ends in the file's own time.
struct MediaTracks {
    struct Span {
        double start = 0;
        double end = 0;
    };
    std::optional<Span> audio;
    std::optional<Span> video;  // a moving picture, never a cover image
    int rotation = 0;           // degrees clockwise: 0, 90, 180 or 270

    // Throws MediaError when the file does not open or its tracks cannot be read.
    static MediaTracks probe(const QString& path);
};
