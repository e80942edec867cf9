#pragma once

#include "platform/screen/FrameLoad.h"
#include "platform/screen/VideoPicture.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class ScreenCastSession;

// Seconds of the monotonic clock that the sound capture's start and pauses are
// taken on too; every captured frame is stamped on it.
double hostClockSeconds();

// One look at the screen: the picture and the host-clock time it was taken.
// `changed` false is an idle look: the screen showed the same as the last time,
// and `picture` is that same picture.
struct ScreenFrame {
    std::shared_ptr<const VideoPicture> picture;
    double time = 0;
    bool changed = true;
};

// A running capture of part of the screen: a rectangle of the X11 root window,
// or of one X11 window (kept readable while covered), or of a screen cast the
// desktop's portal granted (a monitor or a window, on Wayland). It looks at the
// screen at the frame rate and reads only where the screen changed; the X11
// screen leaves out our own panels. It sheds load as FrameLoad says. Frames
// arrive on the capture's own thread, whichever source gives them.
class ScreenCapture {
public:
    struct Options {
        quint32 window = 0;  // 0: the root window
        QRect rect;          // in the window's own coordinates (the root's for the screen, the cast's frame's)
        std::shared_ptr<ScreenCastSession> cast;  // set: the cast's pictures, not the X server's
        QSize size;          // of the pictures (even sides); empty: the rectangle's own
        int frameRate = 15;
        bool cursor = true;
        bool leaveOutPanels = true;
        QByteArray display;  // empty: $DISPLAY
    };
    struct Callbacks {
        std::function<void(ScreenFrame)> onFrame;
        // The capture ended by itself (the window went away).
        std::function<void(QString)> onStopped;
        // Asked before a changed screen is read: false skips this frame (the one who
        // takes them is behind); the change is read with the next frame taken.
        std::function<bool()> ready;
        // The frame rate went down or up.
        std::function<void(const FrameLoad::Change&)> onRateChange;
    };
    struct Counts {
        qint64 taken = 0;    // frames of a changed screen handed on
        qint64 skipped = 0;  // frames of a changed screen not taken: the writer was behind, or the tick late
        double lowestRate = 0;
    };

    ScreenCapture();
    ~ScreenCapture();  // stops
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Throws MediaError when the screen cannot be read. No callback is called after stop().
    void start(const Options& options, Callbacks callbacks);
    void stop();
    Counts counts() const;

    // One picture of the rectangle, without the pointer; null when it cannot be read.
    static QImage still(const Options& options);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
