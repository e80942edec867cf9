/*
 * Holds what the range panel shows and turns its clicks and drags into one answer. Two things are
 * tracked apart: the range chosen, and the base, the shot whose still frame is on view and on
 * which a custom region is drawn. The box lives in preview coordinates and is scaled to the
 * content only when read, stored or answered, so it has to be restored whenever the base shot
 * changes. State changes are announced through one signal, which makes the view read its
 * properties again.
 */
#include "screen/RangeModel.h"

#include "base/Settings.h"
#include "screen/VideoPlan.h"

#include <QCoreApplication>
#include <QLineF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double maxPreviewHeight = 500;
constexpr double maxPreviewWidth = 820;
constexpr double cornerGrab = 12;  // points from a corner that grab it
constexpr int narrowestView = 560;
constexpr int padding = 16;

QPointF clamped(QPointF p, const QSize& size)
{
    return {std::clamp(p.x(), 0.0, double(size.width())), std::clamp(p.y(), 0.0, double(size.height()))};
}

// Normalized, so a drag up or to the left still gives a positive width and height.
QRectF between(QPointF a, QPointF b) { return QRectF(a, b).normalized(); }

}  // namespace

RangeModel::RangeModel(const Shot& shot, ScreenRange preferred, QObject* parent) : QObject(parent)
{
    if (shot.isDisplay) {
        display_ = shot;
        base_ = ScreenRange::display;
    } else {
        window_ = shot;
        base_ = ScreenRange::window;
    }
    // Only a preference for custom counts; otherwise the kind of shot that was picked decides.
    range_ = preferred == ScreenRange::custom ? ScreenRange::custom : base_;
    if (range_ == ScreenRange::custom && shot.image.isNull())
        range_ = base_;  // a region cannot be drawn without a frame
    restoreRegion();
}

QString RangeModel::rangeLabel(ScreenRange range)
{
    switch (range) {
    case ScreenRange::window: return tr("这个窗口");
    case ScreenRange::display: return QCoreApplication::translate("RangeModel", "整个屏幕", "range.display");
    case ScreenRange::custom: return tr("自定义");
    }
    return {};
}

QString RangeModel::rectText(const QRectF& r)
{
    const auto n = [](double v) { return QString::number(v, 'g', 12); };
    return u"{{"_s + n(r.x()) + u", "_s + n(r.y()) + u"}, {"_s + n(r.width()) + u", "_s + n(r.height()) + u"}}"_s;
}

// Takes the first four numbers in order and ignores the punctuation between them: "{{10, 20},
// {300, 200}}" gives x 10, y 20, width 300, height 200. Fewer than four numbers, or a width or
// height not above zero, give none.
std::optional<QRectF> RangeModel::rectFromText(const QString& text)
{
    static const QRegularExpression number(u"-?[0-9]+(?:\\.[0-9]+)?(?:[eE][-+]?[0-9]+)?"_s);
    std::vector<double> values;
    for (auto it = number.globalMatch(text); it.hasNext() && values.size() < 4;)
        values.push_back(it.next().captured().toDouble());
    if (values.size() < 4)
        return std::nullopt;
    const QRectF r(values[0], values[1], values[2], values[3]);
    if (r.width() <= 0 || r.height() <= 0)
        return std::nullopt;
    return r;
}

// Goes by base_ and not range_, since a custom range has no shot of its own.
const RangeModel::Shot* RangeModel::baseShot() const
{
    const auto& shot = base_ == ScreenRange::display ? display_ : window_;
    return shot ? &*shot : nullptr;
}

QSize RangeModel::previewSize() const
{
    const Shot* shot = baseShot();
    if (!shot || !(shot->size.width() > 0) || !(shot->size.height() > 0))
        return {640, 360};
    // One factor for both sides keeps the proportions, and the 1.0 keeps small content from being
    // enlarged. For 1920 × 1080 the factors are 0.463 by height and 0.427 by width; the smaller
    // gives 820 × 461.
    const double s = std::min({maxPreviewHeight / shot->size.height(), maxPreviewWidth / shot->size.width(), 1.0});
    return {int(std::round(shot->size.width() * s)), int(std::round(shot->size.height() * s))};
}

std::optional<QString> RangeModel::regionKey() const
{
    const Shot* shot = baseShot();
    if (!shot)
        return std::nullopt;
    // Keyed by size alone, fractions dropped: contents of equal size share one remembered region.
    return u"lastRegion."_s + QString::number(qint64(shot->size.width())) + u'x'
           + QString::number(qint64(shot->size.height()));
}

