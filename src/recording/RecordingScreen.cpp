// The screen steps of a recording: the pick and range at the start, the screen
// recorder beside the sound, the watch on a covered window, and the merge of
// the screen video with the sound at the stop and after a crash.

#include "recording/RecordingController.h"

#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "platform/power/ScreenAwake.h"
#include "platform/screen/ScreenCapture.h"
#include "platform/screen/ScreenCastPortal.h"
#include "platform/screen/X11Screen.h"
#include "recording/OnMain.h"
#include "recording/PickedContent.h"
#include "screen/ScreenPicker.h"
#include "screen/ScreenRecorder.h"
#include "screen/VideoPlan.h"
#include "services/Notifier.h"
#include "services/RecordingPrefs.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> stopLater(std::shared_ptr<ScreenRecorder> recorder, std::function<void()> then)
{
    auto stopping = recorder->stop();
    co_await std::move(stopping);
    if (then)
        then();
}

std::vector<SystemScreen> systemScreens()
{
    std::vector<SystemScreen> out;
    for (const X11Screen::Monitor& m : X11Screen::monitors())
        out.push_back({m.id, m.name});
    return out;
}

}  // namespace

QCoro::Task<std::optional<RecordingController::ScreenPick>> RecordingController::chooseScreen(bool& cancelled)
{
    cancelled = false;
    if (!ScreenCastPortal::preferred(RecordingPrefs::screenCapture()) && !X11Screen::available()) {
        // No display at all: nothing can be captured.
        setScreenNotice(tr("录屏没能开始（%1），这次只录声音。").arg(tr("这台电脑没有可以录的 X11 画面")));
        co_return std::nullopt;
    }
    setPhase(Phase::preparing, tr("在弹出的窗口里点选要录的窗口或屏幕…"));
    const ScreenRange range = RecordingPrefs::screenRange();
    startCancelled_ = false;
    publish(pickingScreen_, true, &RecordingController::screenChanged);
    std::optional<ContentFilter> filter;
    if (pickScreen) {
        auto picking = pickScreen(range == ScreenRange::display);
        filter = co_await std::move(picking);
    }
    publish(pickingScreen_, false, &RecordingController::screenChanged);
    if (startCancelled_) {
        startCancelled_ = false;
        cancelled = true;
        co_return std::nullopt;
    }
    if (!filter) {
        if (const auto why = ScreenPicker::lastFailure())
            setScreenNotice(tr("录屏没能开始（%1），这次只录声音。").arg(*why));
        else
            setScreenNotice(tr("没有选择要录的画面，这次只录声音。"));
        if (deactivatePicker)
            deactivatePicker();
        co_return std::nullopt;
    }
    setPhase(Phase::preparing, tr("选择录制范围…"));
    QImage still;
    if (grabFrame) {
        auto grabbing = grabFrame(*filter);
        still = co_await std::move(grabbing);
    }
    RangeChoice choice{true, *filter, std::nullopt, range == ScreenRange::custom ? ScreenRange::window : range};
    if (chooseRange) {
        auto choosing = chooseRange(*filter, still, range);
        choice = co_await std::move(choosing);
    }
    if (!choice.record) {
        // Not this one: the desktop's remembered grant goes, so the next recording asks afresh.
        if (filter->cast)
            RecordingPrefs::setScreenCastToken(std::nullopt);
        setScreenNotice(tr("这次没有录画面，只录声音。"));
        if (deactivatePicker)
            deactivatePicker();
        co_return std::nullopt;
    }
    RecordingPrefs::setScreenRange(choice.range);
    co_return ScreenPick{choice.filter, choice.region};
}

