// The screen recorder against a private X server with a window manager: real
// capture, real HEVC files, checked with ffprobe and ffmpeg.

#include "support/Await.h"
#include "support/Need.h"
#include "ScreenFixture.h"
#include "TestWindow.h"
#include "platform/screen/ScreenCapture.h"
#include "platform/screen/WindowSharing.h"
#include "platform/screen/X11Screen.h"
#include "screen/ScreenRecorder.h"
#include "screen/VideoPlan.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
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

// A picture of a video and its time.
struct Picture {
    double time;
    QImage image;
};

// Every picture of a video with its own time, decoded in one run.
std::vector<Picture> picturesOf(const QString& file)
{
    std::vector<double> times = frameTimes(file);
    std::sort(times.begin(), times.end());
    QTemporaryDir dir;
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-fps_mode"_s, u"passthrough"_s, u"-y"_s,
                          dir.filePath(u"%05d.png"_s)});
    std::vector<Picture> out;
    if (!p.waitForFinished(120'000) || p.exitCode() != 0)
        return out;
    for (size_t i = 0; i < times.size(); ++i) {
        QImage image(dir.filePath(QString::asprintf("%05zu.png", i + 1)));
        if (image.isNull())
            break;
        out.push_back({times[i], std::move(image)});
    }
    return out;
}

class ScreenRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(x.isRunning(), "Xvfb (package xvfb)");
        window = std::make_unique<PaintedWindow>(x.display(), u"Slides"_s, QRect(120, 90, 240, 160));
        ASSERT_TRUE(window->isFramed()) << "openbox did not frame the window";
        ASSERT_TRUE(window->clientRect().has_value());
        paint(colours[0]);
        url = dir.filePath(u"screen.mov"_s);
    }

    void paint(const QColor& colour)
    {
        window->paint(colour);
        phases.push_back({hostClockSeconds(), colour});
    }

    // Changes the window's colour every `every` seconds for `seconds`. Each colour stays until the
    // capture has taken it: a busy machine skips looks while the encoder is behind, and a colour
    // that never reached the video would show nothing of where its pictures lie.
    [[nodiscard]] bool cycle(const ScreenRecorder& r, double seconds, double every = 0.6)
    {
        const double end = hostClockSeconds() + seconds;
        while (hostClockSeconds() < end) {
            runFor(std::min(every, end - hostClockSeconds()));
            if (hostClockSeconds() >= end)
                break;
            const qint64 taken = r.counts().taken;
            const QColor colour = colours[nextColour++ % colours.size()];
            paint(colour);
            if (!waitUntil([&] { return r.counts().taken > taken; }, std::chrono::seconds(60))) {
                ADD_FAILURE() << "the capture did not take the window painted " << colour.name().toStdString();
                return false;
            }
        }
        return true;
    }

    // Whether a picture taken at host time `at` may show `got`: the colour shown then, one painted
    // within a look's length after (a look reads the screen after its time stamp, later on a busy
    // machine), or for a moment the one before (the server tells of a change just after making it).
    bool shownAround(const QColor& got, double at) const
    {
        constexpr double lookLength = 0.3;
        constexpr double noticeLag = 0.1;
        for (size_t i = 0; i < phases.size(); ++i) {
            const double until = i + 1 < phases.size() ? phases[i + 1].from : 1e300;
            if (phases[i].from <= at + lookLength && until >= at - noticeLag && near(got, phases[i].colour))
                return true;
        }
        return false;
    }

    // The pictures at `where` (from `from` to `until` seconds of the video, `firstFrame` its 0 in
    // host time) show what the window showed at their own times, and every colour it showed, in order.
    void expectTheWindowsColours(const std::vector<Picture>& pictures, double firstFrame,
                                 const std::function<QPoint(const QImage&)>& where, double from = 0,
                                 double until = std::numeric_limits<double>::infinity())
    {
        QStringList seen;
        for (const Picture& picture : pictures) {
            if (picture.time < from)
                continue;
            if (picture.time > until)
                break;
            const QColor got = picture.image.pixelColor(where(picture.image));
            EXPECT_TRUE(shownAround(got, firstFrame + picture.time))
                << "at " << picture.time << " s: " << got.name().toStdString() << " for "
                << shownAt(firstFrame + picture.time).name().toStdString();
            QString name = got.name();
            for (const QColor& c : colours)
                if (near(got, c))
                    name = c.name();
            if (seen.isEmpty() || seen.last() != name)
                seen.append(name);
        }
        QStringList shown;
        for (const Phase& p : phases)
            shown.append(p.colour.name());
        EXPECT_EQ(seen, shown) << "each colour in the video once, in the order shown";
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

    VirtualDisplay x;
    std::unique_ptr<PaintedWindow> window;
    QTemporaryDir dir;
    QString url;
    std::vector<Phase> phases;
    // The colour the next cycle paints: it goes on from the last cycle's, so that two calls in a
    // row never paint the colour already shown (which the capture has no reason to take again).
    size_t nextColour = 1;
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
        nextColour = 1;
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
        ASSERT_TRUE(waitUntil([&] { return started.load() > -1000; })) << "no first picture";
        ASSERT_TRUE(cycle(*r, 3.6));
        // More pictures than one key frame's run, however few a second a busy machine's capture takes.
        const double until = hostClockSeconds() + 60;
        while (r->counts().written <= VideoPlan::keyFrameInterval && hostClockSeconds() < until)
            ASSERT_TRUE(cycle(*r, 1.2));
        const double stoppedAt = hostClockSeconds();
        ASSERT_TRUE(await(r->stop()));
        ASSERT_GE(started.load(), 0.0);
        const double firstFrame = audioStart + started.load();

        const QJsonObject probed = probeVideo(url);
        EXPECT_EQ(codecOf(probed, u"video"_s), u"hevc"_s);
        EXPECT_TRUE(picturesInOrder(frameTimes(url)));
        // A seek decodes from the key frame before its time: one every two seconds of frames at most.
        ASSERT_GT(frameTimes(url).size(), size_t(VideoPlan::keyFrameInterval));
        EXPECT_EQ(longestKeyFrameRun(url), VideoPlan::keyFrameInterval);
        const double duration = probed.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
        EXPECT_NEAR(duration, stoppedAt - firstFrame, 0.2);

        // Where the window is in the picture: all of it for one window, its place on the screen otherwise.
        const QRect client = *window->clientRect();
        const QPoint centre = c.oneWindow ? QPoint(client.width() / 2, client.height() / 2) : client.center();
        const std::vector<Picture> pictures = picturesOf(url);
        ASSERT_FALSE(pictures.empty());
        if (c.oneWindow) {
            EXPECT_EQ(pictures.front().image.size(), client.size());
        }
        expectTheWindowsColours(pictures, firstFrame, [&](const QImage&) { return centre; });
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
    ASSERT_TRUE(on.mapFramed()) << "openbox did not frame the cover";
    ASSERT_TRUE(waitUntil([&] { return started.load() > -1000; })) << "no first picture";
    runFor(0.5);
    ASSERT_TRUE(cycle(*r, 2.4));
    ASSERT_TRUE(await(r->stop()));
    const double firstFrame = audioStart + started.load();
    expectTheWindowsColours(picturesOf(url), firstFrame,
                            [](const QImage& picture) { return QPoint(picture.width() / 2, picture.height() / 2); });
}

