// The player driven on real files made by FFmpeg, its sound played into a
// private PulseAudio daemon and read back from the sink's monitor, its
// pictures read from a video sink of the test's own.
#include "base/Settings.h"
#include "core/AppLog.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/playback/PlaybackEngine.h"
#include "player/MediaPlayer.h"
#include "player/PlayerMedia.h"
#include "support/Await.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using PlayerMedia::block;

namespace {

// One daemon for the whole program (one test ends it).
SoundDaemon* soundDaemon()
{
    static std::unique_ptr<SoundDaemon> daemon = []() -> std::unique_ptr<SoundDaemon> {
        if (!SoundDaemon::available())
            return nullptr;
        try {
            return std::make_unique<SoundDaemon>();
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return daemon.get();
}

class SoundEnvironment : public ::testing::Environment {
public:
    void SetUp() override { soundDaemon(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new SoundEnvironment);

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(PlayerMedia::ffmpegAvailable(), "ffmpeg");
        ORLATCH_NEED(soundDaemon(), "pulseaudio, pactl, paplay and parec");
        audio = PlayerMedia::toneAudio(home.path(), u"audio.m4a"_s, 12);
        ASSERT_FALSE(audio.isEmpty());
    }

    QString video(bool withSound = false)
    {
        const QString name = withSound ? u"import.mp4"_s : u"screen.mp4"_s;
        if (!QFile::exists(home.path(name))) {
            EXPECT_FALSE(PlayerMedia::countingVideo(home.path(), name, 8, withSound).isEmpty());
        }
        return home.path(name);
    }

    // Loads and waits for the outcome.
    void load(MediaPlayer& player, const QString& a, std::optional<QString> v, double offset)
    {
        await(player.load(a, std::move(v), offset), std::chrono::seconds(30));
    }

    // Seeks and waits until the picture of that time is in the sink.
    bool seekAndSettle(MediaPlayer& player, double t)
    {
        QSignalSpy settled(&player.engine(), &PlaybackEngine::seekSettled);
        player.seek(t);
        return waitUntil([&] { return !settled.isEmpty(); }, std::chrono::seconds(10));
    }

    TempHome home;
    QString audio;
};

TEST_F(MediaPlayerTest, LoadsWhatTheFilesHold)
{
    MediaPlayer player;
    EXPECT_FALSE(player.available());

    load(player, audio, std::nullopt, 0);
    EXPECT_TRUE(player.available());
    EXPECT_FALSE(player.hasVideo());
    EXPECT_NEAR(player.duration(), 12, 0.03);
    EXPECT_TRUE(player.problem().isEmpty());

    // A video file that is gone leaves the sound.
    load(player, audio, home.path(u"gone.mp4"_s), 2.5);
    EXPECT_TRUE(player.available());
    EXPECT_FALSE(player.hasVideo());
    EXPECT_NEAR(player.duration(), 12, 0.03);

    load(player, audio, video(), 6);
    EXPECT_TRUE(player.hasVideo());
    EXPECT_NEAR(player.duration(), 14, 0.03);

    // Unchanged files: nothing is rebuilt, even after the files went.
    const QStringList stamps = player.loaded();
    load(player, audio, video(), 6);
    EXPECT_EQ(player.loaded(), stamps);

    // Neither file: unavailable, and the same absent files again change nothing.
    load(player, home.path(u"none.m4a"_s), std::nullopt, 0);
    EXPECT_FALSE(player.available());
    EXPECT_FALSE(player.hasVideo());
    EXPECT_NEAR(player.duration(), 14, 0.03);  // kept from before
    const QStringList absent = player.loaded();
    EXPECT_EQ(absent, (QStringList{u"-"_s, u"-"_s}));
    player.play();
    player.togglePlay();
    EXPECT_FALSE(player.playing());

    // After unload the same files build again.
    load(player, audio, std::nullopt, 0);
    ASSERT_TRUE(player.available());
    player.unload();
    EXPECT_FALSE(player.available());
    EXPECT_TRUE(player.loaded().isEmpty());
    load(player, audio, std::nullopt, 0);
    EXPECT_TRUE(player.available());
}

// Paused seeks at 0.5 s steps: the picture is the frame on screen at that time,
// read from the picture itself; outside the video there is none.
TEST_F(MediaPlayerTest, SeeksShowTheFrameOnScreenAtThatTime)
{
    struct Case {
        const char* name;
        bool audioFile;
        double offset;
        bool hasVideo;
    };
    const Case cases[] = {
        {"video 2.5 s after the audio", true, 2.5, true},
        {"video 2.5 s before the audio", true, -2.5, true},
        {"video over before the audio starts", true, -10, false},
        {"video only, with its sound, 1 s in", false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offset is the recording's: a player loads it with the files, once.
        QVideoSink sink;
        MediaPlayer player;
        player.attachVideoSink(&sink);
        load(player, c.audioFile ? audio : home.path(u"none.m4a"_s), video(!c.audioFile), c.offset);
        ASSERT_TRUE(player.available());
        ASSERT_EQ(player.hasVideo(), c.hasVideo);
        const double at = std::max(c.offset, 0.0);
        const double skip = std::max(-c.offset, 0.0);
        for (double t = 0; t <= player.duration(); t += block) {
            SCOPED_TRACE(t);
            ASSERT_TRUE(seekAndSettle(player, t));
            EXPECT_EQ(player.clock()->time(), t);
            const double inVideo = t - at + skip;
            const int expected = t >= at && inVideo >= 0 && inVideo < 8 ? int(std::floor(inVideo * PlayerMedia::frameRate + 1e-6)) : -1;
            EXPECT_EQ(PlayerMedia::frameNumber(sink.videoFrame()), expected);
        }
        if (!c.hasVideo)
            continue;
        // Played from a paused seek, the picture goes on from the one shown.
        ASSERT_TRUE(seekAndSettle(player, at + 3.3));
        const int shown = PlayerMedia::frameNumber(sink.videoFrame());
        ASSERT_EQ(shown, int(std::floor((3.3 + skip) * PlayerMedia::frameRate + 1e-6)));
        player.play();
        EXPECT_TRUE(waitUntil([&] { return PlayerMedia::frameNumber(sink.videoFrame()) >= shown + 6; }));
        player.pause();
    }
}

// Seeks to the start of each 0.5 s tone block, at the normal speed and faster,
// and in a video's own sound: the first sound the sink plays is that block's
// tone, so the seek landed within the block and not one audio frame early.
TEST_F(MediaPlayerTest, SeeksLandOnTheAskedSound)
{
    struct Case {
        const char* name;
        bool videoOnly;
        double rate;
    };
    const Case cases[] = {{"audio", false, 1.0}, {"audio, 1.5×", false, 1.5}, {"a video's sound, 1 s in", true, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPlayer player;
        const double at = c.videoOnly ? 1 : 0;
        load(player, c.videoOnly ? home.path(u"none.m4a"_s) : audio,
             c.videoOnly ? std::optional(video(true)) : std::nullopt, at);
        ASSERT_TRUE(player.available());
        player.setRate(c.rate);
        SoundCapture capture;
        ASSERT_TRUE(capture.running());
        std::vector<int> asked;
        for (int n = 0; n < (c.videoOnly ? 16 : 24); n += 3) {
            QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
            player.seek(at + n * block);
            player.play();
            ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));
            // Long enough for the sound to reach the monitor, short of the next block.
            const double from = player.engine().position();
            ASSERT_TRUE(waitUntil([&] { return player.engine().position() >= from + 0.25 * c.rate; }));
            player.pause();
            asked.push_back(n);
            // Some silence before the next one.
            const size_t before = capture.samples().size();
            ASSERT_TRUE(waitUntil([&] { return capture.samples().size() >= before + 48000 / 5; }));
        }
        ASSERT_TRUE(waitUntil([&] { return capture.onsets().size() >= asked.size(); }, std::chrono::seconds(5)));
        const std::vector<qsizetype> onsets = capture.onsets();
        ASSERT_EQ(onsets.size(), asked.size());
        const std::vector<float>& s = capture.samples();
        for (size_t i = 0; i < asked.size(); ++i) {
            SCOPED_TRACE(asked[i]);
            // The first 30 ms heard.
            EXPECT_EQ(PlayerMedia::dominantBlock(s.data() + onsets[i], 1440, 24), asked[i]);
        }
    }
}

// Faster speeds play the time line faster at the same pitch.
TEST_F(MediaPlayerTest, FastSpeedsKeepThePitch)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    for (const double rate : {1.25, 2.0}) {
        SCOPED_TRACE(rate);
        player.setRate(rate);
        SoundCapture capture;
        QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
        player.seek(2.0);  // block 4: 700 Hz, then block 5: 800 Hz
        player.play();
        ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));
        const auto wallStart = std::chrono::steady_clock::now();
        const double clockStart = player.engine().position();
        ASSERT_TRUE(waitUntil([&] { return player.engine().position() >= clockStart + 1.5; }));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double advanced = player.engine().position() - clockStart;
        player.pause();
        EXPECT_NEAR(advanced / wall, rate, 0.15 * rate);

        ASSERT_TRUE(waitUntil([&] { return !capture.onsets().empty(); }, std::chrono::seconds(5)));
        const qsizetype onset = capture.onsets().front();
        const std::vector<float>& s = capture.samples();
        // Inside block 4 (its middle, in time heard) the tone is block 4's, not raised by the speed.
        const auto middle = onset + qsizetype(0.25 / rate * 48000) - 960;
        ASSERT_LT(size_t(middle + 1920), s.size());
        EXPECT_EQ(PlayerMedia::dominantBlock(s.data() + middle, 1920, 24), 4);
        EXPECT_NEAR(PlayerMedia::frequency(s.data() + middle, 1920), 700, 35);
        // Block 5 follows after 0.5 s of time line, heard 0.5 / rate seconds later.
        const auto next = onset + qsizetype((0.5 + 0.25) / rate * 48000) - 960;
        ASSERT_LT(size_t(next + 1920), s.size());
        EXPECT_EQ(PlayerMedia::dominantBlock(s.data() + next, 1920, 24), 5);
    }
}

