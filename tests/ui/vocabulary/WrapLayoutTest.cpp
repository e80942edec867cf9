/*
 * Checks how views wrap into lines, both as the total size for an optional width and as the
 * top-left point of each view in a rectangle. The gap of 6 counts between neighbours on a line and
 * between lines.
 */
#include "ui/vocabulary/WrapLayout.h"

#include "support/Testing.h"

namespace {

std::vector<QSizeF> widths(std::initializer_list<double> ws, double height = 24)
{
    std::vector<QSizeF> views;
    for (double w : ws)
        views.emplace_back(w, height);
    return views;
}

}  // namespace

TEST(WrapLayout, Size)
{
    struct Case {
        const char* name;
        std::optional<double> width;
        std::vector<QSizeF> views;
        QSizeF expected;
    };
    // No views give height 0 but keep the width asked for. In the last case 40 + 6 + 40 = 86 fits
    // in 100 and a third view would end at 132, so the height is 30 + 6 + 20 = 56.
    const Case cases[] = {
        {"nothing", 320, {}, {320, 0}},
        {"two 50s over 100 take two lines: the second would end at 106", 100, widths({50, 50}), {100, 54}},
        {"two 50s over 106 share a line", 106, widths({50, 50}), {106, 24}},
        {"one wider than the line stays on the first", 100, widths({180}), {100, 24}},
        {"wider one after a first moves down and overflows", 100, widths({20, 180}), {100, 54}},
        {"open width wraps at 600", std::nullopt, widths({300, 294, 1}), {600, 54}},
        {"open width holds 600 exactly", std::nullopt, widths({297, 297}), {600, 24}},
        {"lines as tall as their tallest", 100, {{40, 10}, {40, 30}, {40, 20}}, {100, 56}},
    };
    const WrapLayout layout{6};
    for (const Case& c : cases)
        EXPECT_EQ(layout.size(c.width, c.views), c.expected) << c.name;
}

TEST(WrapLayout, PlacementAlignsTopsAndStartsLinesBelowTheTallest)
{
    const WrapLayout layout{6};
    const std::vector<QSizeF> views = {{40, 10}, {40, 30}, {40, 20}, {200, 24}, {10, 10}};
    const auto at = layout.placement(QRectF(10, 5, 100, 0), views);
    // The third view starts a line at 5 + 30 + 6 = 41, the 200 wide one at 41 + 20 + 6 = 67, and
    // the last at 67 + 24 + 6 = 97. The rectangle's height of 0 limits nothing.
    const std::vector<QPointF> expected = {{10, 5}, {56, 5}, {10, 41}, {10, 67}, {10, 97}};
    EXPECT_EQ(at, expected);
    // The last view of a line may end exactly at the right edge.
    EXPECT_EQ(layout.placement(QRectF(0, 0, 106, 0), widths({50, 50})), (std::vector<QPointF>{{0, 0}, {56, 0}}));
}
