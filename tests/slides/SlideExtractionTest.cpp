// Extraction from videos written by the app's own screen-video writer, over a
// temporary library; and the folder swap it ends with.

#include "SlidePictures.h"
#include "library/SessionStore.h"
#include "library/Slides.h"
#include "platform/screen/VideoFileWriter.h"
#include "slides/FolderSwap.h"
#include "slides/SlideExtraction.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Five pictures a second for `seconds`, each from `picture(time)`.
void writeVideo(const QString& path, double seconds, const std::function<QImage(double)>& picture)
{
    // The 5 here matches the spacing of i / 5.0 below, so the writer's rate and the times handed
    // to it agree.
    VideoFileWriter writer(path, {QSize(640, 360), 5, 800'000, 20, 10});
    // For 41 seconds this appends 205 pictures, the last at 40.8 s; finish then sets the end at 41
    // s, so the last picture lasts as long as the others.
    for (int i = 0; i < seconds * 5; ++i)
        ASSERT_TRUE(writer.append(picture(i / 5.0), i / 5.0));
    writer.finish(seconds);
}

// The time seeds the generator: 0.2 s gives seed 20 and 0.4 s gives 40. Neighbouring pictures
// therefore share nothing, no page ever stands still, and a rerun draws the same video.
QImage noise(double t)
{
    std::mt19937 random(unsigned(t * 100));
    QImage image(640, 360, QImage::Format_RGB32);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            image.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    return image;
}

// A path that cannot be read gives 0, which fails a comparison with 0700 just as a wrong mode
// does. The mask keeps the set-id and sticky bits, so those would show up too.
unsigned modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0;
}

// Hidden and system entries are listed as well, so a private folder left behind is found whatever
// kind of entry it is.
QStringList leftovers(const QString& dataRoot)
{
    return QDir(dataRoot).entryList({u"kest-slides-*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

class SlideExtractionTest : public ::testing::Test {
protected:
    TempHome home;
    // The order of these fields matters: dataRoot is made from home and store from dataRoot. The
    // library sits one level down, so a folder made beside it lands in dataRoot, where leftovers
    // looks.
    QString dataRoot = home.path(u"data"_s);
    SessionStore store{dataRoot + u"/Sessions"_s};
    QString id = u"2025-05-01 09.00.00"_s;
    QString video;
    std::atomic<bool> cancelled{false};
    // Reads the flag anew at each call, so a progress callback can set cancelled in the middle of
    // a run and the extraction sees it at its next check.
    std::function<bool()> isCancelled = [this] { return cancelled.load(); };

    void SetUp() override
    {
        QDir().mkpath(store.folder(id));
        // Only the path is set here; each test writes the video it needs.
        video = store.folder(id) + u"/talk.mp4"_s;
        // What the recording collected live, with a copy for the web report.
        store.saveSlides({{3, u"0001_00-00-03.jpg"_s, u"live"_s}}, id);
        writeFile(store.slidesFolder(id) + u"/0001_00-00-03.jpg"_s, "jpeg");
        writeFile(store.slidesFolder(id) + u"/report/0001_00-00-03.jpg"_s, "copy");
    }

    void expectLiveSlidesKept()
    {
        // The list, the report's copy and the absence of a private folder are checked together: a
        // swap that was begun and given up would disturb at least one of them.
        EXPECT_EQ(store.slides(id), (std::vector<Slide>{{3, u"0001_00-00-03.jpg"_s, u"live"_s}}));
        EXPECT_EQ(readFile(store.slidesFolder(id) + u"/report/0001_00-00-03.jpg"_s), "copy");
        EXPECT_EQ(leftovers(dataRoot), QStringList{});
    }
};

}  // namespace

TEST(SlideExtraction, OneTimeForEveryWholeSecondBeforeTheEnd)
{
    // A time equal to the length is left out, since no picture starts there: 2.5 s still has a
    // second 2, while 3 s stops at 2 as well.
    EXPECT_EQ(SlideExtraction::seconds(2.5), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(SlideExtraction::seconds(3), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(SlideExtraction::seconds(0), std::vector<double>{});
}

TEST_F(SlideExtractionTest, SlidesArePlacedByTheOffsetAndBuiltInAPrivateFolderBesideTheLibrary)
{
    const QImage page = slidePicture({u"Quarterly Results"_s, u"Revenue grew"_s}, QSize(640, 360));
    // One unchanging page over 41 seconds gives 41 looks but a single slide, and is long enough
    // for two progress reports before the final one.
    writeVideo(video, 41, [&](double) { return page; });
    std::vector<double> progress;
    QStringList seen;
    unsigned mode = 0;
    const auto count = SlideExtraction::extract(video, id, 12.5, store,
                                                [&](double f) {
                                                    progress.push_back(f);
                                                    // Overwritten at each report, so the size of 1
                                                    // checked below also says that the private folder
                                                    // still exists at the last report, 1.0. It has to be
                                                    // gone only when extract returns.
                                                    seen = leftovers(dataRoot);
                                                    if (!seen.isEmpty())
                                                        mode = modeOf(dataRoot + u'/' + seen[0]);
                                                },
                                                isCancelled);
    ASSERT_EQ(count, std::optional(1));
    // After the 20th and 40th picture, and once the swap is done.
    EXPECT_EQ(progress, (std::vector<double>{20.0 / 41, 40.0 / 41, 1.0}));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(mode, 0700u);
    const auto slides = store.slides(id);
    ASSERT_EQ(slides.size(), 1u);
    // The page is there from video time 0, so its time is the offset itself; the file name drops
    // the half second and says 00-00-12.
    EXPECT_EQ(slides[0].time, 12.5);
    EXPECT_EQ(slides[0].file, u"0001_00-00-12.jpg"_s);
    EXPECT_EQ(slides[0].text, u"Quarterly Results\nRevenue grew"_s);
    // The whole old folder went, the web report's copies too.
    EXPECT_FALSE(QFile::exists(store.slidesFolder(id) + u"/report"_s));
    EXPECT_FALSE(QFile::exists(store.slidesFolder(id) + u"/0001_00-00-03.jpg"_s));
    // An exact listing with hidden entries, so a backup or incoming folder left by the swap would
    // fail it.
    EXPECT_EQ(QDir(store.folder(id)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"slides"_s, u"talk.mp4"_s}));
    EXPECT_EQ(leftovers(dataRoot), QStringList{});
}

TEST_F(SlideExtractionTest, AVideoWithoutSlidesLeavesTheLiveSlidesAlone)
{
    writeVideo(video, 6, noise);
    // Zero means the run finished and found nothing, unlike nullopt for a run that was cancelled
    // or lost its recording. Neither may touch the slides already there.
    EXPECT_EQ(SlideExtraction::extract(video, id, 0, store, {}, isCancelled), std::optional(0));
    expectLiveSlidesKept();
}

TEST_F(SlideExtractionTest, CancelledUnreadableOrVanishedRunsLeaveTheLiveSlidesAlone)
{
    const QImage page = slidePicture({u"Quarterly Results"_s}, QSize(640, 360));
    // 25 seconds bring one report, after the 20th picture, with five looks still to come in which
    // the cancellation can be noticed.
    writeVideo(video, 25, [&](double) { return page; });
    {
        SCOPED_TRACE("cancelled at the 20th picture");
        const auto count = SlideExtraction::extract(
            video, id, 0, store, [&](double) { cancelled = true; }, isCancelled);
        EXPECT_EQ(count, std::nullopt);
        expectLiveSlidesKept();
    }
    {
        SCOPED_TRACE("not a video");
        // Without this reset the next run would end as cancelled and say nothing about unreadable
        // files.
        cancelled = false;
        const QString text = store.folder(id) + u"/notes.mp4"_s;
        writeFile(text, "not a video");
        EXPECT_EQ(SlideExtraction::extract(text, id, 0, store, {}, isCancelled), std::optional(0));
        QFile::remove(text);
        expectLiveSlidesKept();
    }
    {
        SCOPED_TRACE("the recording deleted meanwhile");
        // The video is moved out first, so deleting the recording's folder removes only the place
        // the slides would go to, not the file being read.
        const QString elsewhere = home.path(u"talk.mp4"_s);
        ASSERT_TRUE(QFile::rename(video, elsewhere));
        const auto count = SlideExtraction::extract(
            elsewhere, id, 0, store, [&](double) { QDir(store.folder(id)).removeRecursively(); }, isCancelled);
        EXPECT_EQ(count, std::nullopt);
        // The swap must not bring a deleted recording's folder back.
        EXPECT_FALSE(QFile::exists(store.folder(id)));
        EXPECT_EQ(leftovers(dataRoot), QStringList{});
    }
}

TEST(FolderSwap, TheTargetTakesTheSourcesContentsOrKeepsItsOwn)
{
    TempHome home;
    const QString target = home.path(u"lib/slides"_s);
    const QString source = home.path(u"tmp/slides"_s);
    // Lists the target's parent with hidden entries, where a backup or an incoming folder would
    // show beside slides.
    const auto hidden = [&] { return QDir(home.path(u"lib"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };

    QDir().mkpath(home.path(u"lib"_s));
    writeFile(source + u"/new.jpg"_s, "new");
    FolderSwap::replace(target, source);  // no target yet: it is made
    EXPECT_EQ(readFile(target + u"/new.jpg"_s), "new");
    EXPECT_FALSE(QFile::exists(source));

    writeFile(source + u"/newer.jpg"_s, "newer");
    FolderSwap::replace(target, source);
    // The contents are replaced, not merged: new.jpg from the first swap is gone.
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{u"newer.jpg"_s});
    EXPECT_EQ(hidden(), QStringList{u"slides"_s});  // no backup or incoming folder left

    // A missing source has to throw and still leave the target as it was, with nothing extra
    // beside it.
    EXPECT_THROW(FolderSwap::replace(target, home.path(u"tmp/missing"_s)), FolderSwapError);
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{u"newer.jpg"_s});
    EXPECT_EQ(hidden(), QStringList{u"slides"_s});
}

TEST_F(SlideExtractionTest, SlidesAreFoundInAVideoThatHoldsEachPictureForSeconds)
{
    // As the screen recorder writes a still screen: a picture where it changed, a few
    // repeats, then nothing until the next change.
    const QImage first = slidePicture({u"Quarterly Results"_s}, QSize(640, 360));
    const QImage second = slidePicture({u"Next Steps"_s, u"Hire two engineers"_s}, QSize(640, 360), QColor(150, 200, 240));
    {
        VideoFileWriter writer(video, {QSize(640, 360), 5, 800'000, 20, 10});
        // Pictures stand at 0 to 0.6 s and 9 to 9.6 s only. A look at 5 s has none of its own and
        // must get the one held since 0.6 s, or the first slide would not seem to stand still.
        for (const auto& [from, page] : {std::pair{0.0, first}, std::pair{9.0, second}})
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(writer.append(page, from + i / 5.0));
        writer.finish(20);
    }
    ASSERT_EQ(SlideExtraction::extract(video, id, 0, store, {}, isCancelled), std::optional(2));
    const auto slides = store.slides(id);
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_EQ(slides[0].text, u"Quarterly Results"_s);
    EXPECT_EQ(slides[1].text, u"Next Steps\nHire two engineers"_s);
    // The video is looked at once a second, so the change at 9 s may be dated up to a second off.
    EXPECT_NEAR(slides[1].time, 9, 1);
}