// The clock from the moment a start's sound began (soundStarted), sampled every 50 ms for a
// second: each reading is the first one's plus the wall time since, times the rate, within
// ±20 ms. Each reading is bracketed by two wall-clock times, so a test thread that loses the
// processor between them (a loaded machine) widens the allowance instead of failing it.
void expectSteadyFirstSecond(PlaybackEngine& engine, QSignalSpy& started, double rate)
{
    using Steady = std::chrono::steady_clock;
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));
    struct Reading {
        double before, clock, after;
    };
    std::vector<Reading> readings;
    const auto t0 = Steady::now();
    const auto since = [&](Steady::time_point t) { return std::chrono::duration<double>(t - t0).count(); };
    for (int i = 0; i <= 20; ++i) {
        waitUntil([&] { return Steady::now() - t0 >= std::chrono::milliseconds(50 * i); });
        const auto before = Steady::now();
        const double clock = engine.position();
        readings.push_back({since(before), clock, since(Steady::now())});
    }
    const Reading& first = readings.front();
    for (const Reading& r : readings) {
        const double ran = r.clock - first.clock;
        EXPECT_GE(ran, rate * (r.before - first.after) - 0.02) << "behind, " << r.before << " s in";
        EXPECT_LE(ran, rate * (r.after - first.before) + 0.02) << "ahead, " << r.before << " s in";
    }
}

