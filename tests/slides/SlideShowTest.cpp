// A slide show recorded from a private X server: slides collected live from the
// recorder's frames and extracted afterwards from its video; black bars found
// and cropped.

#include "ScreenFixture.h"
#include "library/SessionStore.h"
#include "platform/screen/ScreenCapture.h"
#include "screen/ScreenRecorder.h"
#include "slides/BlackBars.h"
#include "slides/SlideCollector.h"
#include "slides/SlideExtraction.h"
#include "support/Await.h"
#include "support/TempHome.h"
#include "support/Need.h"
#include "support/Testing.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "library/Slides.h"
#include <QProcess>

#include <functional>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

struct Shown {
    QStringList words;  // what the slide says
    double at = 0;      // when it was asked for, on the recording's time line: it shows after that
    double taken = 0;   // when the capture took it: later on a busy machine, whose encoder falls behind
};

// Edit distance over Unicode scalars, white space left out.
double characterErrorRate(const QString& reference, const QString& read)
{
    const auto strip = [](const QString& s) {
        std::u32string out;
        for (const char32_t c : s.toUcs4())
            if (!QChar::isSpace(c))
                out.push_back(c);
        return out;
    };
    const std::u32string a = strip(reference);
    const std::u32string b = strip(read);
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return a.empty() ? 0 : double(row[b.size()]) / double(a.size());
}

class SlideShowTest : public ::testing::Test {
protected:
    TempHome home;
    SessionStore store{home.path(u"Sessions"_s)};
    QString id = u"2025-05-01 09.00.00"_s;
};

// `latest`: the latest time each slide may be dated at; `early`: how long before it was asked for.
void checkSlides(const char* what, const std::vector<Slide>& slides, const std::vector<Shown>& shown,
                 const std::function<double(size_t)>& latest, double early = 0.3)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(slides.size(), shown.size()) << "kept: " << slidesSaid(slides);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(slides[i].time, shown[i].at - early) << "slide " << i + 1;
        EXPECT_LE(slides[i].time, latest(i)) << "slide " << i + 1;
        for (const QString& word : shown[i].words)
            EXPECT_TRUE(slides[i].text.contains(word)) << word.toStdString() << " in " << slides[i].text.toStdString();
        const double rate = characterErrorRate(shown[i].words.join(u'\n'), slides[i].text);
        std::cout << what << " slide " << i + 1 << " at " << slides[i].time << " s, character error rate " << rate
                  << "\n";
        EXPECT_LT(rate, 0.2);
    }
}

}  // namespace

