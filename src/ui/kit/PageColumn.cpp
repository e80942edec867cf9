/*
 * Places a page's children in one centred column whose width follows the page area. The column
 * finds the nearest ContentSize above it and listens to it; a change there, in its own width or in
 * its children calls polish(). The layout itself happens only in updatePolish(), so several
 * changes before a frame cost one pass.
 */
#include "ui/kit/PageColumn.h"

#include <QtQml/qqml.h>

#include <algorithm>
#include <cmath>

void ContentSize::setWidth(double width)
{
    if (width == width_)
        return;
    width_ = width;
    emit changed();
}

void ContentSize::setHeight(double height)
{
    if (height == height_)
        return;
    height_ = height;
    emit changed();
}

ContentSize* ContentSize::of(const QQuickItem* item)
{
    // Passing false keeps the search from attaching a new ContentSize, which would be found at
    // once and hide the one further up.
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (auto* size = qobject_cast<ContentSize*>(qmlAttachedPropertiesObject<ContentSize>(i, false)))
            return size;
    return nullptr;
}

PageColumn::PageColumn(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void PageColumn::setBase(double base)
{
    if (base == base_)
        return;
    base_ = base;
    polish();
    emit layoutChanged();
}

void PageColumn::setGrow(double grow)
{
    if (grow == grow_)
        return;
    grow_ = grow;
    polish();
    emit layoutChanged();
}

double PageColumn::available() const { return source_ ? source_->width() : 0; }

double PageColumn::width(double base, double grow, double available)
{
    // t runs from 0 at 1000 to 1 at 1800: base 640 and grow 1.5 at 1400 give t = 0.5 and a width
    // of 800.
    double t = (available - 1000) / 800;
    t = t >= 0 ? std::min(t, 1.0) : 0;  // NaN compares false: 0
    return base * ((grow - 1) * t + 1);
}

double PageColumn::topInset(double height)
{
    // 15 % of the height above 800, at most 80: a height of 1000 gives 30.
    const double d = height - 800;
    return d >= 0 ? std::min(d * 0.15, 80.0) : 0;
}

void PageColumn::findContentSize()
{
    ContentSize* found = ContentSize::of(parentItem());
    if (found == source_)
        return;
    // Without this, a source left behind would go on triggering layouts here.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = found;
    if (source_)
        connect(source_, &ContentSize::changed, this, [this] {
            polish();
            emit layoutChanged();
        });
    polish();
    emit layoutChanged();
}

void PageColumn::componentComplete()
{
    QQuickItem::componentComplete();
    findContentSize();
}

void PageColumn::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    // A new parent or window can put a different ContentSize above the column.
    if (change == ItemParentHasChanged || change == ItemSceneChange) {
        findContentSize();
    } else if (change == ItemChildAddedChange && data.item) {
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::heightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && data.item) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
}

void PageColumn::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void PageColumn::updatePolish()
{
    // A column narrower than its page keeps the page's width; the text starts at the column's edge.
    const double w = std::min(columnWidth(), QQuickItem::width());
    // QQuickItem:: is needed because this class's static width() hides the inherited one. A 640
    // column on a 1000 page starts at 180.
    const double x = std::max(0.0, (QQuickItem::width() - w) / 2);
    double y = 0;
    for (QQuickItem* child : childItems()) {
        if (!child->isVisible())
            continue;
        child->setX(x);
        child->setY(y);
        child->setWidth(w);
        // A child without a height of its own yet counts with its implicit height.
        y += child->height() > 0 ? child->height() : child->implicitHeight();
    }
    setImplicitHeight(y);
}