// The clock runs at the speed from the first samples of every start: a play, a seek while
// playing, a new speed and a jump over a quiet stretch (nothing records the sink's monitor).
TEST_F(MediaPlayerTest, ClockRunsAtTheSpeedFromEveryStart)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
    {
        SCOPED_TRACE("play");
        player.play();
        expectSteadyFirstSecond(player.engine(), started, 1);
    }
    {
        SCOPED_TRACE("a seek while playing");
        started.clear();
        player.seek(3);
        expectSteadyFirstSecond(player.engine(), started, 1);
    }
    {
        SCOPED_TRACE("a new speed while playing");
        started.clear();
        player.setRate(1.5);
        expectSteadyFirstSecond(player.engine(), started, 1.5);
    }
    {
        SCOPED_TRACE("a jump over a quiet stretch");
        const double from = player.engine().position();
        ASSERT_LT(from, 6.4);
        const std::vector<TimeSpan> quiet{{6.5, 9.5}};
        player.setJump([&](double t) -> std::optional<Review::Jump> {
            const auto target = Review::skipTarget(t, quiet);
            if (!target)
                return std::nullopt;
            started.clear();
            return Review::Jump::seek(*target);
        });
        ASSERT_TRUE(waitUntil([&] { return player.engine().position() >= 8.9; }, std::chrono::seconds(10)));
        player.setJump({});
        expectSteadyFirstSecond(player.engine(), started, 1.5);
    }
    player.pause();
}

