#include "recording/SoundChecker.h"

#include "base/Settings.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

#include <memory>

using namespace Qt::StringLiterals;
using Sources = AudioCapture::Sources;
using Note = SoundCheck::Note;

namespace {

class PhaseRecorder : public Recorder {
public:
    Phase phase() const override { return phase_; }
    void setPhase(Phase phase)
    {
        phase_ = phase;
        emit phaseChanged();
    }

private:
    Phase phase_ = Phase::idle;
};

bool waitFor(const std::function<bool()>& done, int milliseconds = 20'000)
{
    return QTest::qWaitFor(done, milliseconds);
}

const Sources micOnly{false, true, std::nullopt, std::nullopt};
const Sources computerOnly{true, false, std::nullopt, std::nullopt};

}  // namespace

class SoundCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(SoundDaemon::available() && speechToolsAvailable(),
                     "pulseaudio, pulseaudio-utils, espeak-ng and sox");
        daemon = std::make_unique<SoundDaemon>();
        talk = makeSpeech(home.path(), u"talk"_s, u"good morning everyone, the meeting starts now"_s);
        window = std::make_unique<QWindow>();
        window->resize(200, 100);
        window->show();
        window->requestActivate();
        ASSERT_TRUE(waitFor([&] { return window->isExposed() && qGuiApp->applicationState() == Qt::ApplicationActive; }));
        checker = std::make_unique<SoundChecker>(recorder);
        checker->setMainWindow(window.get());
    }
    void TearDown() override
    {
        checker.reset();
        window.reset();
        daemon.reset();
    }

    TempHome home;
    std::unique_ptr<SoundDaemon> daemon;
    Speech talk;
    PhaseRecorder recorder;
    std::unique_ptr<QWindow> window;
    std::unique_ptr<SoundChecker> checker;
};

TEST_F(SoundCheckerTest, HearsTheMicrophoneWhileThePanelIsShown)
{
    EXPECT_FALSE(checker->running());
    checker->show(micOnly);
    ASSERT_TRUE(waitFor([&] { return checker->running(); }));
    EXPECT_EQ(checker->setup(), micOnly);
    EXPECT_EQ(checker->systemNote(), std::nullopt);
    float loudest = 0;
    daemon->play(talk.wav, u"mic_feed"_s, u"talker"_s);
    ASSERT_TRUE(waitFor([&] {
        loudest = std::max(loudest, checker->micLevel());
        return loudest > 0.05f;
    }));
    EXPECT_EQ(checker->systemLevel(), 0.0f);

    checker->hide();
    EXPECT_FALSE(checker->running());
    EXPECT_EQ(checker->micLevel(), 0.0f);
    checker->show(micOnly);
    EXPECT_TRUE(waitFor([&] { return checker->running(); }));
}

TEST_F(SoundCheckerTest, StepsAsideWhileARecordingRunsOrTheWindowIsAway)
{
    checker->show(micOnly);
    ASSERT_TRUE(waitFor([&] { return checker->running(); }));
    recorder.setPhase(Recorder::Phase::preparing);
    EXPECT_FALSE(checker->running());
    checker->show(computerOnly);  // remembered, not started
    EXPECT_FALSE(checker->running());
    EXPECT_EQ(checker->setup(), computerOnly);
    recorder.setPhase(Recorder::Phase::idle);
    EXPECT_TRUE(waitFor([&] { return checker->running(); }));

    checker->setGuideShowing(true);
    EXPECT_FALSE(checker->running());
    checker->setGuideShowing(false);
    EXPECT_TRUE(waitFor([&] { return checker->running(); }));

    window->hide();
    ASSERT_TRUE(waitFor([&] { return !checker->running(); }));
    window->show();
    window->requestActivate();
    EXPECT_TRUE(waitFor([&] { return checker->running(); }));
}

TEST_F(SoundCheckerTest, EndsAfterItsRunLengthUntilAskedAgain)
{
    RecordingPrefs::standard().set(SoundChecker::runLengthKey, 0.5);
    checker->show(micOnly);
    ASSERT_TRUE(waitFor([&] { return checker->running(); }));
    ASSERT_TRUE(waitFor([&] { return checker->expired(); }));
    EXPECT_FALSE(checker->running());
    checker->setGuideShowing(true);
    checker->setGuideShowing(false);  // back in view: still expired
    EXPECT_FALSE(checker->running());
    checker->restart();
    EXPECT_TRUE(waitFor([&] { return checker->running(); }));
    EXPECT_FALSE(checker->expired());
}

TEST_F(SoundCheckerTest, TheFirstComputerSoundHeardIsRemembered)
{
    ASSERT_FALSE(RecordingPrefs::standard().boolValue(SoundChecker::heardSystemKey, false));
    checker->show(computerOnly);
    ASSERT_TRUE(waitFor([&] { return checker->systemNote().has_value(); }));
    EXPECT_EQ(checker->systemNote(), Note::firstTime());
    EXPECT_EQ(checker->micNote(), std::nullopt);
    daemon->play(talk.wav, u"rec_sink"_s, u"player"_s);
    ASSERT_TRUE(waitFor([&] { return RecordingPrefs::standard().boolValue(SoundChecker::heardSystemKey, false); }));
    EXPECT_TRUE(waitFor([&] { return checker->systemNote() != Note::firstTime(); }));
}

TEST_F(SoundCheckerTest, AFailedStartWaitsForADeviceChange)
{
    const auto modules = daemon->pactl({u"list"_s, u"short"_s, u"modules"_s});
    ASSERT_TRUE(modules);
    QString remap;
    for (const QString& line : modules->split(u'\n'))
        if (line.contains(u"source_name=virt_mic"_s))
            remap = line.section(u'\t', 0, 0);
    ASSERT_TRUE(daemon->pactl({u"unload-module"_s, remap}));

    checker->show(micOnly);
    ASSERT_TRUE(waitFor([&] { return checker->failure().has_value(); }));
    EXPECT_FALSE(checker->running());
    checker->setGuideShowing(true);
    checker->setGuideShowing(false);  // reconsidered: the same failed sources are not tried again
    EXPECT_FALSE(checker->running());

    ASSERT_TRUE(daemon->pactl({u"load-module"_s, u"module-remap-source"_s, u"master=mic_feed.monitor"_s,
                               u"source_name=virt_mic"_s}));
    ASSERT_TRUE(daemon->pactl({u"set-default-source"_s, u"virt_mic"_s}));
    ASSERT_TRUE(waitFor([&] { return checker->running(); }));
    EXPECT_EQ(checker->failure(), std::nullopt);
}
