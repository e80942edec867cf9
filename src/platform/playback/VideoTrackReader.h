#pragma once

#include <QString>
#include <QVideoFrame>

#include <functional>
#include <memory>
#include <optional>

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
    // The next frame in presentation order; none at the end of the track (or once spent).
    std::optional<Decoded> next();

    struct Landing {
        std::optional<Decoded> frame;  // the last one that starts at or before the time
        std::optional<Decoded> after;  // the one after it, when it was wanted
        bool spent = false;            // nothing after the frame was decoded: seek before next()
        bool stopped = false;          // given up on the way
    };
    // From where seek() went: the frame on screen at `time` (file seconds), or the first one when
    // none starts by then. When the time is reached `wantAfter` is asked whether the frame after
    // it is wanted too; if not, no packet past the time goes to the decoder, which gives up what
    // it holds at once instead of decoding further frames for nothing. `stop` is asked between
    // packets. Throws MediaError.
    Landing land(double time, const std::function<bool()>& wantAfter, const std::function<bool()>& stop);
    // The frame as Qt shows it, turned by `rotation` degrees; a copy of its planes.
    QVideoFrame picture(const Decoded& decoded, int rotation);

private:
    struct State;
    std::unique_ptr<State> d;
};
