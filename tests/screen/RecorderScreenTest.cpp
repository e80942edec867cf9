// The recorder's screen steps against a private PulseAudio daemon and a private
// X server with openbox: the merged video checked with ffprobe, and pictures
// decoded at known times of the sound.

#include "RecorderFixture.h"
#include "ScreenFixture.h"
#include "ScreenSaverStandIn.h"
#include "recording/AudioFiles.h"
#include "services/RecordingPrefs.h"
#include "support/ScopedEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include <qcoro/qcorosignal.h>

#include <csignal>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const std::vector<QColor> colours = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 220),
                                     QColor(230, 210, 30)};

struct Phase {
    double from;  // seconds of the recording's sound
    QColor colour;
};

QJsonObject stream(const QJsonObject& probed, const QString& type)
{
    for (const auto& s : probed.value(u"streams"_s).toArray())
        if (s.toObject().value(u"codec_type"_s).toString() == type)
            return s.toObject();
    return {};
}

class RecorderScreenTest : public RecorderTest {
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        x = std::make_unique<VirtualDisplay>();
        ASSERT_TRUE(x->isRunning());
        display.emplace("DISPLAY", x->display());
        window = std::make_unique<PaintedWindow>(x->display(), u"Slides"_s, QRect(120, 90, 240, 160));
        ASSERT_TRUE(window->isFramed()) << "openbox did not frame the window";
        window->paint(colours[0]);
        answerFor(ContentFilter{ContentFilter::Style::display, {}, {}, {}});
    }

    // The user's picks: this content, recorded as it is.
    void answerFor(const ContentFilter& filter)
    {
        recorder->pickScreen = [filter](bool) -> QCoro::Task<std::optional<ContentFilter>> { co_return filter; };
        recorder->chooseRange = [](ContentFilter picked, QImage, ScreenRange) -> QCoro::Task<RangeChoice> {
            co_return RangeChoice{true, picked, std::nullopt, ScreenRange::window};
        };
    }

    // Once the video has its first picture, `seconds` more of the recording's sound.
    bool videoRunsFor(double seconds)
    {
        const std::optional<double> begun = videoBegins();
        return begun && elapsedReaches(*begun + seconds);
    }

    void paintAt(double elapsed, const QColor& colour)
    {
        ASSERT_TRUE(elapsedReaches(elapsed));
        window->paint(colour);
        phases.push_back({recorder->elapsed(), colour});
    }

    QColor shownAt(double sound) const
    {
        QColor c = colours[0];
        for (const Phase& p : phases)
            if (p.from <= sound)
                c = p.colour;
        return c;
    }
    bool settledAt(double sound) const
    {
        for (const Phase& p : phases)
            if (std::abs(p.from - sound) < 0.3)
                return false;
        return true;
    }

    // The merged video of a finished recording: one video and one sound track, the
    // video's pictures in order, at most 15 a second, and as long as the sound.
    QString checkedVideo(const SessionMeta& meta)
    {
        const auto video = store->videoURL(meta.id);
        EXPECT_TRUE(video && video->endsWith(u".mp4"_s)) << video.value_or(QString()).toStdString();
        EXPECT_FALSE(QFile::exists(store->screenURL(meta.id)));
        if (!video)
            return {};
        const QJsonObject probed = probeVideo(*video);
        const QJsonObject v = stream(probed, u"video"_s);
        const QJsonObject a = stream(probed, u"audio"_s);
        EXPECT_EQ(v.value(u"codec_name"_s).toString(), u"hevc"_s);
        EXPECT_EQ(a.value(u"codec_name"_s).toString(), u"aac"_s);
        EXPECT_TRUE(picturesInOrder(frameTimes(*video)));
        EXPECT_NEAR(v.value(u"duration"_s).toString().toDouble(), a.value(u"duration"_s).toString().toDouble(), 0.2)
            << "offset " << meta.videoOffset.value_or(-1) << ", recorded " << meta.duration << ", video "
            << v.value(u"duration"_s).toString().toStdString() << ", sound " << a.value(u"duration"_s).toString().toStdString();
        return *video;
    }

    std::unique_ptr<VirtualDisplay> x;
    std::optional<ScopedEnv> display;
    std::unique_ptr<PaintedWindow> window;
    std::vector<Phase> phases;
};

