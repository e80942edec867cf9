// Black bars found in real video files made by ffmpeg, and cropped in place.

#include "ScreenFixture.h"
#include "platform/media/MediaError.h"
#include "slides/BlackBars.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Six seconds of a grey picture of 320 x 180 with a 440 Hz tone; `pad`: black bars around it.
QString makeVideo(const QString& path, const QString& pad)
{
    QStringList args{u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=0x9090a0:s=320x180:d=6:r=15"_s,
                     u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=44100:duration=6"_s};
    if (!pad.isEmpty())
        args << u"-vf"_s << pad;
    args << u"-c:v"_s << u"libx264"_s << u"-pix_fmt"_s << u"yuv420p"_s << u"-c:a"_s << u"aac"_s << path;
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, args);
    EXPECT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

QJsonObject probe(const QString& file)
{
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_streams"_s, u"-show_format"_s, u"-of"_s, u"json"_s, file});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject stream(const QJsonObject& probed, const QString& type)
{
    for (const auto& s : probed.value(u"streams"_s).toArray())
        if (s.toObject().value(u"codec_type"_s).toString() == type)
            return s.toObject();
    return {};
}

QByteArray digest(const QString& path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

}  // namespace

TEST(BlackBarCrop, BarsAroundAVideoAreFoundAndCroppedToTheRectangle)
{
    TempHome home;
    const QString video = makeVideo(home.path(u"talk.mp4"_s), u"pad=480:270:80:45:black"_s);
    // Sampled at 160 x 90 the picture spans columns 26 to 133 and rows 14 to 74 (the edges
    // half grey): (26, 14, 108, 61), three times as large and made even.
    EXPECT_EQ(BlackBars::blackBarRect(video), QRect(78, 42, 324, 182));
    const QJsonObject audioBefore = stream(probe(video), u"audio"_s);

    ASSERT_TRUE(BlackBars::cropBlackBars(video));
    const QJsonObject probed = probe(video);
    const QJsonObject picture = stream(probed, u"video"_s);
    EXPECT_EQ(picture.value(u"codec_name"_s).toString(), u"hevc"_s);
    EXPECT_EQ(picture.value(u"width"_s).toInt(), 324);
    EXPECT_EQ(picture.value(u"height"_s).toInt(), 182);
    // The sound is copied as it was stored.
    const QJsonObject audio = stream(probed, u"audio"_s);
    EXPECT_EQ(audio.value(u"codec_name"_s), audioBefore.value(u"codec_name"_s));
    EXPECT_EQ(audio.value(u"nb_frames"_s), audioBefore.value(u"nb_frames"_s));
    EXPECT_NEAR(probed.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble(), 6, 0.2);
    // The cropped picture has no bars left, and nothing is left beside it.
    const QImage frame = frameAt(video, 3);
    EXPECT_TRUE(near(frame.pixelColor(8, 8), QColor(0x90, 0x90, 0xa0), 24)) << frame.pixelColor(8, 8).name().toStdString();
    EXPECT_TRUE(near(frame.pixelColor(315, 172), QColor(0x90, 0x90, 0xa0), 24));
    EXPECT_EQ(BlackBars::blackBarRect(video), std::nullopt);
    EXPECT_EQ(QDir(home.path()).entryList({u"talk*"_s}), QStringList{u"talk.mp4"_s});
}

TEST(BlackBarCrop, AVideoWithoutBarsOrAFailingWriterLeavesTheFileAsItWas)
{
    TempHome home;
    const QString plain = makeVideo(home.path(u"plain.mp4"_s), {});
    const QByteArray before = digest(plain);
    EXPECT_FALSE(BlackBars::cropBlackBars(plain));
    EXPECT_EQ(digest(plain), before);
    EXPECT_EQ(QDir(home.path()).entryList({u"plain*"_s}), QStringList{u"plain.mp4"_s});

    const QString barred = makeVideo(home.path(u"barred.mp4"_s), u"pad=480:270:80:45:black"_s);
    const QByteArray barredBefore = digest(barred);
    // A folder where the writer's file would go: it cannot be created.
    ASSERT_TRUE(QDir().mkpath(home.path(u"barred.cropping.mp4/x"_s)));
    try {
        BlackBars::cropBlackBars(barred);
        ADD_FAILURE() << "the crop did not fail";
    } catch (const MediaError& e) {
        EXPECT_TRUE(e.step().contains(u"barred.cropping.mp4"_s)) << e.text().toStdString();
        EXPECT_FALSE(e.reason().isEmpty());
    }
    EXPECT_EQ(digest(barred), barredBefore);
}
