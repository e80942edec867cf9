/*
 * Loads a named SVG from the resources, writes the colour into its text and paints it scaled to
 * the item. A change of name or colour rebuilds the stored bytes through reload, and paint parses
 * them anew on each call; while they are empty, nothing is drawn.
 */
#include "ui/kit/SymbolIcon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

SymbolIcon::SymbolIcon(QQuickItem* parent) : ShownPaintedItem(parent)
{
    setImplicitSize(16, 16);
    setAntialiasing(true);
}

void SymbolIcon::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    reload();
}

void SymbolIcon::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    reload();
}

QByteArray SymbolIcon::drawing(const QString& name, const QColor& color)
{
    // Names are the symbols' own: letters, digits and dots only, so no name reaches another file.
    if (name.isEmpty())
        return {};
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.')
            return {};
    QFile file(u":/qt-project.org/imports/Orlatch/Kit/icons/"_s + name + u".svg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The hex form carries no alpha; paint applies that as the painter's opacity.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return svg;
}

void SymbolIcon::reload()
{
    svg_ = drawing(name_, color_);
    update();
    emit changed();
}

void SymbolIcon::paint(QPainter* painter)
{
    if (svg_.isEmpty())
        return;
    QSvgRenderer renderer(svg_);
    const QSizeF natural = renderer.defaultSize();
    const QRectF box = boundingRect();
    // The smaller ratio keeps the proportions: a 24 × 24 symbol in a 16 × 32 item scales by 2/3 to
    // 16 × 16, centred with 8 above and below.
    const double scale = std::min(box.width() / natural.width(), box.height() / natural.height());
    const QSizeF size = natural * scale;
    const QRectF target(box.center() - QPointF(size.width(), size.height()) / 2, size);
    painter->setOpacity(color_.alphaF());
    renderer.render(painter, target);
}
