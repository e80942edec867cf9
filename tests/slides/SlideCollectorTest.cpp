// The collector with real text recognition over a temporary library.

#include "SlidePictures.h"
#include "library/SessionStore.h"
#include "library/Slides.h"
#include "platform/ocr/TextRecognizer.h"
#include "slides/SlideCollector.h"
#include "slides/SlideGrid.h"
#include "slides/SlideThumbnails.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Page colours far enough apart in luma for the detector to see a new picture.
const QColor blue(150, 200, 240);
const QColor yellow(255, 240, 120);
const QColor green(100, 180, 100);

// Fixture for the tests that need a session on disk: a library in a temporary home with one
// session folder, and showAll to feed pictures to a collector.
class SlideCollectorTest : public ::testing::Test {
protected:
    TempHome home;
    // Members are initialised in the order they stand here, so home has to stay above store, whose
    // folder lies inside it.
    SessionStore store{home.path(u"Sessions"_s)};
    QString id = u"2025-05-01 09.00.00"_s;

    // The folder must exist before a collector runs: with the folder gone nothing is written, as
    // NothingIsWrittenOnceTheRecordingIsGone checks.
    void SetUp() override { QDir().mkpath(store.folder(id)); }

    // Shows each picture for four seconds, one frame a second, through the extraction intake.
    void showAll(SlideCollector& collector, const std::vector<QImage>& pictures, double from = 0)
    {
        // Time runs on across the pictures: from 100, the first is shown at 100 to 103 and the
        // second at 104 to 107. Four frames span 3 s, more than the 1.8 s a picture must stand
        // still, and the starts lie 4 s apart, more than the 3 s gap between slides.
        double t = from;
        for (const QImage& picture : pictures)
            for (int i = 0; i < 4; ++i, t += 1)
                collector.add(*SlideGrid::fromImage(picture), [picture] { return picture; }, t);
        // Waits for the frames handed in, so callers can read the store and their own counters
        // straight afterwards.
        collector.finishNow();
    }
};

}  // namespace

TEST(TextRecognizer, ReadsEnglishAndChineseLinesWithTheirPlace)
{
    TextRecognizer recognizer({u"zh-Hans"_s, u"en-US"_s});
    ASSERT_TRUE(recognizer.ready()) << "Tesseract's chi_sim and eng data are installed by the install script";
    EXPECT_TRUE(recognizer.missingLanguages().isEmpty());
    const auto lines = recognizer.recognize(slidePicture({u"Quarterly Results"_s, u"三层笔记法"_s}));
    // Asserted rather than expected, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, u"Quarterly Results"_s);
    EXPECT_EQ(lines[1].text, u"三层笔记法"_s);  // no blanks between the characters
    EXPECT_GT(lines[0].confidence, 0.5);
    // Boxes are fractions of the picture with y growing downwards, so the title sits near the top
    // left and the Chinese line comes after it, lower down.
    EXPECT_LT(lines[0].box.center().y(), 0.3);
    EXPECT_GT(lines[1].box.center().y(), 0.25);
    EXPECT_LT(lines[0].box.left(), 0.15);
}

TEST(TextRecognizer, ALanguageWithoutDataReadsAsNoText)
{
    EXPECT_EQ(TextRecognizer::dataName(u"vi-VN"_s), u"vie"_s);
    TextRecognizer none({u"ja-JP"_s, u"xx-YY"_s});  // Japanese data is not installed
    EXPECT_FALSE(none.ready());
    // A tag with no data and an unknown tag are both reported, in the order they were given.
    EXPECT_EQ(none.missingLanguages(), (QStringList{u"ja-JP"_s, u"xx-YY"_s}));
    EXPECT_TRUE(none.recognize(slidePicture({u"Quarterly Results"_s})).empty());
    // The installed ones are still read.
    TextRecognizer some({u"ja-JP"_s, u"en-US"_s});
    // One language with data is enough to be ready; the others are only listed as missing.
    EXPECT_TRUE(some.ready());
    EXPECT_EQ(some.missingLanguages(), QStringList{u"ja-JP"_s});
}

