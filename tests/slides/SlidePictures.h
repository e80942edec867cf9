/*
 * Draws the test slides in memory, scaling font and line spacing with the picture's height so one
 * page looks alike at each size.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>

// A slide as a presentation shows it: dark lines of text on a light page.
inline QImage slidePicture(const QStringList& lines, QSize size = QSize(1280, 720), QColor page = QColor(250, 250, 245),
                           int linesPerPage = 7)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(page);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // Letters take half a line's height: 360 / 14 gives 25 pixels, with baselines 51 apart from 63
    // on.
    font.setPixelSize(size.height() / (2 * linesPerPage));
    p.setFont(font);
    p.setPen(QColor(20, 20, 30));
    int y = size.height() / linesPerPage + size.height() / 30;
    for (const QString& line : lines) {
        p.drawText(QPoint(size.width() / 12, y), line);
        y += size.height() / linesPerPage;
    }
    return image;
}
