#include "meetings/MeetingCenter.h"

#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "meetings/MeetingCard.h"
#include "platform/audio/DesktopApps.h"
#include "platform/audio/SoundServer.h"
#include "platform/windows/WindowList.h"
#include "recording/AppAudio.h"
#include "recording/RecordingController.h"
#include "services/RecordingPrefs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>

#include <mutex>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

const QString demoKey = u"KestMeetingDemo"_s;
const QString demoNearKey = u"KestMeetingDemoNear"_s;

QCoro::Task<> stopRecorder(std::shared_ptr<RecordingController> recorder)
{
    co_await recorder->stop();
}

// The largest visible ordinary window of a running app with this desktop id.
std::optional<QRect> windowOfApp(const QString& desktopID)
{
    const auto list = WindowList().windows();
    if (!list)
        return std::nullopt;
    const auto catalog = DesktopApps::Catalog::current();
    std::optional<QRect> best;
    for (const WindowInfo& w : *list) {
        if (!w.onScreen || w.layer != 0 || w.pid <= 0)
            continue;
        const auto path = catalog->appPathOfProcess(w.pid);
        const DesktopApps::Entry* entry = path ? catalog->byPath(*path) : nullptr;
        if (!entry || entry->id != desktopID)
            continue;
        if (!best || qint64(w.frame.width()) * w.frame.height() > qint64(best->width()) * best->height())
            best = w.frame;
    }
    return best;
}

}  // namespace

// Held by the watcher on the sound server's thread: a notice reaches the center
// only while it lives, and the center waits for a notice in flight before it goes.
struct MeetingCenter::Wake {
    std::mutex lock;
    MeetingCenter* center = nullptr;
    int watch = 0;
};

MeetingCenter& MeetingCenter::shared()
{
    static auto* center = new MeetingCenter(RecordingController::shared(), MeetingCard::shared());
    return *center;
}

MeetingCenter::MeetingCenter(std::shared_ptr<RecordingController> recorder, MeetingCard& card, QObject* parent)
    : QObject(parent), recorder_(std::move(recorder)), card_(card)
{
    timer_.setInterval(2000);
    connect(&timer_, &QTimer::timeout, this, &MeetingCenter::tick);
}

MeetingCenter::~MeetingCenter()
{
    for (const auto& c : std::as_const(bag_))
        disconnect(c);
    if (wake_) {
        std::lock_guard hold(wake_->lock);
        wake_->center = nullptr;
        SoundServer::shared().unwatch(wake_->watch);
    }
}

void MeetingCenter::start(AppModel& model)
{
    model_ = &model;
    timer_.start();  // the first tick 2 s after the start
    for (const auto& c : std::as_const(bag_))
        disconnect(c);
    bag_.clear();
    lastCountdown_ = recorder_->meetingEndsIn();
    bag_ << connect(recorder_.get(), &RecordingController::meetingEndsInChanged, this,
                    &MeetingCenter::countdownChanged);
    bag_ << connect(recorder_.get(), &Recorder::phaseChanged, this, [this] {
        if (recorder_->phase() == Recorder::Phase::idle && card_.isShowingEnding())
            card_.hide();
    });
    bag_ << connect(&Settings::standard().changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == RecordingPrefs::Keys::meetingAction)
            resume();
    });
    if (!wake_) {
        wake_ = std::make_shared<Wake>();
        wake_->center = this;
        const std::weak_ptr<Wake> weak = wake_;
        wake_->watch = SoundServer::shared().watch([weak](SoundServer::Change change, quint32, bool) {
            const auto w = weak.lock();
            if (!w || change == SoundServer::Change::devices)
                return;
            std::lock_guard hold(w->lock);
            if (w->center)
                QMetaObject::invokeMethod(w->center, &MeetingCenter::resume, Qt::QueuedConnection);
        });
    }
    if (const auto which = Settings::standard().string(demoKey)) {
        card_.capturable = true;
        QTimer::singleShot(1000, this, [this, which = *which] { showDemo(which); });
    }
}

void MeetingCenter::resume()
{
    if (model_ && !timer_.isActive())
        timer_.start();
}

void MeetingCenter::tick()
{
    const MeetingAction action = RecordingPrefs::meetingAction();
    if (action == MeetingAction::off || !model_) {
        timer_.stop();
        return;
    }
    if (looking_)
        return;
    // The sound server's and the window list's answers take their time on a busy machine: asked
    // off this thread, one look at a time, and decided here with the time they were taken at.
    looking_ = true;
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;  // lives to the end of the process: a look may end during exit
        made->setMaxThreadCount(1);
        return made;
    }();
    const QPointer<MeetingCenter> self(this);
    pool->start([self] {
        QSet<QString> inputApps = AppAudio::appsWithInput();
        QList<MeetingScan::Meeting> meetings = MeetingScan::scan(inputApps);
        const double at = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, inputApps = std::move(inputApps), meetings = std::move(meetings), at] {
                if (!self)
                    return;
                self->looking_ = false;
                self->decide(inputApps, meetings, at);
            },
            Qt::QueuedConnection);
    });
}

