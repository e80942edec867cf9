#include "recording/AudioCapture.h"

#include "CaptureHarness.h"
#include "platform/audio/AppFolders.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "recording/AppAudio.h"
#include "support/Await.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <csignal>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QScopeGuard>
#include <QStandardPaths>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Sources = AudioCapture::Sources;

namespace {

// `sound` taken out of `recording` where it lies, for taking one voice out of a mix.
SpeechBuffer without(const SpeechBuffer& recording, const std::vector<qint16>& sound, qint64 at)
{
    SpeechBuffer rest = recording;
    for (size_t i = 0; i < sound.size() && size_t(at) + i < rest.size(); ++i)
        rest[size_t(at) + i] = qint16(std::clamp(int(rest[size_t(at) + i]) - int(sound[i]), -32768, 32767));
    return rest;
}

// How loud `sound` is where it lies in `recording`, 1 when as loud as it was played.
double gainOf(const SpeechBuffer& recording, const std::vector<qint16>& sound, qint64 at)
{
    double both = 0, own = 0;
    for (size_t i = 0; i < sound.size() && size_t(at) + i < recording.size(); ++i) {
        both += double(recording[size_t(at) + i]) * sound[i];
        own += double(sound[i]) * sound[i];
    }
    return own > 0 ? both / own : 0;
}

}  // namespace

class AudioCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(SoundDaemon::available() && speechToolsAvailable(),
                     "pulseaudio, pulseaudio-utils, espeak-ng and sox");
        daemon = std::make_unique<SoundDaemon>();
        first = makeSpeech(home.path(), u"first"_s, u"Good morning everyone, the meeting starts now."_s);
        second = makeSpeech(home.path(), u"second"_s, u"The weather tomorrow will be sunny and warm."_s);
    }

    // Two apps of their own: copies of paplay in folders of their own, each with a desktop entry.
    void makeApps()
    {
        apps = std::make_unique<AppFolders>(home.path());
        const QString paplay = QStandardPaths::findExecutable(u"paplay"_s);
        appA = apps->program(home.path(u"opt/AppA/paplay"_s), paplay);
        appB = apps->program(home.path(u"opt/AppB/paplay"_s), paplay);
        entryA = apps->entry(apps->user(), u"org.example.AppA.desktop"_s, u"App A"_s, appA);
        entryB = apps->entry(apps->user(), u"org.example.AppB.desktop"_s, u"App B"_s, appB);
    }

    TempHome home;
    std::unique_ptr<SoundDaemon> daemon;
    std::unique_ptr<AppFolders> apps;
    Speech first, second;
    QString appA, appB, entryA, entryB;
};

TEST_F(AudioCaptureTest, MicrophoneOnly)
{
    AudioCapture capture;
    await(capture.start({false, true, std::nullopt, std::nullopt}, false));
    EXPECT_EQ(capture.micInUse(), u"virt_mic"_s);
    EXPECT_FALSE(capture.micFellBack());
    EXPECT_EQ(capture.outputInUse(), std::nullopt);
    EXPECT_EQ(capture.sampleRate(), 44100);
    EXPECT_FALSE(capture.capturesBoth());

    CaptureHarness harness(capture);
    daemon->play(first.wav, u"mic_feed"_s, u"talker"_s);
    daemon->play(second.wav, u"rec_sink"_s, u"player"_s);  // the computer's sound is not recorded
    float micPeak = 0;
    ASSERT_TRUE(harness.collect(first.seconds() + 1.0, [&] { micPeak = std::max(micPeak, capture.sourceLevels().mic); }));
    const auto levels = capture.sourceLevels();
    capture.stop();

    EXPECT_GT(bestMatch(harness.recording(), first.voice()).score, 0.95);
    EXPECT_LT(bestMatch(harness.recording(), second.voice()).score, 0.2);
    EXPECT_GT(levels.callbacks, 10);
    EXPECT_GT(micPeak, 0.05f);
    EXPECT_EQ(levels.system, 0.0f);
    EXPECT_EQ(capture.takeEnergy(), std::nullopt);  // not both sources
}

