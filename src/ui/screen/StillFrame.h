/*
 * A QML item that shows the base image of a RangeModel it does not own, and draws nothing without
 * one.
 */
#pragma once

#include "ui/kit/ShownPaintedItem.h"

#include "screen/RangeModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The range panel's still frame, drawn stretched to the item's size.
class StillFrame : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RangeModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit StillFrame(QQuickItem* parent = nullptr);
    RangeModel* model() const { return model_; }
    void setModel(RangeModel* model);
    void paint(QPainter* painter) override;

signals:
    void modelChanged();

private:
    // Becomes null by itself when the model is deleted, so paint() can test it.
    QPointer<RangeModel> model_;
};
