// What becomes of a recording the recorder has saved, the keep decision for a
// short one, the shorter chain after an import, and the jobs on a recording's
// video and speakers that these chains start.

#include "app/model/AppModel.h"

#include "ai/ProviderStore.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "services/Notifier.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isBlankOrPunctuation(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && !QChar::isPunct(c))
            return false;
    return true;
}

}  // namespace

bool AppModel::isAccidentalRecording(const std::vector<TranscriptSegment>& segments, const std::vector<Mark>& marks,
                                     bool liveTranscribed, double duration)
{
    if (!liveTranscribed || !(duration < 10) || !marks.empty())
        return false;  // a duration that is not a number fails the comparison
    for (const TranscriptSegment& segment : segments)
        if (!isBlankOrPunctuation(segment.text))
            return false;
    return true;
}

bool AppModel::isShortRecording(double duration) { return std::isfinite(duration) && duration < 60; }

bool AppModel::hasActiveProfile() const
{
    return providers().active().has_value();
}

bool AppModel::trashRecording(const SessionMeta& meta)
{
    try {
        store_.trash(meta.id);
        return true;
    } catch (const SessionStoreError& e) {
        if (e.which() == SessionStoreError::Case::noSuchRecording)
            return true;  // nothing left on disk to move
        // Said plainly: a recording that stays must not be announced as gone.
        AppLog::error(u"moving "_s + meta.id + u" to the trash failed: "_s + e.userText());
        notifier().post(tr("没能移到回收站"), tr("「%1」没能移到回收站（%2），还留在列表里。").arg(Notifier::name(meta.title), e.detail()),
                        meta.id, false, u"discarded"_s);
        return false;
    }
}

void AppModel::recordingFinished(const SessionMeta& meta)
{
    const QString id = meta.id;
    if (!SessionStore::isValidId(id))
        return;

    if (services_.live->takeDiscard(id)) {
        const bool gone = trashRecording(meta);
        reloadSessions();
        raiseRevision();
        setRoute(gone ? Route::record() : Route::session(id));
        return;
    }

    const bool live = meta.needsTranscript != true;
    // A recording the full disk stopped was announced as saved: it stays, whatever its length.
    if (!recorder_->stoppedForLowDisk()
        && isAccidentalRecording(store_.transcript(id), store_.marks(id), live, meta.duration)) {
        const bool gone = trashRecording(meta);
        reloadSessions();
        raiseRevision();
        if (!gone) {
            setRoute(Route::session(id));
            return;
        }
        setRoute(Route::record());
        const qint64 seconds = std::llround(meta.duration);  // halves away from zero
        notifier().post(tr("没有保存这次录制"),
                        tr("只录了 %1 秒，也没有说话的声音，像是误点了，已移到回收站。").arg(seconds), id, false,
                        u"discarded"_s);
        return;
    }

    const bool isShort = isShortRecording(meta.duration);
    if (isShort) {
        if (auto stored = store_.meta(id)) {
            stored->awaitingKeep = true;
            try {
                store_.save(*stored);
            } catch (const SessionStoreError&) {
                // Not marked as waiting; nothing further starts for it until the user asks.
            }
        }
    }
    refreshOutputs(id);
    reloadSessions();
    raiseRevision();
    setRoute(Route::session(id));
    if (store_.videoURL(id))
        startBlackBarCheck(id, false);
    // Decided from the event's meta, not the one read again above.
    if (meta.needsTranscript == true)
        startTranscription(id);
    else if (!isShort)
        continueAfterTranscript(id);
}

void AppModel::keepRecording(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return;
    auto meta = store_.meta(id);
    if (!meta || meta->awaitingKeep != true)
        return;
    meta->awaitingKeep.reset();
    try {
        store_.save(*meta);
    } catch (const SessionStoreError&) {
    }
    refreshOutputs(id);
    reloadSessions();
    raiseRevision();
    const auto again = store_.meta(id);
    if (again && again->needsTranscript == true)
        startTranscription(id);
    else
        continueAfterTranscript(id);
}

void AppModel::discardRecording(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return;
    if (const auto meta = store_.meta(id); meta && meta->awaitingKeep == true)
        deleteSession(id);
}

