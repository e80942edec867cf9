#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <memory>

// What one screen capture reads from the X server: the pictures of a window or
// of part of the root window, where they changed since the last look (the
// DAMAGE extension: an unchanged screen costs no read at all), the pointer and
// its picture (XFixes), and, for the screen, the picture without our own
// panels, composed from the other windows' own pictures (Composite). One
// thread uses an object; coordinates are the capture rectangle's own.
class X11Grab {
public:
    struct Options {
        QByteArray display;  // empty: $DISPLAY
        quint32 window = 0;  // 0: the root window
        QRect rect;          // in the window's own coordinates (the root's for the screen)
        bool cursor = true;
        bool leaveOutPanels = true;  // the screen without the windows WindowSharing lists
    };

    struct Changes {
        QRegion picture;       // to read again
        QRegion cursor;        // where the pointer was drawn or is to be drawn
        bool resized = false;  // the window changed its size: everything is read again
        bool gone = false;     // the window or the display went away
    };

    struct Pointer {
        QImage image;  // premultiplied ARGB; null when the pointer is not drawn
        QPoint at;     // its picture's top left corner
        QRect rect() const { return image.isNull() ? QRect() : QRect(at, image.size()); }
    };

    // Throws MediaError when the display cannot be used (no display, not 32 bits a pixel, no window).
    explicit X11Grab(const Options& options);
    ~X11Grab();
    X11Grab(const X11Grab&) = delete;
    X11Grab& operator=(const X11Grab&) = delete;

    QSize size() const;
    // Everything that happened since the last call. Costs a round trip for the
    // pointer; the picture's changes are read only when the server said there were some.
    Changes poll();
    // `into` (size() large, Format_RGB32) brought up to date over `region`; the
    // part whose pixels really changed is returned.
    QRegion read(const QRegion& region, QImage& into);
    const Pointer& pointer() const;

    // One picture of the whole rectangle, pointer left out; null when it cannot be read.
    static QImage still(const Options& options);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
