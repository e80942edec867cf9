#pragma once

#include "screen/ContentFilter.h"

#include <QByteArray>
#include <QImage>

#include <qcoro/qcorotask.h>

// One still picture of a picked content, without the cursor and without
// recording anything: the backdrop on which a region is drawn.
namespace FrameGrabber {

// A null image when the content gives no frame within 4 s or cannot be captured. Never throws.
QCoro::Task<QImage> grab(ContentFilter filter, QByteArray display = {});

}  // namespace FrameGrabber
