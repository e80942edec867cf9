#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

// Reads the pictures of a video file's first video track through FFmpeg. Throws
// MediaError when the file cannot be opened or has no video track.
class VideoFrameReader {
public:
    // One decoded picture, valid only during the call that hands it over.
    class Frame {
    public:
        double time = 0;     // seconds from the track's start
        double shownAt = 0;  // the asked time at which the picture is on screen
        const std::uint8_t* luma = nullptr;  // the 8-bit luma plane, video range
        int width = 0;
        int height = 0;
        qsizetype stride = 0;
        // The full picture in colour (made on request: it costs a conversion).
        QImage image() const;

    private:
        friend class VideoFrameReader;
        const void* frame_ = nullptr;
        VideoFrameReader* reader_ = nullptr;
    };

    explicit VideoFrameReader(const QString& path);
    ~VideoFrameReader();
    VideoFrameReader(const VideoFrameReader&) = delete;
    VideoFrameReader& operator=(const VideoFrameReader&) = delete;

    double duration() const;  // seconds; 0 when unknown
    QSize size() const;       // the track's picture size

    // Reads the track once, in order, and hands over a picture for each of `times`
    // (ascending seconds), decoding as few frames as it may: the picture shown at the time
    // (the last one at or before it: a picture lasts until the next, and the last to the
    // track's end, past which only within `tolerance`; else, before the first picture, the
    // first one within `tolerance` after it), except that the last time before each key
    // frame may take the key frame or an earlier picture within its tolerance, so that the
    // frames between are not decoded. Without an index of every frame (as MOV and MP4 have)
    // every frame is decoded and each time gets the picture shown at it. A time without a
    // picture is left out; each picture comes with the time it was asked for (`shownAt`).
    // `visit` returns false to stop reading.
    void readAt(const std::vector<double>& times, double tolerance,
                const std::function<bool(const Frame&)>& visit);
    // The frames the last readAt decoded.
    int framesDecoded() const { return decoded_; }

    // A grey picture of a frame within `tolerance` of `time` (found by seeking: the first
    // one decoded from there, else the one shown at the time), scaled to fit within
    // `maxSide` with its aspect kept; a null image when there is none.
    QImage grayAt(double time, int maxSide, double tolerance = 2.0);

private:
    static AVFrame* usableFrame(AVFrame* f, AVFrame* converted, SwsContext** toYuv);
    bool handOver(const AVFrame* f, double shownAt, const std::function<bool(const Frame&)>& visit);

    struct Impl;
    std::unique_ptr<Impl> d;
    int decoded_ = 0;
};
