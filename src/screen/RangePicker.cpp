/*
 * Runs the range panel as one awaitable question: a model is built from the picked content, handed
 * to the registered view, and its first answer is returned. The model lives in the waiting
 * coroutine, so the view must not use it after the answer.
 */
#include "screen/RangePicker.h"

#include "screen/FrameGrabber.h"
#include "screen/ScreenPicker.h"
#include "screen/ScreenRecorder.h"

#include <qcoro/qcorosignal.h>

#include <memory>

namespace RangePicker {

std::function<void(RangeModel*)>& presenter()
{
    static std::function<void(RangeModel*)> show;
    return show;
}

RangeModel::Shot shot(const ContentFilter& filter, const QImage& image, const QByteArray& display)
{
    RangeModel::Shot s;
    s.filter = filter;
    s.image = image;
    s.isDisplay = filter.style == ContentFilter::Style::display;
    // The capture rectangle comes first and the still frame's size stands in for it; with neither,
    // the size stays unset and previewSize falls back to 640 × 360.
    if (const auto rect = ScreenRecorder::captureRect(filter, std::nullopt, display))
        s.size = QSizeF(rect->size());
    else if (!image.isNull())
        s.size = QSizeF(image.size());
    return s;
}

namespace {

QCoro::Task<std::optional<RangeModel::Shot>> pickDisplay()
{
    ScreenPicker picker;
    auto picking = picker.pick(true, true);
    const auto filter = co_await std::move(picking);
    if (!filter)
        co_return std::nullopt;
    auto grabbing = FrameGrabber::grab(*filter);
    const QImage image = co_await std::move(grabbing);
    co_return shot(*filter, image);
}

}  // namespace

QCoro::Task<RangeChoice> choose(ContentFilter filter, QImage image, ScreenRange preferred)
{
    auto model = std::make_unique<RangeModel>(shot(filter, image), preferred);
    if (!presenter()) {
        const ScreenRange own = model->base();
        co_return RangeChoice{true, filter, std::nullopt, own};
    }
    RangeModel* m = model.get();
    m->finish = [m](RangeChoice choice) { m->answer(std::move(choice)); };
    m->pickDisplay = pickDisplay;
    presenter()(m);
    // The presenter may have had its answer already; waiting for a signal that has passed would
    // never end.
    if (!m->answer())
        co_await qCoro(m, &RangeModel::answered);
    // The closures held the panel and the model: cleared before the answer goes.
    m->finish = [](RangeChoice) {};
    m->hidePanel = [] {};
    m->showPanel = [] {};
    co_return *m->answer();
}

}  // namespace RangePicker
