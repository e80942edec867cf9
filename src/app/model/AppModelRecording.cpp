// Starting and stopping a recording from the user's gestures and a detected
// meeting, with the setup saved in the settings, and the hooks that follow the
// recorder while it records.

#include "app/model/AppModel.h"

#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "services/UpdateChecker.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> stopRecorder(std::shared_ptr<Recorder> recorder)
{
    auto stopping = recorder->stop();
    co_await std::move(stopping);
}

// A meeting recording: no pending outline is written for it.
QCoro::Task<> startMeetingRecording(QPointer<AppModel> model, std::shared_ptr<Recorder> recorder, QString app,
                                    ScreenMode screen, QString title)
{
    auto starting = recorder->start(RecordingKind::online, true, app, screen, RecordingPrefs::locale(), title);
    co_await std::move(starting);
    if (!model)
        co_return;
    model->reloadSessions();
    model->raiseRevision();
}

}  // namespace

void AppModel::toggleRecording()
{
    switch (recorder_->phase()) {
    case Recorder::Phase::idle: startRecordingFromSetup(); break;
    case Recorder::Phase::recording: stopRecording(); break;
    case Recorder::Phase::preparing:
    case Recorder::Phase::finishing: break;  // the recorder is busy with the last gesture
    }
}

void AppModel::startRecordingFromSetup()
{
    const RecordingKind kind = RecordingPrefs::kind();
    // On the next turn, out of the gesture's own handler: the recorder takes the sound first,
    // then the record page is built (a second or more on a busy machine).
    QTimer::singleShot(0, this, [self = QPointer<AppModel>(this), kind] {
        if (!self)
            return;
        self->beginRecording(kind);
        self->setRoute(Route::record());
    });
}

QCoro::Task<> AppModel::beginRecording(RecordingKind kind)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<Recorder> recorder = recorder_;  // outlives a model gone meanwhile
    auto starting = recorder->start(kind, RecordingPrefs::onlineIncludesMic(), RecordingPrefs::audioApp(),
                                    RecordingPrefs::screenMode(), RecordingPrefs::locale(), std::nullopt);
    co_await std::move(starting);
    if (!self)
        co_return;
    if (const auto current = recorder_->current()) {
        // An outline written before the start belongs to this recording; when
        // nothing started it waits for the next one.
        const QString outline = RecordingPrefs::pendingOutline().value_or(QString());
        if (!outline.isEmpty()) {
            store_.saveOutline(outline, current->id);
            RecordingPrefs::setPendingOutline(QString());
        }
    }
    reloadSessions();
    raiseRevision();
}

void AppModel::stopRecording()
{
    // The recorder's finished event starts the chain.
    stopRecorder(recorder_);
}

void AppModel::startRecording(const MeetingScan::Meeting& meeting, bool quick)
{
    if (recorder_->phase() != Recorder::Phase::idle)
        return;
    const ScreenMode screen = quick ? ScreenMode::off : RecordingPrefs::screenMode();
    const QString title = tr("%1 会议").arg(meeting.name);
    QTimer::singleShot(0, this, [self = QPointer<AppModel>(this), recorder = recorder_, app = meeting.app, screen,
                                 title] {
        startMeetingRecording(self, recorder, app, screen, title);
        if (self)
            self->setRoute(Route::record());
    });
}

void AppModel::holdLocalServers(bool recording)
{
    // Chat server first, then the search server, on the main thread's next turn.
    QTimer::singleShot(0, this, [this, recording] { setLocalServersHeld(recording); });
}

void AppModel::appDidBecomeActive()
{
    if (services_.updates)
        QTimer::singleShot(0, services_.updates, [updates = services_.updates] { updates->checkIfDue(); });
}
