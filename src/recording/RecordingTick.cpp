// The 0.1 s drain step: the capture's samples to audio.pcm and the live
// transcriber, the level meter, and the watches that stop a recording.

#include "recording/RecordingController.h"

#include "base/DiskSpace.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "meetings/MeetingScan.h"
#include "recording/AppAudio.h"
#include "recording/AppendFile.h"
#include "recording/OnMain.h"
#include "recording/DiskGuard.h"
#include "recording/DiskRoom.h"
#include "recording/RawAudioWriter.h"
#include "recording/Resampler.h"
#include "services/Notifier.h"
#include "services/RecordingPrefs.h"
#include "speech/LiveTranscriber.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr auto diskCheckEvery = std::chrono::seconds(30);
constexpr auto meetingCheckEvery = std::chrono::seconds(1);
constexpr auto windowCheckEvery = std::chrono::seconds(1);
constexpr double longestSilenceStep = 2;  // seconds: a stalled main thread is not all silence

}  // namespace

void RecordingController::tick()
{
    // The buffer goes back and forth with the FIFO's: no allocation per step. A
    // nested tick (a stop from a watch) finds none and makes its own.
    std::vector<float> samples;
    samples.swap(drainBuffer_);
    capture_.fifo().drain(samples);
    const auto giveBack = qScopeGuard([&] { drainBuffer_.swap(samples); });
    setLevel(capture_.level());
    if (paused_) {
        watchWhilePaused(samples);
        return;
    }

    const Clock::time_point now = clock();
    const double dt = std::chrono::duration<double>(now - lastDrain_).count();
    silence_.update(level_, std::min(dt, longestSilenceStep));
    lastDrain_ = now;
    setSilent(silence_.isSilent());

    if (phase_ == Phase::recording && !stopping_) {
        const qint64 minutes = RecordingPrefs::autoStopMinutes();
        const std::optional<double> limit = minutes >= 1 ? std::optional(double(minutes) * 60) : std::nullopt;
        if (silence_.shouldStop(limit)) {
            autoStop(tr("已自动停止录制"),
                     tr("已经 %n 分钟没有声音，分享应该结束了。录音和文字都已保存。", nullptr, int(minutes)));
        } else if (!lastDiskCheck_ || now - *lastDiskCheck_ >= diskCheckEvery) {
            lastDiskCheck_ = now;
            checkDisk();
        }
        if (watchedWindow_ && !stopping_ && (!lastWindowCheck_ || now - *lastWindowCheck_ >= windowCheckEvery)) {
            lastWindowCheck_ = now;
            checkWindow();
        }
        if (!stopping_ && (!lastMeetingCheck_ || now - *lastMeetingCheck_ >= meetingCheckEvery)) {
            lastMeetingCheck_ = now;
            checkMeetingEnd();
        }
    }

    // Level samples start where this step's sound will start on the recording's time line.
    const auto energy = capture_.takeEnergy();
    if (energy && writer_)
        appendLevel(VoiceLevel{writer_->duration(), energy->first, energy->second});
    else if (energy)
        heldLevels_.push_back({double(heldSound_.size()) / speechAudioFormat.sampleRate, energy->first, energy->second});

    if (!resampler_)
        return;  // no converter for this rate: nothing is written or heard
    const std::optional<SpeechBuffer> buffer = resampler_->convert(samples);
    if (!buffer)
        return;
    if (!writer_) {
        // The start is under way: held until audio.pcm is made.
        heldSound_.insert(heldSound_.end(), buffer->begin(), buffer->end());
        return;
    }
    bool written = true;
    if (writer_ && !writer_->write(*buffer)) {
        written = false;
        if (phase_ == Phase::recording && !stopping_) {
            setDiskNotice(tr("录音文件写不进去了（磁盘满了或出错），已自动停止并保存已经录下的部分。"));
            autoStop(tr("录音写不进磁盘，已自动停止"),
                     tr("可能是磁盘满了或出错。已经录下的部分都保存好了，清理空间后再继续录。"),
                     Unfinished{tr("录音文件写不进去了（磁盘满了或出错），已自动停止。录下的声音都留着，清理出空间后，"
                                   "下次打开 Orlatch 时会整理好。"),
                                tr("可能是磁盘满了或出错。录下的声音都留着，但还没整理完：清理出空间后，"
                                   "下次打开 Orlatch 时会整理好。")});
        }
    }
    // Sound that did not reach the file is not transcribed either: the text must fit the audio.
    if (transcriber_ && written)
        transcriber_->feed(*buffer);
    else if (holdingForText_ && written)
        heldForText_.insert(heldForText_.end(), buffer->begin(), buffer->end());
    setElapsed(writer_ ? writer_->duration() : 0);
}