TEST_F(ScreenRecorderTest, OurPanelsAreLeftOutOfTheWholeScreen)
{
    // A white panel of ours over the painted window from before the start, kept on top.
    const QRect client = *window->clientRect();
    TestWindow::Options o;
    o.title = u"Panel"_s;
    o.geometry = QRect(client.left() - 40, client.center().y() - 40, client.width() / 2 + 40, 80);
    o.above = true;
    TestWindow panel(x.display(), o);
    WindowSharing::setLeftOut(panel.id(), true);
    // Framed before the start: the manager's reparenting would otherwise show in the video.
    ASSERT_TRUE(panel.mapFramed()) << "openbox did not frame the panel";
    const std::optional<QRect> shown = X11Screen::windowRect(panel.id(), x.display());
    ASSERT_TRUE(shown.has_value());
    ASSERT_TRUE(shown->contains(client.center() - QPoint(10, 0)));
    ASSERT_GT(client.left() - shown->left(), 20);

    ContentFilter filter;
    filter.style = ContentFilter::Style::display;
    const double audioStart = hostClockSeconds();
    auto r = recorder(audioStart);
    await(r->start(filter, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return started.load() > -1000; })) << "no first picture";
    ASSERT_TRUE(cycle(*r, 3.0));  // the window changes under the panel
    // Put back, the panel is recorded like any other window.
    const double backAt = hostClockSeconds();
    const qint64 taken = r->counts().taken;
    WindowSharing::setLeftOut(panel.id(), false);
    ASSERT_TRUE(waitUntil([&] { return r->counts().taken > taken; }, std::chrono::seconds(60)))
        << "the capture did not take the panel put back";
    runFor(0.5);
    ASSERT_TRUE(await(r->stop()));
    const double firstFrame = audioStart + started.load();

    const QPoint underPanel = client.center() - QPoint(10, 0);
    const QPoint besideWindow(client.left() - 20, client.center().y());  // the panel over the bare desktop
    const QColor white(255, 255, 255);
    const std::vector<Picture> pictures = picturesOf(url);
    ASSERT_FALSE(pictures.empty());
    const double leftOutUntil = backAt - firstFrame;
    // From the first picture on: the panel was there before the start.
    expectTheWindowsColours(pictures, firstFrame, [&](const QImage&) { return underPanel; }, 0, leftOutUntil);
    for (const Picture& picture : pictures)
        if (picture.time <= leftOutUntil) {
            EXPECT_FALSE(near(picture.image.pixelColor(besideWindow), white)) << "at " << picture.time;
        }
    const QImage& after = pictures.back().image;
    EXPECT_TRUE(near(after.pixelColor(underPanel), white));
    EXPECT_TRUE(near(after.pixelColor(besideWindow), white));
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

