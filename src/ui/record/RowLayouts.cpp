/*
 * Places a row's children in two steps: arithmetic that knows only sizes, then items that apply it
 * to their visible children. A change of child, property or width does no layout itself; it calls
 * polish, and Qt later runs updatePolish once for however many requests came in. That pass
 * measures the children, asks for their placements, sets position and size, and then publishes the
 * implicit size. The size and place functions repeat the same cell and height sums, so a change to
 * one must be made in the other.
 */
#include "ui/record/RowLayouts.h"

#include "ui/kit/RowBreaks.h"
#include "ui/kit/Theme.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace RowGeometry {

namespace {

// The gaps come off first and the rest is shared, rounded down so that the cells never overrun the
// width. With spacing 10 and 3 cells, 620 gives 600 / 3 = 200, while 625 gives 201 and leaves 2
// over at the right. The count must not be 0.
double cellWidth(double width, double spacing, int count) { return std::floor((width - spacing * (count - 1)) / count); }

// Rows holds the number of children in each row, in child order, and heights has one entry for
// each of them.
struct Flow {
    std::vector<int> rows;
    std::vector<double> heights;
    double widest = 0;
};

// Breaks are chosen with the reserve added, but a row's width and height come from the ideal sizes
// alone. A pill that shows a short value thus already counts at its longest, and picking a longer
// one need not move it to another row.
Flow flow(const std::vector<Child>& children, double available, double spacing)
{
    std::vector<double> breaks;
    for (const Child& c : children)
        breaks.push_back(c.ideal.width() + c.reserve);
    Flow f;
    f.rows = RowBreaks::rowSizes(breaks, spacing, available);
    size_t i = 0;
    for (int count : f.rows) {
        double width = spacing * (count - 1);
        double height = 0;
        // The index i runs on across rows, so the counts from RowBreaks must add up to no more
        // than the number of children.
        for (int k = 0; k < count; ++k, ++i) {
            width += children[i].ideal.width();
            height = std::max(height, children[i].ideal.height());
        }
        f.widest = std::max(f.widest, width);
        f.heights.push_back(height);
    }
    return f;
}

double tallest(const std::vector<Child>& children)
{
    double h = 0;
    for (const Child& c : children)
        h = std::max(h, c.ideal.height());
    return h;
}

// Halves away from zero.
double roundPoint(double v) { return std::round(v); }

}  // namespace

// Columns must be at least 1, since it is a divisor here; FlowRow clamps it before calling. In a
// grid only the vertical gap counts towards the height, so columnSpacing plays no part.
QSizeF flowSize(const std::vector<Child>& children, std::optional<double> width, double spacing, int columns,
                double columnSpacing)
{
    if (width && std::isfinite(*width) && !children.empty()) {
        (void)columnSpacing;
        // Rounds up so that a part-filled last row counts: 7 children in 3 columns give (7 + 2) /
        // 3 = 3 rows.
        const int rows = int((children.size() + size_t(columns) - 1) / size_t(columns));
        const double h = tallest(children);
        return {*width, spacing * (rows - 1) + h * rows};
    }
    const Flow f = flow(children, width.value_or(std::numeric_limits<double>::infinity()), spacing);
    double height = 0;
    for (double h : f.heights)
        height += h;
    if (!f.heights.empty())
        height += spacing * double(f.heights.size() - 1);
    return {width ? *width : f.widest, height};
}

// Returns the placements in child order, which lets updatePolish match them to its items by index.
// An infinite width selects flowing rows, as a missing width does in flowSize.
std::vector<Placement> flowPlace(const std::vector<Child>& children, QRectF bounds, double spacing, int columns,
                                 double columnSpacing)
{
    std::vector<Placement> out;
    const double w = bounds.width();
    if (std::isfinite(w) && !children.empty()) {
        const double cell = cellWidth(w, columnSpacing, columns);
        const double h = tallest(children);
        for (size_t j = 0; j < children.size(); ++j) {
            // Cells fill row by row: with 3 columns, child 4 lands in column 1 of row 1. At cell
            // width 200 and columnSpacing 10 its x is 210 from the left edge.
            const int c = int(j % size_t(columns));
            const int r = int(j / size_t(columns));
            out.push_back({{bounds.x() + (columnSpacing + cell) * c, bounds.y() + (spacing + h) * r}, {cell, h}});
        }
        return out;
    }
    const Flow f = flow(children, w, spacing);
    double y = bounds.y();
    size_t i = 0;
    for (size_t r = 0; r < f.rows.size(); ++r) {
        double x = bounds.x();
        for (int k = 0; k < f.rows[r]; ++k, ++i) {
            // Flowing children keep their own size and sit at the top of their row; a shorter one
            // is not stretched as it is in a grid.
            out.push_back({{x, y}, children[i].ideal});
            x += children[i].ideal.width() + spacing;
        }
        y += f.heights[r] + spacing;
    }
    return out;
}

QSizeF evenSize(size_t count, const HeightAt& heightAt, std::optional<double> width, double spacing)
{
    // Returns before cellWidth would divide by a count of 0.
    if (count == 0)
        return {width.value_or(0), 0};
    const double w = width.value_or(600);
    const double cell = cellWidth(w, spacing, int(count));
    double h = 0;
    for (size_t i = 0; i < count; ++i)
        h = std::max(h, heightAt(i, cell));
    return {width ? *width : cell * double(count), std::ceil(h)};
}

