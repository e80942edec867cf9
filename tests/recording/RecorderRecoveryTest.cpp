#include "RecorderFixture.h"

#include "recording/AudioFiles.h"
#include "support/RawAudio.h"

#include <QElapsedTimer>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString spokenLine = u"the next meeting will be on monday morning at nine o'clock"_s;

// A creation time as meta.json keeps it: whole seconds.
QDateTime wholeSecondsNow()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

// The recorder of another process, read line by line.
class Runner {
public:
    explicit Runner(const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(ORLATCH_RECORDER_RUNNER), arguments);
    }
    ~Runner()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    void read()
    {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line.startsWith(u"started "_s)) {
                id = line.mid(8);
                started.start();
            } else if (line.startsWith(u"elapsed "_s)) {
                elapsed = line.mid(8).toDouble();
            } else if (line.startsWith(u"paused "_s)) {
                pausedAt = line.mid(7).toDouble();
            } else if (line.startsWith(u"recovered "_s)) {
                recovered << line.mid(10);
            } else if (line.startsWith(u"left "_s)) {
                left << line.mid(5);
            }
        }
    }
    void kill()
    {
        ::kill(pid_t(process_.processId()), SIGKILL);
        killedAfter = double(started.elapsed()) / 1000;
        process_.waitForFinished(10'000);
        read();  // what it said before it died
    }
    QProcess& process() { return process_; }
    void togglePause() { process_.write("pause\n"); }

    QString id;
    double elapsed = 0;  // the last step it reported: written to audio.pcm
    std::optional<double> pausedAt;
    QElapsedTimer started;
    double killedAfter = 0;
    QStringList recovered;
    QStringList left;

private:
    QProcess process_;
};

}  // namespace

