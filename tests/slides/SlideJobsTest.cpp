// The slide and black-bar jobs as the central model runs them, over a temporary
// library with real videos.

#include "ModelFixture.h"
#include "SlidePictures.h"
#include "library/Slides.h"
#include "platform/screen/VideoFileWriter.h"
#include "slides/SlideJobs.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// The jobs, telling when an extraction's run has returned (the model may have let go of it before).
class WatchedSlideJobs : public SlideJobs {
public:
    // Set after the awaited run has returned. If the run threw, it would stay false and a test
    // waiting for it would time out.
    bool extractionEnded = false;

    QCoro::Task<SlideResult> extractSlides(AppModel& model, QString id, QString video, double offset,
                                           std::function<void(double)> progress) override
    {
        auto run = SlideJobs::extractSlides(model, std::move(id), std::move(video), offset, std::move(progress));
        // Awaiting here rather than returning the task directly is what lets the flag be set after
        // the run, even when nobody wants the result any more.
        const SlideResult result = co_await std::move(run);
        extractionEnded = true;
        co_return result;
    }
};

class SlideJobsTest : public ModelFixture {
protected:
    SessionMeta meta;
    QString video;
    // Shared with services.screen, so a test can read extractionEnded from the same object the
    // model runs.
    std::shared_ptr<WatchedSlideJobs> jobs = std::make_shared<WatchedSlideJobs>();

    void SetUp() override
    {
        ModelFixture::SetUp();
        // Has to be in place before a test calls make(), so that the model runs the watched jobs.
        services.screen = jobs;
        meta = addRecording(3);
        // The video starts 2 s into the recording, so a slide at video time 0 belongs at 2 on the
        // recording's time line.
        meta.videoOffset = 2;
        library().save(meta);
        // Only a path so far; writeSlides or makeVideo puts the file there.
        video = library().newVideoURL(meta);
    }

    // Two slides of `seconds` each, five pictures a second.
    void writeSlides(double seconds)
    {
        const QImage pages[] = {slidePicture({u"Quarterly Results"_s}, QSize(640, 360)),
                                slidePicture({u"Next Steps"_s}, QSize(640, 360), QColor(150, 200, 240))};
        VideoFileWriter writer(video, {QSize(640, 360), 5, 800'000, 20, 10});
        // With 6 seconds a slide this writes 60 pictures: the first 30, up to 5.8 s, show the
        // first page, the rest from 6 s on the second, and the video ends at 12 s.
        for (int i = 0; i < seconds * 10; ++i)
            writer.append(pages[i < seconds * 5 ? 0 : 1], i / 5.0);
        writer.finish(seconds * 2);
    }

    // Makes four seconds of plain grey, 320x180, with an optional filter that can put bars round
    // it. The -y lets a second call overwrite the first video at the same path.
    void makeVideo(const QString& pad)
    {
        QStringList args{u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                         u"color=c=0x9090a0:s=320x180:d=4:r=15"_s};
        if (!pad.isEmpty())
            args << u"-vf"_s << pad;
        args << u"-c:v"_s << u"libx264"_s << u"-pix_fmt"_s << u"yuv420p"_s << video;
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, args);
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    }

    // Writes both the list entry and its image file, as a slide needs both to be shown and
    // deleted.
    void keepLiveSlide()
    {
        library().saveSlides({{3, u"0001_00-00-03.jpg"_s, u"live"_s}}, meta.id);
        writeFile(library().slidesFolder(meta.id) + u"/0001_00-00-03.jpg"_s, "jpeg");
    }
};

}  // namespace

