// What the recording page, the sidebar and the menus ask of one recording: a web
// report, speakers again, and deleting it.

#include "app/model/AppModel.h"

#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

// Shows or builds a recording's web report, queues a new speaker split, and deletes a recording. A
// report request opens the page of a current report, or goes to a coroutine that obtains a client,
// checks the recording again and passes both to a second coroutine, which runs the report service.
// choosingClient_ guards the wait for the client and reportJobs_ the time after it, so a repeated
// request for the same id returns early. The coroutines test a QPointer after each wait, since the
// model may be gone by then.
void AppModel::generateReport(const QString& id, bool force, bool open)
{
    if (!SessionStore::isValidId(id))
        return;
    if (!force && currentReport(id)) {
        // The report of the current summary exists: only show it.
        if (open) {
            if (const auto page = writeReportPage(id))
                services_.desktop->open(*page);
        }
        return;
    }
    startReport(id, open);
}

// id is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<> AppModel::startReport(QString id, bool open)
{
    const QString choosing = u"report "_s + id;
    if (reportJobs_.contains(id) || jobs_.contains(id) || choosingClient_.contains(choosing))
        co_return;
    const QPointer<AppModel> self(this);
    choosingClient_.insert(choosing);
    auto making = makeClientAsync(std::nullopt);
    ClientChoice choice = co_await std::move(making);
    if (!self)
        co_return;
    // Cleared before any later exit, or this id could not request a report again.
    choosingClient_.remove(choosing);
    // Other code ran during the wait, so the recording may be gone or a job may have started.
    const auto meta = store_.meta(id);
    if (!meta || reportJobs_.contains(id) || jobs_.contains(id))
        co_return;
    if (!choice.client) {
        setError(ErrorMap::report, id, choice.error.isEmpty() ? std::nullopt : std::optional(choice.error));
        co_return;
    }
    if (store_.transcript(id).empty()) {
        setError(ErrorMap::report, id, tr("转写稿是空的，没有可整理的内容。"));
        co_return;
    }
    setError(ErrorMap::report, id, std::nullopt);
    const OutputLanguage language =
        OutputLanguages::from(meta->outputLanguage, RecordingPrefs::summaryLanguage());
    setReportJob(id, tr("正在连接 %1…").arg(choice.client->profile().name));
    reportJob(*meta, language, std::move(*choice.client), open);
}

QCoro::Task<> AppModel::reportJob(SessionMeta meta, OutputLanguage language, LLMClient client, bool open)
{
    const QPointer<AppModel> self(this);
    // This local copy keeps the service alive during the run even if the model is destroyed.
    const std::shared_ptr<ReportService> reports = services_.reports;
    auto building = reports->run(*this, meta, language, std::move(client), open);
    co_await std::move(building);
    if (self)
        self->setReportJob(meta.id, std::nullopt);
}

void AppModel::resplitSpeakers(const QString& id)
{
    // Runs from the event loop after the caller has returned, hence the copied id.
    QTimer::singleShot(0, this, [self = QPointer<AppModel>(this), id] {
        if (self)
            self->separateSpeakers(id, true);
    });
}

void AppModel::deleteSession(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return;
    if (slideTasks_.contains(id)) {
        // Slide work stops before the recording is moved, and stays cancelled even if trashing
        // fails.
        TaskHandle task = slideTasks_.take(id);  // a copy is the same handle
        task.cancel();
    }
    if (slideJobs_.contains(id))
        setSlideJob(id, std::nullopt);
    SessionMeta meta = store_.meta(id).value_or(SessionMeta());
    // Without stored meta the default one has no matching id, so it is set here.
    meta.id = id;
    if (!trashRecording(meta)) {
        // Still on disk and still listed: the notice said so, nothing is forgotten.
        reloadSessions();
        raiseRevision();
        return;
    }
    // Cached state is dropped only once trashing has succeeded.
    cleaners_.remove(id);
    speakerCache_.remove(id);
    setError(ErrorMap::speakers, id, std::nullopt);
    if (route_.sessionID() == id)
        setRoute(Route::record());
    reloadSessions();
    raiseRevision();
}