// The app killed mid-recording: audio.pcm holds every step but the last, and
// the next launch rebuilds the recording from it.
TEST_F(RecorderTest, AKilledRecordingIsRebuiltWithAtMostTheLastStepLost)
{
    const Speech talk = speech(u"talk"_s, spokenLine);
    Runner recording({store->root(), u"record"_s, u"en-US"_s});
    ASSERT_TRUE(waitFor([&] { recording.read(); return !recording.id.isEmpty(); }, 60'000));
    QProcess* player = play(talk, u"mic_feed"_s);
    ASSERT_TRUE(waitFor([&] { recording.read(); return player->state() == QProcess::NotRunning; }));
    // The voice began when the player got its turn, on a busy machine seconds in. It had ended when
    // the player did: by the recording's own count then, or by the time since its start was read,
    // whichever is later; half a second after that it is on disk.
    const double playedBy = std::max(recording.elapsed, double(recording.started.elapsed()) / 1000);
    ASSERT_TRUE(waitFor([&] { recording.read(); return recording.elapsed >= playedBy + 0.5; }));
    recording.kill();

    const QString id = recording.id;
    const double onDisk = AudioFiles::rawDuration(store->rawAudioURL(id));
    EXPECT_GE(onDisk + 1e-6, recording.elapsed);    // every step it finished is on disk (its report has 6 decimals)
    EXPECT_LE(onDisk - recording.elapsed, 0.25);    // and at most the one it was in the middle of besides
    EXPECT_GE(onDisk, recording.killedAfter - 0.35);  // the sound not yet written: one step and the capture's lag
    ASSERT_TRUE(store->meta(id));
    EXPECT_EQ(store->meta(id)->state, SessionMeta::State::recording);

    Runner launch({store->root(), u"recover"_s});
    ASSERT_TRUE(launch.process().waitForFinished(180'000));
    launch.read();
    ASSERT_EQ(launch.recovered.size(), 1);
    EXPECT_TRUE(launch.recovered.front().startsWith(id + u' '));

    const auto meta = store->meta(id);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->state, SessionMeta::State::ready);
    EXPECT_DOUBLE_EQ(meta->duration, onDisk);
    EXPECT_EQ(meta->needsTranscript, std::nullopt);
    EXPECT_FALSE(QFile::exists(store->rawAudioURL(id)));
    const auto probed = probe(store->audioURL(id));
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->duration, onDisk, AudioFiles::tolerance(onDisk));
    EXPECT_GT(bestMatch(AudioFiles::read(store->audioURL(id)), talk.voice()).score, 0.8);
    const QString text = joinedText(store->transcript(id));
    // Measured 0.45 each time: a fresh decoder hears the first words of a stream worst.
    EXPECT_GT(wordRecall(spokenLine, text), 0.3) << text.toStdString();
}

// Killed during a pause of a recording of both sources: the level samples came
// to levels.bin as they were taken and the pause to meta.json as it began, and
// the recovered recording keeps both, ending with its sound.
TEST_F(RecorderTest, AKillDuringAPauseKeepsTheLevelsAndThePause)
{
    Runner recording({store->root(), u"record"_s, u"en-US"_s, u"online"_s});
    ASSERT_TRUE(waitFor([&] { recording.read(); return !recording.id.isEmpty(); }, 60'000));
    ASSERT_TRUE(played(play(speech(u"talk"_s, spokenLine), u"rec_sink"_s)));
    ASSERT_TRUE(waitFor([&] { recording.read(); return recording.elapsed >= 2; }));
    recording.togglePause();
    ASSERT_TRUE(waitFor([&] { recording.read(); return recording.pausedAt.has_value(); }));
    const double pausedAt = *recording.pausedAt;
    recording.kill();

    const QString id = recording.id;
    const double onDisk = AudioFiles::rawDuration(store->rawAudioURL(id));
    EXPECT_GE(onDisk + 1e-6, pausedAt);
    const auto levels = store->levels(id);
    ASSERT_GT(levels.size(), 10u) << "levels.bin is on disk before the stop";
    EXPECT_GT(levels.back().time, pausedAt - 0.5);
    const auto killed = store->meta(id);
    ASSERT_TRUE(killed);
    ASSERT_TRUE(killed->pauses) << "the pause is in meta.json as soon as it began";
    ASSERT_EQ(killed->pauses->size(), 1u);
    EXPECT_NEAR(killed->pauses->front().at, pausedAt, 1e-6);  // its report has 6 decimals

    Runner launch({store->root(), u"recover"_s});
    ASSERT_TRUE(launch.process().waitForFinished(180'000));
    launch.read();
    ASSERT_EQ(launch.recovered.size(), 1);
    const auto meta = store->meta(id);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->state, SessionMeta::State::ready);
    EXPECT_DOUBLE_EQ(meta->duration, onDisk);
    ASSERT_TRUE(meta->pauses);
    ASSERT_EQ(meta->pauses->size(), 1u);
    EXPECT_NEAR(meta->pauses->front().at, std::min(pausedAt, meta->duration), 1e-6);
    EXPECT_LE(meta->pauses->front().at, meta->duration);
    const auto recovered = store->levels(id);
    ASSERT_FALSE(recovered.empty());
    EXPECT_GT(recovered.back().time, meta->duration - 0.5);
    EXPECT_LT(recovered.back().time, meta->duration);
    EXPECT_TRUE(std::any_of(recovered.begin(), recovered.end(), [](const auto& l) { return l.system > 0.01f; }));
}

// A crash leaves levels.bin torn or ahead of the sound, and a pause past it:
// recovery makes both end with the sound.
TEST_F(RecorderTest, RecoveryEndsLevelsAndPausesWithTheSound)
{
    SessionMeta meta = store->create(RecordingKind::online, u"zh-CN"_s, wholeSecondsNow());  // no model here
    writeFile(store->rawAudioURL(meta.id), QByteArray(2 * 32'000, '\0'));                     // 2 s
    std::vector<VoiceLevel> levels;
    for (int k = 0; k < 25; ++k)
        levels.push_back({k * 0.1, 0.5f, 0.25f});
    writeFile(store->levelsURL(meta.id), VoiceLevel::pack(levels) + QByteArray(5, '\1'));
    meta.pauses = std::vector<PausePoint>{{1, 3}, {2.5, 0.5}};
    store->save(meta);

    const SessionMeta done = QCoro::waitFor(recorder->recover(meta));
    EXPECT_EQ(done.state, SessionMeta::State::ready);
    EXPECT_EQ(done.pauses, (std::vector<PausePoint>{{1, 3}, {2, 0.5}}));
    EXPECT_EQ(store->meta(meta.id)->pauses, done.pauses);
    const QByteArray bytes = readFile(store->levelsURL(meta.id));
    EXPECT_EQ(bytes, VoiceLevel::pack({levels.begin(), levels.begin() + 20}));
}

// A second app that took the first for dead (it was stopped, say) runs its
// launch recovery: the recording the first still owns is left alone, and goes
// on when the first does; once the first is gone it is rebuilt whole.
TEST_F(RecorderTest, ARecordingWhoseOwnerLivesIsNotRecovered)
{
    Runner recording({store->root(), u"record"_s, u"en-US"_s});
    ASSERT_TRUE(waitFor([&] { recording.read(); return !recording.id.isEmpty(); }, 60'000));
    ASSERT_TRUE(waitFor([&] { recording.read(); return recording.elapsed >= 1; }));
    const QString id = recording.id;
    ::kill(pid_t(recording.process().processId()), SIGSTOP);

    Runner second({store->root(), u"recover"_s});
    ASSERT_TRUE(second.process().waitForFinished(60'000));
    second.read();
    EXPECT_TRUE(second.recovered.isEmpty());
    EXPECT_EQ(second.left, QStringList{id});
    EXPECT_EQ(store->meta(id)->state, SessionMeta::State::recording);
    EXPECT_TRUE(QFile::exists(store->rawAudioURL(id)));
    EXPECT_FALSE(QFile::exists(store->audioURL(id)));

    ::kill(pid_t(recording.process().processId()), SIGCONT);
    recording.read();
    const double before = recording.elapsed;
    ASSERT_TRUE(waitFor([&] { recording.read(); return recording.elapsed >= before + 2; }));
    recording.kill();
    const double onDisk = AudioFiles::rawDuration(store->rawAudioURL(id));
    EXPECT_GE(onDisk + 1e-6, recording.elapsed) << "what it recorded after the second launch is on disk";

    Runner launch({store->root(), u"recover"_s});
    ASSERT_TRUE(launch.process().waitForFinished(180'000));
    launch.read();
    ASSERT_EQ(launch.recovered.size(), 1);
    EXPECT_TRUE(launch.recovered.front().startsWith(id + u' '));
    EXPECT_EQ(store->meta(id)->state, SessionMeta::State::ready);
    EXPECT_DOUBLE_EQ(store->meta(id)->duration, onDisk);
    EXPECT_FALSE(QFile::exists(RecordingLock::path(*store, id))) << "a finished recording keeps no lock file";
}

TEST_F(RecorderTest, RecoveryTranscribesTheRawAudioAgain)
{
    const Speech talk = speech(u"talk"_s, spokenLine);
    SessionMeta meta = store->create(RecordingKind::inPerson, u"en-US"_s, wholeSecondsNow());
    writeFile(store->rawAudioURL(meta.id), bytesOf(talk.samples));
    store->saveTranscript({{0, 1, u"thank"_s}}, meta.id);  // what the live transcriber wrote before the crash
    writeFile(store->cleanedURL(meta.id), "{}");
    meta.needsTranscript = true;
    store->save(meta);

    const SessionMeta done = QCoro::waitFor(recorder->recover(meta));
    EXPECT_EQ(store->meta(meta.id), done);
    EXPECT_EQ(done.state, SessionMeta::State::ready);
    EXPECT_DOUBLE_EQ(done.duration, talk.seconds());
    EXPECT_EQ(done.needsTranscript, std::nullopt);
    EXPECT_GT(wordRecall(spokenLine, joinedText(store->transcript(meta.id))), 0.3);
    EXPECT_FALSE(QFile::exists(store->cleanedURL(meta.id)));
    EXPECT_FALSE(QFile::exists(store->rawAudioURL(meta.id)));
    EXPECT_TRUE(QFile::exists(store->audioURL(meta.id)));
}

TEST_F(RecorderTest, RecoveryThatCannotTranscribeKeepsTheLiveText)
{
    const Speech talk = speech(u"talk"_s, spokenLine);
    SessionMeta meta = store->create(RecordingKind::inPerson, u"zh-CN"_s, wholeSecondsNow());  // no model here
    writeFile(store->rawAudioURL(meta.id), bytesOf(talk.samples));
    const std::vector<TranscriptSegment> live{{0, 2, u"live words"_s}};
    store->saveTranscript(live, meta.id);
    meta.needsTranscript = true;
    store->save(meta);

    const SessionMeta done = QCoro::waitFor(recorder->recover(meta));
    EXPECT_EQ(done.state, SessionMeta::State::ready);
    EXPECT_EQ(done.needsTranscript, true);
    EXPECT_EQ(store->transcript(meta.id), live);
    EXPECT_TRUE(QFile::exists(store->audioURL(meta.id)));
}

TEST_F(RecorderTest, RecoveryWithoutRawAudioTakesTheDurationOfTheCompressedFile)
{
    const Speech talk = speech(u"talk"_s, spokenLine);
    SessionMeta meta = store->create(RecordingKind::inPerson, u"en-US"_s, wholeSecondsNow());
    writeFile(store->rawAudioURL(meta.id), bytesOf(talk.samples));
    AudioFiles::compress(store->rawAudioURL(meta.id), store->audioURL(meta.id));  // the crash came after this

    const SessionMeta done = QCoro::waitFor(recorder->recover(meta));
    EXPECT_EQ(done.state, SessionMeta::State::ready);
    EXPECT_NEAR(done.duration, talk.seconds(), AudioFiles::tolerance(talk.seconds()));
    EXPECT_EQ(store->meta(meta.id)->state, SessionMeta::State::ready);
}
