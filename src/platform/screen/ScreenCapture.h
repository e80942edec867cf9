#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

// Seconds of the monotonic clock that the sound capture's start and pauses are
// taken on too; every captured frame is stamped on it.
double hostClockSeconds();

// One captured picture (32-bit, Format_RGB32) and the host-clock time it was taken.
struct ScreenFrame {
    QImage image;
    double time = 0;
};

// A running capture of part of the X11 screen through FFmpeg's X11 grabber: a
// rectangle of the root window, or of one window (kept readable while covered).
// Frames arrive on the capture's own thread.
class ScreenCapture {
public:
    struct Options {
        quint32 window = 0;  // 0: the root window
        QRect rect;          // in the window's own coordinates (the root's for the screen)
        int frameRate = 15;
        bool cursor = true;
        QByteArray display;  // empty: $DISPLAY
    };

    ScreenCapture();
    ~ScreenCapture();  // stops
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Throws MediaError when the grabber cannot open. `onStopped` tells that the
    // capture ended by itself (the window went away); neither is called after stop().
    void start(const Options& options, std::function<void(ScreenFrame)> onFrame,
               std::function<void(QString)> onStopped);
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
