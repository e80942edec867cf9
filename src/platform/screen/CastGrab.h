#pragma once

#include "platform/screen/ScreenGrab.h"

#include <QRect>

#include <memory>

class ScreenCastSession;

// The pictures of a screen cast the desktop granted, read as the X server's
// are: a rectangle of the cast's frame, where it changed since the last look
// (every frame the compositor sends is compared row by row with the last), and
// the pointer the cast describes beside the frames.
class CastGrab : public ScreenGrab {
public:
    // `rect` in the frame's coordinates; empty: the whole frame. Throws MediaError
    // when the cast has ended or gives no frame within a few seconds.
    CastGrab(std::shared_ptr<ScreenCastSession> session, const QRect& rect, bool cursor);
    ~CastGrab() override;

    QSize size() const override;
    Changes poll() override;
    QRegion read(const QRegion& region, QImage& into) override;
    const Pointer& pointer() const override;

    // One picture of the rectangle, without the pointer; null when the cast gives none.
    static QImage still(std::shared_ptr<ScreenCastSession> session, const QRect& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
