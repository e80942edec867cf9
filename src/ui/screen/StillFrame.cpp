/*
 * Paints the model's base image over the whole item and repaints whenever the model reports a
 * change.
 */
#include "ui/screen/StillFrame.h"

#include <QPainter>

StillFrame::StillFrame(QQuickItem* parent) : ShownPaintedItem(parent) {}

void StillFrame::setModel(RangeModel* model)
{
    if (model_ == model)
        return;
    // Without this the former model's changes would go on repainting the item. It drops this
    // item's connections only.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_)
        connect(model_, &RangeModel::changed, this, [this] { update(); });
    emit modelChanged();
    update();
}

void StillFrame::paint(QPainter* painter)
{
    if (!model_ || model_->baseImage().isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), model_->baseImage());
}
