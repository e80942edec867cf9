#pragma once

#include <QString>
#include <QVideoFrame>

#include <memory>

struct AVFrame;

// Decodes a file's first picture track frame by frame, from the key frame
// before any time, and turns a decoded frame into a QVideoFrame.
class VideoTrackReader {
public:
    struct FrameFree {
        void operator()(AVFrame* frame) const;
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

    struct Decoded {
        double time = 0;  // presentation time in the file's seconds
        FramePtr frame;
    };

    explicit VideoTrackReader(const QString& path);  // throws MediaError
    ~VideoTrackReader();
    VideoTrackReader(const VideoTrackReader&) = delete;
    VideoTrackReader& operator=(const VideoTrackReader&) = delete;

    // Back to the key frame at or before `time` (file seconds). Throws MediaError.
    void seek(double time);
    // The next frame in presentation order; none at the end of the track.
    std::optional<Decoded> next();
    // The frame as Qt shows it, turned by `rotation` degrees; a copy of its planes.
    QVideoFrame picture(const Decoded& decoded, int rotation);

private:
    struct State;
    std::unique_ptr<State> d;
};