void MeetingCenter::decide(const QSet<QString>& inputApps, const QList<MeetingScan::Meeting>& meetings, double now)
{
    const MeetingAction action = RecordingPrefs::meetingAction();
    if (action == MeetingAction::off || !model_)
        return;
    // Every meeting is an app taking input: until a stream comes, there is nothing to scan.
    // This pass still steps the detector, which forgets what it saw.
    if (inputApps.isEmpty())
        timer_.stop();
    QSet<QString> seen;
    for (const MeetingScan::Meeting& m : meetings)
        seen.insert(m.key());
    const auto key = detector_.step(seen, inputApps, recorder_->phase() != Recorder::Phase::idle, now);
    if (!key)
        return;
    const auto it = std::find_if(meetings.begin(), meetings.end(),
                                 [&](const MeetingScan::Meeting& m) { return m.key() == *key; });
    if (it == meetings.end())
        return;
    AppLog::info(u"meeting noticed: "_s + it->name + u" ("_s + it->bundleID.value_or(u"?"_s) + u"), "_s
                 + MeetingActions::rawValue(action));
    act(*it, action);
}

void MeetingCenter::act(const MeetingScan::Meeting& meeting, MeetingAction action)
{
    if (action == MeetingAction::record) {
        recordAtOnce(meeting);
        return;
    }
    const QPointer<MeetingCenter> self(this);
    card_.showAsk(
        meeting.name, meeting.window,
        [self, meeting] {
            if (self && self->model_)
                self->model_->startRecording(meeting, false);
        },
        [name = meeting.name] { AppLog::info(u"meeting not recorded: "_s + name); });
}

void MeetingCenter::recordAtOnce(const MeetingScan::Meeting& meeting)
{
    const bool wasIdle = recorder_->phase() == Recorder::Phase::idle;
    model_->startRecording(meeting, true);
    auto recording = std::make_shared<AutoRecording>();
    autoRecordings_.removeIf([](const std::weak_ptr<AutoRecording>& r) { return r.expired(); });
    autoRecordings_.append(recording);
    // The record comes once the start has made the folder; the card's choice
    // waits for it, so a press during the start is not lost.
    if (wasIdle) {
        auto bind = std::make_shared<QMetaObject::Connection>();
        auto ended = std::make_shared<QMetaObject::Connection>();
        // Held by the binding itself: the card's press may be over before the record comes.
        *bind = connect(recorder_.get(), &RecordingController::currentChanged, this, [this, r = recording, bind, ended] {
            const auto current = recorder_->current();
            if (!current)
                return;
            disconnect(*bind);
            disconnect(*ended);
            r->id = current->id;
            if (r->refused)
                refuse(r);
        });
        // A start that failed makes no record: nothing is bound to a later one.
        *ended = connect(recorder_.get(), &Recorder::phaseChanged, this, [this, bind, ended] {
            if (recorder_->phase() == Recorder::Phase::idle && !recorder_->current()) {
                disconnect(*bind);
                disconnect(*ended);
            }
        });
    }
    const QPointer<MeetingCenter> self(this);
    card_.showRecording(meeting.name, ScreenModes::isOn(RecordingPrefs::screenMode()), meeting.window,
                        [self, recording] {
                            if (!self)
                                return;
                            recording->refused = true;
                            self->refuse(recording);
                        });
}

void MeetingCenter::refuse(const std::shared_ptr<AutoRecording>& recording)
{
    if (!recording->id) {
        AppLog::info(u"automatic meeting recording refused while it starts"_s);
        return;  // done when the record comes
    }
    const QString id = *recording->id;
    AppLog::info(u"automatic meeting recording refused: "_s + id);
    if (recording->finished) {
        // The after-recording chain has had it already: it goes to the Trash now.
        if (model_)
            model_->deleteSession(id);
        return;
    }
    discardID_ = id;
    const auto current = recorder_->current();
    if (!current || current->id != id)
        return;  // already stopping or stopped: the after-recording handler takes it
    if (recorder_->phase() == Recorder::Phase::recording) {
        stopRecorder(recorder_);
        return;
    }
    // Still starting: stopped as soon as it records.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(recorder_.get(), &Recorder::phaseChanged, this, [this, id, waiting] {
        const auto now = recorder_->current();
        if (recorder_->phase() == Recorder::Phase::recording && now && now->id == id) {
            disconnect(*waiting);
            stopRecorder(recorder_);
        } else if (!now || now->id != id) {
            disconnect(*waiting);
        }
    });
}

bool MeetingCenter::consumeDiscard(const QString& id)
{
    for (const auto& weak : std::as_const(autoRecordings_)) {
        if (const auto r = weak.lock(); r && r->id == id)
            r->finished = true;
    }
    if (discardID_ != id)
        return false;
    discardID_.reset();
    return true;
}

void MeetingCenter::countdownChanged()
{
    const std::optional<int> left = recorder_->meetingEndsIn();
    if (left == lastCountdown_)
        return;
    lastCountdown_ = left;
    if (!left) {
        if (card_.isShowingEnding())
            card_.hide();
        return;
    }
    // The keep button acts for the recording that was counting down, not a later one.
    const auto current = recorder_->current();
    const std::optional<QString> id = current ? std::optional(current->id) : std::nullopt;
    const QPointer<MeetingCenter> self(this);
    card_.showEnding(recorder_->recordedAppName().value_or(QString()), *left, [self, id] {
        if (!self)
            return;
        const auto now = self->recorder_->current();
        if (id && now && now->id == *id)
            self->recorder_->keepRecording();
        else
            AppLog::info(u"keep recording pressed after the recording ended"_s);
    });
}

void MeetingCenter::showDemo(const QString& which)
{
    if (which == u"recording"_s) {
        card_.showRecording(u"Zoom"_s, true, std::nullopt, [] {});
    } else if (which == u"ending"_s) {
        card_.showEnding(u"Zoom"_s, 12, [] {});
    } else {
        std::optional<QRect> window;
        if (const auto near = Settings::standard().string(demoNearKey))
            window = windowOfApp(*near);
        card_.showAsk(u"Google Meet"_s, window, [] {}, [] {});
    }
}
