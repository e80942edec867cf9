#include "recording/SoundChecker.h"

#include "base/Settings.h"
#include "platform/audio/SoundServer.h"
#include "recording/AppAudio.h"
#include "recording/InputDevices.h"
#include "recording/MicChoice.h"
#include "recording/RecordingController.h"
#include "services/RecordingPrefs.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr int tickMs = 100;
constexpr double tickSeconds = 0.1;  // the meters step by this, not by the measured interval

bool applicationActive()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return !app || app->applicationState() == Qt::ApplicationActive;
}

}  // namespace

SoundChecker& SoundChecker::shared()
{
    static SoundChecker* checker = [] {
        const auto recorder = RecordingController::shared();
        auto* c = new SoundChecker(*recorder);
        recorder->stopSoundCheck = [c] { c->stop(); };
        return c;
    }();
    return *checker;
}

SoundChecker::SoundChecker(Recorder& recorder, QObject* parent) : QObject(parent), recorder_(recorder)
{
    startedAt_ = now();
    timer_.setInterval(tickMs);
    connect(&timer_, &QTimer::timeout, this, &SoundChecker::tick);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &SoundChecker::reconsider);
    recorderIdle_ = recorder.phase() == Recorder::Phase::idle;
    connect(&recorder, &Recorder::phaseChanged, this, [this] {
        recorderIdle_ = recorder_.phase() == Recorder::Phase::idle;
        reconsider();
    });
}

SoundChecker::~SoundChecker()
{
    timer_.stop();
    capture_.unwatchDevices();
    capture_.stop();
}

template <class T>
void SoundChecker::publish(T& field, const T& value)
{
    if (field == value)
        return;
    emit willChange();
    field = value;
    emit changed();
}

double SoundChecker::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SoundChecker::runLength()
{
    if (!runLength_) {
        const double stored = RecordingPrefs::standard().doubleValue(runLengthKey, 0);
        runLength_ = stored > 0 ? stored : SoundCheck::defaultSeconds;
    }
    return *runLength_;
}

bool SoundChecker::heardSystem() { return RecordingPrefs::standard().boolValue(heardSystemKey, false); }

void SoundChecker::setMainWindow(QWindow* window)
{
    if (mainWindow_ == window)
        return;
    if (mainWindow_) {
        mainWindow_->removeEventFilter(this);
        disconnect(mainWindow_, nullptr, this, nullptr);
    }
    mainWindow_ = window;
    if (window) {
        window->installEventFilter(this);
        connect(window, &QWindow::visibilityChanged, this, &SoundChecker::reconsider);
        connect(window, &QWindow::windowStateChanged, this, &SoundChecker::reconsider);
    }
    reconsider();
}

