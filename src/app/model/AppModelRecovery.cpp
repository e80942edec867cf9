// Finishing at launch what a quit or a crash left unfinished: raw audio never
// compressed, transcripts never made, and recordings still in the state
// "recording". A recording whose owner still runs (another process holds its
// RecordingLock, however slow or stopped it is) was not left: it is never touched.

#include "app/model/AppModel.h"

#include "core/AppLog.h"
#include "library/RecordingLock.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "services/Notifier.h"
#include "services/Recorder.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

void AppModel::recoverAtLaunch()
{
    // From the library as read at launch, once it is read: the app reads it on a worker thread.
    whenLibraryLoaded([this] {
        repackRawAudio();
        const std::vector<SessionMeta> all = sessions_;
        for (const SessionMeta& meta : all)
            if (meta.state == SessionMeta::State::ready && meta.needsTranscript == true)
                startTranscription(meta.id);
        std::vector<SessionMeta> interrupted;
        for (const SessionMeta& meta : all)
            if (meta.state == SessionMeta::State::recording && !RecordingLock::isHeld(store_, meta.id))
                interrupted.push_back(meta);
        if (!interrupted.empty() && !recorder_->isBusy())
            recoverInterrupted(std::move(interrupted));
    });
}

void AppModel::repackRawAudio()
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const SessionMeta& meta : sessions_) {
        if (meta.state != SessionMeta::State::ready || recorder_->isRecording(meta.id))
            continue;
        // The files first: a look at the lock opens a file, and most recordings have no raw audio left.
        const QString raw = store_.rawAudioURL(meta.id);
        const QString audio = store_.audioURL(meta.id);
        if (QFile::exists(raw) && !QFile::exists(audio) && !RecordingLock::isHeld(store_, meta.id))
            pairs.emplace_back(raw, audio);
    }
    if (pairs.empty())
        return;
    QTimer::singleShot(0, this, [self = QPointer<AppModel>(this), pairs] {
        if (self)
            self->repackJob(pairs);
    });
}

QCoro::Task<> AppModel::repackJob(std::vector<std::pair<QString, QString>> pairs)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<AudioService> audio = services_.audio;
    for (const auto& [raw, target] : pairs) {
        try {
            auto compressing = audio->compress(raw, target);
            co_await std::move(compressing);
        } catch (const std::exception& e) {
            AppLog::error(u"repack failed again: "_s + QString::fromStdString(e.what()));
        }
    }
    if (!self)
        co_return;
    reloadSessions();
    raiseRevision();
}

void AppModel::recoverInterrupted(std::vector<SessionMeta> interrupted)
{
    QTimer::singleShot(0, this, [self = QPointer<AppModel>(this), interrupted = std::move(interrupted)] {
        if (self)
            self->recoveryJob(interrupted);
    });
}

QCoro::Task<> AppModel::recoveryJob(std::vector<SessionMeta> interrupted)
{
    const QPointer<AppModel> self(this);
    const std::shared_ptr<Recorder> recorder = recorder_;
    for (SessionMeta meta : interrupted) {
        const QString id = meta.id;
        setJob(id, SummaryJob{tr("正在恢复中断的录制…"), {}});
        // From the raw audio the recorder transcribes again and clears the flag
        // only when that succeeds: what it gives back tells whether it did. A
        // failure leaves the recording to be transcribed at the next launch.
        const bool fromRaw = QFile::exists(store_.rawAudioURL(id));
        if (fromRaw)
            meta.needsTranscript = true;
        auto recovering = recorder->recover(meta);
        const SessionMeta done = co_await std::move(recovering);
        if (!self)
            co_return;
        setJob(id, std::nullopt);
        if (done.state != SessionMeta::State::ready)
            continue;  // another process took it up, or finished it, meanwhile
        refreshOutputs(id);
        const QString clock = Transcript::clock(done.duration);
        QString body;
        if (!fromRaw)
            body = tr("「%1」上次没有正常结束，已经找回 %2 的录音。").arg(Notifier::name(done.title), clock);
        else if (done.needsTranscript == true) {
            // With no model for its language no later try can succeed: say so, not "go online".
            auto checking = LiveTranscriber::isInstalled(done.locale);
            const bool hasModel = co_await std::move(checking);
            if (!self)
                co_return;
            body = hasModel ? tr("「%1」上次没有正常结束，已经找回 %2 的录音，但没能重新转写，联网后再点「转成文字」。")
                                  .arg(Notifier::name(done.title), clock)
                            : tr("「%1」上次没有正常结束，已经找回 %2 的录音；这台电脑没有「%3」的离线语音识别模型，转不成文字。")
                                  .arg(Notifier::name(done.title), clock, SpeechLanguages::label(done.locale));
        } else
            body = tr("「%1」上次没有正常结束，已经找回 %2 的录音并重新转写。").arg(Notifier::name(done.title), clock);
        notifier().post(tr("已恢复中断的录制"), body, id, false, u"recovered"_s);
    }
    reloadSessions();
    raiseRevision();
}
