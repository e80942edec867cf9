#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a hint's bubble goes beside the hole around its control: below it when
// it fits, else above, else below all the same; across, centred on the point
// the tail aims at and kept inside the margins (the right one last); the tail
// kept away from the bubble's corners. Pure arithmetic.
namespace SpotlightLayout {

inline constexpr double gap = 12;        // between the hole and the bubble
inline constexpr double margin = 12;     // between the bubble and the edges
inline constexpr double tailInset = 18;  // between the tail's tip and the bubble's sides

struct Placement {
    QPointF origin;  // the bubble's top-left corner
    bool below = true;
    double tailX = 0;  // the tail's tip, from the bubble's left edge
    bool operator==(const Placement&) const = default;
};

Placement place(const QRectF& hole, const QSizeF& bubble, const QRectF& bounds, double anchorX);

// The control's rectangle grown to the hole: 8 across, 6 up and down.
QRectF hole(const QRectF& target);
// What the tail aims at: 8 inside the trailing edge, or the middle.
double anchorX(const QRectF& target, bool pointAtTrailing);

}  // namespace SpotlightLayout