std::optional<QRect> RangeModel::region() const
{
    const Shot* shot = baseShot();
    if (!box_ || !shot)
        return std::nullopt;
    return VideoPlan::regionRect(*box_, QSizeF(previewSize()), shot->size);
}

bool RangeModel::canStart() const
{
    switch (range_) {
    case ScreenRange::window: return window_.has_value();
    case ScreenRange::display: return display_.has_value();
    case ScreenRange::custom: return box_ && baseShot() && region();
    }
    return false;
}

void RangeModel::restoreRegion()
{
    std::optional<QRectF> restored;
    const Shot* shot = baseShot();
    const auto key = regionKey();
    if (key && shot && shot->size.width() > 0) {
        if (const auto stored = Settings::standard().string(*key)) {
            if (const auto r = rectFromText(*stored)) {
                // The stored region is in content coordinates, so it is scaled down to the
                // preview: x 480 in content 1920 wide, shown 820 wide, becomes 205.
                const double f = previewSize().width() / shot->size.width();
                restored = QRectF(r->x() * f, r->y() * f, r->width() * f, r->height() * f);
            }
        }
    }
    // Called with none as well, so a box drawn on the previous base does not stay on a new one.
    setBox(restored);
}

void RangeModel::setBox(const std::optional<QRectF>& box)
{
    if (box_ == box)
        return;
    box_ = box;
    emit changed();
}

void RangeModel::chooseRange(ScreenRange range)
{
    // The base stays as it is: the region is drawn on whichever shot was on view.
    if (range == ScreenRange::custom) {
        range_ = ScreenRange::custom;
        emit changed();
        return;
    }
    // No display has been picked yet. The range changes only if the pick brings a shot; until then
    // the old choice stands.
    if (range == ScreenRange::display && !display_) {
        pickAgain();
        return;
    }
    range_ = range;
    // A box belongs to the preview it was drawn on, so a new base needs its own.
    if (base_ != range) {
        base_ = range;
        restoreRegion();
    }
    emit changed();
}

QCoro::Task<> RangeModel::pickAgain()
{
    if (picking_)
        co_return;
    // While this is set, startEnabled is false, start returns at once and a second pick is
    // refused.
    picking_ = true;
    emit changed();
    hidePanel();
    std::optional<Shot> shot;
    if (pickDisplay) {
        auto picking = pickDisplay();
        shot = co_await std::move(picking);
    }
    // A pick that gave none leaves shot, range and base alone, but the panel still comes back
    // below.
    if (shot) {
        // Filed by what was really picked; the range follows it, even away from custom.
        if (shot->isDisplay) {
            display_ = shot;
            base_ = range_ = ScreenRange::display;
        } else {
            window_ = shot;
            base_ = range_ = ScreenRange::window;
        }
        restoreRegion();
    }
    picking_ = false;
    emit changed();
    showPanel();
}

void RangeModel::start()
{
    if (!canStart() || picking_)
        return;
    if (range_ != ScreenRange::custom) {
        const auto& shot = range_ == ScreenRange::window ? window_ : display_;
        // Without a filter there is nothing to record, so no answer is given and the panel keeps
        // waiting.
        if (!shot || !shot->filter)
            return;
        finish(RangeChoice{true, *shot->filter, std::nullopt, range_});
        return;
    }
    const Shot* shot = baseShot();
    const auto r = region();
    if (!shot || !shot->filter || !box_ || !r)
        return;
    // Remembered only when recording starts, and in content coordinates, so it does not depend on
    // the scale of the preview.
    if (const auto key = regionKey())
        Settings::standard().set(*key, rectText(QRectF(*r)));
    finish(RangeChoice{true, *shot->filter, *r, ScreenRange::custom});
}

void RangeModel::chooseRangeAt(int index)
{
    const auto list = segments();
    if (index >= 0 && size_t(index) < list.size())
        chooseRange(list[size_t(index)]);
}

