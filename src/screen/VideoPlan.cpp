/*
 * Sizes, rectangles and offsets are computed from the arguments and the class's constants alone;
 * no state is kept between calls, so they need no order. ScreenRecorder sizes its capture with
 * outputSize and places the sound in its merge with mergePlacement. The label functions fall back
 * to a general wording when a name, title or region is absent.
 */
#include "screen/VideoPlan.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> present(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

int evenSide(double side)
{
    const auto rounded = qint64(std::round(side));  // halves away from zero
    // Clearing the lowest bit takes an odd side down, 1079 to 1078; anything that rounds below 3
    // becomes 2, so no side is ever zero.
    return rounded < 3 ? 2 : int(rounded & ~qint64(1));
}

}  // namespace

QSize VideoPlan::outputSize(double width, double height, double scale)
{
    const double w = std::max(width * scale, 2.0);
    const double h = std::max(height * scale, 2.0);
    // Both sides are at least 2 here, so the division is defined. 2560 × 1440 gives 0.75 and so
    // 1920 × 1080; the cap at 1 keeps smaller content at its size.
    const double s = std::min(longestSide / std::max(w, h), 1.0);
    return {evenSide(w * s), evenSide(h * s)};
}

std::optional<QRect> VideoPlan::regionRect(const QRectF& drawn, const QSizeF& shownSize, const QSizeF& contentSize)
{
    // Written as negations so that NaN is turned away too, before the divisions below.
    if (!(shownSize.width() > 0) || !(shownSize.height() > 0))
        return std::nullopt;
    // A drag up or to the left has negative width or height; normalizing swaps the edges first.
    const QRectF r = drawn.normalized();
    const double fx = contentSize.width() / shownSize.width();
    const double fy = contentSize.height() / shownSize.height();
    const QRectF scaled(r.x() * fx, r.y() * fy, r.width() * fx, r.height() * fy);
    const QRectF clipped = scaled.intersected(QRectF(QPointF(0, 0), contentSize));
    if (clipped.isEmpty())
        return std::nullopt;
    const QRect rounded(int(std::round(clipped.x())), int(std::round(clipped.y())), int(std::round(clipped.width())),
                        int(std::round(clipped.height())));
    // Tested after rounding: a side of 63.5 becomes 64 and passes.
    if (rounded.width() < smallestRegion || rounded.height() < smallestRegion)
        return std::nullopt;
    return rounded;
}

VideoPlan::Placement VideoPlan::placement(double offset)
{
    return {std::max(-offset, 0.0), std::max(offset, 0.0), std::max(-offset, 0.0)};
}

VideoPlan::MergePlacement VideoPlan::mergePlacement(double offset)
{
    // At most one value is above zero: offset 0.4 skips 0.4 s of sound, −0.4 starts the sound 0.4
    // s into the file.
    return {std::max(offset, 0.0), std::max(-offset, 0.0)};
}

QString VideoPlan::sourceLabel(Source kind, const std::optional<QString>& rawName,
                               const std::optional<QString>& rawTitle)
{
    const auto name = present(rawName);
    const auto title = present(rawTitle);
    switch (kind) {
    case Source::display: return name ? tr("整个屏幕：") + *name : tr("整个屏幕");
    case Source::application: return name ? tr("应用：") + *name : tr("一个应用");
    case Source::window:
        if (name && title)
            return *name + tr(" 窗口：") + *title;
        if (name)
            return *name + tr(" 窗口");
        if (title)
            return tr("窗口：") + *title;
        return tr("一个窗口");
    case Source::unknown: break;
    }
    return tr("所选画面");
}

QString VideoPlan::regionLabel(const std::optional<QRectF>& region)
{
    if (!region)
        return tr("整个画面");
    return tr("框选区域 ") + QString::number(qint64(std::round(region->width()))) + u'×'
           + QString::number(qint64(std::round(region->height())));
}

double VideoPlan::previewScale(double height)
{
    return height > previewHeight ? previewHeight / height : 1.0;
}
