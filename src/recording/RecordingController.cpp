#include "recording/RecordingController.h"

#include "core/AppLog.h"
#include "library/SegmentAppender.h"
#include "library/SessionStore.h"
#include "platform/power/ScreenAwake.h"
#include "platform/power/SleepInhibitor.h"
#include "recording/AppAudio.h"
#include "recording/AppendFile.h"
#include "recording/RawAudioWriter.h"
#include "recording/Resampler.h"
#include "screen/FrameGrabber.h"
#include "screen/RangePicker.h"
#include "screen/ScreenPicker.h"
#include "screen/ScreenRecorder.h"
#include "services/Notifier.h"
#include "services/TaskHandle.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Coroutines of their own, not capturing lambdas: a lambda's captures would go
// with the lambda while the coroutine still waits. Each holds the transcriber
// until its step has run.
QCoro::Task<> cancelLater(std::shared_ptr<LiveTranscriber> transcriber)
{
    auto cancelling = transcriber->cancel();
    co_await std::move(cancelling);
}

QCoro::Task<> settleLater(std::shared_ptr<LiveTranscriber> transcriber, double through)
{
    auto settling = transcriber->settle(through);
    co_await std::move(settling);
}

}  // namespace

RecordingController::RecordingController(SessionStore& store, Notifier& notifier, QObject* parent)
    : Recorder(parent), store_(store), notifier_(notifier)
{
    pickScreen = [](bool startOnDisplay) -> QCoro::Task<std::optional<ContentFilter>> {
        ScreenPicker picker;
        auto picking = picker.pick(startOnDisplay);
        co_return co_await std::move(picking);
    };
    grabFrame = [](ContentFilter filter) { return FrameGrabber::grab(std::move(filter)); };
    chooseRange = [](ContentFilter filter, QImage image, ScreenRange range) {
        return RangePicker::choose(std::move(filter), std::move(image), range);
    };
    windowList = [] { return WindowCover::onScreen(); };
    deactivatePicker = [] { ScreenPicker::deactivate(); };
    // Asleep for 0.1 s, then one step, then asleep again: the period is 0.1 s plus the step.
    pump_.setSingleShot(true);
    pump_.setTimerType(Qt::PreciseTimer);
    pump_.setInterval(100);
    connect(&pump_, &QTimer::timeout, this, [this] {
        tick();
        // During the start too once the capture runs: what it takes is held until the recording is made.
        const bool starting = phase_ == Phase::preparing && capture_.isRunning();
        if ((phase_ == Phase::recording || starting) && !pump_.isActive())
            pump_.start();
    });
}

RecordingController::~RecordingController()
{
    pump_.stop();
    cancelReconnect();
    capture_.unwatchDevices();
    capture_.stop();
    if (appender_)
        appender_->close();
    transcriber_.reset();  // cancels and waits for its thread
}

std::shared_ptr<RecordingController> RecordingController::shared()
{
    // Never destroyed: static destruction comes after the event loop and the buses it uses are gone.
    static const auto* recorder =
        new std::shared_ptr<RecordingController>(new RecordingController(SessionStore::shared(), Notifier::shared()));
    return *recorder;
}

QString RecordingController::micPermissionText()
{
    static const QString text = tr("没有麦克风权限。点下面的按钮打开系统设置，在列表里打开 Orlatch。");
    return text;
}

std::optional<QString> RecordingController::recordedAppName() const
{
    return AppAudio::appName(sources_.app);
}

// --- Publishing ---

void RecordingController::setPhase(Phase phase, const QString& text)
{
    const QString status = phase == Phase::preparing ? text : QString();
    if (phase_ == phase && preparingText_ == status)
        return;
    emit willChange();
    phase_ = phase;
    preparingText_ = status;
    emit phaseChanged();
}

void RecordingController::setElapsed(double seconds) { publish(elapsed_, seconds, &RecordingController::elapsedChanged); }
void RecordingController::setLevel(float level) { publish(level_, level, &RecordingController::levelChanged); }
void RecordingController::setPaused(bool paused) { publish(paused_, paused, &RecordingController::pausedChanged); }
void RecordingController::setSilent(bool silent) { publish(isSilent_, silent, &RecordingController::noticesChanged); }
void RecordingController::setResumeHint(bool hint) { publish(resumeHint_, hint, &RecordingController::noticesChanged); }

void RecordingController::setWithoutLiveText(bool without)
{
    publish(withoutLiveText_, without, &RecordingController::noticesChanged);
}

void RecordingController::setCurrent(std::optional<SessionMeta> meta)
{
    emit willChange();
    current_ = std::move(meta);
    emit currentChanged();
}

void RecordingController::publishMarks()
{
    emit marksChanged();
}

void RecordingController::setNotice(std::optional<QString>& field, const std::optional<QString>& text)
{
    if (field == text)
        return;
    emit willChange();
    field = text;
    if (text)
        AppLog::info(u"recording: "_s + *text);
    emit noticesChanged();
}

