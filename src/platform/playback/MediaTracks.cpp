/*
 * Opens a file just long enough to read the spans of its first sound and picture streams and the
 * picture's rotation; a missing stream leaves its span unset.
 */
#include "platform/playback/MediaTracks.h"

#include "platform/playback/MediaInput.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

MediaTracks MediaTracks::probe(const QString& path)
{
    const InputPtr input = openMediaInput(path);
    MediaTracks tracks;
    if (const int a = firstAudioStream(input.get()); a >= 0)
        tracks.audio = Span{streamStart(input.get(), a), streamEnd(input.get(), a)};
    if (const int v = firstVideoStream(input.get()); v >= 0) {
        tracks.video = Span{streamStart(input.get(), v), streamEnd(input.get(), v)};
        const AVStream* stream = input->streams[v];
        if (const auto* matrix = reinterpret_cast<const int32_t*>(
                av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr))) {
            // FFmpeg gives the angle counter-clockwise.
            const double angle = -av_display_rotation_get(matrix);
            // A stored angle of 90 becomes -90 here; the remainder keeps the sign, so adding 360
            // gives 270. A matrix without a usable angle yields NaN and leaves the rotation at 0.
            if (std::isfinite(angle))
                tracks.rotation = ((int(std::lround(angle / 90.0)) * 90) % 360 + 360) % 360;
        }
    }
    return tracks;
}