void RecordingController::checkMeetingEnd()
{
    if (!RecordingPrefs::stopWhenMeetingEnds() || stopping_) {
        publish(meetingEndsIn_, std::optional<int>(), &RecordingController::meetingEndsInChanged);
        return;
    }
    if (meetingProbing_)
        return;  // the last look still waits for the sound server: it is not asked twice
    meetingProbing_ = true;
    // The sound server's and the process list's answers take their time on a busy machine: asked off
    // this thread, the answer comes back with the wall time it was taken at.
    const QPointer<RecordingController> self(this);
    const quint64 generation = startGeneration_;
    const std::optional<QString> known = meetingApp_ ? meetingApp_ : sources_.app;
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;  // lives to the end of the process: a look may end during exit
        made->setMaxThreadCount(1);
        return made;
    }();
    pool->start([self, generation, known] {
        MeetingLook look;
        const QSet<QString> inputApps = AppAudio::appsWithInput();
        look.app = known;
        if (!look.app)
            if (const QList<MeetingScan::Meeting> found = MeetingScan::scan(inputApps); !found.isEmpty())
                look.app = found.front().app;
        if (look.app) {
            look.usesMic = inputApps.contains(*look.app);
            look.playsSound = AppAudio::appsWithOutput().contains(*look.app);
            look.running = MeetingScan::isRunning(*look.app);
        }
        look.at = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
        onMain(self, [generation, look](RecordingController& c) {
            if (generation != c.startGeneration_)
                return;  // of a recording before this one
            c.meetingProbing_ = false;
            c.meetingLooked(look);
        });
    });
}

void RecordingController::meetingLooked(const MeetingLook& look)
{
    if (!RecordingPrefs::stopWhenMeetingEnds() || stopping_ || phase_ != Phase::recording || !look.app)
        return;
    if (!meetingApp_) {
        meetingApp_ = look.app;
        if (!sources_.app)
            AppLog::info(u"watching "_s + QFileInfo(*meetingApp_).fileName() + u" for the meeting's end"_s);
    }
    const double now = look.at;
    const auto event = meetingEnd_.step(look.usesMic, look.playsSound, look.running, now);
    publish(meetingEndsIn_, meetingEnd_.secondsLeft(now), &RecordingController::meetingEndsInChanged);
    const QString name = QFileInfo(*meetingApp_).completeBaseName();
    if (!event)
        return;
    switch (*event) {
    case MeetingEndWatch::Event::ending:
        AppLog::info(u"meeting in "_s + name + u" seems over, counting down"_s);
        break;
    case MeetingEndWatch::Event::resumed: AppLog::info(u"meeting in "_s + name + u" carries on"_s); break;
    case MeetingEndWatch::Event::stop:
        publish(meetingEndsIn_, std::optional<int>(), &RecordingController::meetingEndsInChanged);
        autoStop(tr("会议结束，已自动停止录制"), tr("会议结束了，录音和文字都已保存。"));
        break;
    }
}

void RecordingController::watchWhilePaused(const std::vector<float>& samples)
{
    const Clock::time_point now = clock();
    const double since = std::chrono::duration<double>(now - lastDrain_).count();
    lastDrain_ = now;
    const double rate = resampler_ ? resampler_->inputRate() : capture_.sampleRate();
    if (rate > 0)
        dropped_ += double(samples.size()) / rate;
    capture_.takeEnergy();  // the level samples after the pause hold no paused sound
    if (phase_ != Phase::recording || stopping_ || !current_)
        return;
    if (!lastDiskCheck_ || now - *lastDiskCheck_ >= diskCheckEvery) {
        lastDiskCheck_ = now;
        checkDisk();
        if (stopping_)
            return;
        notePause(false);  // after a crash the pause lasts at least this long
    }
    const auto event = pauseWatch_.update(level_, since);
    if (!event)
        return;
    const QString id = current_->id;
    if (*event == PauseWatch::Event::longPause) {
        notifier_.post(tr("录音已经暂停半小时了"),
                       tr("还在暂停中，这段时间没有录下来。要接着录就点「继续」，录完了就点「停止」。"), id, false,
                       u"paused"_s);
    } else {
        setResumeHint(true);
        notifier_.post(tr("录音还在暂停"),
                       tr("听起来又开始讲了。要接着录，点托盘图标里的「继续」，或按 %1。")
                           .arg(RecordingPrefs::pauseHotKey()),
                       id, false, u"paused"_s);
    }
}

