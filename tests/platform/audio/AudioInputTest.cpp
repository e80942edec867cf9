#include "platform/audio/AudioInput.h"
#include "platform/audio/AppFolders.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SoundServer.h"
#include "platform/audio/SpeechSamples.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include "support/Testing.h"

#include <condition_variable>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// What the cycles delivered, kept per buffer position.
class Recorder {
public:
    AudioInput::Cycle cycle()
    {
        return [this](const AudioInputBuffer* buffers, int count) {
            std::lock_guard lock(mutex_);
            onCaptureThread_ = onCaptureThread_ && SoundServer::shared().queue().isCurrent();
            if (buffers_.size() < size_t(count))
                buffers_.resize(size_t(count));
            for (int i = 0; i < count; ++i) {
                lengthsEqual_ = lengthsEqual_ && buffers[i].frames == buffers[0].frames && buffers[i].channels == 1;
                buffers_[size_t(i)].insert(buffers_[size_t(i)].end(), buffers[i].data,
                                           buffers[i].data + buffers[i].frames);
            }
            counts_.insert(count);
            wake_.notify_all();
        };
    }
    bool waitForFrames(size_t frames, int milliseconds = 20000)
    {
        std::unique_lock lock(mutex_);
        return wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return !buffers_.empty() && buffers_[0].size() >= frames; });
    }
    std::vector<float> buffer(size_t i)
    {
        std::lock_guard lock(mutex_);
        return i < buffers_.size() ? buffers_[i] : std::vector<float>{};
    }
    bool onCaptureThread()
    {
        std::lock_guard lock(mutex_);
        return onCaptureThread_;
    }
    bool sameLengths()
    {
        std::lock_guard lock(mutex_);
        return lengthsEqual_ && counts_.size() == 1;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::vector<float>> buffers_;
    std::set<int> counts_;
    bool lengthsEqual_ = true;
    bool onCaptureThread_ = true;
};

constexpr int rate = 16000;

}  // namespace

class AudioInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(SoundDaemon::available() && speechToolsAvailable(),
                     "pulseaudio, pulseaudio-utils, espeak-ng and sox");
        daemon = std::make_unique<SoundDaemon>();
    }
    std::unique_ptr<SoundDaemon> daemon;
    TempHome home;
};

TEST_F(AudioInputTest, MicrophoneFirstComputerSoundLastInStep)
{
    const Speech mine = makeSpeech(home.path(), u"mine"_s, u"I am talking into the microphone right now."_s);
    const Speech theirs = makeSpeech(home.path(), u"theirs"_s, u"And the computer plays a different voice."_s);
    Recorder recorder;
    AudioInput input({u"virt_mic"_s, true, std::nullopt, rate}, recorder.cycle());
    EXPECT_EQ(input.sampleRate(), rate);
    EXPECT_EQ(input.outputInUse(), u"rec_sink"_s);
    EXPECT_EQ(input.microphoneInUse(), u"virt_mic"_s);

    daemon->play(mine.wav, u"mic_feed"_s, u"talker"_s);
    daemon->play(theirs.wav, u"rec_sink"_s, u"player"_s);
    const double longest = std::max(mine.seconds(), theirs.seconds());
    ASSERT_TRUE(recorder.waitForFrames(size_t((longest + 1.5) * rate)));

    EXPECT_TRUE(recorder.sameLengths());
    EXPECT_TRUE(recorder.onCaptureThread());  // every cycle on "kest.capture.io", none on the main thread
    EXPECT_EQ(SoundServer::shared().queue().label(), u"kest.capture.io"_s);
    const Match micHearsMine = bestMatch(recorder.buffer(0), toFloat(mine.voice()));
    const Match tapHearsTheirs = bestMatch(recorder.buffer(1), toFloat(theirs.voice()));
    EXPECT_GT(micHearsMine.score, 0.95);
    EXPECT_GT(tapHearsTheirs.score, 0.95);
    EXPECT_LT(bestMatch(recorder.buffer(0), toFloat(theirs.voice())).score, 0.3);
    EXPECT_LT(bestMatch(recorder.buffer(1), toFloat(mine.voice())).score, 0.3);
    // Started together, heard together (well within the lining-up latency).
    EXPECT_NEAR(double(micHearsMine.offset), double(tapHearsTheirs.offset), 0.25 * rate);
    EXPECT_FALSE(input.isLost());
}

