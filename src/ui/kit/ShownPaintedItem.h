#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An item drawn with QPainter that draws only once it is on screen. Qt Quick asks every
// item with contents for its node at each change, shown or not, and a painted item's node
// is an image of its size and a texture with it: the window's spotlight dim alone, hidden
// while no hint shows, was a window-sized image painted and uploaded for the first frame.
// Every painted item of ours derives from this one.
class ShownPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ShownPaintedItem(QQuickItem* parent = nullptr);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
};