TEST_F(SlideJobsTest, ExtractedSlidesReplaceTheListAndOneSlideCanBeDeleted)
{
    writeSlides(6);
    keepLiveSlide();
    AppModel& m = make();
    EXPECT_EQ(m.slides(meta.id).size(), 1u);
    m.extractSlides(meta.id);
    m.extractSlides(meta.id);  // one job only
    // The second request joined or replaced nothing: one task stands for the recording.
    EXPECT_EQ(m.slideTasks().size(), 1);
    EXPECT_TRUE(m.slideJobs().contains(meta.id));
    // A slide cannot be deleted while the job runs.
    m.deleteSlide({3, u"0001_00-00-03.jpg"_s, u"live"_s}, meta.id);
    // Read from the library rather than the model, so it is the stored list that is shown to be
    // unchanged.
    EXPECT_EQ(library().slides(meta.id).size(), 1u);

    ASSERT_TRUE(waitFor([&] { return m.slideJobs().isEmpty(); }, 60'000));
    EXPECT_TRUE(m.slideTasks().isEmpty());
    const auto slides = m.slides(meta.id);
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_EQ(slides[0].time, 2);  // on the recording's time line: the video began 2 s in
    EXPECT_EQ(slides[0].text, u"Quarterly Results"_s);
    EXPECT_EQ(slides[1].text, u"Next Steps"_s);

    const qint64 revision = m.revision();
    m.deleteSlide(slides[0], meta.id);
    EXPECT_GT(m.revision(), revision);
    EXPECT_EQ(m.slides(meta.id), std::vector<Slide>{slides[1]});
    // Deleting takes the image file along with the list entry, and leaves the other slide's file
    // in place.
    EXPECT_FALSE(QFile::exists(library().slideImageURL(slides[0].file, meta.id)));
    EXPECT_TRUE(QFile::exists(library().slideImageURL(slides[1].file, meta.id)));
}

TEST_F(SlideJobsTest, DeletingTheVideoEndsTheJobAtOnceAndKeepsTheSlides)
{
    // Two slides of 60 seconds make a two-minute video of 600 pictures, long enough for the run to
    // be still at work when the video is deleted.
    writeSlides(60);
    keepLiveSlide();
    AppModel& m = make();
    m.extractSlides(meta.id);
    ASSERT_TRUE(m.slideJobs().contains(meta.id));
    m.deleteVideo(meta.id);
    // Checked without waiting: the model lets go of the job within deleteVideo, though the run
    // itself is still winding down. That is why the test needs extractionEnded further on.
    EXPECT_FALSE(m.slideJobs().contains(meta.id));
    EXPECT_TRUE(m.slideTasks().isEmpty());
    EXPECT_FALSE(QFile::exists(video));
    EXPECT_FALSE(library().meta(meta.id)->videoOffset.has_value());
    // The run stops at its next picture and leaves everything as it was.
    ASSERT_TRUE(waitFor([&] { return jobs->extractionEnded; }, 60'000));
    settle();
    // The library's parent, where an extraction builds its private folder.
    const QString dataRoot = QFileInfo(library().root()).absolutePath();
    EXPECT_TRUE(QDir(dataRoot).entryList({u"kest-slides-*"_s}, QDir::Dirs).isEmpty());
    EXPECT_FALSE(m.slideJobs().contains(meta.id));
    EXPECT_EQ(library().slides(meta.id), (std::vector<Slide>{{3, u"0001_00-00-03.jpg"_s, u"live"_s}}));
}

TEST_F(SlideJobsTest, ACraftedSlideNameDeletesNothingOutsideTheSlides)
{
    AppModel& m = make();
    // Taken from the slides folder, the first name climbs to the recording's own meta.json, and
    // the second names the list itself.
    library().saveSlides({{1, u"../meta.json"_s, u""_s}, {2, u"slides.json"_s, u""_s}}, meta.id);
    m.deleteSlide({1, u"../meta.json"_s, u""_s}, meta.id);
    m.deleteSlide({2, u"slides.json"_s, u""_s}, meta.id);
    EXPECT_TRUE(QFile::exists(library().metaURL(meta.id)));
    // Both entries leave the list even though no file is deleted for them.
    EXPECT_TRUE(library().slides(meta.id).empty());
    EXPECT_TRUE(QFile::exists(library().slidesIndexURL(meta.id)));
}

TEST_F(SlideJobsTest, TheBlackBarCheckSaysSoOnlyWhenAskedAndCropsWhatItFinds)
{
    makeVideo({});
    AppModel& m = make();
    m.startBlackBarCheck(meta.id, false);
    EXPECT_EQ(m.videoJobs().value(meta.id), u"正在检查视频有没有黑边…"_s);
    // The ignored request does not turn the running quiet check into one that reports, so no
    // message appears when it ends.
    m.startBlackBarCheck(meta.id, true);  // one job a recording: ignored
    ASSERT_TRUE(waitFor([&] { return m.videoJobs().isEmpty(); }, 60'000));
    EXPECT_FALSE(m.summaryErrors().contains(meta.id));
    // Asked for again once the first job is over, the same check now has to say that it found
    // nothing.
    m.startBlackBarCheck(meta.id, true);
    ASSERT_TRUE(waitFor([&] { return m.videoJobs().isEmpty(); }, 60'000));
    EXPECT_EQ(m.summaryErrors().value(meta.id), u"视频四周没有需要去掉的黑边。"_s);

    // Puts the 320x180 picture into 480x270 at 80,45: black bars of 80 on the left and right and
    // 45 above and below.
    makeVideo(u"pad=480:270:80:45:black"_s);
    const qint64 revision = m.revision();
    QStringList texts;
    // The cropping text is gone again by the time the job list is empty, so each change is
    // collected as it happens.
    QObject::connect(&m, &AppModel::videoJobsChanged, [&] { texts.append(m.videoJobs().value(meta.id)); });
    m.startBlackBarCheck(meta.id, false);
    ASSERT_TRUE(waitFor([&] { return m.videoJobs().isEmpty(); }, 60'000));
    EXPECT_TRUE(texts.contains(u"正在去掉视频上的黑边（录制时窗口变了形状，比如中途切到了全屏）…"_s));
    EXPECT_GT(m.revision(), revision);
    QProcess probe;
    probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v"_s, u"-show_entries"_s,
                               u"stream=width,height"_s, u"-of"_s, u"csv=p=0"_s, video});
    ASSERT_TRUE(probe.waitForFinished(30000));
    // The crop may leave a narrow edge: 4 pixels more in width and 2 in height than the 320x180
    // picture inside the bars.
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "324,182");
}