TEST(SlideCollector, RecognitionLanguagesFollowTheSpeechLocale)
{
    // English always comes last and is not doubled for an English locale. An underscore is read
    // like a hyphen, and the region decides between simplified and traditional Chinese.
    const struct {
        std::optional<QString> locale;
        QStringList languages;
    } cases[] = {
        {std::nullopt, {u"zh-Hans"_s, u"en-US"_s}},
        {u""_s, {u"zh-Hans"_s, u"en-US"_s}},
        {u"en_US"_s, {u"en-US"_s}},
        {u"zh-CN"_s, {u"zh-Hans"_s, u"en-US"_s}},
        {u"zh-TW"_s, {u"zh-Hant"_s, u"en-US"_s}},
        {u"fr-FR"_s, {u"fr-FR"_s, u"en-US"_s}},
        {u"ko-KR"_s, {u"ko-KR"_s, u"en-US"_s}},
        {u"vi-VN"_s, {u"vi-VN"_s, u"en-US"_s}},
        {u"sv-SE"_s, {u"sv-SE"_s, u"en-US"_s}},
        {u"fi-FI"_s, {u"en-US"_s}},  // a writing language without a recognition language
        {u"xx-XX"_s, {u"en-US"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlideCollector::ocrLanguages(c.locale), c.languages) << c.locale.value_or(u"none"_s).toStdString();
}

TEST(SlideCollector, SlideTextLeavesOutUnsureLinesSideAreasAndHandles)
{
    std::vector<bool> sides(144, false);
    // Blocks are numbered row by row, 16 to a row and 9 rows: 8 * 16 + 15 = 143, the last one. The
    // chat message spans x 0.95 to 0.99 and y 0.92 to 0.96, which is wholly column 15, row 8.
    sides[size_t(8 * 16 + 15)] = true;  // the lower right block
    const std::vector<TextRecognizer::Line> lines = {
        {u"Title"_s, 0.9, QRectF(0.1, 0.1, 0.3, 0.05)},
        {u"blurred"_s, 0.29, QRectF(0.1, 0.2, 0.3, 0.05)},
        {u"chat message"_s, 0.9, QRectF(0.95, 0.92, 0.04, 0.04)},
        {u"  @ab"_s, 0.9, QRectF(0.1, 0.3, 0.3, 0.05)},
        {u"＠主持人 说"_s, 0.9, QRectF(0.1, 0.4, 0.3, 0.05)},
        {u"@ b"_s, 0.9, QRectF(0.1, 0.5, 0.3, 0.05)},
        {u"@b only"_s, 0.9, QRectF(0.1, 0.6, 0.3, 0.05)},
        {u"  kept as read "_s, 0.9, QRectF(0.1, 0.7, 0.3, 0.05)},
    };
    // A handle is an at sign, plain or full width, with at least two characters joined to it;
    // leading blanks do not hide it. "@ b" and "@b only" have fewer, so they stay. Kept lines are
    // not trimmed.
    EXPECT_EQ(SlideCollector::slideText(lines, sides), u"Title\n@ b\n@b only\n  kept as read "_s);
    // Without a full side-block list nothing is left out for its place.
    EXPECT_EQ(SlideCollector::slideText(lines, {}), u"Title\nchat message\n@ b\n@b only\n  kept as read "_s);
}

TEST_F(SlideCollectorTest, SavesEachNewSlideWithItsTextAndNumbersOnFromTheListedOnes)
{
    std::vector<Slide> listed;
    for (int i = 1; i <= 12; ++i)
        listed.push_back({double(i), Slides::fileName(i, i), u"old"_s});
    store.saveSlides(listed, id);
    std::vector<int> counts;
    {
        SlideCollector collector(id, store, u"en-US"_s);
        // The callback gets the number of slides in the whole list, so it starts at 13 after the
        // twelve listed ones.
        collector.onSlide = [&counts](int n) { counts.push_back(n); };
        showAll(collector, {slidePicture({u"Quarterly Results"_s, u"Revenue grew"_s}),
                            slidePicture({u"Next Steps"_s, u"Hire two engineers"_s}, QSize(1280, 720), blue)},
                100);
    }
    EXPECT_EQ(counts, (std::vector<int>{13, 14}));
    const auto slides = store.slides(id);
    ASSERT_EQ(slides.size(), 14u);
    // The name carries the running number and the time of the picture's first frame, not of the
    // frame that settled it: 100 s is 00-01-40, and the second picture begins at 104 s.
    EXPECT_EQ(slides[12].file, u"0013_00-01-40.jpg"_s);
    EXPECT_EQ(slides[12].time, 100);
    EXPECT_EQ(slides[12].text, u"Quarterly Results\nRevenue grew"_s);
    EXPECT_EQ(slides[13].file, u"0014_00-01-44.jpg"_s);
    EXPECT_EQ(slides[13].text, u"Next Steps\nHire two engineers"_s);
    const QImage written(store.slideImageURL(slides[13].file, id));
    EXPECT_EQ(written.size(), QSize(1280, 720));
}

TEST_F(SlideCollectorTest, ANewPictureWithTheSameTextIsNoNewSlideButShortTextsAlwaysAre)
{
    {
        SlideCollector collector(id, store, u"en-US"_s);
        showAll(collector, {
            slidePicture({u"Quarterly Results"_s, u"Revenue grew"_s}),
            // Another page colour, so the detector sees a new picture; the text is the same.
            slidePicture({u"Quarterly Results"_s, u"Revenue grew"_s}, QSize(1280, 720), blue),
            // Fewer than 12 letters: never the same text, even when it is.
            slidePicture({u"Thanks"_s, u"Q&A"_s}, QSize(1280, 720), yellow, 3),
            slidePicture({u"Thanks"_s, u"Q&A"_s}, QSize(1280, 720), green, 3),
        });
    }
    const auto slides = store.slides(id);
    // The pictures start at 0, 4, 8 and 12 s, and the one at 4 s is dropped. Time 0 below shows
    // that the first sighting stays and the repeat does not replace it.
    ASSERT_EQ(slides.size(), 3u);
    EXPECT_EQ(slides[0].time, 0);
    EXPECT_EQ(slides[1].text, u"Thanks\nQ&A"_s);
    EXPECT_EQ(slides[2].text, u"Thanks\nQ&A"_s);
}

TEST_F(SlideCollectorTest, NothingIsWrittenOnceTheRecordingIsGone)
{
    SlideCollector collector(id, store, u"en-US"_s);
    showAll(collector, {slidePicture({u"Quarterly Results"_s})});
    ASSERT_EQ(store.slides(id).size(), 1u);
    // Nothing is still being written at this point, since showAll has waited. The collector lives
    // on, so the next picture reaches it with the folder missing, and saving must not create the
    // folder again.
    QDir(store.folder(id)).removeRecursively();
    showAll(collector, {slidePicture({u"Next Steps"_s}, QSize(1280, 720), blue)}, 10);
    EXPECT_FALSE(QFile::exists(store.folder(id)));
}

TEST_F(SlideCollectorTest, ALiveFrameWhileOneIsExaminedIsDropped)
{
    SlideCollector collector(id, store, u"en-US"_s);
    // A large frame takes milliseconds to examine; the next ones come within microseconds.
    const QImage picture = slidePicture({u"Quarterly Results"_s}, QSize(3840, 2160));
    // 31 frames cover 0 to 3 s, which would be long enough for a slide if they were all examined.
    for (int i = 0; i <= 30; ++i)
        collector.add(picture, i * 0.1);
    collector.finishNow();
    // Had every frame been examined, the picture would have stood still for 3 s and been kept.
    EXPECT_TRUE(store.slides(id).empty());
    // Handed in one at a time, the same frames make the slide.
    for (int i = 0; i <= 30; ++i) {
        collector.add(picture, 10 + i * 0.1);
        // Waiting after each frame leaves the collector idle for the next, so none is dropped. The
        // picture is kept once, however long it stands.
        collector.finishNow();
    }
    EXPECT_EQ(store.slides(id).size(), 1u);
}

TEST(SlideThumbnails, DecodedOncePerSizeAndFileVersionAndNeverFromAFailure)
{
    TempHome home;
    // The cache is shared by the whole process, so entries from other tests have to go first.
    SlideThumbnails::clear();
    const QString file = home.path(u"0001_00-00-01.jpg"_s);
    // This failure must not be remembered: the same call has to deliver the card once the file is
    // saved.
    EXPECT_TRUE(SlideThumbnails::image(file, SlideThumbnails::cardPixels).isNull());  // not there yet
    // The key ends in the size and the file's modification time, with zero for a file that does
    // not exist.
    EXPECT_TRUE(SlideThumbnails::key(file, 480).endsWith(u"#480-0.0"_s));
    ASSERT_TRUE(slidePicture({u"One"_s}, QSize(1280, 720)).save(file, "JPEG", 75));
    const QImage card = SlideThumbnails::image(file, SlideThumbnails::cardPixels);
    // The size limits the longer side and the shape is kept: 1280 x 720 becomes 480 x 270.
    EXPECT_EQ(card.size(), QSize(480, 270));
    EXPECT_EQ(SlideThumbnails::image(file, SlideThumbnails::galleryPixels).size(), QSize(1280, 720));
    EXPECT_EQ(SlideThumbnails::image(file, SlideThumbnails::stripPixels).size(), QSize(240, 135));
    EXPECT_TRUE(SlideThumbnails::key(file, 480).startsWith(QUrl::fromLocalFile(file).toString() + u"#480-"_s));

    // Rewritten in place (a later modification time): decoded afresh without clearing.
    ASSERT_TRUE(slidePicture({u"Two"_s}, QSize(640, 640), QColor(20, 20, 20)).save(file, "JPEG", 75));
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Two saves in quick succession could carry nearly the same time, so it is moved 5 s ahead to
    // make the key differ for certain. The file has to be open for this.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime));
    touched.close();
    // A square result proves the new file was decoded; the cached card would be 480 x 270.
    EXPECT_EQ(SlideThumbnails::image(file, SlideThumbnails::cardPixels).size(), QSize(480, 480));

    // Not an image: nothing, every time.
    writeFile(file, "not a picture");
    // The card cached for the earlier version must not come back for the broken file.
    EXPECT_TRUE(SlideThumbnails::image(file, 480).isNull());
}

TEST(SlideThumbnails, TheCardsTip)
{
    EXPECT_EQ(SlideThumbnails::tip({1, u"0001_00-00-01.jpg"_s, u""_s}), u"点开看大图"_s);
    EXPECT_EQ(SlideThumbnails::tip({1, u"0001_00-00-01.jpg"_s, u"  \n \n"_s}), u""_s);
    // Each run of blanks or tabs becomes one space, blank lines vanish, and the remaining lines
    // are joined by a slash.
    EXPECT_EQ(SlideThumbnails::tip({1, u"0001_00-00-01.jpg"_s, u" Three   layers \n\n of\tnotes"_s}),
              u"Three layers / of notes"_s);
    // Long text is cut to 200 characters and the ellipsis is added after them, 201 in all.
    EXPECT_EQ(SlideThumbnails::tip({1, u"0001_00-00-01.jpg"_s, QString(250, u'x')}), QString(200, u'x') + u"…"_s);
}