TEST_F(ScreenRecorderTest, AStillScreenFirstSeenDuringAPauseIsWrittenAfterTheResume)
{
    // Paused from the start (a busy machine: the pause came before the screen recorder's first
    // look), and the screen does not change afterwards.
    ContentFilter filter;
    filter.style = ContentFilter::Style::display;
    const double audioStart = hostClockSeconds();
    auto r = recorder(audioStart);
    r->pause(audioStart);
    await(r->start(filter, std::nullopt));
    runFor(1.0);
    const double resumedAt = hostClockSeconds();
    r->resume(resumedAt, resumedAt - audioStart);
    runFor(1.5);
    const double stoppedAt = hostClockSeconds();
    ASSERT_TRUE(await(r->stop()));
    ASSERT_TRUE(QFile::exists(url));
    EXPECT_TRUE(picturesInOrder(frameTimes(url)));
    const double duration = probeVideo(url).value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
    EXPECT_NEAR(duration, stoppedAt - resumedAt, 0.3);
    const QImage frame = frameAt(url, duration / 2);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(near(frame.pixelColor(window->clientRect()->center()), colours[0]));
}

TEST_F(ScreenRecorderTest, AStillScreenIsWrittenAsFewPicturesThatLastTheWholeRecording)
{
    ContentFilter filter;
    filter.style = ContentFilter::Style::display;
    const double audioStart = hostClockSeconds();
    auto r = recorder(audioStart);
    await(r->start(filter, std::nullopt));
    runFor(8);
    const double stoppedAt = hostClockSeconds();
    ASSERT_TRUE(await(r->stop()));
    const double firstFrame = audioStart + started.load();

    const std::vector<double> times = frameTimes(url);
    EXPECT_TRUE(picturesInOrder(times));
    EXPECT_LT(times.size(), 40u);  // of the 120 a moving screen would take
    const double duration = probeVideo(url).value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
    EXPECT_NEAR(duration, stoppedAt - firstFrame, 0.2);
    const QImage last = frameAt(url, duration - 0.1);
    ASSERT_FALSE(last.isNull());
    EXPECT_TRUE(near(last.pixelColor(window->clientRect()->center()), colours[0]));
}

