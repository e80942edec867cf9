/*
 * Lays out its visible children through WrapLayout in Qt Quick's polish step. Changes to spacing,
 * width, the set of children, or a child's implicit size or visibility only call polish(), so
 * several in one frame cost a single updatePolish.
 */
#include "ui/vocabulary/WrapLayoutItem.h"

WrapLayoutItem::WrapLayoutItem(QQuickItem* parent) : QQuickItem(parent) {}

void WrapLayoutItem::setSpacing(double spacing)
{
    if (spacing == layout_.spacing)
        return;
    layout_.spacing = spacing;
    emit spacingChanged();
    polish();
}

void WrapLayoutItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange && data.item) {
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && data.item) {
        // Drops all three connections at once, so a child moved elsewhere no longer triggers
        // layout here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void WrapLayoutItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is a result of the layout, not an input; reacting to it would schedule another pass
    // after setImplicitSize.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

std::vector<QQuickItem*> WrapLayoutItem::shown() const
{
    std::vector<QQuickItem*> items;
    for (QQuickItem* child : childItems())
        if (child->isVisible() && !child->inherits("QQuickRepeater"))  // a Repeater only makes the views
            items.push_back(child);
    return items;
}

void WrapLayoutItem::updatePolish()
{
    const std::vector<QQuickItem*> items = shown();
    std::vector<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QQuickItem* item : items)
        sizes.emplace_back(item->implicitWidth(), item->implicitHeight());
    // With no width set, width() returns the implicit width left by the last pass, so it must not
    // count as a proposal.
    const std::optional<double> proposed = widthValid() ? std::optional(width()) : std::nullopt;
    const QSizeF needed = layout_.size(proposed, sizes);
    const auto at = layout_.placement(QRectF(QPointF(0, 0), QSizeF(needed.width(), needed.height())), sizes);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->setPosition(at[i]);
        // setSize leaves the implicit size alone, so the next pass measures the same values.
        items[i]->setSize(sizes[i]);
    }
    setImplicitSize(needed.width(), needed.height());
}
