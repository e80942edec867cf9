#pragma once

#include "library/RecordingLock.h"
#include "library/SessionMeta.h"
#include "library/VoiceLevel.h"
#include "meetings/MeetingEndWatch.h"
#include "recording/AudioCapture.h"
#include "recording/PauseWatch.h"
#include "recording/SilenceMonitor.h"
#include "recording/SpeechAudioFormat.h"
#include "screen/ContentFilter.h"
#include "screen/HiddenTracker.h"
#include "screen/RangeChoice.h"
#include "screen/WindowCover.h"
#include "services/Recorder.h"

#include <QImage>

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppendFile;
class LiveTranscriber;
class Notifier;
class RawAudioWriter;
class Resampler;
class ScreenAwake;
class SegmentAppender;
class SessionStore;
class SleepInhibitor;
class TaskHandle;

// The recorder: the one object that knows whether a recording runs. It owns
// every worker of a recording (capture, resampler, raw audio writer, transcript
// appender, live transcriber, the 0.1 s drain) and publishes what the interface
// shows of it. Everything here runs on the main thread; work that arrives on
// other threads reaches it through queued calls that hold it weakly.
class RecordingController : public Recorder {
    Q_OBJECT
    // Read by name by the caption window, which knows only the Recorder interface.
    Q_PROPERTY(QString volatileText READ volatileText NOTIFY volatileTextChanged)
    Q_PROPERTY(bool withoutLiveText READ withoutLiveText NOTIFY noticesChanged)

public:
    RecordingController(SessionStore& store, Notifier& notifier, QObject* parent = nullptr);
    ~RecordingController() override;

    // The app's recorder, made on first use with the shared library and notifier.
    static std::shared_ptr<RecordingController> shared();

    static QString micPermissionText();

