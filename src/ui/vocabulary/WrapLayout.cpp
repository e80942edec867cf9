/*
 * Breaks views into lines in two passes, one for the total size and one for positions; both must
 * use the same break test, or views land outside the measured height.
 */
#include "ui/vocabulary/WrapLayout.h"

#include <algorithm>

QSizeF WrapLayout::size(std::optional<double> proposedWidth, const std::vector<QSizeF>& views) const
{
    const double width = proposedWidth.value_or(openWidth);
    double x = 0, y = 0, h = 0;
    for (const QSizeF& v : views) {
        // With width 100, spacing 8 and three 40 by 20 views, the third would end at 96 + 40 =
        // 136, so it wraps and the height is 20 + 8 + 20 = 48.
        if (x > 0 && x + v.width() > width) {
            y += h + spacing;
            h = 0;
            x = 0;
        }
        h = std::max(h, v.height());
        x += v.width() + spacing;  // the gap in front of the next view counts in its test
    }
    return {width, y + h};
}

std::vector<QPointF> WrapLayout::placement(const QRectF& bounds, const std::vector<QSizeF>& views) const
{
    std::vector<QPointF> at;
    at.reserve(views.size());
    double x = bounds.left(), y = bounds.top(), h = 0;
    for (const QSizeF& v : views) {
        if (x > bounds.left() && x + v.width() > bounds.right()) {
            x = bounds.left();
            y += h + spacing;
            h = 0;
        }
        at.emplace_back(x, y);
        h = std::max(h, v.height());
        x += v.width() + spacing;
    }
    return at;
}
