#pragma once

#include "ui/vocabulary/WrapLayout.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// WrapLayout as a QML container: its children, at their implicit sizes, flow
// over its width (600 while no width is set); its implicit height is theirs.
class WrapLayoutItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(WrapLayout)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit WrapLayoutItem(QQuickItem* parent = nullptr);

    double spacing() const { return layout_.spacing; }
    void setSpacing(double spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    std::vector<QQuickItem*> shown() const;

    WrapLayout layout_;
};
