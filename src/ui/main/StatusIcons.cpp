/*
 * Draws the idle, recording and paused pictures in code, each at six sizes in one QIcon, and hands
 * out the kept icon from then on. Idle and paused have a light and a dark version. Face::show
 * chooses among them and calls its callbacks only for a picture or tool tip that differs from the
 * last. The drawing uses QPixmap, so a QGuiApplication must exist first.
 */
#include "ui/main/StatusIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <functional>

namespace StatusIcons {

namespace {

constexpr int sizes[] = {16, 22, 24, 32, 48, 64};
// One picture adds six. With five kept pictures the count ends at 30, however often they are asked
// for.
int pixmapCount = 0;

QIcon drawn(const std::function<void(QPainter&, qreal)>& draw)
{
    QIcon icon;
    for (const int size : sizes) {
        ++pixmapCount;
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined, so it is cleared before drawing.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QColor ink(bool darkPanel) { return darkPanel ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x30, 0x30, 0x30); }

QIcon drawIdle(bool darkPanel)
{
    return drawn([darkPanel](QPainter& p, qreal size) {
        // The ring is inset by one pen width, as half the stroke falls outside its rectangle. At
        // size 32 the pen is 3.2 and the stroke begins 1.6 from the edge.
        const qreal pen = size / 10;
        p.setPen(QPen(ink(darkPanel), pen));
        p.drawEllipse(QRectF(pen, pen, size - 2 * pen, size - 2 * pen));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe5, 0x48, 0x4d));
        const qreal dot = size * 0.36;
        p.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
    });
}

QIcon drawRecording()
{
    return drawn([](QPainter& p, qreal size) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0x4f, 0x45));
        const qreal dot = size * 0.5;
        p.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
    });
}

QIcon drawPaused(bool darkPanel)
{
    return drawn([darkPanel](QPainter& p, qreal size) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink(darkPanel));
        // At size 32 the bars span 9.6–14.72 and 17.28–22.4, even around the middle at 16.
        const qreal bar = size * 0.16;
        const qreal height = size * 0.56;
        const qreal top = (size - height) / 2;
        p.drawRoundedRect(QRectF(size * 0.3, top, bar, height), bar / 3, bar / 3);
        p.drawRoundedRect(QRectF(size * 0.7 - bar, top, bar, height), bar / 3, bar / 3);
    });
}

// Each picture is drawn the first time it is asked for, then kept.
QIcon kept(std::optional<QIcon>& slot, const std::function<QIcon()>& draw)
{
    if (!slot)
        slot = draw();
    return *slot;
}

}  // namespace

QIcon idle(bool darkPanel)
{
    static std::optional<QIcon> light, dark;
    return kept(darkPanel ? dark : light, [darkPanel] { return drawIdle(darkPanel); });
}

QIcon recording()
{
    static std::optional<QIcon> dot;
    return kept(dot, drawRecording);
}

QIcon paused(bool darkPanel)
{
    static std::optional<QIcon> light, dark;
    return kept(darkPanel ? dark : light, [darkPanel] { return drawPaused(darkPanel); });
}

// Judges by the application's window colour. Lightness runs from 0 to 255, so 127 is dark and 128
// light.
bool darkPanel() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

int pixmapsDrawn() { return pixmapCount; }

// Each value is stored even when its callback is not set, so a callback set later hears nothing
// until the next change.
void Face::show(State state, bool darkPanel, const QString& toolTip)
{
    // The recording dot is the same on either panel.
    const std::pair face{state, state != State::recording && darkPanel};
    if (face != face_) {
        face_ = face;
        if (setIcon)
            setIcon(state == State::idle ? idle(darkPanel) : state == State::paused ? paused(darkPanel) : recording());
    }
    if (toolTip != toolTip_) {
        toolTip_ = toolTip;
        if (setToolTip)
            setToolTip(toolTip);
    }
}

}  // namespace StatusIcons
