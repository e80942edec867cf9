/*
 * Runs the slow video jobs on a small low-priority pool and comes back to the model through
 * coroutines. Each job copies what it needs out of the model before it suspends, so the worker
 * never touches the model itself. After a wait the model may be gone, so it is used again only
 * behind a check.
 */
#include "slides/SlideJobs.h"

#include "app/model/AppModel.h"
#include "base/Background.h"
#include "base/TextTrim.h"
#include "core/AppLog.h"
#include "platform/media/MediaError.h"
#include "slides/BlackBars.h"
#include "slides/SlideExtraction.h"
#include "slides/SlideThumbnails.h"

#include <QPointer>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// Utility work: below the app's other threads, one run at a time per kind.
QThreadPool& utilityPool()
{
    // Never deleted, because a QThreadPool's destructor waits for its running jobs and would hold
    // up the exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pool;
}

}  // namespace

QCoro::Task<ScreenService::SlideResult> SlideJobs::extractSlides(AppModel& model, QString id, QString video,
                                                                 double offset, std::function<void(double)> progress)
{
    // Taken before the wait and copied into the worker, which asks this handle for cancellation
    // while frames are read.
    const TaskHandle task = model.slideTasks().value(id);
    const SessionStore store = model.store();
    auto work = inBackground(
        [=] {
            return SlideExtraction::extract(video, id, offset, store, progress,
                                            [task] { return task.isCancelled(); });
        },
        &utilityPool());
    const std::optional<int> count = co_await std::move(work);
    if (count)
        SlideThumbnails::clear();  // the swapped-in images reuse the old names
    // The flag keeps two zeros apart: a run that gave no value becomes {0, true}, a run that found
    // no slides {0, false}.
    co_return SlideResult{count.value_or(0), !count.has_value()};
}

QCoro::Task<> SlideJobs::checkBlackBars(AppModel& model, QString id, bool manual)
{
    // Turns null when the model is destroyed, so it is tested after both waits before `model` is
    // used.
    const QPointer<AppModel> self(&model);
    const auto url = model.store().videoURL(id);
    if (!url)
        co_return;
    const QString video = *url;
    auto checking = inBackground([video] { return BlackBars::blackBarRect(video); }, &utilityPool());
    const std::optional<QRect> rect = co_await std::move(checking);
    if (!self)
        co_return;
    // Finding no bars is worth a message only to a user who asked; an automatic check ends
    // silently.
    if (!rect) {
        if (manual)
            model.setError(AppModel::ErrorMap::summary, id, tr("视频四周没有需要去掉的黑边。"));
        co_return;
    }
    model.setVideoJob(id, tr("正在去掉视频上的黑边（录制时窗口变了形状，比如中途切到了全屏）…"));
    // The error is only stored in the handlers, so that the test for a living model comes before
    // anything is reported to it.
    std::optional<QString> failure;
    try {
        auto cropping = inBackground([video] { return BlackBars::cropBlackBars(video); }, &utilityPool());
        co_await std::move(cropping);
    } catch (const MediaError& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure) {
        AppLog::error(u"black bar crop failed: "_s + *failure);
        if (manual)
            model.setError(AppModel::ErrorMap::summary, id, tr("去黑边没有成功：%1。原来的视频没有动。").arg(asClause(*failure)));
        co_return;
    }
    model.raiseRevision();
}
