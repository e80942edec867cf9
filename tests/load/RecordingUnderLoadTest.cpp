// Recordings made while a CPU hog (stress-ng, twice as many workers as the cores
// this test may run on) keeps the machine busy: a whole-screen recording of a
// slide show, and a meeting that ends by itself. A busy machine may lose video
// frames, never the file: the sound runs the whole length, the pictures keep
// their times, the slides are collected and the meeting's end is seen.

#include "RecorderFixture.h"
#include "ScreenFixture.h"

#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "platform/audio/AppFolders.h"
#include "recording/AudioFiles.h"
#include "services/RecordingPrefs.h"
#include "slides/SlideCollector.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

#include <sched.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The page colours of the slide show's three slides, and words each says.
struct ShownSlide {
    QString name;
    QColor page;
    QString word;
};
const ShownSlide slideOne{u"1"_s, QColor(250, 250, 245), u"Quarterly Results"_s};
const ShownSlide slideTwo{u"2c"_s, QColor(150, 200, 240), u"Next Steps"_s};
const ShownSlide slideThree{u"3"_s, QColor(100, 180, 100), u"Questions"_s};

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

// stress-ng's CPU workers, twice as many as the cores this process may use, ended with the object.
class CpuHog {
public:
    CpuHog()
    {
        process_.start(u"stress-ng"_s, {u"--cpu"_s, QString::number(2 * usableCores()), u"--timeout"_s, u"600s"_s,
                                         u"--quiet"_s});
        process_.waitForStarted(10'000);
    }
    ~CpuHog()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();  // stress-ng ends its workers with itself
        if (!process_.waitForFinished(20'000)) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }
    bool isRunning() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

QJsonObject stream(const QJsonObject& probed, const QString& type)
{
    for (const auto& s : probed.value(u"streams"_s).toArray())
        if (s.toObject().value(u"codec_type"_s).toString() == type)
            return s.toObject();
    return {};
}

// Puts the slide show above every other window (there is no window manager to ask).
bool raiseSlideShow(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    bool raised = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = xcb_query_tree_children(tree)[i];
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
            if (p && QByteArray(static_cast<const char*>(xcb_get_property_value(p)), xcb_get_property_value_length(p))
                         .contains("slide_show")) {
                const uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
                raised = true;
            }
            free(p);
        }
        free(tree);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has done it
    }
    xcb_disconnect(c);
    return raised;
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

class RecordingUnderLoadTest : public RecorderTest {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(!QStandardPaths::findExecutable(u"stress-ng"_s).isEmpty(), "stress-ng");
        RecorderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        x = std::make_unique<VirtualDisplay>(u"1280x720x24"_s, false);
        ASSERT_TRUE(x->isRunning());
        display.emplace("DISPLAY", x->display());
        recorder->pickScreen = [](bool) -> QCoro::Task<std::optional<ContentFilter>> {
            co_return ContentFilter{ContentFilter::Style::display, {}, {}, {}};
        };
        recorder->chooseRange = [](ContentFilter picked, QImage, ScreenRange) -> QCoro::Task<RangeChoice> {
            co_return RangeChoice{true, picked, std::nullopt, ScreenRange::window};
        };
        // The app's live collector, over the test's library.
        RecordingPrefs::setCaptureSlides(true);
        recorder->collectSlides = [this](const QString& id, const QString& locale, std::function<void(int)> onSlide)
            -> std::optional<RecordingController::LiveSlides> {
            auto collector = std::make_shared<SlideCollector>(id, *store, std::optional(locale));
            collector->onSlide = std::move(onSlide);
            return RecordingController::LiveSlides{
                [collector](const QImage& frame, double time) { collector->add(frame, time); },
                [collector]() -> QCoro::Task<> {
                    auto finishing = collector->finish();
                    co_await std::move(finishing);
                }};
        };

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, QString::fromLatin1(x->display()));
        show.setProcessEnvironment(env);
        show.start(QStringLiteral(ORLATCH_SLIDE_SHOW), {});
        ASSERT_TRUE(show.waitForStarted());
        present(slideOne);

        // A tone into the microphone from before the start to after the end: sound all along.
        const QString tone = home.path(u"tone.wav"_s);
        QProcess make;
        make.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                 u"sine=frequency=440:sample_rate=16000:duration=150"_s, u"-y"_s, tone});
        ASSERT_TRUE(make.waitForFinished(60'000) && make.exitCode() == 0);
        player = daemon->play(tone, u"mic_feed"_s, u"tone"_s);
        ASSERT_TRUE(player);

        hog = std::make_unique<CpuHog>();
        ASSERT_TRUE(hog->isRunning());
        ASSERT_TRUE(waitFor([] { return loadAverage() >= 0; }));
    }

    void TearDown() override
    {
        if (HasFailure()) {  // what the app said, to tell why
            AppLog::flush();
            std::fprintf(stderr, "%s\n", readFile(AppPaths::defaultRoot() + u"/Logs/orlatch.log"_s).constData());
        }
        hog.reset();
        if (recorder && recorder->phase() != Recorder::Phase::idle)
            QCoro::waitFor(recorder->stop());
        if (player && player->state() != QProcess::NotRunning) {
            player->kill();
            player->waitForFinished(5'000);
        }
        if (show.state() != QProcess::NotRunning) {
            show.closeWriteChannel();
            if (!show.waitForFinished(10'000)) {
                show.kill();
                show.waitForFinished(5'000);
            }
        }
        display.reset();
        x.reset();
        RecorderTest::TearDown();
    }

    void present(const ShownSlide& slide)
    {
        show.write((slide.name + u'\n').toLatin1());
        const QByteArray expected = "shown " + slide.name.toLatin1();
        QByteArray got;
        EXPECT_TRUE(waitFor([&] {
            while (show.canReadLine())
                got = show.readLine().trimmed();
            return got == expected;
        }, 60'000)) << slide.name.toStdString();
        shown.push_back({recorder->phase() == Recorder::Phase::recording ? recorder->elapsed() : 0, slide});
    }

    // The merged file of a finished recording, checked whole: sound from its start to its end,
    // pictures in order that last as long, each slide on screen where it was shown, and the
    // slides collected.
    void checkRecording(const SessionMeta& meta)
    {
        const auto video = store->videoURL(meta.id);
        ASSERT_TRUE(video && video->endsWith(u".mp4"_s)) << video.value_or(QString()).toStdString();
        const QJsonObject probed = probeVideo(*video);
        const QJsonObject v = stream(probed, u"video"_s);
        const QJsonObject a = stream(probed, u"audio"_s);
        ASSERT_EQ(v.value(u"codec_name"_s).toString(), u"hevc"_s);
        ASSERT_EQ(a.value(u"codec_name"_s).toString(), u"aac"_s);
        const double soundLength = a.value(u"duration"_s).toString().toDouble();
        const double videoLength = v.value(u"duration"_s).toString().toDouble();
        // The video starts once the screen recorder runs, after the sound: the merge starts with it,
        // and its sound and pictures run together to the end.
        ASSERT_TRUE(meta.videoOffset);
        EXPECT_GE(*meta.videoOffset, 0);
        EXPECT_LT(*meta.videoOffset, 10);
        EXPECT_NEAR(soundLength, meta.duration - *meta.videoOffset, 0.3);
        EXPECT_NEAR(videoLength, soundLength, 0.3);

        // The whole sound is kept beside it: the tone is heard in every half second.
        const SpeechBuffer sound = AudioFiles::read(store->audioURL(meta.id));
        const double seconds = double(sound.size()) / 16000;
        EXPECT_NEAR(seconds, meta.duration, 0.3);
        int quiet = 0;
        for (size_t from = 8000; from + 8000 <= sound.size() - 8000; from += 8000) {
            double energy = 0;
            for (size_t i = from; i < from + 8000; ++i)
                energy += double(sound[i]) * double(sound[i]);
            if (std::sqrt(energy / 8000) < 300)
                ++quiet;
        }
        EXPECT_EQ(quiet, 0) << "half seconds without the tone";

        const std::vector<double> times = frameTimes(*video);
        EXPECT_TRUE(picturesInOrder(times));
        std::printf("%zu pictures over %.1f s of video, %.1f s after the sound, load average %.1f\n", times.size(),
                    videoLength, *meta.videoOffset, loadAverage());

        // Each slide where it was on the screen, a second or more after it came.
        const double offset = meta.videoOffset.value_or(0);
        for (size_t i = 0; i < shown.size(); ++i) {
            const double until = i + 1 < shown.size() ? shown[i + 1].at : meta.duration;
            const double at = (shown[i].at + until) / 2 - offset;
            const QImage frame = frameAt(*video, at);
            ASSERT_FALSE(frame.isNull()) << at;
            const QColor got = frame.pixelColor(1200, 650);  // an empty part of the page
            EXPECT_TRUE(near(got, shown[i].slide.page)) << "slide " << i + 1 << " at " << at << " s: "
                                                        << got.name().toStdString();
        }

        const auto slides = store->slides(meta.id);
        ASSERT_EQ(slides.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(slides[i].text.contains(shown[i].slide.word)) << slides[i].text.toStdString();
    }

    struct Shown {
        double at;  // seconds of the recording
        ShownSlide slide;
    };
    std::unique_ptr<VirtualDisplay> x;
    std::optional<ScopedEnv> display;
    QProcess show;
    QProcess* player = nullptr;
    std::unique_ptr<CpuHog> hog;
    std::vector<Shown> shown;
};

}  // namespace

TEST_F(RecordingUnderLoadTest, AWholeScreenRecordingKeepsItsSoundPicturesAndSlides)
{
    QElapsedTimer wall;
    wall.start();
    ASSERT_TRUE(begin(RecordingKind::online, true, u"en-US"_s, ScreenMode::on));
    ASSERT_TRUE(recorder->recordsScreen());
    ASSERT_TRUE(elapsedReaches(10));
    present(slideTwo);
    ASSERT_TRUE(elapsedReaches(20));
    present(slideThree);
    ASSERT_TRUE(elapsedReaches(30));
    const double stopCalled = double(wall.elapsed()) / 1000;
    const auto meta = end();
    ASSERT_TRUE(meta);
    // The sound from near the start call on: a busy machine cost none of it.
    EXPECT_GT(meta->duration, stopCalled - 1.0);
    checkRecording(*meta);
}

TEST_F(RecordingUnderLoadTest, AMeetingThatEndsIsStillSeenToEndAndItsRecordingKept)
{
    AppFolders apps(home.path());
    const QString program = apps.program(home.path(u"opt/zoom/zoom"_s), QString::fromUtf8(ORLATCH_MEETING_APP_HELPER));
    const QString entry = apps.entry(apps.system(), u"us.zoom.Zoom.desktop"_s, u"Zoom Workplace"_s, program);
    RecordingPrefs::setStopWhenMeetingEnds(true);
    QProcess meeting;
    meeting.start(program, {u"Zoom Meeting"_s});
    ASSERT_TRUE(meeting.waitForStarted(10'000));
    ASSERT_TRUE(waitFor([&] { return meeting.canReadLine() || meeting.state() != QProcess::Running; }, 60'000));
    ASSERT_EQ(meeting.readLine().trimmed(), "ready");
    ASSERT_TRUE(raiseSlideShow(x->display()));  // the meeting's window came on top of it

    QCoro::waitFor(recorder->start(RecordingKind::online, true, entry, ScreenMode::on, u"en-US"_s, std::nullopt));
    ASSERT_EQ(recorder->phase(), Recorder::Phase::recording);
    ASSERT_TRUE(elapsedReaches(10));
    present(slideTwo);
    ASSERT_TRUE(elapsedReaches(15));
    ASSERT_TRUE(waitFor([&] { return recorder->watchesMeetingEnd(); }, 30'000)) << "the meeting was not seen";

    // The meeting ends: its app quits, and after a 15 s countdown the recording stops by itself.
    meeting.terminate();
    ASSERT_TRUE(meeting.waitForFinished(10'000));
    QElapsedTimer since;
    since.start();
    const auto meta = waitForAutomaticStop(90'000);
    ASSERT_TRUE(meta) << "the meeting's end was not seen";
    const double took = double(since.elapsed()) / 1000;
    // The app is gone: the countdown starts at the next look, and lasts 15 s of the clock.
    EXPECT_GE(took, 14.5) << "measured by the clock, not sooner";
    EXPECT_LT(took, 40.0);
    EXPECT_TRUE(waitFor([&] { return noticeTitles().contains(u"会议结束，已自动停止录制"_s); }));
    checkRecording(*meta);
}
