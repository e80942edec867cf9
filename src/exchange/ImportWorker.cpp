/*
 * Works through the import queue in a coroutine, one entry at a time. start() launches
 * runWorker(), which takes the first queued entry and awaits importFile() for a file, or
 * processLink() for a link, which downloads the media and then awaits importFile() itself. The
 * state of an import lives in the model's queue, which is copied, changed and set back at each
 * step. cancel() can run during a co_await, so stillWanted() is asked between the long steps.
 * Finished and cancelled entries leave the queue; failed ones stay in it with their message.
 */
#include "exchange/ImportWorker.h"

#include "app/model/AppModel.h"
#include "base/Background.h"
#include "core/AppLog.h"
#include "exchange/LinkImport.h"
#include "exchange/MediaImport.h"
#include "library/SessionStore.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"
#include "speech/TranscribeSpeed.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace ImportWorker {

namespace {

void setStage(AppModel& model, const QUuid& id, const ImportItem::Stage& stage)
{
    // Changes a copy and sets it back. An id that has left the queue changes nothing, so a late
    // update can't bring a cancelled entry back.
    ImportQueue queue = model.imports();
    queue.setStage(id, stage);
    model.setImports(queue);
}

void updateItem(AppModel& model, const QUuid& id, const std::function<void(ImportItem&)>& change)
{
    ImportQueue queue = model.imports();
    queue.update(id, change);
    model.setImports(queue);
}

bool stillWanted(AppModel& model, const QUuid& id, const TaskHandle& task)
{
    // cancel() both removes a running entry and cancels its task; either sign alone is enough to
    // stop the work.
    return model.imports().item(id).has_value() && !task.isCancelled();
}

void fail(AppModel& model, const QUuid& id, const QString& text)
{
    AppLog::error(u"import: "_s + text);
    setStage(model, id, ImportItem::Stage::failed(text));
}

// Probes the file, creates the recording, exports the sound, copies a video if there is one,
// transcribes, and only then marks the recording ready. Failures before the recording exists go to
// fail(); later ones go through fileFailure, which also puts the message on the recording. The
// arguments taken by value stay alive in the coroutine across its waits.
QCoro::Task<> importFile(AppModel& model, QString path, QUuid id, TaskHandle task)
{
    const auto entry = model.imports().item(id);
    if (!entry)
        co_return;
    const QString locale = entry->locale;
    const QString outline = entry->outline;
    const QString title = MediaImport::title(QUrl::fromLocalFile(path));
    setStage(model, id, ImportItem::Stage::copying());

    MediaImport::Info info;
    try {
        // The probe comes before the recording is created, so a file that can't be read leaves no
        // empty recording behind.
        auto probe = inBackground([path] { return MediaImport::info(path); });
        info = co_await std::move(probe);
    } catch (const MediaImport::ImportError& e) {
        fail(model, id, e.userText());
        co_return;
    }
    if (!stillWanted(model, id, task))
        co_return;

    SessionStore& store = model.store();
    SessionMeta meta;
    try {
        meta = store.create(RecordingKind::online, locale, QDateTime::currentDateTime());
    } catch (const std::exception&) {
        fail(model, id, QCoreApplication::translate("ImportWorker", "没能在录音文件夹里新建这条录音。"));
        co_return;
    }
    const QString rec = meta.id;
    // cancel() needs sessionID to find the half-made recording. No co_await lies between creating
    // it and this update, so a cancel can't slip in while the id is still unknown.
    updateItem(model, id, [&](ImportItem& i) {
        i.sessionID = rec;
        i.name = title;
    });
    meta.title = title;
    meta.titleIsAutomatic = MediaImport::isGenericName(title);
    meta.duration = info.duration;
    // Not yet ready: a recording is ready only once its sound and transcript exist.
    try {
        // A failure here doesn't stop the import: meta is saved again at the end, where a failure
        // does count.
        store.save(meta);
        if (!outline.trimmed().isEmpty())
            store.saveOutline(outline, rec);
    } catch (const std::exception&) {
    }
    model.reloadSessions();
    model.raiseRevision();

    // Does nothing once the entry is cancelled, because cancel() clears the job and trashes the
    // recording itself. Otherwise the recording stays in the store with the error attached, so the
    // user can read it and delete the recording.
    const auto fileFailure = [&](const QString& why) {
        if (!stillWanted(model, id, task))
            return;
        model.setJob(rec, std::nullopt);
        const QString text = QCoreApplication::translate("ImportWorker", "导入没有完成：") + why + QCoreApplication::translate("ImportWorker", "。可以删掉这条再试一次。");
        model.setError(AppModel::ErrorMap::summary, rec, text);
        fail(model, id, text);
        model.reloadSessions();
        model.raiseRevision();
    };

    model.setJob(rec, SummaryJob{QCoreApplication::translate("ImportWorker", "正在导入「") + title + QCoreApplication::translate("ImportWorker", "」的声音…"), {}});
    const QString audio = store.audioURL(rec);
    std::optional<QString> failure;
    try {
        auto work = inBackground([path, audio] { MediaImport::exportAudio(path, audio); });
        co_await std::move(work);
    } catch (const MediaImport::ImportError& e) {
        failure = e.userText();
    }
    if (failure) {
        fileFailure(*failure);
        co_return;
    }

    QString note;
    // The video is an extra: if it can't be copied, the import goes on with the sound and the user
    // gets a note at the end. The offset is set only after the copy has succeeded.
    if (info.hasVideo && stillWanted(model, id, task)) {
        // Only replaces a job that is still there; setting it regardless could bring back one that
        // was cleared in the meantime.
        if (model.jobs().contains(rec))
            model.setJob(rec, SummaryJob{QCoreApplication::translate("ImportWorker", "正在复制视频…"), {}});
        const QString video = store.newVideoURL(meta);
        auto copy = inBackground([path, video] { return MediaImport::copyVideo(path, video); });
        if (co_await std::move(copy)) {
            meta.videoOffset = 0;
            try {
                store.save(meta);
            } catch (const std::exception&) {
            }
        } else {
            note = QCoreApplication::translate("ImportWorker", "视频的格式没法直接放进来，只导入了声音。");
        }
    }
    if (!stillWanted(model, id, task))
        co_return;

    const double total = info.duration;
    if (model.jobs().contains(rec))
        model.setJob(rec, SummaryJob{TranscribeSpeed::status(QCoreApplication::translate("ImportWorker", "正在转写"), total), {}});
    // Must be set before transcription starts, since the progress callback drops reports for an
    // entry in another stage.
    setStage(model, id, ImportItem::Stage::transcribing(0, total));
    QPointer<AppModel> weak(&model);
    const auto progress = [weak, id, total](double done) {
        // The zero timer runs the update from the model's event loop rather than inside the
        // transcriber's call. By then the model may be gone or the entry cancelled or failed, so
        // it is all looked up again. Progress only moves forward: a report of 30 seconds arriving
        // after one of 60 is dropped.
        QTimer::singleShot(0, weak.data(), [weak, id, done, total] {
            if (!weak)
                return;
            const auto item = weak->imports().item(id);
            if (item && item->stage.kind == ImportItem::Stage::Kind::transcribing && item->stage.done < done)
                setStage(*weak, id, ImportItem::Stage::transcribing(done, total));
        });
    };
    std::vector<TranscriptSegment> segments;
    try {
        segments = co_await LiveTranscriber::transcribeFile(audio, locale, {}, progress);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    if (failure) {
        fileFailure(*failure);
        co_return;
    }
    if (!stillWanted(model, id, task))
        co_return;
    try {
        // The transcript is written before the state turns to ready, so a failed write can't leave
        // a recording marked ready without its text.
        store.saveTranscript(segments, rec);
        meta.state = SessionMeta::State::ready;
        store.save(meta);
    } catch (const std::exception& e) {
        fileFailure(QString::fromStdString(e.what()));
        co_return;
    }

    // No co_await separates this from the last stillWanted() check, so the entry is finished and
    // removed in one go.
    model.setJob(rec, std::nullopt);
    ImportQueue queue = model.imports();
    queue.remove(id);
    model.setImports(queue);
    model.raiseRevision();
    model.refreshOutputs(rec);
    model.reloadSessions();
    model.raiseRevision();
    // No recognised text is not a failure: the recording stays ready and gets a hint about the
    // language instead. That hint takes precedence over the note about the video.
    if (segments.empty()) {
        const auto name = SpeechLanguages::displayName(locale);
        model.setError(AppModel::ErrorMap::summary, rec,
                       QCoreApplication::translate("ImportWorker", "这个文件没有识别出文字。如果讲的不是「") + (name.isEmpty() ? locale : name) +
                           QCoreApplication::translate("ImportWorker", "」，在「新录制」页换好识别语言，删掉这条再导入一次。"));
    } else if (!note.isEmpty()) {
        model.setError(AppModel::ErrorMap::summary, rec, note);
    }
    model.processImported(rec);
}

// The user's leave to fetch the link downloader; no one to ask gives none.
QCoro::Task<bool> mayFetchTool(Question ask)
{
    if (!ask)
        co_return false;
    co_return co_await ask(
        QCoreApplication::translate("ImportWorker", "下载链接导入工具 yt-dlp？"),
        QCoreApplication::translate("ImportWorker",
                                    "从网页链接导入要用开源的下载工具 yt-dlp，这台电脑上还没有。"
                                    "Orlatch 会从 yt-dlp 在 GitHub 的发布页下载它，核对校验码后放在自己的数据文件夹里，"
                                    "以后每次用前再核对一遍。"),
        QCoreApplication::translate("ImportWorker", "下载"), QCoreApplication::translate("ImportWorker", "取消"));
}

// Loops until either file or failure is set, or returns early when the import is no longer wanted.
// At most two downloads are tried; the second happens only after an outdated own copy has failed
// and been replaced.
QCoro::Task<> processLink(AppModel& model, ImportItem entry, TaskHandle task, Question ask)
{
    const QUuid id = entry.id;
    const QUrl link = entry.origin.url;
    AppLog::info(u"link import: "_s + (link.host().isEmpty() ? u"?"_s : link.host()));
    QTemporaryDir folder(QDir::tempPath() + u"/Orlatch-link-XXXXXX"_s);  // private, removed on every way out
    QPointer<AppModel> weak(&model);
    const auto progress = [weak, id](double fraction) {
        if (!weak)
            return;
        // A late report must not turn a failed entry back into a downloading one.
        const auto item = weak->imports().item(id);
        if (item && !item->isFailed())
            setStage(*weak, id, ImportItem::Stage::downloading(fraction));
    };
    // A cancel stops the downloader at once.
    const auto cancelled = [task] { return task.isCancelled(); };

    std::optional<QString> file, failure;
    bool retried = false;
    QString tool;
    while (!file && !failure) {
        try {
            if (tool.isEmpty()) {
                // The retry installs afresh; the install replaces the old copy only once checked.
                if (const auto found = retried ? std::nullopt : LinkImport::existingTool()) {
                    tool = *found;
                } else {
                    // The first fetch waits for the user's leave; a fresh copy for an old one does not.
                    if (!retried) {
                        const bool agreed = co_await mayFetchTool(ask);
                        // The question can stay open for long, and the entry may be cancelled
                        // meanwhile.
                        if (!stillWanted(model, id, task))
                            co_return;
                        if (!agreed) {
                            failure = QCoreApplication::translate(
                                "ImportWorker", "没有下载链接导入要用的工具 yt-dlp，这个链接没有导入。");
                            continue;
                        }
                    }
                    setStage(model, id, ImportItem::Stage::gettingTool());
                    tool = co_await LinkImport::installTool();
                }
            }
            if (!stillWanted(model, id, task))
                co_return;
            setStage(model, id, ImportItem::Stage::downloading(0));
            file = co_await LinkImport::download(link, folder.path() + u"/media"_s, tool, progress, cancelled);
        } catch (const LinkImport::LinkError& e) {
            // A cancelled import ends without a failure text, since its entry is already out of
            // the queue.
            if (e.kind() == LinkImport::LinkError::Kind::cancelled || !stillWanted(model, id, task))
                co_return;
            // An old own copy gets one fresh install and one more try; a cancel never does.
            if (!retried && LinkImport::isOutdated(tool) && e.kind() != LinkImport::LinkError::Kind::toolDownload) {
                AppLog::info(u"link import failed with an old yt-dlp, updating: "_s + e.userText());
                // retried makes the next round skip existingTool() and the question, and the
                // emptied tool sends it into the install branch. Without either, the same old copy
                // would run again.
                retried = true;
                setStage(model, id, ImportItem::Stage::gettingTool());
                tool.clear();
                continue;
            }
            failure = e.userText();
        }
    }
    if (failure) {
        if (stillWanted(model, id, task))
            fail(model, id, *failure);
        co_return;
    }
    if (!stillWanted(model, id, task))
        co_return;
    const QString name = MediaImport::title(QUrl::fromLocalFile(*file));
    updateItem(model, id, [&](ImportItem& i) { i.name = name; });
    // Awaited here rather than handed on, because the file lies in folder, which is deleted when
    // this coroutine ends.
    co_await importFile(model, *file, id, task);
}

// Reads the queue anew each round, so entries added during an import are picked up without another
// start(). An import must not leave its entry in the queued stage, or the loop would take it
// again. The model can be destroyed during a wait, hence the check of weak after each one.
QCoro::Task<> runWorker(QPointer<AppModel> weak, Question ask)
{
    while (weak) {
        AppModel& model = *weak;
        const auto next = model.imports().nextQueued();
        if (!next)
            break;
        // Each entry gets its own handle, so cancelling one import doesn't carry over to the next.
        // It is stored in the model for cancel() to find.
        TaskHandle task;
        model.importRunning() = AppModel::ImportRun{next->id, task};
        if (next->isLink())
            co_await processLink(model, *next, task, ask);
        else
            co_await importFile(model, next->origin.url.toLocalFile(), next->id, task);
        if (weak)
            weak->importRunning().reset();
    }
    if (weak)
        weak->importWorker().reset();
}

}  // namespace

void start(AppModel& model, Question ask)
{
    if (model.importWorker())
        return;
    // Set before the call, because a QCoro task starts running at once. With nothing queued,
    // runWorker() finishes and resets this before returning; setting it afterwards would block
    // later starts.
    model.importWorker() = TaskHandle();
    runWorker(QPointer<AppModel>(&model), std::move(ask));
}

void cancel(AppModel& model, const QUuid& id)
{
    // This copy outlives the removal below, which matters because its label and sessionID are
    // still needed.
    const auto entry = model.imports().item(id);
    if (!entry)
        return;
    ImportQueue queue = model.imports();
    queue.remove(id);
    model.setImports(queue);
    auto& running = model.importRunning();
    // An entry that was only waiting has no task and no recording, so removing it is enough.
    if (!running || running->id != id)
        return;
    running->task.cancel();
    AppLog::info(u"import cancelled: "_s + (entry->isLink() ? entry->sourceLabel() : u"file"_s));
    if (entry->sessionID) {
        model.setJob(*entry->sessionID, std::nullopt);
        try {
            model.store().trash(*entry->sessionID);
        } catch (const std::exception&) {
        }
        model.reloadSessions();
        model.raiseRevision();
    }
}

}  // namespace ImportWorker