// Plays from 2 s, then `lose` takes the sound away: playback pauses where the sound had got to
// and stays there, the player says so and the log has it. Then, with nothing to play on, the
// clock runs alone, and a play with a pause after it in one turn leaves it still.
void expectPauseWhereTheSoundWas(MediaPlayer& player, const std::function<void()>& lose)
{
    QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
    player.play(3);
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty() && player.engine().position() > 2.5; }));
    const double before = player.engine().position();
    lose();
    const double after = player.engine().position();
    ASSERT_TRUE(waitUntil([&] { return !player.playing(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(player.soundLost());
    const double stopped = player.clock()->time();
    EXPECT_GE(stopped, before - 0.3);  // what the sound server had played, not where the start was
    EXPECT_LE(stopped, after + 0.2);
    EXPECT_FALSE(waitUntil([&] { return player.engine().position() != stopped; }, std::chrono::milliseconds(300)));
    AppLog::flush();
    EXPECT_TRUE(QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s)).contains(u"playback paused at"_s));

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        player.seek(1 + i);
        player.play();
        player.pause();
        // The sound thread may start the clock before the pause comes; after it, nothing moves it.
        const double paused = player.engine().position();
        EXPECT_NEAR(paused, 1 + i, 0.05);
        EXPECT_FALSE(waitUntil([&] { return player.engine().position() != paused; }, std::chrono::milliseconds(150)));
    }
    started.clear();
    player.play();
    EXPECT_FALSE(player.soundLost());
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty() && player.engine().position() > 8.2; }));
    player.pause();
}

// The sound device goes while playing and no other takes the stream (every sink of the daemon
// is unloaded); once a device is back, play goes on there.
TEST_F(MediaPlayerTest, SoundDeviceGoingAwayPausesWhereTheSoundWas)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    expectPauseWhereTheSoundWas(
        player,
        [] {
            const QString modules = soundDaemon()->pactl({u"list"_s, u"short"_s, u"modules"_s}).value_or(QString());
            for (const QString& line : modules.split(u'\n'))
                if (line.section(u'\t', 1, 1) == u"module-null-sink"_s)
                    soundDaemon()->pactl({u"unload-module"_s, line.section(u'\t', 0, 0)});
        });

    ASSERT_TRUE(soundDaemon()->addSink(u"rec_sink"_s));
    ASSERT_TRUE(soundDaemon()->pactl({u"set-default-sink"_s, u"rec_sink"_s}));
    const auto streams = [] { return soundDaemon()->pactl({u"list"_s, u"short"_s, u"sink-inputs"_s}).value_or(QString()).count(u'\n'); };
    const qsizetype before = streams();
    QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty() && player.engine().position() > 8.5; }));
    EXPECT_EQ(streams(), before + 1);
    EXPECT_TRUE(player.playing());
    player.pause();
}

TEST(MediaPlayer, SpeedLabels)
{
    const std::pair<double, const char*> cases[] = {{1, "1×"}, {1.25, "1.25×"}, {1.5, "1.5×"}, {1.75, "1.75×"}, {2, "2×"}};
    for (const auto& [speed, label] : cases)
        EXPECT_EQ(MediaPlayer::speedLabel(speed), QString::fromUtf8(label));
}

TEST(MediaPlayer, StoredSpeedCountsOnlyWhenOffered)
{
    const std::pair<std::optional<double>, double> cases[] = {{std::nullopt, 1}, {1.3, 1}, {1.75, 1.75}, {2, 2}, {0.5, 1}};
    for (const auto& [stored, expected] : cases) {
        TempHome home;
        if (stored)
            Settings::standard().set(u"playbackRate"_s, *stored);
        MediaPlayer player;
        EXPECT_EQ(player.rate(), expected);
    }
}

TEST_F(MediaPlayerTest, SpeedChosenWhilePausedAppliesAtTheNextPlay)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    player.setRate(1.5);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(Settings::standard().doubleValue(u"playbackRate"_s, 0), 1.5);
    EXPECT_EQ(player.engine().rate(), 1.5);
    player.play();
    EXPECT_TRUE(player.playing());
    player.setRate(2);
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(player.engine().rate(), 2);
    player.pause();
}

