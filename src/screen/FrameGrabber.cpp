#include "screen/FrameGrabber.h"

#include "base/Background.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ScreenRecorder.h"
#include "screen/VideoPlan.h"

#include <condition_variable>
#include <mutex>

namespace FrameGrabber {

namespace {
constexpr auto timeout = std::chrono::seconds(4);
}

QCoro::Task<QImage> grab(ContentFilter filter, QByteArray display)
{
    auto grabbing = inBackground([filter, display]() -> QImage {
        const auto rect = ScreenRecorder::captureRect(filter, std::nullopt, display);
        if (!rect)
            return {};
        ScreenCapture::Options options;
        options.window = filter.style == ContentFilter::Style::window ? filter.windows.front().id : 0;
        options.rect = *rect;
        options.cursor = false;
        options.display = display;
        // The first of the picture and the timeout wins; later pictures find nobody waiting.
        std::mutex mutex;
        std::condition_variable arrived;
        QImage image;
        bool done = false;
        ScreenCapture capture;
        try {
            capture.start(
                options,
                [&](ScreenFrame frame) {
                    const std::lock_guard lock(mutex);
                    if (done)
                        return;
                    image = std::move(frame.image);
                    done = true;
                    arrived.notify_all();
                },
                [](const QString&) {});
        } catch (const std::exception&) {
            return {};
        }
        {
            std::unique_lock lock(mutex);
            arrived.wait_for(lock, timeout, [&] { return done; });
            done = true;
        }
        capture.stop();
        const QSize size = VideoPlan::outputSize(image.width(), image.height(), 1);
        return image.isNull() || image.size() == size ? image
                                                      : image.scaled(size, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
    });
    co_return co_await std::move(grabbing);
}

}  // namespace FrameGrabber