void RecordingController::setErrorMessage(const std::optional<QString>& text) { setNotice(errorMessage_, text); }
void RecordingController::setScreenNotice(const std::optional<QString>& text) { setNotice(screenNotice_, text); }
void RecordingController::setMicNotice(const std::optional<QString>& text) { setNotice(micNotice_, text); }
void RecordingController::setTextNotice(const std::optional<QString>& text) { setNotice(textNotice_, text); }
void RecordingController::setDiskNotice(const std::optional<QString>& text) { setNotice(diskNotice_, text); }

// --- Small steps shared by start, stop and the watches ---

void RecordingController::fail(const QString& text)
{
    setErrorMessage(text);
    setPhase(Phase::idle);
}

void RecordingController::markWithoutLiveText(const std::optional<QString>& noModelFor)
{
    setWithoutLiveText(true);
    if (noModelFor)
        setTextNotice(tr("这台电脑没有「%1」的离线语音识别模型，这次只录声音，不显示实时文字，录完也转不成文字。")
                          .arg(SpeechLanguages::label(*noModelFor)));
    else
        setTextNotice(tr("语音识别模型还没准备好（多半是网络不通），这次先只录声音，不显示实时文字。录完会自动转成文字；网络不通的话，联网后在这条录音里点「转成文字」。"));
}

void RecordingController::resetScreenState()
{
    if (screenSource_.isEmpty() && screenScope_.isEmpty() && !screenStopped_ && screenPreview_.isNull())
        return;
    emit willChange();
    screenPreview_ = QImage();
    screenSource_.clear();
    screenScope_.clear();
    screenStopped_ = false;
    emit screenChanged();
}

void RecordingController::startPump()
{
    pump_.start();
}

void RecordingController::stopPump()
{
    pump_.stop();
}

void RecordingController::teardown()
{
    cancelReconnect();
    captureLost_ = false;
    stopPump();
    capture_.unwatchDevices();
    capture_.stop();
    heldSound_ = {};
    heldLevels_ = {};
    heldForText_ = {};
    holdingForText_ = false;
    if (writer_)
        writer_->close();
    writer_.reset();
    closeLevelFile();
    if (appender_)
        appender_->close();
    appender_.reset();
    if (auto transcriber = std::move(transcriber_))
        QMetaObject::invokeMethod(this, [transcriber] { cancelLater(transcriber); }, Qt::QueuedConnection);
    dropScreen();
    setPaused(false);
    setResumeHint(false);
    publish(recordsScreen_, false, &RecordingController::screenChanged);
    resetScreenState();
    activity_.reset();
    screenAwake_.reset();
    releaseOwnership();
}

void RecordingController::releaseOwnership()
{
    if (owner_)
        owner_->release();
    owner_.reset();
}

void RecordingController::liveTextCutShort(const QString& error)
{
    if (phase_ != Phase::recording && phase_ != Phase::finishing)
        return;
    AppLog::error(u"live transcript cut short, the file will be transcribed: "_s + error);
    transcriptCut_ = true;
    if (phase_ == Phase::recording) {
        setTextNotice(tr("实时转写中断了，后面的话没有实时文字。录完会自动把整段录音转成文字。"));
        // Nothing it is fed now would come back; its queue would only grow.
        if (auto transcriber = std::move(transcriber_))
            QMetaObject::invokeMethod(this, [transcriber] { cancelLater(transcriber); }, Qt::QueuedConnection);
    }
    // Saved now too: a crash before the stop must not leave the short text as final.
    if (current_ && !current_->needsTranscript.value_or(false))
        amendCurrent([](SessionMeta& meta) { meta.needsTranscript = true; });
}

// --- Pause and resume ---

void RecordingController::pause()
{
    if (phase_ != Phase::recording || paused_ || stopping_ || !current_)
        return;
    tick();  // what was captured up to now is written and heard
    if (phase_ != Phase::recording || stopping_)
        return;
    setPaused(true);
    AppLog::info(u"recording paused at %1 s"_s.arg(qint64(elapsed_)));
    setResumeHint(false);
    pausedSinceMs_ = QDateTime::currentMSecsSinceEpoch();
    dropped_ = 0;
    pauseWatch_ = PauseWatch{};
    pauseOpen_ = false;
    holdScreen();
    holdPaused_ = true;  // whatever held the screen first, this pause's dropped sound counts
    notePause(false);  // a crash during the pause still leaves its point
    if (transcriber_ && writer_) {
        // The words said before the pause become final.
        QMetaObject::invokeMethod(
            this, [transcriber = transcriber_, through = writer_->duration()] { settleLater(transcriber, through); },
            Qt::QueuedConnection);
    }
}

void RecordingController::resume()
{
    if (!paused_ || phase_ != Phase::recording || stopping_)
        return;
    tick();  // still paused: the samples since the last step are dropped
    setPaused(false);
    const double length = double(QDateTime::currentMSecsSinceEpoch() - pausedSinceMs_) / 1000.0;
    AppLog::info(u"recording resumed after %1 s"_s.arg(qint64(length)));
    setResumeHint(false);
    notePause(true);
    releaseScreen();
    silence_ = SilenceMonitor{};
    setSilent(false);
    lastDrain_ = clock();  // the pause is no silence
}