// A sound server that does not answer keeps only the start waiting, never the caller's thread: the
// recorder's tick and the interface run on while the streams open.
TEST_F(AudioCaptureTest, AStartWaitsForTheServerOffTheCallingThread)
{
    AudioCapture capture;
    await(capture.start({false, true, std::nullopt, std::nullopt}, false));  // connected
    capture.stop();

    // How a start ended: its answer, or the words of its error.
    struct Outcome {
        std::optional<bool> started;
        std::optional<QString> error;
        bool ended() const { return started || error; }
    };
    auto run = [](AudioCapture& c, Outcome& out) -> QCoro::Task<> {
        try {
            out.started = co_await c.start({true, true, std::nullopt, std::nullopt}, false);
        } catch (const std::exception& e) {
            out.error = QString::fromUtf8(e.what());
        }
    };
    // The start has the server's own limit for an answer (5 s): a test thread that a busy machine
    // holds up longer before its stop finds the start failed already, and tries again.
    bool gaveWay = false;
    for (int attempt = 0; attempt < 5 && !gaveWay; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(::kill(pid_t(daemon->pid()), SIGSTOP), 0);
        auto resume = qScopeGuard([&] { ::kill(pid_t(daemon->pid()), SIGCONT); });
        Outcome waiting;
        run(capture, waiting);
        EXPECT_FALSE(waiting.ended()) << "the call waited for the server";
        int turns = 0;
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
        turn.start(10);
        ASSERT_TRUE(waitUntil([&] { return turns >= 5 || waiting.ended(); }));
        if (waiting.ended()) {
            EXPECT_TRUE(waiting.error) << "a start that the server never answered succeeded";
            continue;
        }
        EXPECT_FALSE(capture.isRunning());

        // A stop while it waits: the start gives way, and nothing runs once the server answers.
        capture.stop();
        resume.dismiss();
        ::kill(pid_t(daemon->pid()), SIGCONT);
        ASSERT_TRUE(waitUntil([&] { return waiting.ended(); }));
        EXPECT_EQ(waiting.started, std::optional(false)) << waiting.error.value_or(QString()).toStdString();
        EXPECT_FALSE(capture.isRunning());
        gaveWay = true;
    }
    ASSERT_TRUE(gaveWay) << "each start failed before the test's stop came";

    Outcome again;
    run(capture, again);
    ASSERT_TRUE(waitUntil([&] { return again.ended(); }));
    EXPECT_EQ(again.started, std::optional(true)) << again.error.value_or(QString()).toStdString();
    EXPECT_TRUE(capture.isRunning());
}

TEST_F(AudioCaptureTest, TheWholeComputersSound)
{
    AudioCapture capture;
    await(capture.start({true, false, std::nullopt, std::nullopt}, false));
    EXPECT_EQ(capture.outputInUse(), u"rec_sink"_s);
    EXPECT_EQ(capture.micInUse(), std::nullopt);

    CaptureHarness harness(capture);
    daemon->play(first.wav, u"rec_sink"_s, u"one"_s);
    float systemPeak = 0, mixPeak = 0;
    ASSERT_TRUE(harness.collect(first.seconds() + 1.0, [&] {
        systemPeak = std::max(systemPeak, capture.sourceLevels().system);
        mixPeak = std::max(mixPeak, capture.level());
    }));
    const auto levels = capture.sourceLevels();
    EXPECT_GT(bestMatch(harness.recording(), first.voice()).score, 0.95);
    EXPECT_GT(levels.callbacks, 10);
    EXPECT_EQ(levels.mic, 0.0f);
    EXPECT_GT(systemPeak, 0.05f);
    EXPECT_GT(mixPeak, 0.05f);
}

TEST_F(AudioCaptureTest, TheWholeComputerIsEverySinkEvenOneThatCameLater)
{
    AudioCapture capture;
    await(capture.start({true, false, std::nullopt, std::nullopt}, false));
    CaptureHarness harness(capture);
    // A headset plugged in while recording; the default output stays where it was.
    ASSERT_TRUE(daemon->addSink(u"headset"_s));
    harness.drain();
    const double from = harness.seconds();
    daemon->play(first.wav, u"rec_sink"_s, u"one"_s);
    daemon->play(second.wav, u"headset"_s, u"two"_s);
    int mostStreams = 0;
    ASSERT_TRUE(harness.collect(from + std::max(first.seconds(), second.seconds()) + 1.0,
                                [&] { mostStreams = std::max(mostStreams, capture.appStreams()); }));
    EXPECT_EQ(mostStreams, 4);  // the two players and the two sinks' keepalives
    EXPECT_EQ(capture.outputInUse(), u"rec_sink"_s);
    EXPECT_FALSE(capture.needsRestart({true, false, std::nullopt, std::nullopt}));

    const SpeechBuffer mix = harness.recording();
    const Match one = bestMatch(mix, first.voice());
    EXPECT_GT(one.score, 0.5);  // two voices at once
    EXPECT_GT(bestMatch(mix, second.voice()).score, 0.5);
    EXPECT_GT(bestMatch(without(mix, first.voice(), one.offset), second.voice()).score, 0.9);
}

