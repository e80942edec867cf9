#pragma once

#include "ui/kit/ShownPaintedItem.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class SpotlightCenter;

// What `Spotlight.anchor: "recordTips"` attaches to an item: it marks the item
// as the control that hint points at. When two items carry one id, the one
// made later counts.
class SpotlightAnchor : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)

public:
    explicit SpotlightAnchor(QObject* owner);
    ~SpotlightAnchor() override;

    const QString& anchor() const { return anchor_; }
    void setAnchor(const QString& id);

    // The living item that carries the id, if any.
    static QQuickItem* find(const QString& id);

signals:
    void anchorChanged();

private:
    QString anchor_;
};

class Spotlight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Spotlight is only attached: Spotlight.anchor")
    QML_ATTACHED(SpotlightAnchor)

public:
    static SpotlightAnchor* qmlAttachedProperties(QObject* object);
};

// The host's eye on the showing hint: where its control is, in this item's
// coordinates, and whether it is on screen (shown, in the window, and at least
// half of it inside every clipping area above it). Looked at again on every
// frame while a hint shows; nothing is done otherwise.
class SpotlightTracker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // None: SpotlightCenter::shared().
    Q_PROPERTY(QObject* center READ centerObject WRITE setCenterObject NOTIFY centerChanged)
    Q_PROPERTY(bool drawn READ drawn NOTIFY trackChanged)
    Q_PROPERTY(QRectF target READ target NOTIFY trackChanged)
    Q_PROPERTY(QRectF hole READ hole NOTIFY trackChanged)
    Q_PROPERTY(double anchorX READ anchorX NOTIFY trackChanged)
    Q_PROPERTY(QString text READ text NOTIFY trackChanged)

public:
    explicit SpotlightTracker(QQuickItem* parent = nullptr);
    ~SpotlightTracker() override;

    QObject* centerObject() const;
    void setCenterObject(QObject* center);
    SpotlightCenter& center() const;

    bool drawn() const { return drawn_; }
    QRectF target() const { return target_; }
    QRectF hole() const;
    double anchorX() const;
    QString text() const;

    // The bubble's place: {x, y, below, tailX}.
    Q_INVOKABLE static QVariantMap place(const QRectF& hole, const QSizeF& bubble, const QRectF& bounds,
                                         double anchorX);
    // Seen and hidden.
    Q_INVOKABLE void close();

    // The item's visible part in scene coordinates after every clipping ancestor and the window.
    static QRectF visibleRect(const QQuickItem& item);

signals:
    void centerChanged();
    void trackChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void track();
    void follow();

    QPointer<SpotlightCenter> center_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection frames_;
    QMetaObject::Connection activity_;
    bool drawn_ = false;
    QRectF target_;
};

// The dim: the whole item but a rounded hole, filled even-odd. Presses in the
// hole reach the control below; a click elsewhere is `clicked`.
class SpotlightDim : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF hole READ hole WRITE setHole NOTIFY holeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit SpotlightDim(QQuickItem* parent = nullptr);

    QRectF hole() const { return hole_; }
    void setHole(const QRectF& hole);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;
    bool contains(const QPointF& point) const override;

signals:
    void holeChanged();
    void colorChanged();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF hole_;
    QColor color_ = Qt::black;
};

// The bubble's tail: a triangle pointing up or down.
class SpotlightTail : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool up READ up WRITE setUp NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)

public:
    explicit SpotlightTail(QQuickItem* parent = nullptr);

    bool up() const { return up_; }
    void setUp(bool up);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void shapeChanged();

private:
    bool up_ = true;
    QColor color_ = Qt::white;
};
