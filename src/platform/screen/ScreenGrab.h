#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

// What one screen capture reads, from whichever source gives the pictures (the
// X server, or a screen cast the desktop's portal granted): the picture where it
// changed since the last look, the pointer and its picture. One thread uses an
// object; coordinates are the capture rectangle's own.
class ScreenGrab {
public:
    struct Changes {
        QRegion picture;       // to read again
        QRegion cursor;        // where the pointer was drawn or is to be drawn
        bool resized = false;  // the picture changed its size: everything is read again
        bool gone = false;     // the window, the display or the cast went away
    };

    struct Pointer {
        QImage image;  // premultiplied ARGB; null when the pointer is not drawn
        QPoint at;     // its picture's top left corner
        QRect rect() const { return image.isNull() ? QRect() : QRect(at, image.size()); }
    };

    virtual ~ScreenGrab() = default;
    virtual QSize size() const = 0;
    // Everything that happened since the last call.
    virtual Changes poll() = 0;
    // `into` (size() large, Format_RGB32) brought up to date over `region`; the
    // part whose pixels really changed is returned.
    virtual QRegion read(const QRegion& region, QImage& into) = 0;
    virtual const Pointer& pointer() const = 0;
};