TEST_F(AudioInputTest, OneAppNotRunningYetStillKeepsTime)
{
    AppFolders apps(home.path());
    const QString path = apps.entry(apps.user(), u"quiet.desktop"_s, u"Quiet"_s, home.path(u"opt/quiet/quiet"_s));
    Recorder recorder;
    AudioInput input({std::nullopt, true, path, rate}, recorder.cycle());
    ASSERT_TRUE(recorder.waitForFrames(rate / 2));  // half a second of silence, in time
    EXPECT_EQ(input.appStreams(), 0);
    const auto heard = recorder.buffer(0);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float x) { return x == 0.0f; }));
}

TEST_F(AudioInputTest, AMicrophoneThatGoesAwayIsReported)
{
    std::atomic<int> reports{0};
    Recorder recorder;
    AudioInput input({u"virt_mic"_s, false, std::nullopt, rate}, recorder.cycle(), [&] { ++reports; });
    ASSERT_TRUE(recorder.waitForFrames(rate / 10));
    const auto modules = daemon->pactl({u"list"_s, u"short"_s, u"modules"_s});
    ASSERT_TRUE(modules);
    for (const QString& line : modules->split(u'\n')) {
        if (line.contains(u"module-remap-source"_s))
            daemon->pactl({u"unload-module"_s, line.section(u'\t', 0, 0)});
    }
    for (const QDeadlineTimer deadline(30'000); !input.isLost() && !deadline.hasExpired();)
        QThread::msleep(10);
    EXPECT_TRUE(input.isLost());
    EXPECT_EQ(reports.load(), 1);
}

TEST_F(AudioInputTest, AMissingMicrophoneFailsTheStart)
{
    Recorder recorder;
    try {
        AudioInput input({u"no_such_mic"_s, false, std::nullopt, rate}, recorder.cycle());
        ADD_FAILURE() << "started without a microphone";
    } catch (const SoundServerError& e) {
        EXPECT_EQ(e.step(), SoundServerError::Step::noInput);
    }
}

// Players starting and stopping make deliveries come early and late by tens of milliseconds; the
// two sides keep one clock here, so following them must not bend the computer's sound.
TEST_F(AudioInputTest, TheComputersSoundFollowsTheMicrophonesClockNotWhenDataArrives)
{
    const Speech talk = makeSpeech(home.path(), u"talk"_s,
                                   u"I keep talking into the microphone for a good while, so that the computer's "
                                   "sound has time to be lined up with mine while players come and go."_s);
    const Speech clip = makeSpeech(home.path(), u"clip"_s, u"A short clip."_s);
    std::atomic<AudioInput*> running{nullptr};
    std::atomic<double> worst{0};  // seconds the computer's sound was moved, either way
    Recorder recorder;
    const AudioInput::Cycle record = recorder.cycle();
    AudioInput input({u"virt_mic"_s, true, std::nullopt, rate}, [&](const AudioInputBuffer* buffers, int count) {
        record(buffers, count);
        if (const AudioInput* in = running.load())
            worst = std::max(worst.load(), std::abs(in->shift()));
    });
    running = &input;
    daemon->play(talk.wav, u"mic_feed"_s, u"talker"_s);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(SoundDaemon::waitForEnd(daemon->play(clip.wav, u"rec_sink"_s, u"player"_s)));
    ASSERT_TRUE(recorder.waitForFrames(size_t((talk.seconds() + 0.5) * rate)));
    running = nullptr;
    EXPECT_LT(worst.load(), 0.001) << "seconds";
    EXPECT_GT(bestMatch(recorder.buffer(0), toFloat(talk.voice())).score, 0.95);
    EXPECT_GT(bestMatch(recorder.buffer(1), toFloat(clip.voice())).score, 0.95);
}