TEST_F(SlideShowTest, ThreeSlidesAreCollectedLiveAndExtractedFromTheVideo)
{
    VirtualDisplay x(u"1280x720x24"_s, false);
    ORLATCH_NEED(x.isRunning(), "Xvfb (package xvfb)");
    QProcess show;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(x.display()));
    show.setProcessEnvironment(env);
    show.start(QStringLiteral(ORLATCH_SLIDE_SHOW), {});
    ASSERT_TRUE(show.waitForStarted());
    const auto present = [&](const QString& name) {
        show.write((name + u'\n').toLatin1());
        const QByteArray expected = "shown " + name.toLatin1();
        QByteArray got;
        EXPECT_TRUE(waitUntil([&] {
            while (show.canReadLine())
                got = show.readLine().trimmed();
            return got == expected;
        })) << name.toStdString();
    };
    present(u"1"_s);

    QDir().mkpath(store.folder(id));
    const QString video = store.folder(id) + u"/screen.mov"_s;
    const double audioStart = hostClockSeconds();
    ScreenRecorder recorder(video, audioStart, x.display());
    SlideCollector live(id, store, u"zh-CN"_s);
    std::atomic<double> offset{-1000};
    recorder.onStarted = [&offset](double o) { offset = o; };
    recorder.onFrame = [&live](QImage frame, double time) { live.add(frame, time); };
    std::atomic<int> kept{0};
    live.onSlide = [&kept](int count) { kept = count; };
    ContentFilter filter;
    filter.style = ContentFilter::Style::display;
    await(recorder.start(filter, std::nullopt));
    const auto now = [&] { return hostClockSeconds() - audioStart; };
    const auto until = [&](double t) { waitUntil([&] { return now() >= t; }, std::chrono::seconds(30)); };
    // Each picture stays until the capture has taken it (a busy machine's encoder falls behind and
    // its capture skips), and each slide until the live collector has kept it. A slide is dated when
    // asked for: the show's answer that it is drawn reaches a busy test late, after the capture may
    // have taken it.
    const auto showTaken = [&](const QString& name) {
        const qint64 before = recorder.counts().taken;
        const double at = now();
        present(name);
        EXPECT_TRUE(waitUntil([&] { return recorder.counts().taken > before; }, std::chrono::seconds(60)))
            << "the capture did not take slide " << name.toStdString();
        return std::pair{at, now()};
    };
    const auto keptLive = [&](int count) {
        EXPECT_TRUE(waitUntil([&] { return kept.load() >= count; }, std::chrono::seconds(60)))
            << "the live collector did not keep slide " << count;
    };

    std::vector<Shown> shown;
    shown.push_back({{u"Quarterly Results"_s, u"季度结果"_s, u"Revenue grew"_s}, 0});
    until(4.0);
    keptLive(1);
    // The second slide builds up in three steps 0.4 s apart, by the clock: a step held until a slow
    // capture took it could stand long enough to be kept as the slide.
    present(u"2a"_s);
    until(now() + 0.4);
    present(u"2b"_s);
    until(now() + 0.4);
    const auto [second, secondTaken] = showTaken(u"2c"_s);
    shown.push_back({{u"Next Steps"_s, u"下一步计划"_s, u"Hire two engineers"_s}, second, secondTaken});
    keptLive(2);
    // Each slide stays a while after the capture took it: the extraction afterwards reads the video
    // a picture a second and keeps what stood still (a busy machine's capture takes it late).
    const double held = 4.5;
    until(std::max({8.5, secondTaken + held, now()}));
    const auto [third, thirdTaken] = showTaken(u"3"_s);
    shown.push_back({{u"Questions"_s, u"问题与讨论"_s, u"Thank you all"_s}, third, thirdTaken});
    keptLive(3);
    until(std::max({13.0, thirdTaken + held, now()}));
    const double stoppedAt = now();
    ASSERT_TRUE(await(recorder.stop()));
    live.finishNow();
    show.closeWriteChannel();
    show.waitForFinished();

    // Live: the recorder hands on its last written frame about once a second, so a slide is dated
    // a moment after it appeared, and on a busy machine, whose encoder falls behind, seconds after:
    // while it was shown, before the next one came.
    checkSlides("live", store.slides(id), shown,
                [&](size_t i) { return i + 1 < shown.size() ? shown[i + 1].at : stoppedAt; });
    for (const Slide& s : store.slides(id))
        EXPECT_EQ(QImageReader(store.slideImageURL(s.file, id)).size(), QSize(1280, 720));

    // Afterwards, from the video: the live slides are replaced by the extracted ones.
    std::vector<double> progress;
    const auto isCancelled = [] { return false; };
    const auto count = SlideExtraction::extract(video, id, offset.load(), store,
                                                [&](double f) { progress.push_back(f); }, isCancelled);
    ASSERT_EQ(count, std::optional(3));
    EXPECT_EQ(progress.back(), 1.0);
    const auto extracted = store.slides(id);
    // From the video, by its pictures' own times: within a look of the capture's taking it. The
    // second before a key frame may be read from the key frame, up to half a second after it (the
    // reader's tolerance, which spares decoding the frames between), so a slide that comes with a
    // key frame may be dated that much before it showed.
    checkSlides("extracted", extracted, shown, [&](size_t i) { return std::max(shown[i].at, shown[i].taken) + 1.3; },
                0.3 + 0.5);
    EXPECT_EQ(extracted[0].file, Slides::fileName(1, extracted[0].time));
    const QJsonDocument index = QJsonDocument::fromJson(readFile(store.slidesIndexURL(id)));
    ASSERT_TRUE(index.isArray());
    EXPECT_EQ(index.array().size(), 3);
    EXPECT_EQ(index.array()[2].toObject().keys(), (QStringList{u"file"_s, u"text"_s, u"time"_s}));
    // Nothing but the slides is left beside the library.
    EXPECT_EQ(QDir(home.path()).entryList({u"kest-slides-*"_s}, QDir::Dirs | QDir::Hidden), QStringList{});
}