QCoro::Task<> AppModel::processImported(QString id)
{
    if (!SessionStore::isValidId(id))
        co_return;
    const QPointer<AppModel> self(this);
    if (store_.videoURL(id) && RecordingPrefs::captureSlides())
        extractSlides(id);  // runs beside the rest
    if (RecordingPrefs::findSpeakers() && !store_.transcript(id).empty()) {
        auto speakers = separateSpeakers(id, false);
        co_await std::move(speakers);
        if (!self)
            co_return;
    }
    if (store_.transcript(id).empty() || !hasActiveProfile())
        co_return;
    if (RecordingPrefs::autoSummarize()) {
        auto summary = writeSummary(id, SummaryTemplate::talk(), std::nullopt);
        co_await std::move(summary);
    } else if (RecordingPrefs::autoClean()) {
        startProofreading(id);
    }
}

// --- Slides from a recording's video --------------------------------------------------

void AppModel::extractSlides(const QString& id)
{
    if (!SessionStore::isValidId(id) || slideJobs_.contains(id) || recorder_->isRecording(id))
        return;
    const auto meta = store_.meta(id);
    if (!meta)
        return;
    const auto video = store_.videoURL(id);
    if (!video)
        return;
    setSlideJob(id, 0.0);
    slideTasks_.insert(id, TaskHandle());
    runSlideCollection(id, *video, *meta, meta->videoOffset.value_or(0));
}

QCoro::Task<> AppModel::runSlideCollection(QString id, QString video, SessionMeta meta, double offset)
{
    const QPointer<AppModel> self(this);
    const TaskHandle handle = slideTasks_.value(id);
    auto extracting = services_.screen->extractSlides(*this, id, video, offset,
                                                      [self, id](double fraction) {
                                                          if (self)
                                                              self->postSlideProgress(id, fraction);
                                                      });
    const ScreenService::SlideResult result = co_await std::move(extracting);
    if (!self || handle.isCancelled())
        co_return;  // the recording was deleted meanwhile
    slideExtractionFinished(id, result.count, result.failed, meta);
}

void AppModel::postSlideProgress(const QString& id, double fraction)
{
    // From any thread; the value crosses to the main thread on its own.
    QMetaObject::invokeMethod(
        this,
        [this, id, fraction] {
            // A late value must not bring back an entry that the finish removed.
            if (slideJobs_.contains(id) && fraction < 1)
                setSlideJob(id, fraction);
        },
        Qt::QueuedConnection);
}

void AppModel::slideExtractionFinished(const QString& id, int count, bool failed, const SessionMeta& meta)
{
    setSlideJob(id, std::nullopt);
    slideTasks_.remove(id);
    if (failed)
        return;
    slideCache_.clear();
    raiseRevision();
    refreshReportPage(id);
    if (count == 0)
        notifier().post(tr("没有找到幻灯片"), tr("「%1」的视频里画面一直在动，或者没有停稳的页面。").arg(Notifier::name(meta.title)), id,
                        false, u"slides"_s);
    else
        notifier().post(tr("幻灯片提取好了"), tr("「%1」找到 %2 张。").arg(Notifier::name(meta.title), QString::number(count)), id, false,
                        u"slides"_s);
}

// --- Black bars of a screen video -----------------------------------------------------

void AppModel::startBlackBarCheck(const QString& id, bool manual)
{
    if (!SessionStore::isValidId(id) || videoJobs_.contains(id) || recorder_->isRecording(id))
        return;
    const auto video = store_.videoURL(id);
    if (!video || QFileInfo(*video).suffix() != u"mp4"_s)
        return;
    setVideoJob(id, tr("正在检查视频有没有黑边…"));
    blackBarJob(id, manual);
}

QCoro::Task<> AppModel::blackBarJob(QString id, bool manual)
{
    const QPointer<AppModel> self(this);
    auto checking = services_.screen->checkBlackBars(*this, id, manual);
    co_await std::move(checking);
    if (self)
        self->setVideoJob(id, std::nullopt);
}

// --- Speakers -------------------------------------------------------------------------

QCoro::Task<> AppModel::separateSpeakers(QString id, bool manual)
{
    // Checked and entered in one step: a second start while one runs does nothing.
    if (!SessionStore::isValidId(id) || speakerJobs_.contains(id) || recorder_->isRecording(id)
        || !QFile::exists(store_.audioURL(id)))
        co_return;
    setError(ErrorMap::speakers, id, std::nullopt);
    setSpeakerJob(id, tr("正在区分说话人…"));
    const QPointer<AppModel> self(this);
    auto separating = services_.speakers->separate(*this, id, manual);
    co_await std::move(separating);
    if (self)
        self->setSpeakerJob(id, std::nullopt);
}
