#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The size of the main window's page area, written once on the page area
// (`ContentSize.width: …`) and read by every page below it.
class ContentSize : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ContentSize is an attached property")
    QML_ATTACHED(ContentSize)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)

public:
    using QObject::QObject;
    static ContentSize* qmlAttachedProperties(QObject* object) { return new ContentSize(object); }

    double width() const { return width_; }
    void setWidth(double width);
    double height() const { return height_; }
    void setHeight(double height);

    // The values the nearest item at or above `item` writes; none where none does.
    static ContentSize* of(const QQuickItem* item);

signals:
    void changed();

private:
    double width_ = 0;
    double height_ = 0;
};

// The page column: the page takes all the width it is given, its content a
// centred column whose width grows with the page area between 1000 and 1800
// wide, from `base` to `base` × `grow`. Children are laid out in the column,
// top to bottom in the order given; the column's implicit height is theirs.
class PageColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double base READ base WRITE setBase NOTIFY layoutChanged)
    Q_PROPERTY(double grow READ grow WRITE setGrow NOTIFY layoutChanged)
    Q_PROPERTY(double available READ available NOTIFY layoutChanged)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY layoutChanged)

public:
    explicit PageColumn(QQuickItem* parent = nullptr);

    double base() const { return base_; }
    void setBase(double base);
    double grow() const { return grow_; }
    void setGrow(double grow);
    double available() const;
    double columnWidth() const { return width(base_, grow_, available()); }

    static double width(double base, double grow, double available);
    Q_INVOKABLE static double widthFor(double base, double grow, double available) { return width(base, grow, available); }
    Q_INVOKABLE static double topInset(double height);

signals:
    void layoutChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;
    void updatePolish() override;

private:
    void findContentSize();

    double base_ = 640;
    double grow_ = 1;
    QPointer<ContentSize> source_;
};