TEST_F(AudioCaptureTest, OurOwnPlaybackIsNotPartOfTheComputersSound)
{
    AudioCapture capture;
    await(capture.start({true, false, std::nullopt, std::nullopt}, false));
    CaptureHarness harness(capture);
    // A player that gives the sound server this process's id, as our own playback does.
    qputenv("PULSE_PROP", "application.process.id=" + QByteArray::number(QCoreApplication::applicationPid()));
    daemon->play(first.wav, u"rec_sink"_s, u"ours"_s);
    qunsetenv("PULSE_PROP");
    daemon->play(second.wav, u"rec_sink"_s, u"theirs"_s);
    ASSERT_TRUE(harness.collect(std::max(first.seconds(), second.seconds()) + 1.0));

    const SpeechBuffer heard = harness.recording();
    EXPECT_GT(bestMatch(heard, second.voice()).score, 0.95);
    EXPECT_LT(bestMatch(heard, first.voice()).score, 0.3);
}

TEST_F(AudioCaptureTest, SoundThroughAFilterSinkIsCountedOnce)
{
    // A filter sink passes what its clients play on to the real output as a stream of its own.
    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-remap-sink"_s, u"sink_name=filtered"_s, u"master=rec_sink"_s}));
    AudioCapture capture;
    await(capture.start({true, false, std::nullopt, std::nullopt}, false));
    CaptureHarness harness(capture);
    daemon->play(first.wav, u"filtered"_s, u"one"_s);
    ASSERT_TRUE(harness.collect(first.seconds() + 1.0));

    const SpeechBuffer heard = harness.recording();
    const Match match = bestMatch(heard, first.voice());
    EXPECT_GT(match.score, 0.95);
    EXPECT_NEAR(gainOf(heard, first.voice(), match.offset), 1.0, 0.2);
}

TEST_F(AudioCaptureTest, MicrophoneAndComputerMixedIntoOne)
{
    AudioCapture capture;
    await(capture.start({true, true, std::nullopt, std::nullopt}, false));
    EXPECT_TRUE(capture.capturesBoth());
    CaptureHarness harness(capture);
    daemon->play(first.wav, u"mic_feed"_s, u"talker"_s);
    daemon->play(second.wav, u"rec_sink"_s, u"player"_s);
    float micPeak = 0, systemPeak = 0;
    ASSERT_TRUE(harness.collect(std::max(first.seconds(), second.seconds()) + 1.0, [&] {
        const auto l = capture.sourceLevels();
        micPeak = std::max(micPeak, l.mic);
        systemPeak = std::max(systemPeak, l.system);
    }));
    capture.stop();  // first: a cycle under way would add to the sums after they were taken
    const auto energy = capture.takeEnergy();

    const SpeechBuffer mix = harness.recording();
    const Match mine = bestMatch(mix, first.voice());
    EXPECT_GT(mine.score, 0.5);  // two voices at once
    EXPECT_GT(bestMatch(mix, second.voice()).score, 0.5);
    // The mix is the plain sum: with the microphone's voice taken out, the computer's is left clean.
    EXPECT_GT(bestMatch(without(mix, first.voice(), mine.offset), second.voice()).score, 0.9);
    EXPECT_GT(micPeak, 0.05f);
    EXPECT_GT(systemPeak, 0.05f);
    ASSERT_TRUE(energy);
    EXPECT_GT(energy->first, 0.01f);
    EXPECT_GT(energy->second, 0.01f);
    EXPECT_EQ(capture.takeEnergy(), std::nullopt);  // taken: the sums start again
}

TEST_F(AudioCaptureTest, OneAppWhileAnotherPlays)
{
    makeApps();
    AudioCapture capture;
    await(capture.start({true, false, entryA, std::nullopt}, false));
    CaptureHarness harness(capture);
    daemon->play(first.wav, u"rec_sink"_s, u"appA"_s, appA);
    daemon->play(second.wav, u"rec_sink"_s, u"appB"_s, appB);
    int mostStreams = 0;
    float systemPeak = 0;
    ASSERT_TRUE(harness.collect(std::max(first.seconds(), second.seconds()) + 1.0, [&] {
        mostStreams = std::max(mostStreams, capture.appStreams());
        systemPeak = std::max(systemPeak, capture.sourceLevels().system);
    }));
    EXPECT_EQ(mostStreams, 1);
    EXPECT_GT(systemPeak, 0.05f);
    const SpeechBuffer heard = harness.recording();
    EXPECT_GT(bestMatch(heard, first.voice()).score, 0.95);
    EXPECT_LT(bestMatch(heard, second.voice()).score, 0.2);  // the other app is not heard
    EXPECT_GT(capture.sourceLevels().callbacks, 10);
}

