// The start of a recording: from the user's choices to a running capture,
// writer, transcript appender, live transcriber and drain.

#include "recording/RecordingController.h"

#include "base/FileError.h"
#include "core/AppLog.h"
#include "library/SegmentAppender.h"
#include "library/SessionStore.h"
#include "platform/speech/SpeechError.h"
#include "platform/power/SleepInhibitor.h"
#include "recording/AudioFiles.h"
#include "platform/screen/ScreenCapture.h"
#include "recording/OnMain.h"
#include "recording/DiskGuard.h"
#include "recording/RawAudioWriter.h"
#include "recording/Resampler.h"
#include "screen/VideoPlan.h"
#include "screen/ScreenPicker.h"
#include "services/JobProgress.h"
#include "services/RecordingPrefs.h"
#include "speech/LiveTranscriber.h"
#include "speech/TranscribeError.h"

#include <QCoreApplication>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// The text a failure shows: the error's own user text where it has one.
QString describe(const std::exception& e)
{
    if (const auto* capture = dynamic_cast<const CaptureError*>(&e))
        return capture->userText();
    return JobTexts::stepErrorText(e);
}

}  // namespace

void RecordingController::resetForStart()
{
    setErrorMessage(std::nullopt);
    setScreenNotice(std::nullopt);
    setWithoutLiveText(false);
    setTextNotice(std::nullopt);
    publish(recordsScreen_, false, &RecordingController::screenChanged);
    resetScreenState();
    setSilent(false);
    silence_ = SilenceMonitor{};
    meetingEnd_ = MeetingEndWatch{};
    meetingApp_.reset();
    lastMeetingCheck_.reset();
    ++startGeneration_;
    meetingProbing_ = false;
    windowLooking_ = false;
    publish(meetingEndsIn_, std::optional<int>(), &RecordingController::meetingEndsInChanged);
    if (!marks_.empty()) {
        emit willChange();
        marks_.clear();
        publishMarks();
    }
    setPaused(false);
    pauseOpen_ = false;
    setResumeHint(false);
    publish(slideCount_, 0, &RecordingController::screenChanged);
    publish(diskFree_, std::optional<qint64>(), &RecordingController::diskChanged);
    setDiskNotice(std::nullopt);
    lastDiskCheck_.reset();
    publish(screenHidden_, false, &RecordingController::screenChanged);
    stopping_ = false;
    stoppedForLowDisk_ = false;
    captureLost_ = false;
    if (!segments_.empty()) {
        emit willChange();
        segments_.clear();
        emit segmentsChanged();
    }
    publish(volatileText_, QString(), &RecordingController::volatileTextChanged);
    setElapsed(0);
    heldSound_.clear();
    heldLevels_.clear();
    heldForText_.clear();
    holdingForText_ = false;
    setMicNotice(std::nullopt);
    watchedWindow_.reset();
    screenStopTask_.reset();  // a leftover is dropped, not awaited
    hiddenTracker_ = HiddenTracker{};
    lastWindowCheck_.reset();
    screenHeldAt_.reset();
    lostAt_.reset();
    lostSeconds_ = 0;
    marksUnsaved_ = false;
    transcriptCut_ = false;
    markAtStart_ = false;
}