// The first movement of a drag decides from its starting point what the drag does: resize by a
// corner, move the box, or draw a new one. That choice stays in drag_ until dragEnded clears it,
// so passing over a corner midway changes nothing.
void RangeModel::dragChanged(QPointF startAt, QPointF location)
{
    if (!drawing())
        return;
    const QSize size = previewSize();
    const QPointF p = clamped(location, size);
    if (std::holds_alternative<std::monostate>(drag_)) {
        const QPointF s = clamped(startAt, size);
        drag_ = NewBox{s};
        if (box_) {
            const QRectF b = box_->normalized();
            const QPointF corners[] = {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()};
            // Paired by index with the corners above: the grabbed corner follows the pointer while
            // its opposite stays fixed.
            const QPointF opposite[] = {b.bottomRight(), b.bottomLeft(), b.topRight(), b.topLeft()};
            bool grabbed = false;
            // Corners are tried before the inside of the box, so one can be grabbed from just
            // outside it, and a press inside but near a corner resizes instead of moving.
            for (int i = 0; i < 4 && !grabbed; ++i)
                if (QLineF(corners[i], s).length() < cornerGrab) {
                    drag_ = Corner{opposite[i]};
                    grabbed = true;
                }
            if (!grabbed && b.contains(s))
                drag_ = MoveBox{b};
        }
    }
    if (const auto* n = std::get_if<NewBox>(&drag_)) {
        setBox(between(n->from, p));
    } else if (const auto* c = std::get_if<Corner>(&drag_)) {
        setBox(between(c->fixed, p));
    } else if (const auto* m = std::get_if<MoveBox>(&drag_)) {
        const QRectF& b = m->box;
        // Start box plus the whole distance dragged, so nothing adds up between movements. The
        // pointer is not clamped here, the box is: 200 wide at left 100 in a 640 preview, dragged
        // 400 to the right, stops at 440 instead of 500.
        const double x = std::min(size.width() - b.width(), std::max(0.0, location.x() - startAt.x() + b.left()));
        const double y = std::min(size.height() - b.height(), std::max(0.0, location.y() - startAt.y() + b.top()));
        setBox(QRectF(x, y, b.width(), b.height()));
    }
}

// The view's indexes count within this list, so they shift with it: the display is 1 when a window
// was picked and 0 when not.
std::vector<ScreenRange> RangeModel::segments() const
{
    if (window_)
        return {ScreenRange::window, ScreenRange::display, ScreenRange::custom};
    return {ScreenRange::display, ScreenRange::custom};
}

int RangeModel::rangeIndex() const
{
    const auto list = segments();
    const auto it = std::find(list.begin(), list.end(), range_);
    return it == list.end() ? -1 : int(it - list.begin());
}

QStringList RangeModel::rangeLabels() const
{
    QStringList out;
    for (const ScreenRange r : segments())
        out << rangeLabel(r);
    return out;
}

QString RangeModel::hint() const
{
    switch (range_) {
    case ScreenRange::window: return tr("只录这个窗口：挪动它、被别的窗口挡住一点都没关系。");
    case ScreenRange::display: return tr("录整块屏幕：切到别的软件也会录进去。");
    case ScreenRange::custom:
        return base_ == ScreenRange::window
                   ? tr("在窗口的画面上拖一个框，只录框里的部分，比如只框住幻灯片。可以拖动框或它的四个角来调整。")
                   : tr("在屏幕的画面上拖一个框，只录框里的部分。可以拖动框或它的四个角来调整。");
    }
    return {};
}

QString RangeModel::castNote() const
{
    const Shot* shot = baseShot();
    if (!shot || !shot->filter || !shot->filter->cast)
        return {};
    return tr("这个画面是桌面给的：Orlatch 自己的面板（字幕、标记面板等）也会录进去；自定义的框从这块画面里裁出来。");
}

QString RangeModel::readout() const
{
    const auto size = [](double w, double h) {
        return QString::number(qint64(w)) + u" × "_s + QString::number(qint64(h));
    };
    // The size of the region in the content, not of the box in the preview.
    if (range_ == ScreenRange::custom) {
        const auto r = region();
        return r ? size(r->width(), r->height()) : tr("还没框");
    }
    const auto& shot = range_ == ScreenRange::window ? window_ : display_;
    return shot ? size(shot->size.width(), shot->size.height()) : QString();
}

bool RangeModel::hasImage() const
{
    const Shot* shot = baseShot();
    return shot && !shot->image.isNull();
}

bool RangeModel::drawing() const { return range_ == ScreenRange::custom && hasImage(); }

// The preview width, but at least 560, plus 16 on each side: 820 gives 852, and a 300 wide preview
// gives 592.
int RangeModel::viewWidth() const
{
    const Shot* shot = baseShot();
    const bool sized = shot && shot->size.width() > 0 && shot->size.height() > 0;
    return std::max(sized ? previewSize().width() : 640, narrowestView) + 2 * padding;
}

const QImage& RangeModel::baseImage() const
{
    // Static, so the returned reference stays valid when there is no shot.
    static const QImage none;
    const Shot* shot = baseShot();
    return shot ? shot->image : none;
}

void RangeModel::answer(RangeChoice choice)
{
    if (answer_)
        return;  // two quick presses answer once
    // Stored before the signal, because whoever waits for it reads the answer on waking.
    answer_ = std::move(choice);
    emit answered();
}