std::vector<Placement> evenPlace(size_t count, const HeightAt& heightAt, QRectF bounds, double spacing)
{
    std::vector<Placement> out;
    if (count == 0)
        return out;
    const double cell = cellWidth(bounds.width(), spacing, int(count));
    double h = 0;
    // The height must be asked at the final cell width, because a child with wrapping text grows
    // taller as it gets narrower.
    for (size_t i = 0; i < count; ++i)
        h = std::max(h, heightAt(i, cell));
    h = std::ceil(h);
    for (size_t j = 0; j < count; ++j)
        out.push_back({{roundPoint(bounds.x() + (spacing + cell) * double(j)), roundPoint(bounds.y())}, {cell, h}});
    return out;
}

double pillTextWidth(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The font the pill draws its value in, in the same logical pixels as its layout.
    static const QFont font = Theme::system(12.5, Theme::Medium);
    return std::min(std::ceil(QFontMetricsF(font).horizontalAdvance(text)), 160.0);
}

// The room still missing for the longest value: with a widest text of 120 and a current one of 80
// it is 40. A value wider than all of the reserve texts gives 0, not a negative width.
double reserveWidth(const QStringList& reserve, const QString& value)
{
    double widest = 0;
    for (const QString& text : reserve)
        widest = std::max(widest, pillTextWidth(text));
    return std::max(0.0, widest - pillTextWidth(value));
}

// One pixel of slack keeps rounding in the layout from counting as squeezed: for a text of 100, a
// width of 99 still passes and 98.5 does not.
bool squeezed(double width, const QString& value) { return width + 1 < pillTextWidth(value); }

}  // namespace RowGeometry

namespace {

// Hidden children are left out, so they leave no gap in the row.
std::vector<QQuickItem*> laidOut(const QQuickItem* parent)
{
    std::vector<QQuickItem*> out;
    // A Repeater is a child item too, but it only makes the children.
    for (QQuickItem* child : parent->childItems())
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            out.push_back(child);
    return out;
}

}  // namespace

FlowRow::FlowRow(QQuickItem* parent) : QQuickItem(parent)
{
    for (auto changed : {&FlowRow::spacingChanged, &FlowRow::columnsChanged, &FlowRow::columnSpacingChanged,
                         &FlowRow::gridChanged})
        connect(this, changed, this, &QQuickItem::polish);
}

// The reserveWidth property is looked up by name because children may be any item type. Its signal
// is also connected by name, which needs a real slot at this end, hence childMoved.
void FlowRow::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    if (child->metaObject()->indexOfProperty("reserveWidth") >= 0)
        connect(child, SIGNAL(reserveWidthChanged()), this, SLOT(childMoved()));
}

void FlowRow::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops every connection from the child to this row, so an item moved elsewhere no longer
        // triggers layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is ignored on purpose: the layout sets the implicit height itself, and reacting to
    // that would ask for another pass for nothing.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowRow::updatePolish()
{
    const auto items = laidOut(this);
    std::vector<RowGeometry::Child> children;
    // A child without a reserveWidth property yields an invalid QVariant, which reads as 0.
    for (QQuickItem* item : items)
        children.push_back({{item->implicitWidth(), item->implicitHeight()}, item->property("reserveWidth").toDouble()});
    // A grid needs a width to divide. Until the row has one, the children are laid out as flowing
    // rows.
    const bool sized = grid_ && width() > 0;
    const auto placed = RowGeometry::flowPlace(
        children, QRectF(0, 0, sized ? width() : std::numeric_limits<double>::infinity(), 0), spacing_,
        std::max(columns_, 1), columnSpacing_);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->setPosition(placed[i].at);
        items[i]->setSize(placed[i].size);
    }
    const QSizeF size = RowGeometry::flowSize(children, sized ? std::optional<double>(width()) : std::nullopt,
                                              spacing_, std::max(columns_, 1), columnSpacing_);
    setImplicitHeight(size.height());
    // In a grid the width is given from outside, so only flowing rows report one of their own.
    if (!sized)
        setImplicitWidth(size.width());
}

EvenRow::EvenRow(QQuickItem* parent) : QQuickItem(parent)
{
    connect(this, &EvenRow::layoutChanged, this, &QQuickItem::polish);
}

void EvenRow::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void EvenRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void EvenRow::updatePolish()
{
    const auto items = laidOut(this);
    // A child's height at a width: its implicit height once it has that width.
    const RowGeometry::HeightAt heightAt = [&](size_t i, double w) {
        // Measuring changes the item: the width is really set, so that the implicit height read
        // next belongs to it.
        items[i]->setWidth(w);
        return items[i]->implicitHeight();
    };
    const auto placed = RowGeometry::evenPlace(items.size(), heightAt, QRectF(0, 0, width(), 0), spacing_);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->setPosition(placed[i].at);
        items[i]->setSize(placed[i].size);
    }
    // Measures again at the same row width, so the children already have these cell widths.
    setImplicitHeight(RowGeometry::evenSize(items.size(), heightAt, width(), spacing_).height());
}