QCoro::Task<> RecordingController::start(RecordingKind kind, bool includesMic, std::optional<QString> app,
                                         ScreenMode screen, QString locale, std::optional<QString> title)
{
    if (phase_ != Phase::idle)
        co_return;
    if (stopSoundCheck)
        stopSoundCheck();  // it would hold the same devices
    const bool online = kind == RecordingKind::online;
    sources_ = {online, includesMic || !online, online ? app : std::nullopt, RecordingPrefs::micDevice()};
    const bool wantsScreen = screen == ScreenMode::on && online;

    // What to record on the screen is chosen first (the desktop's own dialog too): the
    // recording, its sound included, starts once the choice is made, not while the user
    // still chooses.
    std::optional<ScreenPick> screenPick;
    if (wantsScreen) {
        resetForStart();
        if (DiskGuard::freeBytes(store_.root()) < VideoPlan::minimumFreeBytes) {
            setScreenNotice(tr("磁盘剩余空间不到 3 GB，这次只录声音，没有录屏。"));
        } else {
            bool cancelled = false;
            auto choosing = chooseScreen(cancelled);
            screenPick = co_await std::move(choosing);
            if (cancelled) {
                markAtStart_ = false;
                setPhase(Phase::idle);
                co_return;
            }
        }
    }

    // Then the capture starts, before anything else, and its sound is held while the rest
    // starts: the speech model and the recognizer take a second or more, the views that follow
    // the phase are built on this thread (longer on a busy machine), and the first words come
    // right after the key. The opening runs on a worker from here.
    audioStart_ = hostClockSeconds();  // the screen video's offset is measured from the sound's start
    auto capturing = restartCapture();
    if (!wantsScreen)
        resetForStart();
    if (sources_.microphone) {
        // The Linux desktop grants the microphone without asking; the step still shows.
        setPhase(Phase::preparing, tr("请求麦克风权限…"));
    }

    std::optional<QString> captureFailure;
    try {
        if (!co_await std::move(capturing))
            co_return;  // stopped meanwhile
    } catch (const std::exception& e) {
        captureFailure = describe(e);
    }
    if (captureFailure) {
        teardown();
        fail(*captureFailure);
        co_return;
    }
    lastDrain_ = clock();
    startPump();

    setPhase(Phase::preparing, tr("准备语音识别模型…"));
    try {
        const QPointer<RecordingController> self(this);
        auto preparing = LiveTranscriber::prepare(locale, [self](double p) {
            onMain(self, [p](RecordingController& c) {
                if (c.phase_ == Phase::preparing)
                    c.setPhase(Phase::preparing, tr("下载语音识别模型 ") + QString::number(int(p * 100)) + u"%…"_s);
            });
        });
        co_await std::move(preparing);
    } catch (const TranscribeError& e) {
        teardown();
        fail(tr("语音识别模型准备失败：") + e.userText());
        co_return;
    } catch (const std::exception& e) {
        AppLog::info(u"speech model not ready, recording sound only: "_s + describe(e));
        const auto* speech = dynamic_cast<const SpeechError*>(&e);
        markWithoutLiveText(speech && speech->which() == SpeechError::Case::noModel ? std::optional(locale)
                                                                                    : std::nullopt);
    }

    std::optional<QString> failure;
    try {
        // Whole seconds, as meta.json keeps them: the published record and the stored one stay equal.
        QDateTime now = QDateTime::currentDateTime();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        SessionMeta meta = createOwned(kind, locale, now);
        if (title && !title->isEmpty()) {
            meta.title = defaultTitleText(*title, meta.createdAt);
            try {
                store_.save(meta);
            } catch (const std::exception&) {
            }
        }
        setCurrent(meta);
        auto beginning = beginCapture(meta, locale);
        co_await std::move(beginning);
        if (screenPick) {
            auto screening = startScreen(std::move(*screenPick), meta.id);
            co_await std::move(screening);
        }
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    if (failure) {
        if (current_) {
            releaseOwnership();
            try {
                store_.trash(current_->id);
            } catch (const std::exception&) {
            }
        }
        setCurrent(std::nullopt);
        teardown();
        fail(*failure);
        co_return;
    }

    if (withoutLiveText_ && current_) {
        // The app core transcribes the whole file after the stop.
        SessionMeta meta = *current_;
        meta.needsTranscript = true;
        try {
            store_.save(meta);
        } catch (const std::exception&) {
        }
        setCurrent(meta);
    }
    setPhase(Phase::recording);
    // At the start itself: the rest of a busy machine's start can take seconds after the sound began.
    if (std::exchange(markAtStart_, false) && current_)
        placeMark(0, QString());
    const auto flag = [](bool b) { return b ? u"true"_s : u"false"_s; };
    AppLog::info(u"recording "_s + current_->id + u" started: "_s + RecordingKinds::rawValue(kind)
                 + u", system audio "_s + flag(sources_.systemAudio) + u", mic "_s + flag(sources_.microphone)
                 + u", screen "_s + flag(recordsScreen_) + u", language "_s + locale
                 + (withoutLiveText_ ? u", no live text"_s : QString()));
}

SessionMeta RecordingController::createOwned(RecordingKind kind, const QString& locale, const QDateTime& now)
{
    SessionMeta meta = store_.create(kind, locale, now);
    // Owned from its first moment: a launch in another process leaves a folder it cannot lock alone.
    try {
        owner_ = RecordingLock::take(store_, meta.id);
        if (!owner_)
            throw FileError(RecordingLock::path(store_, meta.id), u"held by another process"_s);
    } catch (const std::exception&) {
        try {
            store_.trash(meta.id);
        } catch (const std::exception&) {
        }
        throw;
    }
    return meta;
}

void RecordingController::cancelScreenPick()
{
    if (!pickingScreen_)
        return;
    startCancelled_ = true;
    ScreenPicker::cancel();
}

QCoro::Task<> RecordingController::beginCapture(SessionMeta meta, QString locale)
{
    writer_ = std::make_unique<RawAudioWriter>(store_.rawAudioURL(meta.id));
    levels_.clear();
    closeLevelFile();
    // What the capture took since the key, first.
    if (!heldSound_.empty() && !writer_->write(heldSound_))
        throw FileError(store_.rawAudioURL(meta.id), u"the sound since the start could not be written"_s);
    for (const VoiceLevel& level : std::exchange(heldLevels_, {}))
        appendLevel(level);
    appender_ = std::make_shared<SegmentAppender>(store_.transcriptURL(meta.id));
    if (!withoutLiveText_) {
        heldForText_ = std::move(heldSound_);
        holdingForText_ = true;
    }
    heldSound_.clear();
    setElapsed(writer_->duration());

    if (!withoutLiveText_) {
        auto transcriber = std::make_shared<LiveTranscriber>(locale, 0);
        const QPointer<RecordingController> self(this);
        const QString id = meta.id;
        // Written on the recogniser's thread at once, so the text survives a crash.
        transcriber->onFinal = [appender = appender_, self, id](const TranscriptSegment& segment) {
            const bool kept = appender->append(segment);
            onMain(self, [id, segment, kept](RecordingController& c) {
                if (!c.current_ || c.current_->id != id)
                    return;
                // A gap in transcript.jsonl would pass for the whole text: the file gets transcribed instead.
                if (!kept)
                    c.liveTextCutShort(u"transcript.jsonl could not be written"_s);
                emit c.willChange();
                c.segments_.push_back(segment);
                emit c.segmentsChanged();
            });
        };
        transcriber->onVolatile = [self, id](const QString& text) {
            onMain(self, [id, text](RecordingController& c) {
                if (c.current_ && c.current_->id == id)
                    c.publish(c.volatileText_, text, &RecordingController::volatileTextChanged);
            });
        };
        transcriber->onFailed = [self, id](const QString& error) {
            onMain(self, [id, error](RecordingController& c) {
                if (c.current_ && c.current_->id == id)
                    c.liveTextCutShort(error);
            });
        };
        std::optional<QString> failure;
        try {
            auto starting = transcriber->start();
            co_await std::move(starting);
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        }
        holdingForText_ = false;
        if (failure) {
            heldForText_.clear();
            auto cancelling = transcriber->cancel();
            co_await std::move(cancelling);
            AppLog::info(u"live transcriber didn't start, recording sound only: "_s + *failure);
            markWithoutLiveText();
        } else {
            transcriber->feed(heldForText_);
            heldForText_ = {};
            transcriber_ = transcriber;
        }
    }

    if (!capture_.isRunning()) {
        auto capturing = restartCapture();
        co_await std::move(capturing);
        lastDrain_ = clock();
    }
    const QPointer<RecordingController> self(this);
    capture_.watchDevices([self] {
        onMain(self, [](RecordingController& c) { c.captureChanged(); });
    });
    capture_.onRateChange = [self](double oldRate, double newRate) {
        if (!self)
            return;
        RecordingController& c = *self;
        if (!c.resampler_ || c.resampler_->inputRate() != oldRate)
            c.resampler_ = Resampler::make(oldRate);
        c.tick();  // the samples of the old rate
        c.resampler_ = Resampler::make(newRate);
    };
    activity_ = std::make_unique<SleepInhibitor>(u"Orlatch"_s, u"Orlatch is recording"_s);
    connect(activity_.get(), &SleepInhibitor::failed, this,
            [](const QString& reason) { AppLog::info(u"sleep lock not held: "_s + reason); });
    connect(activity_.get(), &SleepInhibitor::sleepStarting, this, &RecordingController::saveForSleep);
    startPump();
}

QCoro::Task<bool> RecordingController::restartCapture()
{
    auto starting = capture_.start(sources_, false);
    if (!co_await std::move(starting))
        co_return false;
    if (capture_.micFellBack())
        setMicNotice(tr("选的麦克风「%1」没连上，正在用系统默认的麦克风录。连上后会自动换回去。")
                         .arg(RecordingPrefs::micDeviceName().value_or(QString())));
    else
        setMicNotice(std::nullopt);
    if (!resampler_ || resampler_->inputRate() != capture_.sampleRate())
        resampler_ = Resampler::make(capture_.sampleRate());
    co_return true;
}
