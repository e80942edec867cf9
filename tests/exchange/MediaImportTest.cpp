/*
 * Tests importing local media files: the title made from a file name, reading a file's facts,
 * exporting its sound and copying its picture to MP4. The fixture generates its inputs with the
 * ffmpeg program, which must therefore be on the PATH, and results are read back through
 * AudioFileReader and MediaFile rather than by trusting the call that wrote them. Failures take
 * two forms: info() and exportAudio() throw an ImportError, while copyVideo() returns false.
 */
#include "exchange/MediaImport.h"

#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaFile.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Media files made by ffmpeg: three seconds of tone, with a moving test picture where asked.
class MediaImportTest : public ::testing::Test {
protected:
    // Without codec arguments ffmpeg picks the codecs from the extension of the name. A failed run
    // is recorded with EXPECT and the path is still returned, because the ASSERT macros work only
    // in functions returning void.
    QString make(const QString& name, const QStringList& codecArgs, bool picture, bool sound = true)
    {
        const QString path = home.path(name);
        QStringList args{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s};
        if (sound)
            args << u"-f"_s << u"lavfi"_s << u"-i"_s << u"sine=frequency=440:duration=3"_s;
        if (picture)
            args << u"-f"_s << u"lavfi"_s << u"-i"_s << u"testsrc=size=160x120:rate=10:duration=3"_s;
        args << codecArgs << path;
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, args);
        EXPECT_TRUE(ffmpeg.waitForFinished(60'000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }

    TempHome home;
};

TEST(MediaImportNames, TitlesAndDefaultNames)
{
    struct Case {
        QString file, title;
        bool generic;
    };
    // Only the last extension goes, so "10.30" survives, and underscores become spaces. A name
    // with nothing left gets the fallback title. The last name is cut at 40 characters: 39 letters
    // and the space after them, which is kept. A name that opens with a recorder's usual word
    // counts as generic even when real words follow.
    const std::vector<Case> cases = {
        {u"IMG_0042.MOV"_s, u"IMG 0042"_s, true},
        {u"新录音12.m4a"_s, u"新录音12"_s, true},
        {u"录音 3.m4a"_s, u"录音 3"_s, true},
        {u"讲座 第三讲.mp3"_s, u"讲座 第三讲"_s, false},
        {u"2024-05-01 10.30.m4a"_s, u"2024-05-01 10.30"_s, true},
        {u"Recording of the board meeting.wav"_s, u"Recording of the board meeting"_s, true},
        {u"VIDEO tour.mp4"_s, u"VIDEO tour"_s, true},
        {u"_.mp3"_s, u"导入的录音"_s, false},
        {u" _ _ .mp3"_s, u"导入的录音"_s, false},
        {QString(39, u'a') + u" tail of a long name.mp3"_s, QString(39, u'a') + u" "_s, false},
    };
    for (const Case& c : cases) {
        const QString title = MediaImport::title(QUrl::fromLocalFile(u"/media/"_s + c.file));
        EXPECT_EQ(title, c.title) << c.file.toStdString();
        // The fallback title is not run through isGenericName(), so the false in its rows is not
        // checked.
        if (c.title != u"导入的录音"_s) {
            EXPECT_EQ(MediaImport::isGenericName(title), c.generic) << c.file.toStdString();
        }
    }
}

TEST_F(MediaImportTest, EveryFormatFFmpegReadsGivesItsSoundAndPicture)
{
    struct Case {
        QString name;
        QStringList args;
        bool picture;
    };
    const std::vector<Case> cases = {
        {u"tone.wav"_s, {}, false},
        {u"tone.mp3"_s, {}, false},
        {u"tone.m4a"_s, {u"-c:a"_s, u"aac"_s}, false},
        {u"clip.mkv"_s, {u"-c:v"_s, u"libx264"_s, u"-c:a"_s, u"aac"_s, u"-pix_fmt"_s, u"yuv420p"_s}, true},
        {u"clip.webm"_s, {u"-c:v"_s, u"libvpx-vp9"_s, u"-c:a"_s, u"libopus"_s}, true},
    };
    for (const Case& c : cases) {
        const QString source = make(c.name, c.args, c.picture);
        const MediaImport::Info info = MediaImport::info(source);
        // Codecs work in whole frames and may pad the ends, so the length is compared with a
        // tolerance.
        EXPECT_NEAR(info.duration, 3.0, 0.2) << c.name.toStdString();
        EXPECT_EQ(info.hasVideo, c.picture) << c.name.toStdString();

        const QString audio = home.path(u"audio.m4a"_s);
        // A file already at the target must be replaced, not kept or reported as an error. The
        // same path serves each case, so the older text is written anew every time.
        writeFile(audio, "an older file");
        MediaImport::exportAudio(source, audio);
        AudioFileReader reader(audio, 16000);
        EXPECT_EQ(reader.sampleRate(), 16000);
        // At 16,000 samples a second, three seconds are 48,000 samples; the tolerance of 0.2
        // seconds allows 3,200 either way.
        EXPECT_NEAR(double(reader.readAll().size()) / 16000, 3.0, 0.2) << c.name.toStdString();
        // The name with .partial must not remain beside the finished file.
        EXPECT_FALSE(QFile::exists(audio + u".partial"_s));

        if (c.picture) {
            const QString video = home.path(u"talk.mp4"_s);
            writeFile(video, "an older file");
            // Both picture cases must fit MP4: H.264 with AAC from the mkv and VP9 with Opus from
            // the webm.
            ASSERT_TRUE(MediaImport::copyVideo(source, video)) << c.name.toStdString();
            const auto facts = MediaFile::probe(video);
            ASSERT_TRUE(facts);
            EXPECT_TRUE(facts->hasVideo && facts->hasAudio);
            EXPECT_NEAR(facts->duration, 3.0, 0.3);
        }
    }
}

TEST_F(MediaImportTest, FilesWithoutSoundOrNotMediaFail)
{
    // Picture only: the file is valid media, so it must fail as noSound and not as unreadable.
    const QString silent = make(u"silent.mp4"_s, {u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s}, true, false);
    const QString text = home.path(u"notes.webm"_s);
    // The extension promises media but the content is plain text, so the content has to decide.
    writeFile(text, "this is not a media file at all");
    struct Case {
        QString path;
        MediaImport::ImportError::Kind kind;
        QString shown;
    };
    for (const Case& c : std::vector<Case>{{silent, MediaImport::ImportError::Kind::noSound, u"这个文件里没有声音"_s},
                                           {text, MediaImport::ImportError::Kind::unreadable, {}}}) {
        try {
            MediaImport::info(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const MediaImport::ImportError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            if (!c.shown.isEmpty()) {
                EXPECT_EQ(e.userText(), c.shown);
            }
        }
    }
    EXPECT_THROW(MediaImport::exportAudio(text, home.path(u"audio.m4a"_s)), MediaImport::ImportError);
    // Nothing was at this path before, so its absence shows that the failed export left no file.
    EXPECT_FALSE(QFile::exists(home.path(u"audio.m4a"_s)));

    // A picture that does not fit MP4 as it is leaves no file behind.
    const QString old = make(u"old.avi"_s, {u"-c:v"_s, u"mjpeg"_s, u"-c:a"_s, u"pcm_s16le"_s}, true);
    const QString video = home.path(u"old.mp4"_s);
    EXPECT_FALSE(MediaImport::copyVideo(old, video));
    EXPECT_FALSE(QFile::exists(video));
}

}  // namespace