TEST_F(MediaPlayerTest, SkipSilenceIsStoredAtOnce)
{
    {
        MediaPlayer player;
        EXPECT_FALSE(player.skipSilence());
        player.setSkipSilence(true);
        EXPECT_TRUE(Settings::standard().boolValue(u"skipSilence"_s, false));
    }
    MediaPlayer again;
    EXPECT_TRUE(again.skipSilence());
}

TEST_F(MediaPlayerTest, PlayFromStartsASecondEarly)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    player.play(0.4);
    EXPECT_EQ(player.clock()->time(), 0);
    EXPECT_TRUE(player.playing());
    player.pause();
    player.play(10);
    EXPECT_EQ(player.clock()->time(), 9);
    EXPECT_TRUE(waitUntil([&] { return player.clock()->time() > 9.2; }));
    player.pause();
}

// A pause and a play back to back, many times over: the sound stream of the
// pause goes and the play's comes, and the sound keeps coming.
TEST_F(MediaPlayerTest, PauseAndPlayBackToBack)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
        player.play();
        ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));
        player.pause();
        player.play();
        ASSERT_TRUE(waitUntil([&] { return started.size() == 2; }));
        player.pause();
        player.seek(i * 0.5);
    }
}

// Skipping a quiet stretch the way the page's rule does: playing into it jumps
// to half a second before its end; the rule waits 0.5 s after a jump and is
// never asked while paused; a stop pauses where it is.
TEST_F(MediaPlayerTest, JumpRuleSkipsQuietStretches)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    const std::vector<TimeSpan> quiet{{3, 8}};
    int asked = 0;
    std::vector<std::chrono::steady_clock::time_point> askedAt;
    std::optional<std::chrono::steady_clock::time_point> jumpedAt;
    player.setJump([&](double t) -> std::optional<Review::Jump> {
        ++asked;
        askedAt.push_back(std::chrono::steady_clock::now());
        const auto target = Review::skipTarget(t, quiet);
        if (target && !jumpedAt)
            jumpedAt = askedAt.back();
        return target ? std::optional(Review::Jump::seek(*target)) : std::nullopt;
    });
    player.seek(3.5);
    EXPECT_FALSE(waitUntil([&] { return asked > 0; }, std::chrono::milliseconds(400)));  // paused: never asked
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.clock()->time() >= 7.5; }, std::chrono::seconds(3)));
    EXPECT_LT(player.clock()->time(), 7.9);  // jumped, not played through
    const int afterJump = asked;
    ASSERT_TRUE(waitUntil([&] { return asked > afterJump; }, std::chrono::seconds(3)));
    // The first question after the jump came more than 0.5 s later.
    EXPECT_GT(askedAt[size_t(afterJump)] - *jumpedAt, std::chrono::milliseconds(500));

    int stops = 0;
    player.setJump([&](double) -> std::optional<Review::Jump> {
        ++stops;
        return Review::Jump::stop();
    });
    ASSERT_TRUE(waitUntil([&] { return !player.playing(); }, std::chrono::seconds(3)));
    const double stoppedAt = player.clock()->time();
    EXPECT_EQ(stops, 1);
    EXPECT_NEAR(player.engine().position(), stoppedAt, 0.05);
}

TEST_F(MediaPlayerTest, PlaysToTheEndAndStaysThere)
{
    const QString shortAudio = PlayerMedia::toneAudio(home.path(), u"short.m4a"_s, 1.2);
    MediaPlayer player;
    load(player, shortAudio, std::nullopt, 0);
    player.play();
    ASSERT_TRUE(player.playing());
    // Up to the end the clock moves with the wall clock: playback ends when the last sound is
    // played, not when the sink has taken it (the clock would jump to the end then).
    using Steady = std::chrono::steady_clock;
    Steady::time_point lastAt = Steady::now();
    double last = player.engine().position();
    double largestJump = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Steady::time_point before = Steady::now();
            const double now = player.engine().position();
            const double wall = std::chrono::duration<double>(Steady::now() - lastAt).count();
            largestJump = std::max(largestJump, now - last - wall);
            lastAt = before;
            last = now;
            return !player.playing();
        },
        std::chrono::seconds(5)));
    EXPECT_LT(largestJump, 0.02);
    EXPECT_NEAR(player.clock()->time(), player.duration(), 0.05);
    player.togglePlay();  // at the end it does not start again
    EXPECT_FALSE(player.playing());
}

