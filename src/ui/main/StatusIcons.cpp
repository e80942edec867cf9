#include "ui/main/StatusIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <functional>

namespace StatusIcons {

namespace {

constexpr int sizes[] = {16, 22, 24, 32, 48, 64};

QIcon drawn(const std::function<void(QPainter&, qreal)>& draw)
{
    QIcon icon;
    for (const int size : sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QColor ink(bool darkPanel) { return darkPanel ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x30, 0x30, 0x30); }

}  // namespace

QIcon idle(bool darkPanel)
{
    return drawn([darkPanel](QPainter& p, qreal size) {
        const qreal pen = size / 10;
        p.setPen(QPen(ink(darkPanel), pen));
        p.drawEllipse(QRectF(pen, pen, size - 2 * pen, size - 2 * pen));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe5, 0x48, 0x4d));
        const qreal dot = size * 0.36;
        p.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
    });
}

QIcon recording()
{
    return drawn([](QPainter& p, qreal size) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0x4f, 0x45));
        const qreal dot = size * 0.5;
        p.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
    });
}

QIcon paused(bool darkPanel)
{
    return drawn([darkPanel](QPainter& p, qreal size) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink(darkPanel));
        const qreal bar = size * 0.16;
        const qreal height = size * 0.56;
        const qreal top = (size - height) / 2;
        p.drawRoundedRect(QRectF(size * 0.3, top, bar, height), bar / 3, bar / 3);
        p.drawRoundedRect(QRectF(size * 0.7 - bar, top, bar, height), bar / 3, bar / 3);
    });
}

bool darkPanel() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace StatusIcons