QCoro::Task<> RecordingController::startScreen(ScreenPick pick, QString id)
{
    auto recorder = std::make_unique<ScreenRecorder>(store_.screenURL(id), audioStart_);
    ScreenRecorder* const raw = recorder.get();
    const QPointer<RecordingController> self(this);
    recorder->onStarted = [self, id](double offset) {
        onMain(self, [id, offset](RecordingController& c) {
            if (c.current_ && c.current_->id == id)
                c.amendCurrent([offset](SessionMeta& meta) { meta.videoOffset = offset; });
        });
    };
    recorder->onStopped = [self, raw](const QString&) {
        onMain(self, [raw](RecordingController& c) {
            if (c.phase_ != Phase::recording || c.screen_.get() != raw)
                return;
            c.publish(c.screenStopped_, true, &RecordingController::screenChanged);
            c.setScreenNotice(tr("录屏停了：录的窗口或应用可能被关掉了。视频会停在这一刻，声音和文字照常在录。"));
        });
    };
    recorder->onPreview = [self, raw](const QImage& image) {
        onMain(self, [raw, image](RecordingController& c) {
            if (c.screen_.get() != raw || c.screenStopped_)
                return;
            emit c.willChange();
            c.screenPreview_ = image;
            emit c.screenChanged();
        });
    };
    std::optional<LiveSlides> slides;
    if (collectSlides && RecordingPrefs::captureSlides() && current_ && current_->id == id)
        slides = collectSlides(id, current_->locale, [self, id](int count) {
            onMain(self, [id, count](RecordingController& c) {
                if (c.current_ && c.current_->id == id)
                    c.publish(c.slideCount_, count, &RecordingController::screenChanged);
            });
        });
    if (slides)
        recorder->onFrame = [add = slides->add](QImage frame, double time) { add(frame, time); };
    std::optional<QString> failure;
    try {
        auto starting = recorder->start(pick.filter, pick.region);
        co_await std::move(starting);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        AppLog::error(u"screen recording failed: "_s + *failure);
        setScreenNotice(tr("录屏没能开始（%1），这次只录声音。").arg(*failure));
        if (deactivatePicker)
            deactivatePicker();
        co_return;
    }
    if (!current_ || current_->id != id) {
        // The start was undone while the screen started.
        std::shared_ptr<ScreenRecorder> late(std::move(recorder));
        stopLater(late, {});
        co_return;
    }
    screen_ = std::move(recorder);
    slides_ = std::move(slides);
    // "The screen stays on while recording": the desktop's saver and the X server's are held back.
    screenAwake_ = std::make_unique<ScreenAwake>(ScreenAwake::sessionBusIfRunning(), u"Orlatch"_s,
                                                 u"Orlatch is recording the screen"_s);
    connect(screenAwake_.get(), &ScreenAwake::failed, this,
            [](const QString& reason) { AppLog::info(u"screen saver not held back: "_s + reason); });
    if (pick.filter.style == ContentFilter::Style::window && !pick.filter.windows.empty())
        watchedWindow_ = pick.filter.windows.front().id;
    const PickedContentDescription described = describePickedContent(pick.filter, systemScreens());
    emit willChange();
    screenSource_ = VideoPlan::sourceLabel(described.kind, described.name, described.title);
    screenScope_ = VideoPlan::regionLabel(pick.region ? std::optional<QRectF>(QRectF(*pick.region)) : std::nullopt);
    recordsScreen_ = true;
    emit screenChanged();
    if (paused_ || captureLost_)
        holdScreen();
}

QCoro::Task<bool> RecordingController::stopScreen()
{
    if (!screen_)
        co_return false;
    std::unique_ptr<ScreenRecorder> recorder = std::move(screen_);
    screenHeldAt_.reset();
    // At the stop the sound has ended: the video ends with it. The disk guard stops it now.
    const std::optional<double> soundEnd = phase_ == Phase::finishing ? std::optional(elapsed_) : std::nullopt;
    auto stopping = recorder->stop(soundEnd);
    const bool written = co_await std::move(stopping);
    // Every frame handed on is in; the slides it made are written before the merge.
    if (std::optional<LiveSlides> slides = std::exchange(slides_, std::nullopt)) {
        auto draining = slides->finish();
        co_await std::move(draining);
    }
    if (deactivatePicker)
        deactivatePicker();
    co_return written;
}

