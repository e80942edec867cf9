#include "screen/ScreenRecorder.h"

#include "base/Background.h"
#include "core/AppLog.h"
#include "platform/media/MediaError.h"
#include "platform/screen/VideoFileWriter.h"
#include "platform/screen/VideoMerge.h"
#include "platform/screen/X11Screen.h"
#include "screen/VideoPlan.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int queueDepth = 6;        // frames waiting for the writer; later ones are dropped
constexpr double holdLastAfter = 0.1;  // seconds
constexpr double holdBack = 0.5;       // seconds a frame waits before it is encoded

}  // namespace

ScreenRecorder::ScreenRecorder(QString url, double audioStart, QByteArray display)
    : url_(std::move(url)), audioStart_(audioStart), display_(std::move(display))
{
}

ScreenRecorder::~ScreenRecorder()
{
    capture_.stop();
    queue_.sync([this] {
        if (writer_ && !answer_)
            writer_->cancel();  // dropped without a stop: nothing half-made stays
    });
}

std::optional<QRect> ScreenRecorder::captureRect(const ContentFilter& filter, const std::optional<QRect>& region,
                                                 const QByteArray& display)
{
    QRect content;
    QPoint origin;
    if (filter.style == ContentFilter::Style::window && !filter.windows.empty()) {
        const auto rect = X11Screen::windowRect(filter.windows.front().id, display);
        if (!rect)
            return std::nullopt;
        content = QRect(QPoint(0, 0), rect->size());
    } else if (filter.style == ContentFilter::Style::display) {
        const auto monitors = X11Screen::monitors(display);
        for (const auto& m : monitors)
            if (filter.displays.empty() ? m.primary : m.id == filter.displays.front())
                content = m.rect;
        if (content.isEmpty() && filter.displays.empty() && !monitors.empty())
            content = monitors.front().rect;
        if (content.isEmpty())
            return std::nullopt;
        origin = content.topLeft();
        content = QRect(QPoint(0, 0), content.size());
    } else {
        return std::nullopt;
    }
    const QRect wanted = region ? region->intersected(content) : content;
    if (wanted.width() < 2 || wanted.height() < 2)
        return std::nullopt;
    return wanted.translated(origin);
}

QCoro::Task<> ScreenRecorder::start(ContentFilter filter, std::optional<QRect> region)
{
    const auto rect = captureRect(filter, region, display_);
    if (!rect)
        throw MediaError(u"screen capture"_s, u"the picked content is gone"_s);
    const QSize size = VideoPlan::outputSize(rect->width(), rect->height(), 1);
    ScreenCapture::Options options;
    options.window = filter.style == ContentFilter::Style::window ? filter.windows.front().id : 0;
    options.rect = *rect;
    options.frameRate = VideoPlan::frameRate;
    options.cursor = true;
    options.display = display_;

    // The encoder's set-up takes a moment: off the main thread.
    auto opening = inBackground([this, size, options] {
        QFile::remove(url_);
        VideoFileWriter::Settings settings;
        settings.size = size;
        settings.frameRate = VideoPlan::frameRate;
        settings.bitRate = VideoPlan::averageBitRate;
        settings.keyFrameInterval = VideoPlan::maxKeyFrameInterval;
        auto writer = std::make_unique<VideoFileWriter>(url_, settings);
        queue_.sync([&] { writer_ = std::move(writer); });
        try {
            capture_.start(
                options,
                [this](ScreenFrame frame) {
                    if (waiting_.load() >= queueDepth)
                        return;  // the writer is behind: this frame is dropped
                    ++waiting_;
                    queue_.async([this, frame = std::move(frame)] {
                        --waiting_;
                        sample(frame);
                    });
                },
                [this](QString error) {
                    AppLog::error(u"screen stream stopped: "_s + error);
                    if (onStopped)
                        onStopped(error);
                });
        } catch (...) {
            // A failed start leaves no half-made video to merge or recover later.
            queue_.sync([&] {
                writer_->cancel();
                writer_.reset();
            });
            throw;
        }
    });
    co_await std::move(opening);
    capturing_ = true;
}