void RecordingController::appendLevel(const VoiceLevel& level)
{
    levels_.push_back(level);
    // Opened with the first sample: a recording without levels gets no levels.bin.
    if (!levelFile_ && !levelFileFailed_ && current_) {
        try {
            levelFile_ = std::make_unique<AppendFile>(store_.levelsURL(current_->id), VoiceLevel::packedSize);
        } catch (const std::exception& e) {
            levelFileFailed_ = true;
            AppLog::error(u"levels kept in memory until the stop: "_s + QString::fromStdString(e.what()));
        }
    }
    if (levelFile_) {
        const QByteArray bytes = VoiceLevel::pack({level});
        levelFile_->append(bytes.constData(), bytes.size(), u"levels"_s);
    }
}

void RecordingController::closeLevelFile()
{
    if (levelFile_)
        levelFile_->close();
    levelFile_.reset();
    levelFileFailed_ = false;
}

void RecordingController::checkDisk()
{
    const qint64 free = DiskGuard::freeBytes(store_.root());
    publish(diskFree_, std::optional(free), &RecordingController::diskChanged);
    switch (DiskGuard::action(free, recordsScreen_)) {
    case DiskGuard::Action::stopScreen:
        setDiskNotice(tr("磁盘只剩 %1，已停止录屏，声音和文字继续录。").arg(DiskSpace::sizeText(free)));
        // Only the screen stops; the stop of the recording waits for what it answers.
        if (screen_ && !screenStopTask_) {
            screenStopTask_.emplace(stopScreen());
            stopWatchingWindow();
            publish(recordsScreen_, false, &RecordingController::screenChanged);
        }
        break;
    case DiskGuard::Action::stopRecording:
        if (phase_ == Phase::recording && !stopping_)
            stoppedForLowDisk_ = true;  // the stop below says it is saved: the model keeps it
        setDiskNotice(tr("磁盘快满了，已自动停止并保存。"));
        autoStop(tr("磁盘快满，已自动停止录制"),
                 tr("只剩 %1。已录下的内容都保存好了，清理一些空间后再继续录。").arg(DiskSpace::sizeText(free)),
                 Unfinished{tr("磁盘快满了，已自动停止。录下的声音都留着，清理出空间后，下次打开 Orlatch 时会整理好。"),
                            tr("只剩 %1。录下的声音都留着，但还没整理完：清理一些空间后，下次打开 Orlatch 时会整理好。")
                                .arg(DiskSpace::sizeText(free))});
        break;
    case DiskGuard::Action::low:
        setDiskNotice(tr("磁盘只剩 %1。快满时 Orlatch 会先停录屏、再自动停止并保存，不会丢已经录下的内容。")
                          .arg(DiskSpace::sizeText(free)));
        break;
    case DiskGuard::Action::ok: setDiskNotice(std::nullopt); break;
    }
}

void RecordingController::autoStop(const QString& title, const QString& body,
                                   const std::optional<Unfinished>& unfinished)
{
    if (phase_ != Phase::recording || stopping_ || !current_)
        return;
    stopping_ = true;  // the watches and later reasons to stop do nothing now
    const QPointer<RecordingController> self(this);
    QMetaObject::invokeMethod(
        this, [self, id = current_->id, title, body, unfinished] { autoStopTask(self, id, title, body, unfinished); },
        Qt::QueuedConnection);
}

QCoro::Task<> RecordingController::autoStopTask(QPointer<RecordingController> self, QString id, QString title,
                                                QString body, std::optional<Unfinished> unfinished)
{
    if (!self || self->phase_ != Phase::recording || !self->current_ || self->current_->id != id)
        co_return;
    auto stopping = self->stopAndFinish();
    const bool whole = co_await std::move(stopping);
    if (!self)
        co_return;
    // Only now is it known whether "saved" is true.
    if (!whole && unfinished) {
        self->setDiskNotice(unfinished->diskNotice);
        body = unfinished->body;
    }
    self->notifier_.post(title, body, id, false, u"autostop"_s);
}