void RecordingController::holdScreen()
{
    if (!screen_ || screenHeldAt_)
        return;
    screenHeldAt_ = hostClockSeconds();
    lostSeconds_ = 0;
    holdPaused_ = paused_;
    screen_->pause(*screenHeldAt_);
}

void RecordingController::releaseScreen()
{
    if (!screen_ || !screenHeldAt_ || paused_ || captureLost_)
        return;
    // Shifted by exactly the sound that was not written: dropped while paused, or never captured.
    const double adding = (holdPaused_ ? dropped_ : 0) + lostSeconds_;
    screen_->resume(hostClockSeconds(), adding);
    screenHeldAt_.reset();
    lostSeconds_ = 0;
    holdPaused_ = false;
}

void RecordingController::checkWindow()
{
    if (!watchedWindow_)
        return;
    if (!screen_ || screenStopped_) {
        stopWatchingWindow();  // and it stays off for this recording
        return;
    }
    if (windowLooking_ || !windowList)
        return;
    // The window manager's list is read off this thread (a busy X server answers late) and
    // placed on the recording's time line at the time it was asked for.
    windowLooking_ = true;
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;  // lives to the end of the process: a look may end during exit
        made->setMaxThreadCount(1);
        return made;
    }();
    const QPointer<RecordingController> self(this);
    const quint64 generation = startGeneration_;
    const double at = elapsed_;
    pool->start([self, generation, at, list = windowList] {
        auto windows = list();
        onMain(self, [generation, at, windows = std::move(windows)](RecordingController& c) {
            if (generation != c.startGeneration_)
                return;  // of a recording before this one
            c.windowLooking_ = false;
            c.windowLooked(windows, at);
        });
    });
}

void RecordingController::windowLooked(const std::optional<std::vector<WindowCover::Window>>& windows, double at)
{
    if (!watchedWindow_ || !windows)
        return;  // the window manager keeps no list: unknown, never "hidden"
    const bool hidden = WindowCover::isHidden(*watchedWindow_, *windows);
    const auto event = hiddenTracker_.update(hidden, at);
    if (!event)
        return;
    if (*event == HiddenTracker::Event::visible) {
        publish(screenHidden_, false, &RecordingController::screenChanged);
        recordHiddenSpans(hiddenTracker_.spans());
        return;
    }
    publish(screenHidden_, true, &RecordingController::screenChanged);
    if (current_)
        notifier_.post(tr("录的窗口被挡住了"),
                       tr("它被别的窗口完全盖住，或被最小化、切到了别的桌面。浏览器这时可能不再画视频，录下来会是白屏。"
                          "把它露出一角就好。"),
                       current_->id, false, u"hidden"_s);
}

void RecordingController::stopWatchingWindow()
{
    if (!watchedWindow_)
        return;
    watchedWindow_.reset();
    publish(screenHidden_, false, &RecordingController::screenChanged);
    recordHiddenSpans(hiddenTracker_.finish(elapsed_));
}

QCoro::Task<> RecordingController::mergeVideo(SessionMeta meta)
{
    const QString video = store_.screenURL(meta.id);
    const QString audio = store_.audioURL(meta.id);
    std::optional<QString> failure;
    try {
        auto merging = ScreenRecorder::merge(video, QFile::exists(audio) ? std::optional(audio) : std::nullopt,
                                             store_.newVideoURL(meta), meta.videoOffset.value_or(0));
        co_await std::move(merging);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        AppLog::error(u"video merge failed, keeping picture-only video: "_s + *failure);
        co_return;
    }
    QFile::remove(video);
}

void RecordingController::dropScreen()
{
    if (!screen_)
        return;
    std::shared_ptr<ScreenRecorder> recorder(std::move(screen_));
    screenHeldAt_.reset();
    slides_.reset();  // the collector goes once the recorder hands it no more frames
    QMetaObject::invokeMethod(
        this, [recorder, then = deactivatePicker] { stopLater(recorder, then); }, Qt::QueuedConnection);
}