void ScreenRecorder::sample(const ScreenFrame& frame)
{
    if (stopping_ || frame.image.isNull() || !writer_)
        return;
    preview(frame.image);
    latestSeen_ = frame.image;
    const double p = frame.time;
    if ((pausedAt_ && p >= *pausedAt_) || p < resumedAt_)
        return;
    if (!started_) {
        started_ = true;
        sessionStart_ = p - shift_;
        if (onStarted)
            onStarted(p - shift_ - audioStart_);
    }
    hold(frame.image, p - shift_);
    // The latest picture once a second, on the audio time line.
    if (onFrame && lastFrame_ && !pausedAt_ && p - lastHandOff_ >= 1) {
        lastHandOff_ = p;
        onFrame(*lastFrame_, hostClockSeconds() - audioStart_ - shift_);
    }
}

void ScreenRecorder::append(const QImage& image, double writerTime)
{
    if (lastFrame_ && writerTime <= lastFrameTime_)
        return;  // times must grow: a frame right after a resume may not
    if (!writer_->append(image, writerTime - sessionStart_))
        return;
    lastFrame_ = image;
    lastFrameTime_ = writerTime;
}

void ScreenRecorder::hold(const QImage& image, double writerTime)
{
    if (writerTime <= heldNewest_)
        return;  // times must grow
    heldNewest_ = writerTime;
    held_.emplace_back(image, writerTime);
    writeHeld(writerTime - holdBack);
}

void ScreenRecorder::writeHeld(double upTo)
{
    while (!held_.empty() && held_.front().second <= upTo) {
        append(held_.front().first, held_.front().second);
        held_.pop_front();
    }
}

void ScreenRecorder::preview(const QImage& image)
{
    if (!onPreview)
        return;
    const double now = hostClockSeconds();
    if (now - lastPreview_ < VideoPlan::previewInterval)
        return;
    lastPreview_ = now;
    previewQueue_.async([this, image] {
        const double scale = VideoPlan::previewScale(image.height());
        const QImage small = scale < 1 ? image.scaledToHeight(int(image.height() * scale), Qt::SmoothTransformation)
                                       : image;
        if (!small.isNull() && onPreview)
            onPreview(small);
    });
}

void ScreenRecorder::pause(double at)
{
    queue_.async([this, at] { pausedAt_ = at; });
}

void ScreenRecorder::resume(double at, double adding)
{
    queue_.async([this, at, adding] {
        if (!pausedAt_)
            return;
        pausedAt_.reset();
        resumedAt_ = at;
        shift_ += adding;
        // A picture at the resume point, even when the screen does not change afterwards.
        if (started_ && latestSeen_ && !stopping_)
            hold(*latestSeen_, resumedAt_ - shift_);
    });
}

QCoro::Task<bool> ScreenRecorder::stop(std::optional<double> soundEnd)
{
    auto stopping = inBackground([this, soundEnd] {
        capture_.stop();
        bool answer = false;
        queue_.sync([&] { answer = finish(soundEnd); });
        previewQueue_.sync([] {});
        return answer;
    });
    co_return co_await std::move(stopping);
}

bool ScreenRecorder::finish(std::optional<double> soundEnd)
{
    if (answer_)
        return *answer_;  // a second stop only repeats the first answer
    stopping_ = true;
    if (writer_ && started_) {
        // Writer time is the sound's time line plus audioStart: the sound's end is the video's.
        const double end = soundEnd ? audioStart_ + *soundEnd : (pausedAt_ ? *pausedAt_ : hostClockSeconds()) - shift_;
        writeHeld(end);  // what came after the end is left out
        held_.clear();
        // The last picture lasts to the end, also when the screen did not change for a while.
        if (lastFrame_ && end - lastFrameTime_ > holdLastAfter)
            append(*lastFrame_, end);
        lastFrame_.reset();
        latestSeen_.reset();
        try {
            writer_->finish(std::max(end, lastFrameTime_) - sessionStart_);
        } catch (const MediaError& e) {
            AppLog::error(u"screen writer: "_s + e.text());
        }
        writer_.reset();
        answer_ = true;
        return true;
    }
    if (writer_)
        writer_->cancel();
    writer_.reset();
    QFile::remove(url_);
    answer_ = false;
    return false;
}

QCoro::Task<> ScreenRecorder::merge(QString video, std::optional<QString> audio, QString into, double offset)
{
    const VideoPlan::MergePlacement placement = VideoPlan::mergePlacement(offset);
    auto merging = inBackground([=] { mergeVideo(video, audio, into, placement.audioSkip, placement.audioStart); });
    co_await std::move(merging);
}
