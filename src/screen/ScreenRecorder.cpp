#include "screen/ScreenRecorder.h"

#include "base/Background.h"
#include "core/AppLog.h"
#include "platform/media/MediaError.h"
#include "platform/screen/ScreenCastPortal.h"
#include "platform/screen/VideoFileWriter.h"
#include "platform/screen/VideoMerge.h"
#include "platform/screen/X11Screen.h"
#include "screen/VideoPlan.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int writerDepth = 2;          // frames waiting for the writer before a changed screen is skipped
constexpr double holdLastAfter = 0.1;   // seconds
constexpr double holdBack = 0.5;        // seconds a frame waits before it is encoded
// After a change the same picture is written for a second more: the encoder spends those frames'
// bits on sharpening it, as a steady stream of frames would have let it.
constexpr int sharpenFrames = VideoPlan::frameRate;
constexpr double keepAliveEvery = 5;    // seconds: a still screen is written again, so a crash keeps it

}  // namespace

quint32 ScreenRecorder::windowOf(const ContentFilter& filter)
{
    return !filter.cast && filter.style == ContentFilter::Style::window && !filter.windows.empty()
               ? filter.windows.front().id
               : 0;
}

ScreenRecorder::ScreenRecorder(QString url, double audioStart, QByteArray display)
    : url_(std::move(url)), audioStart_(audioStart), display_(std::move(display)), handOff_(audioStart)
{
}

