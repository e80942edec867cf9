#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>

// The pictures of one screen cast, read from PipeWire: the node the desktop's
// portal named, reached through the PipeWire connection it opened for us. Its
// own thread takes each frame the compositor sends (at most 15 a second, in
// shared memory or DMA-BUF), keeps the newest one and the pointer the stream
// describes beside it; readers on any thread take copies. It ends when the
// cast ends (the user stopped sharing, the window closed, PipeWire went away).
class ScreenCastStream {
public:
    struct Frame {
        QImage image;         // Format_RGB32, the crop the compositor asked for applied; null before the first
        quint64 serial = 0;   // grows with every frame
    };
    struct Pointer {
        QImage image;         // premultiplied ARGB; null when hidden or not told
        QPoint at;            // the picture's top left corner in the frame
        quint64 serial = 0;   // grows when the pointer moves or changes its look
    };

    // `fd` is taken: the stream owns and closes it. Connects at once; a failure
    // shows as ended() with its reason.
    ScreenCastStream(int fd, quint32 node, int maxFrameRate = 15);
    ~ScreenCastStream();
    ScreenCastStream(const ScreenCastStream&) = delete;
    ScreenCastStream& operator=(const ScreenCastStream&) = delete;

    Frame frame() const;
    Pointer pointer() const;
    bool ended() const;
    QString endReason() const;
    // Blocks a worker until a frame newer than `after` is there, the stream ends
    // or `timeout` passes; true when there is such a frame.
    bool waitForFrame(quint64 after, std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
