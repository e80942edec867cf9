/*
 * Gives the recorder a factory that makes one slide collector per call and returns two functions,
 * one that feeds it frames and one that waits for its work to finish. Both share ownership of the
 * collector.
 */
#include "slides/LiveSlides.h"

#include "recording/RecordingController.h"
#include "slides/SlideCollector.h"

#include <memory>

namespace LiveSlides {

namespace {

QCoro::Task<> drain(std::shared_ptr<SlideCollector> collector)
{
    // The collector is a by-value parameter, so the coroutine itself keeps it alive until finish()
    // is done, even if the handle that started it has gone.
    auto finishing = collector->finish();
    co_await std::move(finishing);
}

}  // namespace

void collectInto(RecordingController& recorder)
{
    recorder.collectSlides = [](const QString& id, const QString& locale, std::function<void(int)> onSlide)
        -> std::optional<RecordingController::LiveSlides> {
        // Shared with the recorder's frame callback, which may outlive the recording's own handle.
        auto collector = std::make_shared<SlideCollector>(id, SessionStore::shared(),
                                                          locale.isEmpty() ? std::nullopt : std::optional(locale));
        collector->onSlide = std::move(onSlide);
        return RecordingController::LiveSlides{
            [collector](const QImage& frame, double time) { collector->add(frame, time); },
            [collector] { return drain(collector); }};
    };
}

}  // namespace LiveSlides