// The files change under a playing player: it rebuilds and goes on from where it was.
TEST_F(MediaPlayerTest, ReloadKeepsThePlaceAndThePlaying)
{
    QVideoSink sink;
    MediaPlayer player;
    player.attachVideoSink(&sink);
    load(player, audio, std::nullopt, 0);
    player.play(5.3);
    ASSERT_TRUE(waitUntil([&] { return player.clock()->time() >= 4.6; }));

    // The screen video arrives (a finished merge): the same place, still playing, now with its picture.
    load(player, audio, video(), -2.5);
    EXPECT_TRUE(player.playing());
    EXPECT_TRUE(player.hasVideo());
    const double kept = player.clock()->time();
    EXPECT_GE(kept, 4.6);
    EXPECT_LT(kept, 6.5);
    ASSERT_TRUE(waitUntil([&] { return PlayerMedia::frameNumber(sink.videoFrame()) >= int((kept + 2.5) * 15); }));
    ASSERT_TRUE(waitUntil([&] { return player.clock()->time() > kept + 0.3; }));
    player.pause();

    // At position 0 a reload does not seek, nor start.
    MediaPlayer fresh;
    load(fresh, audio, std::nullopt, 0);
    QFile touched(audio);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    touched.close();
    load(fresh, audio, std::nullopt, 0);
    EXPECT_EQ(fresh.clock()->time(), 0);
    EXPECT_FALSE(fresh.playing());
}

// A load whose build ends after a newer load's never replaces what the newer one showed.
TEST_F(MediaPlayerTest, AnOlderLoadFinishingLateNeverShows)
{
    std::signal(SIGPIPE, SIG_IGN);  // the reader may close the pipe before the writer is done
    const QString fifo = home.path(u"slow.m4a"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString shortAudio = PlayerMedia::toneAudio(home.path(), u"short.m4a"_s, 3);

    MediaPlayer player;
    bool olderDone = false;
    auto older = [&]() -> QCoro::Task<> {
        co_await player.load(fifo, std::nullopt, 0);  // opening waits until the pipe has a writer
        olderDone = true;
    };
    older();
    load(player, shortAudio, std::nullopt, 0);
    ASSERT_TRUE(player.available());
    ASSERT_NEAR(player.duration(), 3, 0.03);

    // Now the older build gets its (12 s) file.
    std::thread writer([&] {
        QFile in(audio);
        QFile out(fifo);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
    });
    ASSERT_TRUE(waitUntil([&] { return olderDone; }, std::chrono::seconds(20)));
    writer.join();
    EXPECT_NEAR(player.duration(), 3, 0.03);
    EXPECT_TRUE(player.available());
    EXPECT_EQ(player.engine().composition().sound->file, shortAudio);
}

// Files that are missing or cannot be read: the player says why it is unavailable.
TEST_F(MediaPlayerTest, UnreadableFilesShowWhy)
{
    writeFile(home.path(u"broken.m4a"_s), QByteArray(4096, 'x'));
    writeFile(home.path(u"broken.mp4"_s), QByteArray("not a video"));
    struct Case {
        const char* name;
        QString audio;
        std::optional<QString> video;
        const char* says;
    };
    const Case cases[] = {
        {"no files", home.path(u"none.m4a"_s), std::nullopt, "找不到这场录音的声音文件。"},
        {"audio unreadable", home.path(u"broken.m4a"_s), std::nullopt, "声音文件打不开："},
        {"audio unreadable, a video beside it", home.path(u"broken.m4a"_s), home.path(u"broken.mp4"_s), "声音文件打不开："},
        {"only an unreadable video", home.path(u"none.m4a"_s), home.path(u"broken.mp4"_s), "视频文件打不开："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPlayer player;
        load(player, c.audio, c.video, 0);
        EXPECT_FALSE(player.available());
        EXPECT_TRUE(player.problem().startsWith(QString::fromUtf8(c.says))) << player.problem().toStdString();
        player.play(3);
        player.togglePlay();
        player.seek(2);
        EXPECT_FALSE(player.playing());
        // Once the files are good it plays, and the reason goes.
        load(player, audio, std::nullopt, 0);
        EXPECT_TRUE(player.available());
        EXPECT_TRUE(player.problem().isEmpty());
    }
}

// The sound thread held (as a sound server's library that waits for ever holds it): the player
// still goes at once, another plays meanwhile, and the thread ends by itself once let go.
TEST_F(MediaPlayerTest, AHeldSoundThreadNeverHoldsThePlayersOwner)
{
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool let = false;
        QPointer<QThread> thread;
    };
    const auto hold = std::make_shared<Hold>();
    const auto let = [hold] {
        std::lock_guard lock(hold->mutex);
        hold->let = true;
        hold->changed.notify_all();
    };
    auto player = std::make_unique<MediaPlayer>();
    load(*player, audio, std::nullopt, 0);
    QSignalSpy started(&player->engine(), &PlaybackEngine::soundStarted);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));
    player->engine().onSoundThread([hold] {
        std::unique_lock lock(hold->mutex);
        hold->thread = QThread::currentThread();
        hold->held = true;
        hold->changed.notify_all();
        hold->changed.wait(lock, [&] { return hold->let; });
    });
    {
        std::unique_lock lock(hold->mutex);
        ASSERT_TRUE(hold->changed.wait_for(lock, std::chrono::seconds(20), [&] { return hold->held; }));
    }
    // An owner that waited for the thread would be let go only by this, after half a minute.
    std::thread watchdog([hold, let] {
        std::unique_lock lock(hold->mutex);
        if (!hold->changed.wait_for(lock, std::chrono::seconds(30), [&] { return hold->let; })) {
            lock.unlock();
            let();
        }
    });
    player.reset();
    bool stillHeld = false;
    {
        std::lock_guard lock(hold->mutex);
        stillHeld = !hold->let;
    }
    EXPECT_TRUE(stillHeld) << "the player waited for its sound thread";

    MediaPlayer other;
    load(other, audio, std::nullopt, 0);
    QSignalSpy otherStarted(&other.engine(), &PlaybackEngine::soundStarted);
    other.play();
    EXPECT_TRUE(waitUntil([&] { return !otherStarted.isEmpty() && other.engine().position() > 0.5; }));
    other.pause();

    let();
    watchdog.join();
    EXPECT_TRUE(waitUntil([&] { return hold->thread.isNull(); }));
}