TEST_F(AudioCaptureTest, AnAppThatStopsAndPlaysAgainIsFollowed)
{
    makeApps();
    AudioCapture capture;
    await(capture.start({true, true, entryA, std::nullopt}, false));
    CaptureHarness harness(capture);
    EXPECT_EQ(capture.appStreams(), 0);  // not playing yet: silence, in time

    QProcess* once = daemon->play(first.wav, u"rec_sink"_s, u"appA"_s, appA);
    ASSERT_TRUE(waitUntil([&] { harness.drain(); return capture.appStreams() == 1; }));
    ASSERT_TRUE(waitUntil([&] { harness.drain(); return once->state() == QProcess::NotRunning; }));
    ASSERT_TRUE(waitUntil([&] { harness.drain(); return capture.appStreams() == 0; }));
    const double between = harness.seconds();
    daemon->play(second.wav, u"rec_sink"_s, u"appA"_s, appA);
    ASSERT_TRUE(waitUntil([&] { harness.drain(); return capture.appStreams() == 1; }));
    ASSERT_TRUE(harness.collect(between + second.seconds() + 1.0));

    const SpeechBuffer heard = harness.recording();
    const Match before = bestMatch(heard, first.voice());
    const Match after = bestMatch(heard, second.voice());
    EXPECT_GT(before.score, 0.95);
    EXPECT_GT(after.score, 0.95);
    EXPECT_GE(after.offset, qint64(between * 16000) - 1600);  // where the second playing came
}

TEST_F(AudioCaptureTest, ASavedMicrophoneThatIsMissingFallsBackUntilItReturns)
{
    AudioCapture capture;
    int changes = 0;
    capture.watchDevices([&] { ++changes; });
    const Sources sources{false, true, std::nullopt, u"headset_mic"_s};
    await(capture.start(sources, true));
    EXPECT_TRUE(capture.micFellBack());
    EXPECT_EQ(capture.micInUse(), u"virt_mic"_s);
    EXPECT_FALSE(capture.needsRestart(sources));

    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-remap-source"_s, u"master=mic_feed.monitor"_s,
                               u"source_name=headset_mic"_s}));
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
    EXPECT_TRUE(capture.needsRestart(sources));  // the saved one is back
    await(capture.start(sources, true));
    EXPECT_FALSE(capture.micFellBack());
    EXPECT_EQ(capture.micInUse(), u"headset_mic"_s);
    EXPECT_FALSE(capture.needsRestart(sources));
    capture.unwatchDevices();
}

TEST_F(AudioCaptureTest, ANewDefaultOutputOrALostMicrophoneNeedsARestart)
{
    AudioCapture capture;
    const Sources sources{true, true, std::nullopt, std::nullopt};
    EXPECT_TRUE(capture.needsRestart(sources));  // never started
    await(capture.start(sources, true));
    EXPECT_FALSE(capture.needsRestart(sources));
    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name=headphones"_s}));
    ASSERT_TRUE(daemon->pactl({u"set-default-sink"_s, u"headphones"_s}));
    EXPECT_TRUE(capture.needsRestart(sources));

    await(capture.start(sources, true));
    EXPECT_EQ(capture.outputInUse(), u"headphones"_s);
    EXPECT_FALSE(capture.needsRestart(sources));
    int changes = 0;
    capture.watchDevices([&] { ++changes; });
    const auto modules = daemon->pactl({u"list"_s, u"short"_s, u"modules"_s});
    for (const QString& line : modules->split(u'\n')) {
        if (line.contains(u"module-remap-source"_s))
            daemon->pactl({u"unload-module"_s, line.section(u'\t', 0, 0)});
    }
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
    EXPECT_TRUE(capture.needsRestart(sources));  // the microphone in use is gone
}

TEST_F(AudioCaptureTest, NoMicrophoneAtAll)
{
    const auto modules = daemon->pactl({u"list"_s, u"short"_s, u"modules"_s});
    for (const QString& line : modules->split(u'\n')) {
        if (line.contains(u"module-remap-source"_s))
            daemon->pactl({u"unload-module"_s, line.section(u'\t', 0, 0)});
    }
    daemon->pactl({u"set-default-source"_s, u"rec_sink.monitor"_s});  // a monitor is no microphone
    AudioCapture capture;
    try {
        await(capture.start({false, true, std::nullopt, std::nullopt}, false));
        ADD_FAILURE() << "started without a microphone";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.which(), CaptureError::Case::noInputDevice);
        EXPECT_EQ(e.userText(), u"没有找到可用的麦克风。"_s);
    }
    EXPECT_FALSE(capture.isRunning());
    // The computer's sound alone still records.
    await(capture.start({true, false, std::nullopt, std::nullopt}, false));
    EXPECT_TRUE(capture.isRunning());
}

TEST(AudioCaptureWithoutServer, FailsToConnectWithItsStep)
{
    TempHome home;
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(home.path()) + "/none");
    AudioCapture capture;
    try {
        await(capture.start({true, true, std::nullopt, std::nullopt}, false));
        ADD_FAILURE() << "started without a sound server";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.which(), CaptureError::Case::soundServer);
        EXPECT_EQ(e.step(), CaptureError::Step::connect);
        EXPECT_TRUE(e.userText().startsWith(u"录音设备出错（连接声音服务，代码 "_s)) << e.userText().toStdString();
    }
    if (old.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", old);
}
