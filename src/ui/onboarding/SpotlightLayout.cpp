/*
 * Turns a control's rectangle into a bubble position: hole() and anchorX() compute values that
 * place() takes, and place() picks the side, clamps the bubble, then measures the tail from its
 * clamped edge.
 */
#include "ui/onboarding/SpotlightLayout.h"

#include <cmath>

namespace SpotlightLayout {

Placement place(const QRectF& hole, const QSizeF& bubble, const QRectF& bounds, double anchorX)
{
    const double w = bubble.width();
    const double h = bubble.height();
    Placement out;
    double y = hole.bottom() + gap;
    if (hole.bottom() + gap + h <= bounds.bottom() - margin) {
        out.below = true;
    } else if (hole.top() - gap - h >= bounds.top() + margin) {
        out.below = false;
        y = hole.top() - gap - h;
    } else {
        out.below = true;  // may run past the bottom
    }
    double x = anchorX - w / 2;
    if (x < bounds.left() + margin)
        x = bounds.left() + margin;
    if (x > bounds.right() - margin - w)
        x = bounds.right() - margin - w;
    // Taken after the clamps, so the tail follows the anchor when the bubble has shifted. With
    // bounds 0 to 800, w 200 and anchorX 20, x goes from -80 to 12 and the tail from 8 to 18.
    double tail = anchorX - x;
    if (tail < tailInset)
        tail = tailInset;
    if (tail > w - tailInset)
        tail = w - tailInset;
    // std::round rounds halves away from zero.
    out.origin = QPointF(std::round(x), std::round(y));
    out.tailX = std::round(tail);
    return out;
}

QRectF hole(const QRectF& target) { return target.adjusted(-8, -6, 8, 6); }

double anchorX(const QRectF& target, bool pointAtTrailing)
{
    return pointAtTrailing ? target.right() - 8 : target.center().x();
}

}  // namespace SpotlightLayout
