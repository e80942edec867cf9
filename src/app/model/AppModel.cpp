#include "app/model/AppModel.h"
#include "base/Background.h"

#include "ai/LLMClient.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ProviderStore.h"
#include "app/model/QuitGuard.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "library/SessionStore.h"
#include "services/GlobalHotKey.h"
#include "services/Notifier.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "services/UpdateChecker.h"
#include "vocabulary/Vocabulary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Automation and demonstration switches, read once when the model is made.
namespace Switch {
const QString route = u"KestRoute"_s;
const QString importLink = u"KestImportLink"_s;
const QString askAll = u"KestAskAll"_s;
const QString import = u"KestImport"_s;
const QString localAIDownload = u"KestLocalAIDownload"_s;
const QString resetGuides = u"KestResetGuides"_s;
const QString rangeDemo = u"KestRangeDemo"_s;
const QString run = u"KestRun"_s;
const QString captionDemo = u"KestCaptionDemo"_s;
}  // namespace Switch

const HotKeyCombo& defaultCombo(AppModel::HotKeyRole role)
{
    switch (role) {
    case AppModel::HotKeyRole::record: return HotKeyCombo::defaultRecord;
    case AppModel::HotKeyRole::mark: return HotKeyCombo::defaultMark;
    case AppModel::HotKeyRole::pause: return HotKeyCombo::defaultPause;
    }
    return HotKeyCombo::defaultRecord;
}

bool isRunCommand(const QString& command)
{
    static const QStringList plain = {u"summary"_s, u"report"_s, u"speakers"_s, u"voices"_s, u"restore"_s};
    return plain.contains(command) || command.startsWith(u"retranscribe:"_s);
}

}  // namespace

QString AppModel::label(ErrorMap map)
{
    switch (map) {
    case ErrorMap::summary: return u"summary"_s;
    case ErrorMap::transcribe: return u"transcribe"_s;
    case ErrorMap::report: return u"report"_s;
    case ErrorMap::ask: return u"ask"_s;
    case ErrorMap::translate: return u"translate"_s;
    case ErrorMap::speakers: return u"speakers"_s;
    }
    return {};
}

AppModel& AppModel::shared()
{
    // Lives until the process ends; a static would be torn down after the application.
    static AppModel* model = new AppModel(SessionStore::shared(), AppServices::standard());
    return *model;
}

AppModel::AppModel(SessionStore& store, AppServices services, QObject* parent)
    : QObject(parent), store_(store), services_(std::move(services))
{
    askAll_ = services_.ask->makeAskAllState(*this);
    const QString root = dataRoot();
    replacementRules_ = ReplacementRules::load(ReplacementRules::fileURL(root));
    rulesVersion_ = 0;
    vocabulary_ = Vocabulary::load(Vocabulary::fileURL(root));
    vocabularyMeta_ = VocabularyMeta::load(VocabularyMeta::fileURL(root));
    recorder_ = services_.recorder ? services_.recorder : std::make_shared<Recorder>();
    voiceBook_ = VoiceBook::load(VoiceBook::fileURL(root));
    speakerRetry_.setSingleShot(true);
    connect(&speakerRetry_, &QTimer::timeout, this, [this] { writeUnsavedSpeakers(); });
    for (const HotKeyRole role : hotKeyRoles)
        hotKeys_[size_t(role)] = HotKeyCombo::stored(hotKeySettingsKey(role), defaultCombo(role));
    if (services_.readLibraryAside) {
        readLibraryAside();
    } else {
        sessions_ = store_.all();
        libraryLoaded_ = true;
    }
    ++revision_;
    applyStartupSwitches();
    subscribe();
}

AppModel::~AppModel()
{
    for (const QMetaObject::Connection& c : std::as_const(bag_))
        disconnect(c);
    // No report request outlives the model that asked for it.
    for (const CancelToken& cancel : std::as_const(reportCancels_))
        cancel.cancel();
}

QString AppModel::dataRoot() const { return QFileInfo(store_.root()).absolutePath(); }

Notifier& AppModel::notifier() { return services_.notifier ? *services_.notifier : Notifier::shared(); }

const ProviderStore& AppModel::providers() const
{
    return services_.providers ? *services_.providers : ProviderStore::shared();
}