ScreenRecorder::~ScreenRecorder()
{
    handOff_.end();
    capture_.stop();
    handOff_.join();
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
    if (filter.cast) {
        // The cast's frame, whatever it shows: a region is cut from it.
        content = QRect(QPoint(0, 0), filter.cast->size());
        if (content.isEmpty())
            return std::nullopt;
    } else if (filter.style == ContentFilter::Style::window && !filter.windows.empty()) {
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
    options.window = windowOf(filter);
    options.cast = filter.cast;
    options.rect = *rect;
    options.size = size;
    options.frameRate = VideoPlan::frameRate;
    options.cursor = true;
    options.display = display_;

    handOff_.start(onFrame);
    // The encoder's set-up takes a moment: off the main thread.
    auto opening = inBackground([this, size, options] {
        QFile::remove(url_);
        VideoFileWriter::Settings settings;
        settings.size = size;
        settings.frameRate = VideoPlan::frameRate;
        settings.bitRate = VideoPlan::averageBitRate;
        settings.keyFrameInterval = VideoPlan::keyFrameInterval;
        auto writer = std::make_unique<VideoFileWriter>(url_, settings);
        queue_.sync([&] { writer_ = std::move(writer); });
        ScreenCapture::Callbacks callbacks;
        callbacks.onFrame = [this](ScreenFrame frame) {
            handOff_.look(frame.picture);
            if (!frame.changed && waiting_.load() > 0)
                return;  // the writer is busy: a look at an unchanged screen brings it nothing
            ++waiting_;
            queue_.async([this, frame = std::move(frame)] {
                --waiting_;
                sample(frame);
            });
        };
        callbacks.ready = [this] { return waiting_.load() < writerDepth; };
        callbacks.onStopped = [this](QString error) {
            AppLog::error(u"screen stream stopped: "_s + error);
            handOff_.end();
            if (onStopped)
                onStopped(error);
        };
        callbacks.onRateChange = [](const FrameLoad::Change& change) {
            const QString rate = QString::number(change.rate, 'g', 3);
            AppLog::info(change.lower ? u"screen video falls behind (%1 of %2 frames skipped in %3 s): %4 frames a second from now on"_s
                                            .arg(change.skipped)
                                            .arg(change.wanted)
                                            .arg(FrameLoad::window)
                                            .arg(rate)
                                      : u"screen video keeps up again: %1 frames a second"_s.arg(rate));
        };
        try {
            capture_.start(options, std::move(callbacks));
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
}

void ScreenRecorder::sample(const ScreenFrame& frame)
{
    const double p = frame.time;
    if (stopping_ || !frame.picture || !writer_ || p > stopAskedAt_.load())
        return;
    latestSeen_ = frame.picture;
    preview(frame.picture, p);
    // What waited long enough goes to the encoder, also while the screen stands still.
    writeHeld(p - shift_ - holdBack);
    if ((pausedAt_ && p >= *pausedAt_) || p < resumedAt_)
        return;
    // The first picture written may be an idle look's: the first look (the whole screen) can
    // have come during a pause right after the start, and the screen stayed as it was since.
    bool write = frame.changed || !started_;
    if (write) {
        sharpenLeft_ = sharpenFrames;
    } else if (sharpenLeft_ > 0 || p - shift_ - lastHeldTime_ >= keepAliveEvery) {
        write = true;
        sharpenLeft_ = std::max(0, sharpenLeft_ - 1);
    }
    if (write) {
        if (!started_) {
            started_ = true;
            sessionStart_ = p - shift_;
            if (onStarted)
                onStarted(p - shift_ - audioStart_);
        }
        hold(frame.picture, p - shift_);
    }
}

void ScreenRecorder::append(const Picture& picture, double writerTime)
{
    if (lastFrame_ && writerTime <= lastFrameTime_)
        return;  // times must grow: a frame right after a resume may not
    if (!writer_->append(picture, writerTime - sessionStart_))
        return;
    lastFrame_ = picture;
    lastFrameTime_ = writerTime;
    ++written_;
}

void ScreenRecorder::hold(const Picture& picture, double writerTime)
{
    // Pictures stay as far apart as the capture's looks: across a pause or a lost capture the
    // last one before the cut and the first after it may have been taken a moment apart, and the
    // later one waits that little.
    constexpr double closest = 0.9 / VideoPlan::frameRate;
    if (writerTime < lastHeldTime_ - 1)
        return;  // from before a resume: times must grow
    writerTime = std::max(writerTime, lastHeldTime_ + closest);
    lastHeldTime_ = writerTime;
    held_.emplace_back(picture, writerTime);
    writeHeld(writerTime - holdBack);
}

void ScreenRecorder::writeHeld(double upTo)
{
    while (!held_.empty() && held_.front().second <= upTo) {
        append(held_.front().first, held_.front().second);
        held_.pop_front();
    }
}

void ScreenRecorder::preview(const Picture& picture, double now)
{
    if (!onPreview || now - lastPreview_ < VideoPlan::previewInterval)
        return;
    lastPreview_ = now;
    previewQueue_.async([this, picture] {
        const QImage small = picture->toImage(VideoPlan::previewHeight);
        if (!small.isNull() && onPreview)
            onPreview(small);
    });
}

void ScreenRecorder::pause(double at)
{
    handOff_.pause();
    queue_.async([this, at] { pausedAt_ = at; });
}

void ScreenRecorder::resume(double at, double adding)
{
    handOff_.resume(adding);
    queue_.async([this, at, adding] {
        if (!pausedAt_)
            return;
        pausedAt_.reset();
        resumedAt_ = at;
        shift_ += adding;
        // A picture at the resume point, even when the screen does not change afterwards.
        if (started_ && latestSeen_ && !stopping_)
            hold(latestSeen_, resumedAt_ - shift_);
    });
}

ScreenRecorder::Counts ScreenRecorder::counts() const
{
    const ScreenCapture::Counts c = capture_.counts();
    return {written_.load(), c.taken, c.skipped, c.lowestRate};
}

QCoro::Task<bool> ScreenRecorder::stop(std::optional<double> soundEnd)
{
    double unset = std::numeric_limits<double>::infinity();
    stopAskedAt_.compare_exchange_strong(unset, hostClockSeconds());
    handOff_.end();
    auto stopping = inBackground([this, soundEnd] {
        handOff_.join();  // every frame handed on is in before the stop returns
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
        const double asked = stopAskedAt_.load();
        const double end = soundEnd ? audioStart_ + *soundEnd : std::min(pausedAt_.value_or(asked), asked) - shift_;
        writeHeld(end);  // what came after the end is left out
        held_.clear();
        // The last picture lasts to the end, also when the screen did not change for a while.
        if (lastFrame_ && end - lastFrameTime_ > holdLastAfter)
            append(Picture(lastFrame_), end);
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