    // --- Published state (willChange() comes before each change) ---
    Phase phase() const override { return phase_; }
    QString preparingStatus() const override { return preparingText_; }
    double elapsed() const override { return elapsed_; }  // seconds in audio.pcm
    float level() const { return level_; }
    std::vector<TranscriptSegment> segments() const override { return segments_; }
    const QString& volatileText() const { return volatileText_; }
    std::optional<SessionMeta> current() const override { return current_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool isSilent() const { return isSilent_; }
    const std::optional<QString>& screenNotice() const { return screenNotice_; }
    const std::optional<QString>& micNotice() const { return micNotice_; }
    bool withoutLiveText() const { return withoutLiveText_; }
    const std::optional<QString>& textNotice() const { return textNotice_; }
    bool recordsScreen() const { return recordsScreen_; }
    const QString& screenSource() const { return screenSource_; }
    const QString& screenScope() const { return screenScope_; }
    bool screenStopped() const { return screenStopped_; }
    std::vector<Mark> marks() const override { return marks_; }
    bool stoppedForLowDisk() const override { return stoppedForLowDisk_; }
    int slideCount() const { return slideCount_; }
    std::optional<qint64> diskFree() const { return diskFree_; }
    const std::optional<QString>& diskNotice() const { return diskNotice_; }
    bool screenHidden() const { return screenHidden_; }
    bool paused() const override { return paused_; }
    bool resumeHint() const { return resumeHint_; }
    bool pickingScreen() const { return pickingScreen_; }
    std::optional<int> meetingEndsIn() const { return meetingEndsIn_; }
    // The meeting-end watch has seen its app take audio input: from now on the meeting's end stops the recording.
    bool watchesMeetingEnd() const { return meetingEnd_.armed() && !meetingEnd_.isOff() && !meetingEnd_.stopped(); }

    bool capturesSystemAudio() const { return sources_.systemAudio; }
    std::optional<QString> recordedAppName() const;
    bool isCaptureLost() const { return captureLost_; }
    bool holdsSleepLock() const { return activity_ != nullptr; }
    // The screen is kept on (the desktop's and the X server's savers held back): while the screen
    // is recorded, paused too, until the stop.
    bool keepsScreenOn() const { return screenAwake_ != nullptr; }
    // The one capture, reused by every recording (tests and benchmarks hand samples to its queue).
    AudioCapture& capture() { return capture_; }

    // Stops the sound check before a start opens the capture; set by the sound checker.
    std::function<void()> stopSoundCheck;

    // The clock the watches go by: the silence stop, the disk watch and the looks at the recorded
    // window and meeting are decided by the time that passed, however seldom a busy machine ticks
    // (tests hand in a clock of their own).
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> clock = [] { return Clock::now(); };

    // The screen steps of a start: the app's own picker, still frame and range
    // picker unless another answer is put here (tests answer for the user).
    std::function<QCoro::Task<std::optional<ContentFilter>>(bool startOnDisplay)> pickScreen;
    std::function<QCoro::Task<QImage>(ContentFilter)> grabFrame;
    std::function<QCoro::Task<RangeChoice>(ContentFilter, QImage, ScreenRange)> chooseRange;
    // The windows on screen front to back; none when the window manager keeps no list.
    std::function<std::optional<std::vector<WindowCover::Window>>()> windowList;
    // Called when the picker should be switched off (no screen, or the screen stopped).
    std::function<void()> deactivatePicker;
    // The live slide collector of a recording that records the screen with "captureSlides"
    // on: takes the screen recorder's once-a-second frames (on the writer's queue) and is
    // drained before the merge; it tells `onSlide` the number of slides after each saved one
    // (from any thread). Made by the app; none collects nothing.
    struct LiveSlides {
        std::function<void(const QImage&, double)> add;
        std::function<QCoro::Task<>()> finish;
    };
    std::function<std::optional<LiveSlides>(const QString& id, const QString& locale,
                                            std::function<void(int)> onSlide)>
        collectSlides;
    // The preview of the screen being recorded, about once a second.
    const QImage& screenPreview() const { return screenPreview_; }

    // --- Start (RecordingStart.cpp) ---
    QCoro::Task<> start(RecordingKind kind, bool includesMic, std::optional<QString> app, ScreenMode screen,
                        QString locale, std::optional<QString> title) override;
    void cancelScreenPick();

    // --- The drain step and its watches (RecordingTick.cpp) ---
    void tick();
    void checkDisk();
    // Once a second: counts down and stops when the recorded meeting has ended. The look at the
    // sound server and the processes runs on a worker; what it found, at `at` wall-clock seconds,
    // is stepped on this thread.
    struct MeetingLook {
        std::optional<QString> app;
        bool usesMic = false;
        bool playsSound = false;
        bool running = false;
        double at = 0;
    };
    void checkMeetingEnd();
    void meetingLooked(const MeetingLook& look);

    // --- Stop (RecordingStop.cpp) ---
    QCoro::Task<> stop() override;
    QCoro::Task<bool> stopScreen();
    void keepRecording();
    void recordHiddenSpans(const std::vector<TimeSpan>& spans);
    QCoro::Task<> mergeVideo(SessionMeta meta);

    // --- Capture loss and crash recovery (RecordingRecovery.cpp) ---
    void captureChanged();
    QCoro::Task<SessionMeta> recover(SessionMeta meta) override;

    // --- Pause and marks ---
    void pause();
    void resume();
    void togglePause() override;
    std::optional<size_t> addMark(const QString& note) override;
    void updateMark(const QString& session, double time, const std::optional<QString>& note,
                    const std::optional<MarkKind>& kind) override;

signals:
    void elapsedChanged();
    void levelChanged();
    void volatileTextChanged();
    void currentChanged();
    void pausedChanged();
    void noticesChanged();  // errorMessage, the notices, withoutLiveText, isSilent, resumeHint
    void screenChanged();   // recordsScreen, screenSource, screenScope, screenStopped, screenHidden, pickingScreen, slideCount
    void diskChanged();     // diskFree
    void meetingEndsInChanged();

protected:
    // The live transcriber stopped delivering before the recording ended: what
    // it wrote is not the whole transcript, so the file is transcribed after the stop.
    void liveTextCutShort(const QString& error);

private:
    // Start
    // A new recording folder, locked by this process (RecordingLock). Throws as SessionStore::create, or FileError.
    SessionMeta createOwned(RecordingKind kind, const QString& locale, const QDateTime& now);
    QCoro::Task<> beginCapture(SessionMeta meta, QString locale);
    QCoro::Task<bool> restartCapture();  // false: a stop came first
    static QCoro::Task<> restartAfterChange(QPointer<RecordingController> self);
    void teardown();
    void releaseOwnership();
    void saveForSleep();
    void fail(const QString& text);
    // Sound only; `noModelFor`: the language this system has no speech model for.
    void markWithoutLiveText(const std::optional<QString>& noModelFor = std::nullopt);
    void resetScreenState();
    void resetForStart();
    // Screen (RecordingScreen.cpp)
    struct ScreenPick {
        ContentFilter filter;
        std::optional<QRect> region;
    };
    // The user's pick and range; none for sound only (the notice says why), or a cancelled start.
    QCoro::Task<std::optional<ScreenPick>> chooseScreen(bool& cancelled);
    QCoro::Task<> startScreen(ScreenPick pick, QString id);
    void checkWindow();
    void windowLooked(const std::optional<std::vector<WindowCover::Window>>& windows, double at);
    void stopWatchingWindow();
    // The screen video stands still while the sound does (a pause, a lost capture),
    // and goes on shifted by the sound that was not written.
    void holdScreen();
    void releaseScreen();
    // A failed start's screen recorder, stopped later.
    void dropScreen();

    // Stop
    // The stop, telling whether audio.m4a and meta.json were written; when not,
    // the sound waits in audio.pcm (or the record says "recording") and the next
    // launch finishes it.
    QCoro::Task<bool> stopAndFinish();

    // Tick
    // What a disk stop says instead when the recording could not be finished:
    // its sound is kept, not saved.
    struct Unfinished {
        QString diskNotice;
        QString body;
    };
    void watchWhilePaused(const std::vector<float>& samples);
    void autoStop(const QString& title, const QString& body,
                  const std::optional<Unfinished>& unfinished = std::nullopt);
    static QCoro::Task<> autoStopTask(QPointer<RecordingController> self, QString id, QString title, QString body,
                                      std::optional<Unfinished> unfinished);
    void startPump();
    void stopPump();

    // Recovery
    // A crashed recording's pauses and levels made to end with its sound.
    void closeAtEnd(SessionMeta& meta) const;
    void captureRecovered();
    void showCaptureLost(const QString& error);
    void cancelReconnect();
    static QCoro::Task<> reconnectLoop(QPointer<RecordingController> self, TaskHandle handle);

    // Marks
    void saveMarks(const QString& id);

    // Publishing: each setter changes nothing when the value is the same.
    void setPhase(Phase phase, const QString& text = {});
    void setElapsed(double seconds);
    void setLevel(float level);
    void setCurrent(std::optional<SessionMeta> meta);
    // One change to the recording's record, in memory and in its meta.json.
    void amendCurrent(const std::function<void(SessionMeta&)>& change);
    void setPaused(bool paused);
    // The running pause's point, lasting until now; `closing` makes it final.
    void notePause(bool closing);
    void appendLevel(const VoiceLevel& level);
    void closeLevelFile();
    void setErrorMessage(const std::optional<QString>& text);
    void setScreenNotice(const std::optional<QString>& text);
    void setMicNotice(const std::optional<QString>& text);
    void setTextNotice(const std::optional<QString>& text);
    void setDiskNotice(const std::optional<QString>& text);
    void setSilent(bool silent);
    void setResumeHint(bool hint);
    void setWithoutLiveText(bool without);
    void setNotice(std::optional<QString>& field, const std::optional<QString>& text);
    template <class T>
    void publish(T& field, const T& value, void (RecordingController::*changed)())
    {
        if (field == value)
            return;
        emit willChange();
        field = value;
        emit(this->*changed)();
    }
    void publishMarks();
    // A mark at that time of the running recording (moved on by a millisecond from one it would share it with).
    size_t placeMark(double time, const QString& note);

    SessionStore& store_;
    Notifier& notifier_;

    Phase phase_ = Phase::idle;
    QString preparingText_;
    double elapsed_ = 0;
    float level_ = 0;
    std::vector<TranscriptSegment> segments_;
    QString volatileText_;
    std::optional<SessionMeta> current_;
    std::optional<QString> errorMessage_;
    bool isSilent_ = false;
    std::optional<QString> screenNotice_;
    std::optional<QString> micNotice_;
    bool withoutLiveText_ = false;
    std::optional<QString> textNotice_;
    bool recordsScreen_ = false;
    QString screenSource_;
    QString screenScope_;
    bool screenStopped_ = false;
    std::vector<Mark> marks_;
    int slideCount_ = 0;
    std::optional<qint64> diskFree_;
    std::optional<QString> diskNotice_;
    bool screenHidden_ = false;
    bool paused_ = false;
    bool resumeHint_ = false;
    PauseWatch pauseWatch_;
    qint64 pausedSinceMs_ = 0;  // wall clock, ms since 1970
    double dropped_ = 0;  // seconds of sound dropped in this pause: the screen video's shift
    bool pauseOpen_ = false;  // the last pause point is this pause, its length not yet final
    SilenceMonitor silence_;
    MeetingEndWatch meetingEnd_;          // a fresh one per recording; keepRecording() switches it off
    std::optional<QString> meetingApp_;   // the app whose meeting is watched, kept for the recording
    std::optional<Clock::time_point> lastMeetingCheck_;  // none: the distant past
    bool meetingProbing_ = false;    // a look at the meeting app is under way
    bool windowLooking_ = false;     // a look at the window list is under way
    quint64 startGeneration_ = 0;    // one a recording: a look from an earlier one is dropped
    std::optional<int> meetingEndsIn_;
    Clock::time_point lastDrain_ = Clock::now();
    std::optional<Clock::time_point> lastDiskCheck_;  // none: the distant past
    bool stopping_ = false;
    bool stoppedForLowDisk_ = false;
    bool pickingScreen_ = false;
    bool startCancelled_ = false;
    bool captureLost_ = false;
    std::unique_ptr<TaskHandle> reconnectTask_;

    std::unique_ptr<class ScreenRecorder> screen_;
    std::optional<LiveSlides> slides_;       // of the screen being recorded
    QImage screenPreview_;
    double audioStart_ = 0;                  // host-clock seconds of the sound's first sample
    std::optional<double> screenHeldAt_;     // host clock: the screen video stands still since
    std::optional<double> lostAt_;           // host clock: the capture went down
    double lostSeconds_ = 0;                 // of sound not captured while the screen was held
    bool holdPaused_ = false;                // the hold took in a pause: its dropped sound counts
    std::optional<quint32> watchedWindow_;
    HiddenTracker hiddenTracker_;
    std::optional<Clock::time_point> lastWindowCheck_;  // none: the distant past
    std::optional<QCoro::Task<bool>> screenStopTask_;  // the disk guard's stop of the screen alone

    AudioCapture capture_;
    AudioCapture::Sources sources_{false, true, std::nullopt, std::nullopt};
    std::unique_ptr<Resampler> resampler_;
    std::vector<float> drainBuffer_;  // tick()'s, traded with the FIFO's storage
    std::unique_ptr<RawAudioWriter> writer_;
    std::vector<VoiceLevel> levels_;
    std::unique_ptr<AppendFile> levelFile_;  // levels.bin, appended sample by sample so a crash keeps them
    bool levelFileFailed_ = false;           // it could not be opened: the stop saves levels_ whole
    std::shared_ptr<SegmentAppender> appender_;
    std::shared_ptr<LiveTranscriber> transcriber_;
    // The capture runs from the start key on: what it took before audio.pcm and the transcriber were
    // ready waits here, so that the first words said after the key are kept and heard.
    SpeechBuffer heldSound_;                // for audio.pcm, not made yet
    std::vector<VoiceLevel> heldLevels_;    // their times on the held sound's time line
    SpeechBuffer heldForText_;              // for the transcriber, still starting
    bool holdingForText_ = false;
    QTimer pump_;
    std::unique_ptr<SleepInhibitor> activity_;
    std::unique_ptr<ScreenAwake> screenAwake_;  // from the screen's start to the stop
    std::optional<RecordingLock> owner_;  // held from the folder's creation until the record is saved ready

    bool marksUnsaved_ = false;   // the last save of marks.json did not take
    bool transcriptCut_ = false;  // the live transcriber gave up during this recording
    bool markAtStart_ = false;    // a mark asked for while the recording started: set at its start
};