TEST_F(RecorderScreenTest, TheScreenOrOneWindowIsMergedWithTheSound)
{
    const struct {
        const char* what;
        bool oneWindow;
    } cases[] = {{"whole screen", false}, {"one window", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        phases.clear();
        window->paint(colours[0]);
        if (c.oneWindow)
            answerFor({ContentFilter::Style::window, {{window->id(), u"TestApp"_s, u"Slides"_s}}, {}, {}});
        ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
        EXPECT_TRUE(recorder->recordsScreen());
        EXPECT_EQ(recorder->screenNotice(), std::nullopt);
        if (c.oneWindow)
            EXPECT_EQ(recorder->screenSource(), u"TestApp 窗口：Slides"_s);
        else
            EXPECT_TRUE(recorder->screenSource().startsWith(u"整个屏幕"_s)) << recorder->screenSource().toStdString();
        // Timed from the video's first picture, which a busy machine's capture and encoder give
        // seconds after the sound starts: timed from the sound, 5 s of it left the video nothing.
        const std::optional<double> begun = videoBegins();
        ASSERT_TRUE(begun);
        for (int k = 1; k <= 4; ++k)
            paintAt(*begun + k, colours[size_t(k) % colours.size()]);
        ASSERT_TRUE(elapsedReaches(*begun + 5));
        const auto meta = end();
        ASSERT_TRUE(meta);
        ASSERT_TRUE(meta->videoOffset);
        EXPECT_GE(*meta->videoOffset, 0);
        const QString video = checkedVideo(*meta);
        ASSERT_FALSE(video.isEmpty());

        const QRect client = *window->clientRect();
        int checked = 0;
        for (double m = 0.2; m < meta->duration - *meta->videoOffset - 0.2; m += 0.1) {
            const double sound = m + *meta->videoOffset;  // the merge starts where the video does
            if (!settledAt(sound))
                continue;
            const QImage frame = frameAt(video, m);
            ASSERT_FALSE(frame.isNull()) << m;
            const QPoint centre = c.oneWindow ? QPoint(frame.width() / 2, frame.height() / 2) : client.center();
            EXPECT_TRUE(near(frame.pixelColor(centre), shownAt(sound)))
                << "at " << m << ": " << frame.pixelColor(centre).name().toStdString() << " for "
                << shownAt(sound).name().toStdString();
            ++checked;
        }
        EXPECT_GE(checked, 6);
    }
}

// What to record is chosen before the recording starts: the time spent choosing is not in it,
// and a mark asked for meanwhile is kept for its start, and said so.
TEST_F(RecorderScreenTest, TheChoiceComesBeforeTheRecordingAndAMarkMeanwhileIsKept)
{
    const Speech talk = speech(u"choosing"_s, u"which window shall we record today"_s);
    std::optional<bool> capturing;
    std::optional<size_t> markWhileChoosing = 7;
    QElapsedTimer sinceChosen;
    recorder->pickScreen = [&](bool) -> QCoro::Task<std::optional<ContentFilter>> {
        capturing = recorder->capture().isRunning();
        markWhileChoosing = recorder->addMark(QString());
        recorder->addMark(QString());  // a second press: one mark, one notice
        QProcess* player = play(talk, u"rec_sink"_s);
        co_await qCoro(player, &QProcess::finished);  // the user takes a while to choose
        sinceChosen.start();
        co_return ContentFilter{ContentFilter::Style::display, {}, {}, {}};
    };
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    EXPECT_EQ(capturing, std::optional(false)) << "no sound is taken while the user chooses";
    // What was recorded came after the choice (the rest of the start takes long on a busy machine).
    EXPECT_LT(recorder->elapsed(), double(sinceChosen.elapsed()) / 1000 + 1) << "the choosing is not in the recording";
    EXPECT_EQ(markWhileChoosing, std::nullopt);
    ASSERT_EQ(recorder->marks().size(), 1u);
    EXPECT_EQ(recorder->marks().front().time, 0.0);
    ASSERT_TRUE(elapsedReaches(1));
    EXPECT_TRUE(waitFor([&] { return noticeTitles().contains(u"标记记下了"_s); }));
    const auto meta = end();
    ASSERT_TRUE(meta);
    EXPECT_EQ(store->marks(meta->id).size(), 1u);
    EXPECT_EQ(noticeTitles().count(u"标记记下了"_s), 1) << "a second press: one mark, one notice";

    // Cancelled while choosing: nothing is made, and the mark asked for meanwhile goes with it.
    recorder->pickScreen = [&](bool) -> QCoro::Task<std::optional<ContentFilter>> {
        recorder->addMark(QString());
        recorder->cancelScreenPick();
        co_return std::nullopt;
    };
    const size_t made = store->all().size();
    EXPECT_FALSE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    EXPECT_EQ(recorder->phase(), Recorder::Phase::idle);
    EXPECT_EQ(store->all().size(), made);
    answerFor(ContentFilter{ContentFilter::Style::display, {}, {}, {}});
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    EXPECT_TRUE(recorder->marks().empty());
    EXPECT_TRUE(end());
}

// "The screen stays on while recording": the desktop's screen saver is held back from the
// screen's start to the stop, through a pause; a recording of sound alone leaves it be.
TEST_F(RecorderScreenTest, TheScreenStaysOnWhileItIsRecordedPausesIncluded)
{
    ScreenSaverStandIn saver(*bus);
    ASSERT_TRUE(saver.isRegistered());
    const ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    ASSERT_TRUE(recorder->recordsScreen());
    EXPECT_TRUE(recorder->keepsScreenOn());
    ASSERT_TRUE(waitFor([&] { return saver.held() == 1; }));
    EXPECT_EQ(saver.inhibits().front().who, u"Orlatch"_s);
    recorder->pause();
    ASSERT_TRUE(waitFor([&] { return recorder->paused(); }));
    recorder->resume();
    EXPECT_EQ(saver.held(), 1) << "a pause keeps the screen on";
    ASSERT_TRUE(elapsedReaches(1));
    ASSERT_TRUE(end());
    EXPECT_FALSE(recorder->keepsScreenOn());
    EXPECT_TRUE(waitFor([&] { return saver.held() == 0; }));

    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::off));
    EXPECT_FALSE(recorder->keepsScreenOn());
    ASSERT_TRUE(end());
    EXPECT_EQ(saver.inhibits().size(), 1u);
}