void AppModel::applyStartupSwitches()
{
    Settings& settings = Settings::standard();
    const bool custom = AppPaths::isCustomRoot();

    if (const auto route = settings.string(Switch::route)) {
        if (*route == u"settings"_s)
            route_ = Route::settings();
        else if (*route == u"help"_s)
            route_ = Route::help();
        else if (*route == u"vocabulary"_s)
            route_ = Route::vocabulary();
        else if (*route == u"askall"_s)
            route_ = Route::askAll();
        else if (route->startsWith(u"series:"_s))
            route_ = Route::series(route->mid(7));
        else if (route->startsWith(u"session:"_s))
            route_ = Route::session(route->mid(8));
    }
    if (const auto text = settings.string(Switch::importLink); text && custom) {
        QTimer::singleShot(0, this, [this, text = *text] { enqueueLinks(services_.exchange->links(text)); });
    }
    if (const auto path = settings.string(Switch::askAll); path && custom) {
        QTimer::singleShot(2000, this, [this, path = *path] { runAskAllCheck(path); });
    }
    if (const auto list = settings.string(Switch::import); list && custom) {
        QList<QUrl> files;
        for (const QString& piece : list->split(u'|', Qt::SkipEmptyParts))
            files.append(QUrl::fromLocalFile(Paths::expandTilde(piece)));
        enqueueImports(files, false);
    }
    if (settings.boolValue(Switch::localAIDownload, false) && services_.chatModel)
        services_.chatModel->download();
    if (settings.boolValue(Switch::resetGuides, false))
        services_.guides->resetGuides();
    if (const auto path = settings.string(Switch::rangeDemo)) {
        QImageReader reader(*path);
        const QImage image = reader.read();
        if (!image.isNull())
            QTimer::singleShot(0, this, [this, image] { showRangeDemo(image); });
    }
    if (const auto id = route_.sessionID()) {
        const auto command = settings.string(Switch::run);
        if (command && isRunCommand(*command) && SessionStore::isValidId(*id) && store_.meta(*id))
            QTimer::singleShot(3000, this, [this, id = *id, command = *command] {
                services_.automation->runCommand(*this, id, command);
            });
    }
}

void AppModel::subscribe()
{
    Recorder* recorder = recorder_.get();
    bag_.append(connect(recorder, &Recorder::finished, this, &AppModel::recordingFinished));

    if (services_.chatServer)
        LLMClient::setLocalRuntime(services_.chatServer);

    // The local models wait while a recording runs; only a change of that is passed on.
    localServersHeld_ = recorder->isRecording();
    holdLocalServers(localServersHeld_);
    bag_.append(connect(recorder, &Recorder::phaseChanged, this, [this] {
        const bool now = recorder_->isRecording();
        if (!now)
            services_.recordPane->closeMarkPanel();
        if (now == localServersHeld_)
            return;
        localServersHeld_ = now;
        holdLocalServers(now);
    }));

    bag_.append(connect(recorder, &Recorder::willChange, this, &AppModel::willChange));

    cleanWhileRecording(recorder->segments());
    bag_.append(connect(recorder, &Recorder::segmentsChanged, this,
                        [this] { cleanWhileRecording(recorder_->segments()); }));

    services_.live->bindCaptionWindow(*recorder);
    services_.live->startMeetingCenter(*this);
    if (Settings::standard().boolValue(Switch::captionDemo, false))
        QTimer::singleShot(1000, this, [this] { services_.live->showCaptionDemo(*this); });

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        bag_.append(connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appDidBecomeActive();
        }));
    }

    // A thousand recordings take a tenth of a second: not before the window's first frame.
    QTimer::singleShot(0, this, [this] {
        whenLibraryLoaded([this] {
            QStringList ids;
            for (const SessionMeta& meta : std::as_const(sessions_))
                ids.append(meta.id);
            refreshOutputsInTurns(ids);
        });
    });
    repairVocabulary();

    bag_.append(connect(&Settings::standard().changes(), &SettingsChanges::changed, this, &AppModel::settingChanged));
    // The profiles live in the settings: any change may give the proofreader another client.
    bag_.append(connect(&Settings::standard().changes(), &SettingsChanges::changed, this, [this] {
        liveClient_.reset();
        ++liveClientAsked_;
    }));
}

void AppModel::setLocalServersHeld(bool held)
{
    if (services_.chatServer)
        services_.chatServer->setHold(held);
    if (services_.searchServer)
        services_.searchServer->setHold(held);
}

// --- Published state ------------------------------------------------------------------

void AppModel::reloadSessions()
{
    emit willChange();
    sessions_ = store_.all();
    const bool completes = !libraryLoaded_;
    libraryLoaded_ = true;
    emit sessionsChanged(sessions_);
    if (completes)
        libraryDone();
}