void RecordingController::notePause(bool closing)
{
    if (!current_)
        return;
    const double length = double(QDateTime::currentMSecsSinceEpoch() - pausedSinceMs_) / 1000.0;
    const PausePoint point{elapsed_, length};
    std::vector<PausePoint> pauses = current_->pauses.value_or(std::vector<PausePoint>{});
    if (pauseOpen_ && !pauses.empty())
        pauses.back() = point;
    else
        pauses.push_back(point);
    pauseOpen_ = !closing;
    amendCurrent([&pauses](SessionMeta& meta) { meta.pauses = pauses; });
}

void RecordingController::togglePause()
{
    if (paused_)
        resume();
    else
        pause();
}

// --- Marks ---

namespace {

void applyChange(Mark& mark, const std::optional<QString>& note, const std::optional<MarkKind>& kind)
{
    if (note)
        mark.note = note->trimmed();
    if (kind)
        mark.kind = *kind == MarkKind::key ? std::nullopt : kind;  // key, the default, is never stored
}

}  // namespace

// The machine suspends once this returns, and may never wake (a flat battery):
// what was heard so far goes onto the disk first.
void RecordingController::saveForSleep()
{
    if (phase_ != Phase::recording || !current_)
        return;
    tick();
    if (writer_)
        writer_->sync();
    if (marksUnsaved_)
        saveMarks(current_->id);
}

void RecordingController::saveMarks(const QString& id)
{
    store_.saveMarks(marks_, id);
    // The store drops its write failures; reading back tells whether the file holds the list.
    std::vector<Mark> sorted = marks_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });
    marksUnsaved_ = store_.marks(id) != sorted;
    if (marksUnsaved_)
        AppLog::error(u"marks of "_s + id + u" not saved, trying again at the stop"_s);
}

std::optional<size_t> RecordingController::addMark(const QString& note)
{
    if (phase_ == Phase::preparing) {
        // Asked for while the recording starts (what to record is still being chosen, say): kept,
        // and set once it runs, at its start. Said at once, for the one who pressed the key
        // is looking at another window.
        if (!markAtStart_)
            notifier_.post(tr("标记记下了"), tr("录音还没开始：这个标记会标在录音的开头。"), QString(), false,
                           u"mark"_s);
        markAtStart_ = true;
        return std::nullopt;
    }
    if (phase_ != Phase::recording || paused_ || !current_)
        return std::nullopt;
    return placeMark(std::max(0.0, elapsed_ - 5), note);  // 5 s before the key, never before the start
}

size_t RecordingController::placeMark(double time, const QString& note)
{
    // Marks are found by their time: one that would share a time with another
    // moves on by a millisecond, so editing one never edits the other.
    while (std::any_of(marks_.begin(), marks_.end(), [&](const Mark& m) { return m.time == time; }))
        time += 0.001;
    emit willChange();
    marks_.push_back(Mark{time, note.trimmed(), std::nullopt});
    publishMarks();
    saveMarks(current_->id);
    return marks_.size() - 1;
}

void RecordingController::updateMark(const QString& session, double time, const std::optional<QString>& note,
                                     const std::optional<MarkKind>& kind)
{
    if (current_ && current_->id == session) {
        const auto it = std::find_if(marks_.begin(), marks_.end(), [&](const Mark& m) { return m.time == time; });
        if (it != marks_.end()) {
            emit willChange();
            applyChange(*it, note, kind);
            publishMarks();
            saveMarks(session);
            return;
        }
    }
    std::vector<Mark> stored = store_.marks(session);
    const auto it = std::find_if(stored.begin(), stored.end(), [&](const Mark& m) { return m.time == time; });
    if (it == stored.end())
        return;
    applyChange(*it, note, kind);
    store_.saveMarks(stored, session);
}

// --- Around the end of a recording ---

void RecordingController::keepRecording()
{
    meetingEnd_.switchOff();
    publish(meetingEndsIn_, std::optional<int>(), &RecordingController::meetingEndsInChanged);
    AppLog::info(u"meeting end countdown turned off for this recording"_s);
}

void RecordingController::recordHiddenSpans(const std::vector<TimeSpan>& spans)
{
    if (!current_)
        return;
    const std::optional<std::vector<TimeSpan>> value =
        spans.empty() ? std::nullopt : std::optional<std::vector<TimeSpan>>(spans);
    amendCurrent([&value](SessionMeta& meta) { meta.screenHidden = value; });
}

void RecordingController::amendCurrent(const std::function<void(SessionMeta&)>& change)
{
    if (!current_)
        return;
    SessionMeta meta = *current_;
    change(meta);
    setCurrent(meta);
    if (auto stored = store_.meta(meta.id)) {
        change(*stored);
        try {
            store_.save(*stored);
        } catch (const std::exception&) {
            // The change stays in current and reaches meta.json at the stop.
        }
    }
}