// The sound server stops answering (its process held): a play it never answers pauses and says
// the sound was lost, the player goes meanwhile, and once the server answers again play goes on.
TEST_F(MediaPlayerTest, ASoundServerThatStopsAnsweringNeverHoldsThePlayer)
{
    auto player = std::make_unique<MediaPlayer>();
    load(*player, audio, std::nullopt, 0);
    QSignalSpy started(&player->engine(), &PlaybackEngine::soundStarted);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));  // connected
    player->pause();

    const pid_t daemon = pid_t(soundDaemon()->pid());
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    auto resume = qScopeGuard([daemon] { ::kill(daemon, SIGCONT); });
    player->seek(4);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return !player->playing(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(player->soundLost());
    EXPECT_EQ(player->clock()->time(), 4);
    player->play();
    player.reset();

    resume.dismiss();
    ::kill(daemon, SIGCONT);
    MediaPlayer again;
    load(again, audio, std::nullopt, 0);
    QSignalSpy startedAgain(&again.engine(), &PlaybackEngine::soundStarted);
    again.play();
    ASSERT_TRUE(waitUntil([&] { return !startedAgain.isEmpty() && again.engine().position() > 0.5; }));
    EXPECT_TRUE(again.playing());
    again.pause();
}

// The sound server itself ends while playing; once a server is back, play goes on there.
// Last in the program: it ends the program's daemon.
TEST_F(MediaPlayerTest, SoundServerEndingPausesWhereTheSoundWas)
{
    MediaPlayer player;
    load(player, audio, std::nullopt, 0);
    expectPauseWhereTheSoundWas(player, [] { ::kill(pid_t(soundDaemon()->pid()), SIGKILL); });

    SoundDaemon again;  // its own socket: the player's next connection finds it
    const auto streams = [&] { return again.pactl({u"list"_s, u"short"_s, u"sink-inputs"_s}).value_or(QString()).count(u'\n'); };
    const qsizetype keepalives = streams();
    QSignalSpy started(&player.engine(), &PlaybackEngine::soundStarted);
    player.seek(2);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty() && player.engine().position() > 2.5; }));
    EXPECT_EQ(streams(), keepalives + 1);
    EXPECT_TRUE(player.playing());
    player.pause();
}

}  // namespace
