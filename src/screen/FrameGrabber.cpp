/*
 * Takes one still of the picked content on a background thread, without the cursor, and brings it
 * to the size VideoPlan gives for it; content without a capture rectangle yields a null image.
 */
#include "screen/FrameGrabber.h"

#include "base/Background.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ScreenRecorder.h"
#include "screen/VideoPlan.h"

namespace FrameGrabber {

QCoro::Task<QImage> grab(ContentFilter filter, QByteArray display)
{
    // Captures copies, so the work doesn't depend on the coroutine's own parameters.
    auto grabbing = inBackground([filter, display]() -> QImage {
        const auto rect = ScreenRecorder::captureRect(filter, std::nullopt, display);
        if (!rect)
            return {};
        ScreenCapture::Options options;
        options.window = ScreenRecorder::windowOf(filter);
        options.cast = filter.cast;
        options.rect = *rect;
        options.cursor = false;
        options.display = display;
        const QImage image = ScreenCapture::still(options);
        const QSize size = VideoPlan::outputSize(image.width(), image.height(), 1);
        // A null or already fitting image is returned as it is, which avoids a needless
        // resampling.
        return image.isNull() || image.size() == size ? image
                                                      : image.scaled(size, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
    });
    co_return co_await std::move(grabbing);
}

}  // namespace FrameGrabber
