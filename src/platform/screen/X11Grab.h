#pragma once

#include "platform/screen/ScreenGrab.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <memory>

// What one screen capture reads from the X server: the pictures of a window or
// of part of the root window, where they changed since the last look (the
// DAMAGE extension: an unchanged screen costs no read at all), the pointer and
// its picture (XFixes), and, for the screen, the picture without our own
// panels, composed from the other windows' own pictures (Composite). One
// thread uses an object; coordinates are the capture rectangle's own.
class X11Grab : public ScreenGrab {
public:
    struct Options {
        QByteArray display;  // empty: $DISPLAY
        quint32 window = 0;  // 0: the root window
        QRect rect;          // in the window's own coordinates (the root's for the screen)
        bool cursor = true;
        bool leaveOutPanels = true;  // the screen without the windows WindowSharing lists
    };

    // Throws MediaError when the display cannot be used (no display, not 32 bits a pixel, no window).
    explicit X11Grab(const Options& options);
    ~X11Grab() override;

    QSize size() const override;
    // Costs a round trip for the pointer; the picture's changes are read only when the
    // server said there were some.
    Changes poll() override;
    QRegion read(const QRegion& region, QImage& into) override;
    const Pointer& pointer() const override;

    // One picture of the whole rectangle, pointer left out; null when it cannot be read.
    static QImage still(const Options& options);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
