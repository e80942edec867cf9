#pragma once

#include "ui/kit/ShownPaintedItem.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>

// The recorded screen's preview, fitted into the item keeping its shape.
class ScreenPreviewImage : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit ScreenPreviewImage(QQuickItem* parent = nullptr);
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    void paint(QPainter* painter) override;

signals:
    void imageChanged();

private:
    QImage image_;
};
