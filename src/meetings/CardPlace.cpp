#include "meetings/CardPlace.h"

#include <algorithm>

namespace CardPlace {

// QRect's right() and bottom() are the last pixel; the arithmetic here wants the edge after it.
namespace {
int maxX(const QRect& r) { return r.x() + r.width(); }
int maxY(const QRect& r) { return r.y() + r.height(); }
}  // namespace

QPoint origin(const QRect& window, const QSize& card, const QList<QRect>& visibleFrames)
{
    int x = maxX(window) - card.width() - 16;
    int y = window.y() + 64;
    const QPoint topRight(maxX(window) - 1, window.y());
    const QRect cardRect(x, y, card.width(), card.height());
    const QRect* frame = nullptr;
    for (const QRect& f : visibleFrames) {
        if (f.contains(topRight)) {
            frame = &f;
            break;
        }
    }
    if (!frame) {
        for (const QRect& f : visibleFrames) {
            if (f.intersects(cardRect)) {
                frame = &f;
                break;
            }
        }
    }
    if (!frame)
        return {x, y};
    // When the card is larger than the frame, the right and the top limits win.
    x = std::max(x, frame->x() + 8);
    x = std::min(x, maxX(*frame) - card.width() - 8);
    y = std::min(y, maxY(*frame) - card.height() - 8);
    y = std::max(y, frame->y() + 8);
    return {x, y};
}

QPoint corner(const QRect& visibleFrame, const QSize& card)
{
    return {maxX(visibleFrame) - card.width() - 16, visibleFrame.y() + 12};
}

}  // namespace CardPlace