bool SoundChecker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mainWindow_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Close || type == QEvent::Expose || type == QEvent::Hide)
            QMetaObject::invokeMethod(this, &SoundChecker::reconsider, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

bool SoundChecker::windowInView() const
{
    if (!mainWindow_)
        return true;
    // Exposed: some of it is on screen, not covered whole nor on another desktop.
    return mainWindow_->isVisible() && mainWindow_->visibility() != QWindow::Minimized && mainWindow_->isExposed();
}

void SoundChecker::reconsider()
{
    const bool mayRun = visible_ && !guideShowing_ && recorderIdle_ && !expired_ && setup_ && applicationActive()
                        && windowInView();
    if (!mayRun) {
        stop();
        if (watchingDevices_) {
            watchingDevices_ = false;
            capture_.unwatchDevices();
        }
        return;
    }
    if (!watchingDevices_) {
        watchingDevices_ = true;
        const QPointer<SoundChecker> self(this);
        capture_.watchDevices([self] {
            if (self)
                self->devicesChanged();
        });
    }
    Sources wanted = *setup_;
    wanted.microphone = setup_->microphone && micAllowed_;
    if ((running_ && active_ == wanted) || opening_ == wanted)
        return;
    if (!running_ && failedFor_ == wanted)
        return;  // not tried again until something changes
    if (!running_)
        startedAt_ = now();
    start(wanted);
}

void SoundChecker::start(const Sources& sources)
{
    stop();
    mic_ = SoundMeter{};
    system_ = SoundMeter{};
    publish(micNote_, std::optional<SoundCheck::Note>());
    publish(systemNote_, std::optional<SoundCheck::Note>());
    publish(failure_, std::optional<QString>());
    if (!sources.systemAudio && !sources.microphone) {
        refreshNotes();
        return;
    }
    opening_ = sources;
    open(QPointer<SoundChecker>(this), sources);
}

QCoro::Task<> SoundChecker::open(QPointer<SoundChecker> self, Sources sources)
{
    std::optional<QString> failure;
    bool started = false;
    try {
        auto starting = self->capture_.start(sources, true);
        started = co_await std::move(starting);
    } catch (const CaptureError& e) {
        failure = e.userText();
    }
    // A stop or another start came first when it did not start.
    if (!self || (!started && !failure))
        co_return;
    self->opening_.reset();
    if (failure) {
        self->publish(self->failure_, failure);
        self->failedFor_ = sources;
        co_return;
    }
    self->didStart(sources);
}

void SoundChecker::didStart(const Sources& sources)
{
    failedFor_.reset();
    active_ = sources;
    publish(running_, true);
    lastCallbacks_ = -1;
    refreshAppOpen();
    refreshEcho();
    timer_.start();
}

void SoundChecker::tick()
{
    if (!running_)
        return;
    if (SoundCheck::isExpired(startedAt_, now(), runLength())) {
        publish(expired_, true);
        stop();
        return;
    }
    const AudioCapture::SourceLevels levels = capture_.sourceLevels();
    const bool arrived = levels.callbacks != lastCallbacks_;  // a stalled device reads as silence
    lastCallbacks_ = levels.callbacks;
    mic_.update(arrived ? levels.mic : 0, tickSeconds);
    system_.update(arrived ? levels.system : 0, tickSeconds);
    const float micLevel = arrived ? levels.mic : 0;
    const float systemLevel = arrived ? levels.system : 0;
    if (micLevel != micLevel_ || systemLevel != systemLevel_) {
        emit willChange();
        micLevel_ = micLevel;
        systemLevel_ = systemLevel;
        emit levelsChanged();
    }
    if (system_.heard && !heardSystem())
        RecordingPrefs::standard().set(heardSystemKey, true);
    ticks_ = (ticks_ + 1) % 10;
    if (ticks_ == 0)
        refreshAppOpen();
    refreshNotes();
}

void SoundChecker::refreshNotes()
{
    if (!setup_)
        return;
    const std::optional<SoundCheck::Note> system =
        setup_->systemAudio ? SoundCheck::systemNote(system_, AppAudio::appName(setup_->app), appOpen_, heardSystem())
                            : std::nullopt;
    const std::optional<SoundCheck::Note> mic =
        setup_->microphone ? SoundCheck::micNote(mic_, micAllowed_) : std::nullopt;
    publish(systemNote_, system);
    publish(micNote_, mic);
}

void SoundChecker::refreshAppOpen()
{
    if (!active_ || !active_->app) {
        appOpen_ = true;
        return;
    }
    appOpen_ = false;
    for (const AppAudio::App& app : AppAudio::runningApps()) {
        if (app.path == *active_->app) {
            appOpen_ = true;
            break;
        }
    }
}

bool SoundChecker::speakersBuiltIn()
{
    try {
        SoundServer& server = SoundServer::shared();
        const auto sink = server.sink(server.info().defaultSink);
        if (!sink || InputDevices::transport(sink->bus, sink->formFactor) != InputDevice::Transport::builtIn)
            return false;
        return !sink->activePortIsHeadphones;
    } catch (const SoundServerError&) {
        return false;
    }
}

void SoundChecker::refreshEcho()
{
    if (!active_) {
        publish(echo_, false);
        return;
    }
    const auto device = MicChoice::device(active_->micUID, InputDevices::all(), InputDevices::defaultUID());
    const bool micBuiltIn = device && device->transport == InputDevice::Transport::builtIn;
    publish(echo_, SoundCheck::echoRisk(active_->systemAudio, active_->microphone, speakersBuiltIn(), micBuiltIn));
}

void SoundChecker::devicesChanged()
{
    if (!running_ || !active_) {
        if (failedFor_) {
            failedFor_.reset();  // a new device may mend a failed start
            reconsider();
        }
        return;
    }
    refreshEcho();
    if (capture_.needsRestart(*active_))
        start(*active_);  // the clock runs on
}

void SoundChecker::stop()
{
    timer_.stop();
    opening_.reset();
    capture_.stop();  // a start under way too
    if (!running_)
        return;
    emit willChange();
    running_ = false;
    active_.reset();
    micLevel_ = 0;
    systemLevel_ = 0;
    emit changed();
    emit levelsChanged();
}

void SoundChecker::show(const Sources& sources)
{
    if (!setup_ || *setup_ != sources)
        startedAt_ = now();
    if (setup_ == sources && visible_) {
        reconsider();
        return;
    }
    publish(setup_, std::optional(sources));
    publish(expired_, false);
    failedFor_.reset();
    visible_ = true;
    reconsider();
}

void SoundChecker::hide()
{
    visible_ = false;
    reconsider();
}

void SoundChecker::restart()
{
    startedAt_ = now();
    publish(expired_, false);
    reconsider();
}

void SoundChecker::setGuideShowing(bool showing)
{
    if (showing == guideShowing_)
        return;
    guideShowing_ = showing;
    reconsider();
}
