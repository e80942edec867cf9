// A lost audio device reconnected while recording, and a recording that a
// crash interrupted rebuilt from its raw audio.

#include "recording/RecordingController.h"

#include "base/Background.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "platform/screen/ScreenCapture.h"
#include "recording/AudioFiles.h"
#include "services/Notifier.h"
#include "services/TaskHandle.h"
#include "speech/LiveTranscriber.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int reconnectTries = 30;
constexpr int noticeAfterTry = 2;

}  // namespace

void RecordingController::captureChanged()
{
    if (phase_ != Phase::recording)
        return;
    // While the capture is down every change is a new chance to reconnect.
    if (!captureLost_ && !capture_.needsRestart(sources_))
        return;
    cancelReconnect();
    tick();  // what came before the change is written
    restartAfterChange(QPointer<RecordingController>(this));
}

QCoro::Task<> RecordingController::restartAfterChange(QPointer<RecordingController> self)
{
    std::optional<QString> failure;
    try {
        auto restarting = self->restartCapture();
        const bool started = co_await std::move(restarting);
        if (self && started)
            self->captureRecovered();
        co_return;  // or a later change restarts it
    } catch (const CaptureError& e) {
        failure = e.userText();
    }
    if (!self || self->phase_ != Phase::recording)
        co_return;
    AppLog::info(u"capture lost, reconnecting: "_s + *failure);
    self->captureLost_ = true;
    self->lostAt_ = hostClockSeconds();
    self->holdScreen();  // no sound is written now: neither is picture
    self->reconnectTask_ = std::make_unique<TaskHandle>();
    reconnectLoop(self, *self->reconnectTask_);
}

QCoro::Task<> RecordingController::reconnectLoop(QPointer<RecordingController> self, TaskHandle handle)
{
    for (int k = 1;; ++k) {
        co_await QCoro::sleepFor(k == 1 ? 1s : 2s);
        if (!self || handle.isCancelled())
            co_return;
        if (self->phase_ != Phase::recording || !self->captureLost_)
            co_return;
        try {
            auto restarting = self->restartCapture();
            const bool started = co_await std::move(restarting);
            if (self && started)
                self->captureRecovered();
            co_return;  // started, or a change restarts it
        } catch (const CaptureError& e) {
            if (!self || handle.isCancelled())
                co_return;
            if (k == noticeAfterTry)
                self->showCaptureLost(e.userText());
            if (k == reconnectTries) {
                if (self->captureLost_)
                    self->showCaptureLost(e.userText());
                co_return;  // until the next device change
            }
        }
    }
}

void RecordingController::cancelReconnect()
{
    if (reconnectTask_)
        reconnectTask_->cancel();
    reconnectTask_.reset();
}

void RecordingController::captureRecovered()
{
    if (!captureLost_)
        return;
    captureLost_ = false;
    cancelReconnect();
    setErrorMessage(std::nullopt);
    AppLog::info(u"capture reconnected"_s);
    if (lostAt_)
        lostSeconds_ += hostClockSeconds() - *lostAt_;
    lostAt_.reset();
    releaseScreen();
}

void RecordingController::showCaptureLost(const QString& error)
{
    if (!current_)
        return;
    setErrorMessage(tr("录音设备断开了，没能重新接上（%1）。现在没有在录声音：请检查麦克风或耳机，接好后会自动接着录；也可以先停止，再重新开始。")
                        .arg(error));
    notifier_.post(tr("录音中断了"), tr("录音设备断开了，现在没有在录声音。检查麦克风或耳机，接好后会自动接着录。"),
                   current_->id, false, u"capturelost"_s);
}

void RecordingController::closeAtEnd(SessionMeta& meta) const
{
    // A pause running at the crash ends with the sound; its length is the last one noted.
    if (meta.pauses)
        for (PausePoint& p : *meta.pauses)
            p.at = std::min(p.at, meta.duration);
    // levels.bin was appended as the sound came: a torn last sample, or samples of sound
    // the crash kept from the disk, go.
    const QFileInfo levelsFile(store_.levelsURL(meta.id));
    if (!levelsFile.exists())
        return;
    std::vector<VoiceLevel> levels = store_.levels(meta.id);
    const auto kept = std::partition_point(levels.begin(), levels.end(),
                                           [&](const VoiceLevel& l) { return l.time < meta.duration; });
    if (kept == levels.end() && levelsFile.size() % VoiceLevel::packedSize == 0)
        return;
    levels.erase(kept, levels.end());
    store_.saveLevels(levels, meta.id);
}

QCoro::Task<SessionMeta> RecordingController::recover(SessionMeta meta)
{
    SessionMeta m = std::move(meta);
    // Held while recovering too, so a recovery in another process keeps off.
    std::optional<RecordingLock> owner;
    try {
        owner = RecordingLock::take(store_, m.id);
        if (!owner) {
            AppLog::info(u"recording "_s + m.id + u" is still owned by a running process, left alone"_s);
            co_return m;
        }
    } catch (const std::exception& e) {
        AppLog::error(u"recovering without the recording's lock: "_s + QString::fromStdString(e.what()));
    }
    // Its owner may have finished it between the caller's listing and the lock.
    if (const auto stored = store_.meta(m.id); stored && stored->state != SessionMeta::State::recording) {
        if (owner)
            owner->release();
        co_return m;
    }
    const QString raw = store_.rawAudioURL(m.id);
    if (QFile::exists(raw)) {
        m.duration = AudioFiles::rawDuration(raw);
        std::optional<QString> copy;
        try {
            auto copying = inBackground([raw] { return AudioFiles::cafCopy(raw); });
            copy = co_await std::move(copying);
        } catch (const std::exception& e) {
            AppLog::error(u"no copy of the raw audio to transcribe: "_s + QString::fromStdString(e.what()));
        }
        if (copy) {
            std::optional<std::vector<TranscriptSegment>> segments;
            try {
                auto transcribing = LiveTranscriber::transcribeFile(*copy, m.locale);
                segments = co_await std::move(transcribing);
            } catch (const std::exception& e) {
                // The live transcript stays, and so does needsTranscript.
                AppLog::error(u"transcription while recovering failed: "_s + QString::fromStdString(e.what()));
            }
            if (segments) {
                if (!segments->empty()) {
                    try {
                        store_.saveTranscript(*segments, m.id);
                    } catch (const std::exception&) {
                    }
                    store_.deleteCleaned(m.id);
                }
                m.needsTranscript.reset();
            }
            QFile::remove(*copy);
        }
        try {
            auto compressing = AudioFiles::compressInBackground(raw, store_.audioURL(m.id));
            co_await std::move(compressing);
        } catch (const AudioFileError& e) {
            AppLog::error(u"compress failed while recovering, keeping raw audio: "_s + e.userText());
        }
    } else if (m.duration <= 0) {
        if (const auto duration = AudioFiles::duration(store_.audioURL(m.id)))
            m.duration = *duration;
    }
    closeAtEnd(m);
    // A screen video cut short keeps its fragments up to the crash: merged with the sound.
    if (QFile::exists(store_.screenURL(m.id))) {
        auto merging = mergeVideo(m);
        co_await std::move(merging);
    }
    m.state = SessionMeta::State::ready;
    try {
        store_.save(m);
    } catch (const std::exception&) {
        // Recovered again at the next launch.
    }
    if (owner)
        owner->release();
    co_return m;
}
