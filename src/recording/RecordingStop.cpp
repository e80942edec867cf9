// Stop and finish: every file of the recording in a fixed order, then the
// ready record on `finished`.

#include "recording/RecordingController.h"

#include "core/AppLog.h"
#include "library/SegmentAppender.h"
#include "library/SessionStore.h"
#include "platform/power/ScreenAwake.h"
#include "platform/power/SleepInhibitor.h"
#include "recording/AppendFile.h"
#include "recording/AudioFiles.h"
#include "recording/RawAudioWriter.h"
#include "speech/LiveTranscriber.h"

using namespace Qt::StringLiterals;

QCoro::Task<> RecordingController::stop()
{
    auto stopping = stopAndFinish();
    co_await std::move(stopping);
}

QCoro::Task<bool> RecordingController::stopAndFinish()
{
    if (phase_ != Phase::recording || !current_)
        co_return true;  // nothing runs, nothing is left to finish
    if (paused_ && pauseOpen_)
        notePause(true);  // the pause lasted to the stop
    SessionMeta record = *current_;
    const QString id = record.id;
    setPhase(Phase::finishing);
    AppLog::info(u"recording %1 stopping at %2 s"_s.arg(id).arg(qint64(elapsed_)));

    cancelReconnect();
    captureLost_ = false;
    stopPump();
    tick();  // what is still in the queue reaches the file and the transcriber
    capture_.unwatchDevices();
    capture_.stop();

    bool videoWritten = false;
    if (screenStopTask_) {
        // The disk guard stopped the screen earlier: its answer counts.
        QCoro::Task<bool> earlier = std::move(*screenStopTask_);
        screenStopTask_.reset();
        videoWritten = co_await std::move(earlier);
    }
    auto stoppingScreen = stopScreen();
    videoWritten = co_await std::move(stoppingScreen) || videoWritten;
    stopWatchingWindow();
    record.screenHidden = videoWritten ? current_->screenHidden : std::nullopt;
    record.videoOffset = current_->videoOffset;

    if (const auto transcriber = std::move(transcriber_)) {
        auto finishing = transcriber->finish();
        co_await std::move(finishing);
    }
    if (appender_)
        appender_->close();
    appender_.reset();
    if (writer_) {
        writer_->close();
        record.duration = writer_->duration();
    } else {
        record.duration = elapsed_;
    }
    writer_.reset();
    closeLevelFile();
    // Written whole once more: an append that failed on the way left a gap.
    if (!levels_.empty())
        store_.saveLevels(levels_, id);
    levels_.clear();
    activity_.reset();
    screenAwake_.reset();

    // A mark the user saw must not be lost to one failed write.
    if (marksUnsaved_) {
        saveMarks(id);
        if (marksUnsaved_)
            AppLog::error(u"marks of "_s + id + u" could not be saved"_s);
    }
    // Whatever the live transcriber left unsaid, the whole file gets transcribed.
    if (transcriptCut_)
        record.needsTranscript = true;

    // Off the main thread: a long recording compresses for a while.
    bool whole = true;
    try {
        auto compressing = AudioFiles::compressInBackground(store_.rawAudioURL(id), store_.audioURL(id));
        co_await std::move(compressing);
    } catch (const AudioFileError& e) {
        whole = false;  // the next launch compresses the raw audio
        AppLog::error(u"compress failed, keeping raw audio: "_s + e.userText());
    }
    if (videoWritten) {
        auto merging = mergeVideo(record);
        co_await std::move(merging);
    } else {
        record.videoOffset.reset();
    }
    record.state = SessionMeta::State::ready;
    if (const auto stored = store_.meta(id)) {
        // The user may have renamed the recording or put it in a series meanwhile.
        record.series = stored->series;
        if (!stored->titleIsAutomatic) {
            record.title = stored->title;
            record.titleIsAutomatic = false;
        }
    }
    try {
        store_.save(record);
    } catch (const std::exception&) {
        // meta.json still says "recording": the next launch recovers it.
        whole = false;
    }
    releaseOwnership();

    setCurrent(std::nullopt);
    setPaused(false);
    setResumeHint(false);
    publish(recordsScreen_, false, &RecordingController::screenChanged);
    resetScreenState();
    setPhase(Phase::idle);
    AppLog::info(u"recording %1 saved: %2 s"_s.arg(id).arg(qint64(record.duration))
                 + (videoWritten ? u", with video"_s : QString()));
    emit finished(record);
    co_return whole;
}

