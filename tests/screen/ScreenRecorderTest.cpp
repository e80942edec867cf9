// The screen recorder against a private X server with a window manager: real
// capture, real HEVC files, checked with ffprobe and ffmpeg.

#include "support/Await.h"
#include "support/Need.h"
#include "ScreenFixture.h"
#include "TestWindow.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ScreenRecorder.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const std::vector<QColor> colours = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 220),
                                     QColor(230, 210, 30)};

// What the window showed from when on, in host-clock seconds.
struct Phase {
    double from;
    QColor colour;
};

double streamNumber(const QJsonObject& probed, const QString& type, const QString& key)
{
    for (const auto& s : probed.value(u"streams"_s).toArray())
        if (s.toObject().value(u"codec_type"_s).toString() == type) {
            const QString text = s.toObject().value(key).toString();
            if (text.contains(u'/')) {
                const auto parts = text.split(u'/');
                return parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
            }
            return text.toDouble();
        }
    return -1;
}

QString codecOf(const QJsonObject& probed, const QString& type)
{
    for (const auto& s : probed.value(u"streams"_s).toArray())
        if (s.toObject().value(u"codec_type"_s).toString() == type)
            return s.toObject().value(u"codec_name"_s).toString();
    return {};
}

void runFor(double seconds)
{
    const double end = hostClockSeconds() + seconds;
    waitUntil([end] { return hostClockSeconds() >= end; }, std::chrono::milliseconds(int(seconds * 1000) + 5000));
}

class ScreenRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(x.isRunning(), "Xvfb (package xvfb)");
        window = std::make_unique<PaintedWindow>(x.display(), u"Slides"_s, QRect(120, 90, 240, 160));
        ASSERT_TRUE(waitUntil([&] { return window->clientRect().has_value(); }));
        paint(colours[0]);
        url = dir.filePath(u"screen.mov"_s);
    }

    void paint(const QColor& colour)
    {
        window->paint(colour);
        phases.push_back({hostClockSeconds(), colour});
    }

    // Changes the window's colour every `every` seconds for `seconds`.
    void cycle(double seconds, double every = 0.6)
    {
        const double end = hostClockSeconds() + seconds;
        size_t next = 1;
        while (hostClockSeconds() < end) {
            runFor(std::min(every, end - hostClockSeconds()));
            if (hostClockSeconds() < end)
                paint(colours[next++ % colours.size()]);
        }
    }

    std::unique_ptr<ScreenRecorder> recorder(double audioStart)
    {
        auto r = std::make_unique<ScreenRecorder>(url, audioStart, x.display());
        r->onStarted = [this](double offset) { started = offset; };
        return r;
    }

    // The colour shown at host time `at`, by the phases.
    QColor shownAt(double at) const
    {
        QColor c = phases.front().colour;
        for (const Phase& p : phases)
            if (p.from <= at)
                c = p.colour;
        return c;
    }

    // Host time `at` lies well inside one phase (away from the changes).
    bool settledAt(double at) const
    {
        for (const Phase& p : phases)
            if (std::abs(p.from - at) < 0.2)
                return false;
        return true;
    }

    VirtualDisplay x;
    std::unique_ptr<PaintedWindow> window;
    QTemporaryDir dir;
    QString url;
    std::vector<Phase> phases;
    std::atomic<double> started{-1000};
};