TEST_F(RecorderScreenTest, TheLiveSlideCollectorGetsAFrameASecondAndIsDrainedBeforeTheMerge)
{
    for (const bool capture : {true, false}) {
        SCOPED_TRACE(capture ? "collecting slides" : "not collecting slides");
        RecordingPrefs::setCaptureSlides(capture);
        std::atomic<int> frames{0};
        std::vector<double> times;
        std::mutex timesLock;
        int made = 0;
        std::optional<bool> screenFileAtDrain;
        QString screenFile;
        recorder->collectSlides = [&](const QString& id, const QString& locale, std::function<void(int)> onSlide)
            -> std::optional<RecordingController::LiveSlides> {
            ++made;
            // The collector's count, from its own thread, reaches the recorder's published count.
            std::thread([onSlide] { onSlide(2); }).detach();
            EXPECT_EQ(locale, u"en-US"_s);
            screenFile = store->screenURL(id);
            return RecordingController::LiveSlides{
                [&](const QImage& frame, double time) {
                    EXPECT_FALSE(frame.isNull());
                    std::lock_guard hold(timesLock);
                    times.push_back(time);
                    ++frames;
                },
                [&]() -> QCoro::Task<> {
                    screenFileAtDrain = QFile::exists(screenFile);
                    co_return;
                }};
        };
        ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
        // Three frames handed on by the screen recorder's own clock, a second apart whatever the
        // encoder does, and a video begun to merge (on a busy machine its first picture can come
        // after them); without the collector, as long a recording gets none.
        ASSERT_TRUE(waitFor([&] { return capture ? frames.load() >= 3 && videoRunsFor(1) : videoRunsFor(4.5); }, 60'000))
            << "three frames for the slide collector";
        EXPECT_EQ(recorder->slideCount(), capture ? 2 : 0);
        const auto meta = end();
        ASSERT_TRUE(meta);
        EXPECT_EQ(made, capture ? 1 : 0);
        if (capture) {
            std::lock_guard hold(timesLock);
            for (size_t i = 1; i < times.size(); ++i)
                EXPECT_NEAR(times[i] - times[i - 1], 1.0, 0.35);
            EXPECT_EQ(screenFileAtDrain, std::optional(true));  // drained while screen.mov still waited for the merge
        } else {
            EXPECT_EQ(frames.load(), 0);
        }
        checkedVideo(*meta);
    }
    RecordingPrefs::setCaptureSlides(true);
}

TEST_F(RecorderScreenTest, APauseIsCutFromTheVideoAsFromTheSound)
{
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    ASSERT_TRUE(videoRunsFor(1.5));
    recorder->pause();
    const double pausedAt = recorder->elapsed();
    window->paint(colours[1]);  // shown only while paused
    QElapsedTimer paused;
    paused.start();
    ASSERT_TRUE(waitFor([&] { return paused.elapsed() >= 1200; }));
    window->paint(colours[2]);
    ASSERT_TRUE(waitFor([&] { return paused.elapsed() >= 2000; }));
    recorder->resume();
    ASSERT_TRUE(elapsedReaches(pausedAt + 2));
    const auto meta = end();
    ASSERT_TRUE(meta);
    const QString video = checkedVideo(*meta);
    ASSERT_FALSE(video.isEmpty());
    const double offset = meta->videoOffset.value_or(0);
    phases = {{0, colours[0]}, {pausedAt, colours[2]}};
    int checked = 0;
    for (double m = 0.2; m < meta->duration - offset - 0.2; m += 0.1) {
        const QImage frame = frameAt(video, m);
        ASSERT_FALSE(frame.isNull());
        const QColor got = frame.pixelColor(window->clientRect()->center());
        EXPECT_FALSE(near(got, colours[1])) << "the paused picture at " << m;
        if (settledAt(m + offset)) {
            EXPECT_TRUE(near(got, shownAt(m + offset))) << "at " << m << ": " << got.name().toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, 6);
}

// The microphone goes for a while: no sound is written meanwhile, and no picture either.
TEST_F(RecorderScreenTest, ACaptureOutageIsCutFromTheVideoAsFromTheSound)
{
    ASSERT_TRUE(begin(RecordingKind::online, true, u"en-US"_s, ScreenMode::on));
    ASSERT_TRUE(videoRunsFor(1.5));
    ASSERT_TRUE(unloadMicrophone());
    ASSERT_TRUE(waitFor([&] { return recorder->isCaptureLost(); }));
    const double lostAt = recorder->elapsed();
    window->paint(colours[1]);  // shown only while nothing is recorded
    QElapsedTimer lost;
    lost.start();
    ASSERT_TRUE(waitFor([&] { return lost.elapsed() >= 1500; }));
    window->paint(colours[2]);
    ASSERT_TRUE(waitFor([&] { return lost.elapsed() >= 2000; }));
    ASSERT_TRUE(loadMicrophone());
    ASSERT_TRUE(waitFor([&] { return !recorder->isCaptureLost(); }));
    ASSERT_TRUE(elapsedReaches(lostAt + 2));
    const auto meta = end();
    ASSERT_TRUE(meta);
    const QString video = checkedVideo(*meta);  // as long as the sound: the outage is in neither
    ASSERT_FALSE(video.isEmpty());
    const double offset = meta->videoOffset.value_or(0);
    phases = {{0, colours[0]}, {lostAt, colours[2]}};
    int checked = 0;
    for (double m = 0.2; m < meta->duration - offset - 0.2; m += 0.1) {
        const QImage frame = frameAt(video, m);
        ASSERT_FALSE(frame.isNull());
        const QColor got = frame.pixelColor(window->clientRect()->center());
        EXPECT_FALSE(near(got, colours[1])) << "the picture of the outage at " << m;
        if (settledAt(m + offset)) {
            EXPECT_TRUE(near(got, shownAt(m + offset))) << "at " << m << ": " << got.name().toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, 6);
}

TEST_F(RecorderScreenTest, AKilledRecordingLeavesAScreenVideoThatRecoveryMerges)
{
    QProcess recording;
    recording.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recording.start(QStringLiteral(ORLATCH_RECORDER_RUNNER),
                    {store->root(), u"record"_s, u"en-US"_s, u"online"_s, u"screen"_s});
    QString id;
    double elapsed = 0;
    const auto read = [&] {
        while (recording.canReadLine()) {
            const QString line = QString::fromUtf8(recording.readLine()).trimmed();
            if (line.startsWith(u"started "_s))
                id = line.mid(8);
            else if (line.startsWith(u"elapsed "_s))
                elapsed = line.mid(8).toDouble();
        }
    };
    ASSERT_TRUE(waitFor([&] { read(); return !id.isEmpty(); }, 60'000));
    // Past the first 10 s fragment of the video (which starts after the sound), with a second one under way.
    // A busy machine's video begins seconds after the sound: the fragment is waited for as written.
    const QString screen = store->screenURL(id);
    const auto videoSeconds = [&] {
        return stream(probeVideo(screen), u"video"_s).value(u"duration"_s).toString().toDouble();
    };
    ASSERT_TRUE(waitFor([&] { read(); return elapsed >= 18; }, 60'000));
    ASSERT_TRUE(waitFor([&] { read(); return videoSeconds() >= 9.0; }, 60'000)) << "no whole fragment";
    const double killAt = elapsed + 3;
    ASSERT_TRUE(waitFor([&] { read(); return elapsed >= killAt; }, 60'000));
    ::kill(pid_t(recording.processId()), SIGKILL);
    recording.waitForFinished(10'000);

    ASSERT_TRUE(QFile::exists(screen));
    const double left = videoSeconds();
    EXPECT_GE(left, 9.0);  // readable up to its last whole fragment

    QProcess launch;
    launch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launch.start(QStringLiteral(ORLATCH_RECORDER_RUNNER), {store->root(), u"recover"_s});
    ASSERT_TRUE(launch.waitForFinished(180'000));
    const auto meta = store->meta(id);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->state, SessionMeta::State::ready);
    const auto video = store->videoURL(id);
    ASSERT_TRUE(video && video->endsWith(u".mp4"_s));
    EXPECT_FALSE(QFile::exists(screen));
    const QJsonObject probed = probeVideo(*video);
    EXPECT_EQ(stream(probed, u"video"_s).value(u"codec_name"_s).toString(), u"hevc"_s);
    EXPECT_EQ(stream(probed, u"audio"_s).value(u"codec_name"_s).toString(), u"aac"_s);
    EXPECT_NEAR(stream(probed, u"video"_s).value(u"duration"_s).toString().toDouble(), left, 0.2);
}

}  // namespace
