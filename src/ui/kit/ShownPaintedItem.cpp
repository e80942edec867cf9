#include "ui/kit/ShownPaintedItem.h"

ShownPaintedItem::ShownPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

QSGNode* ShownPaintedItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    // Hidden: what was drawn stays as it was (or nothing is made yet) until it shows.
    if (!isVisible())
        return old;
    return QQuickPaintedItem::updatePaintNode(old, data);
}

void ShownPaintedItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
}
