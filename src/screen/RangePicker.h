#pragma once

#include "screen/RangeChoice.h"
#include "screen/RangeModel.h"

#include <QByteArray>
#include <QImage>

#include <qcoro/qcorotask.h>

#include <functional>

// The panel "录制范围" after a pick: the whole window, the whole display, or a
// region drawn on the still frame. The panel is a QML window over a
// RangeModel; the view layer registers how to show it.
namespace RangePicker {

// Shows the panel for a model and closes it on the model's `answered`.
std::function<void(RangeModel*)>& presenter();

// The shot of a picked content: its size from the display, the still frame as given.
RangeModel::Shot shot(const ContentFilter& filter, const QImage& image, const QByteArray& display = {});

// Waits for the user's answer; without a view, the picked source as it is.
QCoro::Task<RangeChoice> choose(ContentFilter filter, QImage image, ScreenRange preferred);

}  // namespace RangePicker
