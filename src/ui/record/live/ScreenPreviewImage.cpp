/*
 * Keeps the latest preview image and paints it centred at the largest size that fits the item.
 */
#include "ui/record/live/ScreenPreviewImage.h"

#include <QPainter>

ScreenPreviewImage::ScreenPreviewImage(QQuickItem* parent) : ShownPaintedItem(parent) {}

void ScreenPreviewImage::setImage(const QImage& image)
{
    image_ = image;
    emit imageChanged();
    update();
}

void ScreenPreviewImage::paint(QPainter* painter)
{
    if (image_.isNull())
        return;
    // A 1920×1080 image in a 400×400 item becomes 400×225, with 87.5 left free above and below.
    const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image_);
}
