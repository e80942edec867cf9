#pragma once

#include <QQuickItem>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

// The two layouts of the record setup and the width measure of its option
// pills, as plain arithmetic (RowGeometry) and as items (FlowRow, EvenRow).
namespace RowGeometry {

struct Child {
    QSizeF ideal;        // the child's own size
    double reserve = 0;  // extra width its longest value needs (flowing rows only)
};

struct Placement {
    QPointF at;
    QSizeF size;
};

// FlowRow: a grid of `columns` equal cells when a finite width is given and
// there are children, else rows broken evenly by RowBreaks.
QSizeF flowSize(const std::vector<Child>& children, std::optional<double> width, double spacing, int columns,
                double columnSpacing);
std::vector<Placement> flowPlace(const std::vector<Child>& children, QRectF bounds, double spacing, int columns,
                                 double columnSpacing);

// EvenRow: every child the same width and the height of the tallest, on whole points.
// `heightAt` gives a child's height at a width.
using HeightAt = std::function<double(size_t child, double width)>;
QSizeF evenSize(size_t count, const HeightAt& heightAt, std::optional<double> width, double spacing);
std::vector<Placement> evenPlace(size_t count, const HeightAt& heightAt, QRectF bounds, double spacing);

// A value text's width in a pill as drawn (the kit's 12.5 px medium), rounded up, at most 160.
double pillTextWidth(const QString& text);
double reserveWidth(const QStringList& reserve, const QString& value);
// The value area laid out at `width` is narrower than its value needs.
bool squeezed(double width, const QString& value);

}  // namespace RowGeometry

// The pill measures for the views.
class PillMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE double textWidth(const QString& text) const { return RowGeometry::pillTextWidth(text); }
    Q_INVOKABLE double reserveWidth(const QStringList& reserve, const QString& value) const
    {
        return RowGeometry::reserveWidth(reserve, value);
    }
    Q_INVOKABLE bool squeezed(double width, const QString& value) const { return RowGeometry::squeezed(width, value); }
};

// Lays its children out as a FlowRow: each child's implicit size is its ideal
// size, and a child's "reserveWidth" property its reserve.
class FlowRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // A signal each: a binding of one that reads another (`columns` from `columnSpacing`) is
    // not told of its own change, which Qt reports as a binding loop.
    Q_PROPERTY(double spacing MEMBER spacing_ NOTIFY spacingChanged)
    Q_PROPERTY(int columns MEMBER columns_ NOTIFY columnsChanged)
    Q_PROPERTY(double columnSpacing MEMBER columnSpacing_ NOTIFY columnSpacingChanged)
    Q_PROPERTY(bool grid MEMBER grid_ NOTIFY gridChanged)  // false: flowing rows whatever the width

public:
    explicit FlowRow(QQuickItem* parent = nullptr);

signals:
    void spacingChanged();
    void columnsChanged();
    void columnSpacingChanged();
    void gridChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private slots:
    void childMoved() { polish(); }

private:
    void watch(QQuickItem* child);

    double spacing_ = 6;
    int columns_ = 3;
    double columnSpacing_ = 10;
    bool grid_ = true;
};

// Lays its children out as an EvenRow; a child's height at a width is its
// implicit height once given that width.
class EvenRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing MEMBER spacing_ NOTIFY layoutChanged)

public:
    explicit EvenRow(QQuickItem* parent = nullptr);

signals:
    void layoutChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    double spacing_ = 10;
};
