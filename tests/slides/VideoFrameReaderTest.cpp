// Reading the pictures at given times from videos written by the app's own screen-video
// writer: which frames are handed over, and how many are decoded for them.

#include "platform/screen/VideoFileWriter.h"
#include "platform/video/VideoFrameReader.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int rate = 15;
constexpr int frames = 12 * rate;  // three runs of 60 frames, each from a key frame

QByteArray lumaOf(const VideoFrameReader::Frame& f)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < f.height; ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(f.luma + qsizetype(y) * f.stride), f.width));
    return hash.result();
}

int frameAt(double time) { return int(std::lround(time * rate)); }

class VideoFrameReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString video = dir.filePath(u"screen.mov"_s);
    std::map<int, QByteArray> every;  // each frame's picture, from reading them all

    void SetUp() override
    {
        VideoFileWriter writer(video, {QSize(320, 180), rate, 400'000, 60, 10});
        for (int i = 0; i < frames; ++i) {
            QImage image(320, 180, QImage::Format_RGB32);
            image.fill(qRgb(40 + i, 40 + i, 40 + i));
            ASSERT_TRUE(writer.append(image, double(i) / rate));
        }
        writer.finish(double(frames) / rate);
        VideoFrameReader all(video);
        std::vector<double> times;
        for (int i = 0; i < frames; ++i)
            times.push_back(double(i) / rate);
        all.readAt(times, 0, [&](const VideoFrameReader::Frame& f) {
            every[frameAt(f.time)] = lumaOf(f);
            return true;
        });
        ASSERT_EQ(all.framesDecoded(), frames);
        ASSERT_EQ(every.size(), size_t(frames));
    }

    // The frames handed over for the times, each checked against the same frame read with all the others.
    std::vector<int> handed(const QString& path, const std::vector<double>& times, double tolerance, int* decoded)
    {
        VideoFrameReader reader(path);
        std::vector<int> out;
        reader.readAt(times, tolerance, [&](const VideoFrameReader::Frame& f) {
            out.push_back(frameAt(f.time));
            EXPECT_EQ(lumaOf(f), every[out.back()]) << f.time;
            return true;
        });
        *decoded = reader.framesDecoded();
        return out;
    }
};

}  // namespace

TEST_F(VideoFrameReaderTest, EachTimeGetsAPictureWithinItsToleranceAndTheFramesAfterARunsLastTimeAreNotDecoded)
{
    std::vector<double> seconds;
    for (int s = 0; s < 12; ++s)
        seconds.push_back(s);
    const struct {
        const char* what;
        std::vector<double> times;
        std::vector<int> frames;
        int decoded;
    } cases[] = {
        // The last second of each run takes the earliest frame within half a second: 38 of 60 frames decoded.
        {"every second", seconds, {0, 15, 30, 38, 60, 75, 90, 98, 120, 135, 150, 158}, 3 * 39},
        // 3.6 s takes the key frame at 4 s; 1.5 s is then its run's last and takes 1 s.
        {"a key frame within the tolerance", {0, 1.5, 3.6}, {0, 15, 60}, 16 + 1},
        // Past the end there is no picture; a run without a time is not decoded.
        {"one time, and one past the end", {5, 12.7}, {68}, 9},
    };
    for (const auto& c : cases) {
        int decoded = 0;
        EXPECT_EQ(handed(video, c.times, 0.5, &decoded), c.frames) << c.what;
        EXPECT_EQ(decoded, c.decoded) << c.what;
    }
}

TEST_F(VideoFrameReaderTest, WithoutAnIndexOfEveryFrameEachTimeGetsThePictureShownAtIt)
{
    // Matroska keeps no index of every frame.
    const QString mkv = dir.filePath(u"screen.mkv"_s);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, video, u"-c"_s, u"copy"_s, mkv});
    ASSERT_TRUE(ffmpeg.waitForFinished(60'000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    int decoded = 0;
    EXPECT_EQ(handed(mkv, {0, 1, 2, 3, 4, 5}, 0.5, &decoded), (std::vector<int>{0, 15, 30, 45, 60, 75}));
    EXPECT_GE(decoded, 76);
}

TEST_F(VideoFrameReaderTest, APictureHeldForSecondsIsShownUntilTheNextAndTheLastUntilTheEnd)
{
    // As the screen recorder writes a still screen: a picture where it changed and a repeat, then nothing.
    const QString held = dir.filePath(u"held.mov"_s);
    {
        VideoFileWriter writer(held, {QSize(320, 180), 5, 400'000, 60, 10});
        for (const auto& [at, grey] : {std::pair{0.0, 60}, std::pair{0.2, 60}, std::pair{3.0, 200}, std::pair{3.2, 200}}) {
            QImage image(320, 180, QImage::Format_RGB32);
            image.fill(qRgb(grey, grey, grey));
            ASSERT_TRUE(writer.append(image, at));
        }
        writer.finish(6);
    }
    // Without an index of every frame each frame is decoded; the copy's track ends with its last frame, at 3.4 s.
    const QString mkv = dir.filePath(u"held.mkv"_s);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, held, u"-c"_s, u"copy"_s, mkv});
    ASSERT_TRUE(ffmpeg.waitForFinished(60'000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

    // Each asked time, the picture's own time, and whether it is the light one.
    using Shown = std::vector<std::tuple<double, double, bool>>;
    const Shown inTheTrack{{0.5, 0.2, false}, {1, 0.2, false}, {2.9, 0.2, false}, {3.1, 3.0, true}, {3.5, 3.2, true}};
    Shown toTheEnd = inTheTrack;
    toTheEnd.insert(toTheEnd.end(), {{5, 3.2, true}, {5.9, 3.2, true}});
    const struct {
        QString path;
        Shown shown;  // past the track's end, a picture only within the tolerance
    } cases[] = {{held, toTheEnd}, {mkv, inTheTrack}};
    for (const auto& c : cases) {
        VideoFrameReader reader(c.path);
        Shown got;
        reader.readAt({0.5, 1, 2.9, 3.1, 3.5, 5, 5.9, 6.4, 7}, 0.5, [&](const VideoFrameReader::Frame& f) {
            const std::uint8_t middle = f.luma[qsizetype(f.height / 2) * f.stride + f.width / 2];
            got.emplace_back(f.shownAt, std::round(f.time * 10) / 10, middle > 128);
            return true;
        });
        EXPECT_EQ(got, c.shown) << c.path.toStdString();
    }
}