namespace {

// The first part fills a sidebar; the rest comes in one go, so the list is rebuilt twice, not once a row.
constexpr qsizetype firstLibraryPart = 40;

}  // namespace

void AppModel::readLibraryAside()
{
    // Its own handle on the same folder: the worker touches nothing of the model's.
    const SessionStore store(store_.root());
    const QPointer<AppModel> self(this);
    backgroundPool()->start([store, self] {
        const QStringList ids = store.ids();
        const auto deliver = [self](std::vector<SessionMeta> part, bool last) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, part = std::move(part), last]() mutable {
                    if (self)
                        self->takeLibraryPart(std::move(part), last);
                },
                Qt::QueuedConnection);
        };
        if (ids.size() > firstLibraryPart) {
            deliver(store.metas(ids.first(firstLibraryPart)), false);
            deliver(store.metas(ids.sliced(firstLibraryPart)), true);
        } else {
            deliver(store.metas(ids), true);
        }
    });
}

void AppModel::takeLibraryPart(std::vector<SessionMeta> part, bool last)
{
    if (libraryLoaded_)
        return;  // a whole reading came first
    emit willChange();
    sessions_.insert(sessions_.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    SessionStore::sortNewestFirst(sessions_);
    if (last)
        libraryLoaded_ = true;
    emit sessionsChanged(sessions_);
    if (last)
        libraryDone();
}

void AppModel::libraryDone()
{
    emit libraryLoadedChanged();
    for (const auto& then : std::exchange(afterLibrary_, {}))
        then();
}

void AppModel::firstFrameShown()
{
    if (services_.updates)
        services_.updates->checkIfDue();
}

void AppModel::whenLibraryLoaded(std::function<void()> then)
{
    if (libraryLoaded_)
        then();
    else
        afterLibrary_.push_back(std::move(then));
}

void AppModel::setRoute(const Route& route) { publish(route_, route, &AppModel::routeChanged); }

void AppModel::setPendingDelete(const std::optional<SessionMeta>& meta)
{
    publish(pendingDelete_, meta, &AppModel::pendingDeleteChanged);
}

void AppModel::publishHotKey(HotKeyRole role, const HotKeyCombo& combo)
{
    emit willChange();
    hotKeys_[size_t(role)] = combo;
    emit hotKeysChanged();
}

void AppModel::setRegistration(HotKeyRole role, std::unique_ptr<GlobalHotKey> registration)
{
    registrations_[size_t(role)] = std::move(registration);
}

void AppModel::setJob(const QString& key, const std::optional<SummaryJob>& job)
{
    setEntry(jobs_, key, job, &AppModel::jobsChanged, "jobs"_L1);
}

void AppModel::setReportJob(const QString& id, const std::optional<QString>& status)
{
    setEntry(reportJobs_, id, status, &AppModel::reportJobsChanged, "reportJobs"_L1);
}

void AppModel::setAskJob(const QString& key, const std::optional<SummaryJob>& job)
{
    setEntry(askJobs_, key, job, &AppModel::askJobsChanged, "askJobs"_L1);
}

void AppModel::setSlideJob(const QString& id, const std::optional<double>& fraction)
{
    setEntry(slideJobs_, id, fraction, &AppModel::slideJobsChanged, "slideJobs"_L1);
}

void AppModel::setSpeakerJob(const QString& id, const std::optional<QString>& status)
{
    setEntry(speakerJobs_, id, status, &AppModel::speakerJobsChanged, "speakerJobs"_L1);
}

void AppModel::setTranslateJob(const QString& id, const std::optional<double>& fraction)
{
    setEntry(translateJobs_, id, fraction, &AppModel::translateJobsChanged, "translateJobs"_L1);
}

void AppModel::setVideoJob(const QString& id, const std::optional<QString>& status)
{
    setEntry(videoJobs_, id, status, &AppModel::videoJobsChanged, "videoJobs"_L1);
}

void AppModel::logJob(QLatin1StringView name, const QString& key, const std::optional<QString>& startedWith)
{
    // A trace of what ran when, for a user's report; job maps are not error maps.
    if (!startedWith)
        AppLog::info(u"job "_s + key + u" in "_s + name + u" ended"_s);
    else if (startedWith->isEmpty())
        AppLog::info(u"job "_s + key + u" in "_s + name + u" started"_s);
    else
        AppLog::info(u"job "_s + key + u" in "_s + name + u" started: "_s + *startedWith);
}

const QMap<QString, QString>& AppModel::errors(ErrorMap map) const { return errors_[size_t(map)]; }

QMap<QString, QString>& AppModel::errorMap(ErrorMap map) { return errors_[size_t(map)]; }

void AppModel::setErrors(ErrorMap map, const QMap<QString, QString>& errors)
{
    QMap<QString, QString>& field = errorMap(map);
    const QMap<QString, QString> old = field;
    emit willChange();
    field = errors;
    AppLog::logErrorChanges(field, old, label(map));
    emit errorsChanged(map);
}

void AppModel::setFailure(FailedJob job, const QString& id, const QString& text)
{
    QMap<QString, QString> next = errors(ErrorMap::summary);
    next.insert(id, text);
    failedJobs_.insert(id, job);
    setErrors(ErrorMap::summary, next);
}

std::optional<AppModel::FailedJob> AppModel::failedJob(const QString& id) const
{
    const auto it = failedJobs_.constFind(id);
    if (it == failedJobs_.constEnd() || !summaryErrors().contains(id))
        return std::nullopt;
    return *it;
}

void AppModel::setError(ErrorMap map, const QString& key, const std::optional<QString>& text)
{
    if (map == ErrorMap::summary)
        failedJobs_.remove(key);
    QMap<QString, QString> next = errors(map);
    if (text)
        next.insert(key, *text);
    else
        next.remove(key);
    setErrors(map, next);
}

void AppModel::setTranslationDownload(const std::optional<TranslationDownload>& download)
{
    publish(translationDownload_, download, &AppModel::translationDownloadChanged);
}

void AppModel::setImports(const ImportQueue& queue) { publish(imports_, queue, &AppModel::importsChanged); }

void AppModel::setPendingSeek(const std::optional<SeekRequest>& request)
{
    publish(pendingSeek_, request, &AppModel::pendingSeekChanged);
}

void AppModel::setPendingFind(const std::optional<FindRequest>& request)
{
    publish(pendingFind_, request, &AppModel::pendingFindChanged);
}

void AppModel::raiseRevision()
{
    emit willChange();
    ++revision_;
    emit revisionChanged(revision_);
}

void AppModel::setVoiceBook(const std::vector<VoiceProfile>& book)
{
    publish(voiceBook_, book, &AppModel::voiceBookChanged);
}

void AppModel::setNotesError(const std::optional<QString>& text)
{
    publish(notesError_, text, &AppModel::notesErrorChanged);
}

// --- Whole-state queries --------------------------------------------------------------

std::optional<SessionMeta> AppModel::meta(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    if (const auto current = recorder_->current(); current && current->id == *id)
        return current;
    for (const SessionMeta& m : sessions_)
        if (m.id == *id)
            return m;
    if (!SessionStore::isValidId(*id))
        return std::nullopt;
    return store_.meta(*id);
}

void AppModel::openSession(const QString& id, double seconds)
{
    setPendingSeek(SeekRequest{id, seconds});
    setRoute(Route::session(id));
}

std::optional<QString> AppModel::quitWarning() const
{
    return QuitGuard::message(recorder_->phase() == Recorder::Phase::finishing, reportJobs_.size(),
                              jobs_.size() + askJobs_.size(), slideJobs_.size());
}

// --- Progress of the language-model jobs ----------------------------------------------

std::function<void(const SummaryProgress&)> AppModel::summaryProgressHandler(const QString& id)
{
    return [self = QPointer<AppModel>(this), id](const SummaryProgress& progress) {
        if (!self || !self->jobs_.contains(id))
            return;  // cancelled or ended meanwhile
        SummaryJob job = self->jobs_.value(id);
        job.status = summaryStatusText(progress);
        self->setJob(id, job);
    };
}

std::function<void(const QString&)> AppModel::summaryTextHandler(const QString& id)
{
    return [self = QPointer<AppModel>(this), id](const QString& text) {
        if (!self || !self->jobs_.contains(id))
            return;
        SummaryJob job = self->jobs_.value(id);
        job.text = text;
        self->setJob(id, job);
    };
}

std::function<void(const ReportProgress&)> AppModel::reportProgressHandler(const QString& id)
{
    // A report that ended must stay ended: a late report would otherwise block the
    // next run and the quit warning for good.
    return [self = QPointer<AppModel>(this), id](const ReportProgress& progress) {
        if (!self || !self->reportJobs_.contains(id))
            return;
        self->setReportJob(id, reportStatusText(progress));
    };
}