TEST_F(ScreenRecorderTest, AChangeSkippedWhileTheWriterIsBehindComesWithTheNextFrameAtItsOwnTime)
{
    struct Seen {
        double time;
        double deliveredAt;
        QColor centre;
    };
    std::mutex lock;
    std::vector<Seen> seen;
    std::atomic<bool> ready{true};
    ScreenCapture capture;
    ScreenCapture::Options o;
    o.rect = QRect(0, 0, 640, 480);
    o.cursor = false;
    o.display = x.display();
    const QPoint centre = window->clientRect()->center();
    capture.start(o, {.onFrame =
                          [&](ScreenFrame f) {
                              if (!f.changed)
                                  return;
                              const QColor c = f.picture->toImage().pixelColor(centre);
                              std::lock_guard hold(lock);
                              seen.push_back({f.time, hostClockSeconds(), c});
                          },
                      .onStopped = {},
                      .ready = [&] { return ready.load(); },
                      .onRateChange = {}});
    const auto count = [&] {
        std::lock_guard hold(lock);
        return seen.size();
    };
    ASSERT_TRUE(waitUntil([&] { return count() >= 1; }));
    ready = false;
    const size_t before = count();
    paint(colours[1]);
    ASSERT_TRUE(waitUntil([&] { return capture.counts().skipped >= 5; }));
    EXPECT_EQ(count(), before);
    const double readyAt = hostClockSeconds();
    ready = true;
    ASSERT_TRUE(waitUntil([&] { return count() > before; }));
    capture.stop();

    std::lock_guard hold(lock);
    const Seen& next = seen[before];
    EXPECT_GE(next.time, readyAt);  // taken when it was read, not when the screen changed
    EXPECT_LE(next.time, next.deliveredAt);
    EXPECT_TRUE(near(next.centre, colours[1])) << next.centre.name().toStdString();
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].time, seen[i - 1].time);
}

TEST_F(ScreenRecorderTest, TheSlideCollectorGetsTheLatestLookOnceASecondWhateverTheWriterDoes)
{
    struct Handed {
        double time;  // on the audio time line, as handed
        double at;    // host time it came
        QColor centre;
    };
    std::mutex lock;
    std::vector<Handed> handed;
    const auto count = [&] {
        std::lock_guard hold(lock);
        return handed.size();
    };
    ContentFilter filter{ContentFilter::Style::window, {{window->id(), u"TestApp"_s, u"Slides"_s}}, {}, {}};
    const double audioStart = hostClockSeconds();
    auto r = recorder(audioStart);
    // An encoder far behind, as on a busy machine: the writer's queue stands still from its first
    // picture until the test lets it go.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> writerHeld{false};
    r->onStarted = [&, released](double offset) {
        started = offset;
        writerHeld = true;
        released.wait_for(std::chrono::seconds(60));
        writerHeld = false;
    };
    r->onFrame = [&](QImage frame, double time) {
        ASSERT_FALSE(frame.isNull());
        const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        std::lock_guard hold(lock);
        handed.push_back({time, hostClockSeconds(), centre});
    };
    await(r->start(filter, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return writerHeld.load(); }, std::chrono::seconds(60)));
    const size_t before = count();
    const bool came = waitUntil([&] { return count() >= before + 3; }, std::chrono::seconds(30));
    release.set_value();
    ASSERT_TRUE(came) << "frames handed while the writer was held: " << count() - before;

    // Nothing while paused; the clock goes on after the resume, on the time line without the pause.
    const double pausedAt = hostClockSeconds();
    r->pause(pausedAt);
    const size_t atPause = count();
    runFor(1.5);
    const double resumedAt = hostClockSeconds();
    r->resume(resumedAt, resumedAt - pausedAt);
    EXPECT_LE(count(), atPause + 1);  // one may have been under way at the pause
    ASSERT_TRUE(waitUntil([&] { return count() >= atPause + 3; }, std::chrono::seconds(30)));
    ASSERT_TRUE(await(r->stop()));
    const size_t atStop = count();
    runFor(1.2);
    EXPECT_EQ(count(), atStop) << "a frame after the stop";

    std::lock_guard hold(lock);
    for (size_t i = 0; i < handed.size(); ++i) {
        const Handed& h = handed[i];
        EXPECT_TRUE(near(h.centre, colours[0])) << i << ": " << h.centre.name().toStdString();
        const double cut = h.at > resumedAt ? resumedAt - pausedAt : 0;
        EXPECT_NEAR(h.time, h.at - audioStart - cut, 0.3) << i;
        EXPECT_TRUE(h.at < pausedAt + 0.1 || h.at >= resumedAt) << i << " came during the pause";
        if (i > 0 && (handed[i - 1].at >= resumedAt || h.at < pausedAt)) {
            EXPECT_NEAR(h.at - handed[i - 1].at, 1.0, 0.35) << i;
        }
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
