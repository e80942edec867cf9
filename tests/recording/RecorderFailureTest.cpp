#include "RecorderFixture.h"
#include "support/ScopedEnv.h"

#include "recording/AudioFiles.h"
#include "recording/CaptureError.h"
#include "recording/DiskGuard.h"
#include "services/RecordingPrefs.h"
#include "support/FileSizeLimit.h"
#include "support/Need.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <sys/mount.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A small tmpfs of its own, unmounted again when the test ends.
class SmallDisk {
public:
    SmallDisk(const QString& path, const char* size) : path_(path)
    {
        QDir().mkpath(path);
        const QByteArray options = QByteArray("size=") + size;
        mounted_ = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    bool isMounted() const { return mounted_; }

private:
    QString path_;
    bool mounted_ = false;
};

// A folder where audio.m4a belongs: the compressed file cannot be made, as on a full disk.
bool blockAudioFile(const SessionStore& store, const QString& id) { return QDir().mkpath(store.audioURL(id)); }

std::vector<float> tone(double rate, double seconds)
{
    std::vector<float> samples(size_t(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * float(std::sin(2 * M_PI * 440 * double(i) / rate));
    return samples;
}

// Runs what the recorder queued for its next turns.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QStringList trashed(const QString& home)
{
    QStringList names;
    QDirIterator it(home + u"/.local/share/Trash/files"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    return names;
}

}  // namespace

TEST_F(RecorderTest, ALanguageNoRecogniserKnowsEndsTheStart)
{
    EXPECT_FALSE(begin(RecordingKind::inPerson, false, u"not a language"_s));
    EXPECT_EQ(recorder->phase(), Recorder::Phase::idle);
    ASSERT_TRUE(recorder->errorMessage());
    EXPECT_TRUE(recorder->errorMessage()->startsWith(u"语音识别模型准备失败："_s)) << recorder->errorMessage()->toStdString();
    EXPECT_TRUE(store->all().empty());
    EXPECT_FALSE(recorder->holdsSleepLock());
}

TEST_F(RecorderTest, ACaptureThatCannotStartLeavesNothingBehind)
{
    ASSERT_TRUE(unloadMicrophone());
    EXPECT_FALSE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    EXPECT_EQ(recorder->phase(), Recorder::Phase::idle);
    EXPECT_EQ(recorder->current(), std::nullopt);
    EXPECT_EQ(recorder->errorMessage(), CaptureError::noInputDevice().userText());
    EXPECT_TRUE(store->all().empty());
    EXPECT_TRUE(trashed(home.path()).isEmpty());  // the capture starts first: no folder was made
    EXPECT_FALSE(recorder->holdsSleepLock());
    EXPECT_TRUE(finished.empty());

    ASSERT_TRUE(loadMicrophone());
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));  // the next start works
    EXPECT_EQ(recorder->errorMessage(), std::nullopt);
    EXPECT_TRUE(end());
}

// The microphone goes while recording: the recording runs on without sound,
// says so after the second failed try, and takes the microphone back when it returns.
TEST_F(RecorderTest, ALostMicrophoneIsReconnected)
{
    const Speech first = speech(u"first"_s, u"good morning everyone, the meeting starts now"_s);
    const Speech second = speech(u"second"_s, u"the weather tomorrow will be sunny and warm"_s);
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    ASSERT_TRUE(played(play(first, u"mic_feed"_s)));
    ASSERT_TRUE(elapsedReaches(first.seconds() + 0.3));

    ASSERT_TRUE(unloadMicrophone());
    ASSERT_TRUE(waitFor([&] { return recorder->isCaptureLost(); }));
    ASSERT_TRUE(waitFor([&] { return recorder->errorMessage().has_value(); }, 20'000));
    EXPECT_TRUE(recorder->errorMessage()->startsWith(u"录音设备断开了，没能重新接上（"_s));
    ASSERT_TRUE(waitFor([&] { return !server->calls().empty(); }));
    EXPECT_EQ(noticeTitles(), QStringList{u"录音中断了"_s});
    const double heldAt = recorder->elapsed();
    EXPECT_EQ(recorder->phase(), Recorder::Phase::recording);

    ASSERT_TRUE(loadMicrophone());
    ASSERT_TRUE(waitFor([&] { return !recorder->isCaptureLost(); }));
    EXPECT_EQ(recorder->errorMessage(), std::nullopt);
    EXPECT_LT(recorder->elapsed() - heldAt, 1.0);  // the clock stood still without sound

    ASSERT_TRUE(played(play(second, u"mic_feed"_s)));
    ASSERT_TRUE(elapsedReaches(heldAt + second.seconds() + 0.3));
    const auto meta = end();
    ASSERT_TRUE(meta);
    const SpeechBuffer sound = AudioFiles::read(store->audioURL(meta->id));
    EXPECT_GT(bestMatch(sound, first.voice()).score, 0.8);
    EXPECT_GT(bestMatch(sound, second.voice()).score, 0.8);
}

// A library on a disk with almost no room: the start records sound only (no
// room for screen video), the first disk check stops and saves, and the sound
// written so far is a playable audio.m4a.
TEST_F(RecorderTest, ADiskWithoutRoomStopsTheRecordingAndKeepsItsSound)
{
    const SmallDisk disk(home.path(u"small"_s), "8m");
    ORLATCH_NEED(disk.isMounted(), "a tmpfs it can mount; the file size test covers a full disk");
    useLibrary(home.path(u"small/Sessions"_s));
    ASSERT_LT(DiskGuard::freeBytes(store->root()), DiskGuard::stopBelow);

    QCoro::waitFor(recorder->start(RecordingKind::online, true, std::nullopt, ScreenMode::on, u"zh-CN"_s,
                                   std::nullopt));
    ASSERT_EQ(recorder->phase(), Recorder::Phase::recording);
    EXPECT_EQ(recorder->screenNotice(), u"磁盘剩余空间不到 3 GB，这次只录声音，没有录屏。"_s);
    // The disk is checked at the first step; two seconds of sound are waiting for it.
    const std::vector<float> sound = tone(recorder->capture().sampleRate(), 2);
    recorder->capture().fifo().append(sound.data(), sound.size());
    // What the model reads when the recording is handed over: the disk stopped it.
    std::optional<bool> forDisk;
    QObject::connect(recorder.get(), &Recorder::finished, [&] { forDisk = recorder->stoppedForLowDisk(); });
    const auto meta = waitForAutomaticStop();
    ASSERT_TRUE(meta);
    EXPECT_EQ(forDisk, true);
    EXPECT_EQ(recorder->diskNotice(), u"磁盘快满了，已自动停止并保存。"_s);
    ASSERT_TRUE(recorder->diskFree());
    EXPECT_LT(*recorder->diskFree(), DiskGuard::stopBelow);
    ASSERT_TRUE(waitFor([&] { return !server->calls().empty(); }));
    EXPECT_EQ(server->calls().back().summary, u"磁盘快满，已自动停止录制"_s);
    EXPECT_TRUE(server->calls().back().body.startsWith(u"只剩 "_s));

    EXPECT_EQ(store->meta(meta->id)->state, SessionMeta::State::ready);
    EXPECT_GT(meta->duration, 1.95);  // the resampler holds back a few frames
    EXPECT_FALSE(QFile::exists(store->rawAudioURL(meta->id)));
    const auto probed = probe(store->audioURL(meta->id));
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->codec, u"aac"_s);
    EXPECT_NEAR(probed->duration, meta->duration, AudioFiles::tolerance(meta->duration));
}

// The raw audio that cannot grow any more (here: a file size limit): the
// recording stops by itself and what was written becomes audio.m4a.
TEST_F(RecorderTest, ARawAudioWriteThatFailsStopsAndSavesWhatWasWritten)
{
    const Speech talk = speech(u"talk"_s, u"thank you all for coming today. let us begin with a short review of last week"_s);
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    std::optional<SessionMeta> meta;
    play(talk, u"mic_feed"_s);
    {
        const FileSizeLimit limit(96'000);  // three seconds of raw sound
        meta = waitForAutomaticStop();
    }
    ASSERT_TRUE(meta);
    EXPECT_EQ(recorder->diskNotice(), u"录音文件写不进去了（磁盘满了或出错），已自动停止并保存已经录下的部分。"_s);
    ASSERT_TRUE(waitFor([&] { return !server->calls().empty(); }));
    EXPECT_EQ(server->calls().back().summary, u"录音写不进磁盘，已自动停止"_s);
    EXPECT_LE(meta->duration, 3.0);
    EXPECT_GT(meta->duration, 2.5);
    EXPECT_FALSE(QFile::exists(store->rawAudioURL(meta->id)));
    const auto probed = probe(store->audioURL(meta->id));
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->duration, meta->duration, AudioFiles::tolerance(meta->duration));
}

// The silence stop goes by the time that passed, not by the steps taken: a machine too busy to
// step ten times a second stops as soon, and a step after a stall counts two seconds at most.
TEST_F(RecorderTest, SilenceStopsTheRecordingByTheClock)
{
    RecordingPrefs::setAutoStopMinutes(1);
    RecordingController::Clock::time_point now = RecordingController::Clock::now();
    recorder->clock = [&now] { return now; };
    const struct {
        double step;  // seconds of the clock between two steps
        int steps;    // the step that reaches a minute of silence
    } cases[] = {{1.5, 40}, {3.0, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));  // nothing plays: silence
        const size_t notices = server->calls().size();
        for (int i = 1; i < c.steps; ++i) {
            now += std::chrono::duration_cast<RecordingController::Clock::duration>(std::chrono::duration<double>(c.step));
            recorder->tick();
        }
        EXPECT_FALSE(recorder->isSilent());
        settle();
        ASSERT_EQ(recorder->phase(), Recorder::Phase::recording) << "stopped before a minute of silence";
        now += std::chrono::duration_cast<RecordingController::Clock::duration>(std::chrono::duration<double>(c.step));
        recorder->tick();
        EXPECT_TRUE(recorder->isSilent());
        ASSERT_TRUE(waitForAutomaticStop()) << "a minute of silence did not stop the recording";
        ASSERT_TRUE(waitFor([&] { return server->calls().size() > notices; }));
        EXPECT_EQ(server->calls().back().summary, u"已自动停止录制"_s);
        EXPECT_EQ(server->calls().back().body, u"已经 1 分钟没有声音，分享应该结束了。录音和文字都已保存。"_s);
    }
}

// The disk is looked at with the first step and then every 30 s of the clock, however many steps
// came meanwhile.
TEST_F(RecorderTest, TheDiskIsWatchedEveryThirtySecondsOfTheClock)
{
    const SmallDisk disk(home.path(u"small"_s), "300m");  // 314.6 MB
    ORLATCH_NEED(disk.isMounted(), "a tmpfs it can mount; the full disk test covers the stop itself");
    useLibrary(home.path(u"small/Sessions"_s));
    RecordingController::Clock::time_point now = RecordingController::Clock::now();
    recorder->clock = [&now] { return now; };
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    ASSERT_TRUE(waitFor([&] { return recorder->diskFree().has_value(); })) << "no look at the disk at the first step";
    const qint64 first = *recorder->diskFree();
    ASSERT_GE(first, DiskGuard::stopBelow);
    ASSERT_TRUE(recorder->diskNotice().has_value()) << "little room is warned about";

    // The disk fills: 15 MB more takes it below the stop.
    writeFile(home.path(u"small/filler"_s), QByteArray(15'000'000, 'x'));
    ASSERT_LT(DiskGuard::freeBytes(store->root()), DiskGuard::stopBelow);
    for (int i = 0; i < 290; ++i) {  // 29 s in 0.1 s steps: not looked at
        now += std::chrono::milliseconds(100);
        recorder->tick();
    }
    settle();
    EXPECT_EQ(recorder->diskFree(), first);
    ASSERT_EQ(recorder->phase(), Recorder::Phase::recording);
    now += std::chrono::seconds(1);
    recorder->tick();
    EXPECT_LT(*recorder->diskFree(), DiskGuard::stopBelow);
    ASSERT_TRUE(waitForAutomaticStop()) << "the full disk did not stop the recording";
    EXPECT_EQ(recorder->diskNotice(), u"磁盘快满了，已自动停止并保存。"_s);
}

// The disk stops when the recording cannot be finished either: what they say
// is that the sound is kept and finished later, not that it is saved.
TEST_F(RecorderTest, ADiskStopThatCannotFinishSaysTheSoundIsKept)
{
    const SmallDisk disk(home.path(u"small"_s), "8m");
    ORLATCH_NEED(disk.isMounted(), "a tmpfs it can mount; the failed write test covers an unfinished stop");
    useLibrary(home.path(u"small/Sessions"_s));
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    const QString id = recorder->current()->id;
    ASSERT_TRUE(blockAudioFile(*store, id));
    const std::vector<float> sound = tone(recorder->capture().sampleRate(), 2);
    recorder->capture().fifo().append(sound.data(), sound.size());
    ASSERT_TRUE(waitForAutomaticStop());
    ASSERT_TRUE(waitFor([&] { return !server->calls().empty(); }));
    ASSERT_TRUE(recorder->diskFree());
    EXPECT_EQ(server->calls().back().summary, u"磁盘快满，已自动停止录制"_s);
    EXPECT_EQ(server->calls().back().body,
              u"只剩 %1。录下的声音都留着，但还没整理完：清理一些空间后，下次打开 Orlatch 时会整理好。"_s.arg(
                  DiskSpace::sizeText(*recorder->diskFree())));
    EXPECT_EQ(recorder->diskNotice(),
              u"磁盘快满了，已自动停止。录下的声音都留着，清理出空间后，下次打开 Orlatch 时会整理好。"_s);
    EXPECT_GT(AudioFiles::rawDuration(store->rawAudioURL(id)), 1.95);  // waiting for the next launch
}

TEST_F(RecorderTest, AFailedWriteThatCannotFinishSaysTheSoundIsKept)
{
    const Speech talk = speech(u"talk"_s, u"thank you all for coming today. let us begin with a short review of last week"_s);
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s));
    const QString id = recorder->current()->id;
    ASSERT_TRUE(blockAudioFile(*store, id));
    play(talk, u"mic_feed"_s);
    {
        const FileSizeLimit limit(96'000);
        ASSERT_TRUE(waitForAutomaticStop());
    }
    ASSERT_TRUE(waitFor([&] { return !server->calls().empty(); }));
    EXPECT_EQ(server->calls().back().summary, u"录音写不进磁盘，已自动停止"_s);
    EXPECT_EQ(server->calls().back().body,
              u"可能是磁盘满了或出错。录下的声音都留着，但还没整理完：清理出空间后，下次打开 Orlatch 时会整理好。"_s);
    EXPECT_EQ(recorder->diskNotice(), u"录音文件写不进去了（磁盘满了或出错），已自动停止。录下的声音都留着，清理出空间后，"
                                      u"下次打开 Orlatch 时会整理好。"_s);
    EXPECT_GT(AudioFiles::rawDuration(store->rawAudioURL(id)), 2.5);
}

TEST_F(RecorderTest, AScreenAskedForWithoutADisplayRecordsSoundOnlyAndSaysSo)
{
    ScopedEnv noDisplay("DISPLAY");
    qunsetenv("DISPLAY");
    ASSERT_TRUE(begin(RecordingKind::online, false, u"zh-CN"_s, ScreenMode::on));
    EXPECT_FALSE(recorder->recordsScreen());
    ASSERT_TRUE(recorder->screenNotice());
    if (DiskGuard::freeBytes(store->root()) >= 3'000'000'000) {
        EXPECT_EQ(recorder->screenNotice(), u"录屏没能开始（这台电脑没有可以录的 X11 画面），这次只录声音。"_s);
    }
    const auto meta = end();
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->videoOffset, std::nullopt);
    EXPECT_EQ(meta->screenHidden, std::nullopt);

    // In person, the screen setting is not even looked at.
    ASSERT_TRUE(begin(RecordingKind::inPerson, false, u"zh-CN"_s, ScreenMode::on));
    EXPECT_EQ(recorder->screenNotice(), std::nullopt);
    EXPECT_TRUE(end());
}
