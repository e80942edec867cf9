#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// Views flowing left to right and onto further lines, like words in a
// paragraph: `spacing` between neighbours on a line and between lines. The
// first view of a line never moves down, so one wider than the line overflows
// it; views are never narrowed. No cache between passes.
struct WrapLayout {
    double spacing = 0;

    // The width proposed (600 when open) and the height the lines take.
    QSizeF size(std::optional<double> proposedWidth, const std::vector<QSizeF>& views) const;
    // Each view's top-left corner inside `bounds`, in order.
    std::vector<QPointF> placement(const QRectF& bounds, const std::vector<QSizeF>& views) const;

    static constexpr double openWidth = 600;
};