TEST_F(ScreenRecorderTest, WholeScreenAndOneWindowAreRecordedOnTheAudioTimeLine)
{
    const struct {
        const char* what;
        bool oneWindow;
    } cases[] = {{"whole screen", false}, {"one window", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        phases.clear();
        started = -1000;
        paint(colours[0]);
        ContentFilter filter;
        if (c.oneWindow) {
            filter.style = ContentFilter::Style::window;
            filter.windows = {{window->id(), u"TestApp"_s, u"Slides"_s}};
        } else {
            filter.style = ContentFilter::Style::display;
        }
        const double audioStart = hostClockSeconds();
        auto r = recorder(audioStart);
        await(r->start(filter, std::nullopt));
        cycle(3.6);
        const double stoppedAt = hostClockSeconds();
        ASSERT_TRUE(await(r->stop()));
        ASSERT_GT(started.load(), -1000.0) << "no frame was written";
        ASSERT_GE(started.load(), 0.0);
        const double firstFrame = audioStart + started.load();

        const QJsonObject probed = probeVideo(url);
        EXPECT_EQ(codecOf(probed, u"video"_s), u"hevc"_s);
        const double rate = streamNumber(probed, u"video"_s, u"avg_frame_rate"_s);
        EXPECT_NEAR(rate, 15, 1.5);
        const double duration = probed.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
        EXPECT_NEAR(duration, stoppedAt - firstFrame, 0.2);

        // Where the window is in the picture: all of it for one window, its place on the screen otherwise.
        const QRect client = *window->clientRect();
        const QPoint centre = c.oneWindow ? QPoint(client.width() / 2, client.height() / 2) : client.center();
        int checked = 0;
        for (double t = 0.3; t < duration - 0.2; t += 0.25) {
            if (!settledAt(firstFrame + t))
                continue;
            const QImage frame = frameAt(url, t);
            ASSERT_FALSE(frame.isNull()) << "no frame at " << t;
            if (c.oneWindow) {
                EXPECT_EQ(frame.size(), client.size());
            }
            const QColor got = frame.pixelColor(centre);
            EXPECT_TRUE(near(got, shownAt(firstFrame + t))) << "at " << t << " s: " << got.name().toStdString()
                                                           << " for " << shownAt(firstFrame + t).name().toStdString();
            ++checked;
        }
        EXPECT_GE(checked, 4);
    }
}

TEST_F(ScreenRecorderTest, ACoveredWindowIsStillRecorded)
{
    ContentFilter filter{ContentFilter::Style::window, {{window->id(), u"TestApp"_s, u"Slides"_s}}, {}, {}};
    const double audioStart = hostClockSeconds();
    auto r = recorder(audioStart);
    await(r->start(filter, std::nullopt));
    // A white window on top of the recorded one, wholly over it.
    const QRect client = *window->clientRect();
    TestWindow::Options cover;
    cover.title = u"Cover"_s;
    cover.geometry = client.adjusted(-30, -30, 30, 30);
    TestWindow on(x.display(), cover);
    on.map();
    runFor(0.5);
    cycle(2.4);
    ASSERT_TRUE(await(r->stop()));
    const double firstFrame = audioStart + started.load();
    int checked = 0;
    for (const Phase& p : phases) {
        const double t = p.from + 0.3 - firstFrame;
        if (t < 0.9 || !settledAt(p.from + 0.3))
            continue;
        const QImage frame = frameAt(url, t);
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(near(frame.pixelColor(frame.width() / 2, frame.height() / 2), p.colour)) << "at " << t;
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST_F(ScreenRecorderTest, APauseIsCutOutOfTheVideo)
{
    ContentFilter filter{ContentFilter::Style::window, {{window->id(), u"TestApp"_s, u"Slides"_s}}, {}, {}};
    const double audioStart = hostClockSeconds();
    auto r = recorder(audioStart);
    await(r->start(filter, std::nullopt));
    runFor(1.5);
    const double pausedAt = hostClockSeconds();
    r->pause(pausedAt);
    paint(colours[1]);  // shown only while paused: never in the video
    runFor(1.0);
    paint(colours[2]);
    runFor(0.5);
    const double resumedAt = hostClockSeconds();
    r->resume(resumedAt, resumedAt - pausedAt);
    runFor(1.5);
    const double stoppedAt = hostClockSeconds();
    ASSERT_TRUE(await(r->stop()));

    const double firstFrame = audioStart + started.load();
    const double cut = pausedAt - firstFrame;  // where the resume lands in the video
    const double duration = probeVideo(url).value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
    EXPECT_NEAR(duration, stoppedAt - firstFrame - (resumedAt - pausedAt), 0.2);
    const struct {
        double at;
        QColor colour;
    } expected[] = {{cut - 0.5, colours[0]}, {cut + 0.1, colours[2]}, {cut + 1.0, colours[2]}};
    for (const auto& e : expected) {
        const QImage frame = frameAt(url, e.at);
        ASSERT_FALSE(frame.isNull()) << e.at;
        EXPECT_TRUE(near(frame.pixelColor(frame.width() / 2, frame.height() / 2), e.colour)) << "at " << e.at;
    }
}

TEST(ScreenRecorderStart, AFailedStartLeavesNoFile)
{
    // A 16-bit screen: the grabber opens, but its pictures are of a kind the recorder does not take.
    VirtualDisplay x(u"640x480x16"_s, false);
    ORLATCH_NEED(x.isRunning(), "Xvfb (package xvfb)");
    QTemporaryDir dir;
    const QString url = dir.filePath(u"screen.mov"_s);
    ScreenRecorder r(url, hostClockSeconds(), x.display());
    ContentFilter filter;
    filter.style = ContentFilter::Style::display;
    EXPECT_ANY_THROW(await(r.start(filter, std::nullopt)));
    EXPECT_FALSE(QFile::exists(url));
    EXPECT_FALSE(await(r.stop()));
}

TEST(ScreenRecorderMerge, SoundAndPictureAreJoinedWithoutReEncoding)
{
    QTemporaryDir dir;
    const QString video = dir.filePath(u"screen.mov"_s);
    const QString audio = dir.filePath(u"audio.m4a"_s);
    // Three seconds of each, made by ffmpeg: a HEVC movie and AAC sound.
    QProcess make;
    make.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240:rate=15"_s,
                             u"-t"_s, u"3"_s, u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-tag:v"_s,
                             u"hvc1"_s, u"-y"_s, video});
    ASSERT_TRUE(make.waitForFinished(60'000) && make.exitCode() == 0);
    make.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=16000"_s,
                             u"-t"_s, u"3"_s, u"-c:a"_s, u"aac"_s, u"-y"_s, audio});
    ASSERT_TRUE(make.waitForFinished(60'000) && make.exitCode() == 0);

    const struct {
        double offset;
        double audioDuration;  // of the merged sound track
    } cases[] = {{0, 3}, {1, 2}, {-1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const QString into = dir.filePath(u"Talk.mp4"_s);
        await(ScreenRecorder::merge(video, audio, into, c.offset));
        EXPECT_FALSE(QFile::exists(dir.filePath(u"Talk.partial.mp4"_s)));
        const QJsonObject probed = probeVideo(into);
        EXPECT_EQ(codecOf(probed, u"video"_s), u"hevc"_s);
        EXPECT_EQ(codecOf(probed, u"audio"_s), u"aac"_s);
        EXPECT_NEAR(streamNumber(probed, u"audio"_s, u"duration"_s), c.audioDuration, 0.1);
        EXPECT_NEAR(streamNumber(probed, u"video"_s, u"duration"_s), 3, 0.1);
        // With a negative offset the sound starts one second into the file.
        const double formatDuration = probed.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
        EXPECT_NEAR(formatDuration, c.offset < 0 ? 4 : 3, 0.15);
    }
    EXPECT_ANY_THROW(await(ScreenRecorder::merge(audio, std::nullopt, dir.filePath(u"x.mp4"_s), 0)));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"x.mp4"_s)));
}

}  // namespace
