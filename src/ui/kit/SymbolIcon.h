#pragma once

#include "ui/kit/ShownPaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// One of the kit's own symbols (src/ui/kit/icons/<name>.svg), drawn in `color`.
// The symbols are drawn in "currentColor"; the one lookup of a name is here.
class SymbolIcon : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool known READ isKnown NOTIFY changed)

public:
    explicit SymbolIcon(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool isKnown() const { return !svg_.isEmpty(); }

    // The symbol's drawing with its colour filled in; empty for an unknown name.
    static QByteArray drawing(const QString& name, const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void reload();

    QString name_;
    QColor color_ = Qt::black;
    QByteArray svg_;
};
