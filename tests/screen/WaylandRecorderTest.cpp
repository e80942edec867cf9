// The recorder's screen steps on GNOME's own headless Wayland desktop: what to
// record chosen in the desktop's "Screen Share" dialog (answered over AT-SPI),
// the PipeWire stream through the same recorder, slides and merge as on X11,
// and a private PulseAudio daemon for the sound.

#include "RecorderFixture.h"
#include "ScreenCastFixture.h"
#include "platform/screen/ScreenCastPortal.h"
#include "services/RecordingPrefs.h"
#include "slides/SlideCollector.h"

#include <QFile>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

QJsonObject streamOf(const QJsonObject& probed, const QString& type)
{
    for (const auto& s : probed.value(u"streams"_s).toArray())
        if (s.toObject().value(u"codec_type"_s).toString() == type)
            return s.toObject();
    return {};
}

// The sound of a video file, 16 kHz mono, decoded by ffmpeg.
std::vector<qint16> soundOf(const QString& file)
{
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-vn"_s, u"-ac"_s, u"1"_s, u"-ar"_s, u"16000"_s,
                          u"-f"_s, u"s16le"_s, u"-"_s});
    if (!p.waitForFinished(60'000))
        return {};
    const QByteArray raw = p.readAllStandardOutput();
    std::vector<qint16> out(size_t(raw.size()) / 2);
    std::memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

class WaylandRecorderTest : public RecorderTest {
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ORLATCH_NEED(ScreenCastTest::available(),
                     "mutter, pipewire, wireplumber, xdg-desktop-portal-gnome and python3-pyatspi");
        session = std::make_unique<WaylandSession>();
        ASSERT_TRUE(session->isRunning()) << "did not come up: " << session->failure().toStdString();
        session->enter();  // before anything of this process asks for the session bus
        deck = std::make_unique<WaylandDeck>(*session);
        // The app's live collector, over this test's library.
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
    }
    void TearDown() override
    {
        RecorderTest::TearDown();
        deck.reset();
        session.reset();
    }

    std::unique_ptr<WaylandSession> session;
    std::unique_ptr<WaylandDeck> deck;
};

TEST_F(WaylandRecorderTest, AWholeScreenCastHasItsPicturesSlidesAndSound)
{
    ASSERT_TRUE(deck->show(u"1"_s));
    const Speech talk = speech(u"talk"_s, u"the second quarter brought more customers than any quarter before"_s);
    QProcess* person = session->approveShare();
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    EXPECT_EQ(person->exitCode(), 0);
    EXPECT_TRUE(recorder->recordsScreen());
    EXPECT_EQ(recorder->screenNotice(), std::nullopt);
    EXPECT_EQ(recorder->screenSource(), u"整个屏幕"_s);
    EXPECT_TRUE(RecordingPrefs::screenCastToken()) << "the next recording does not ask again";

    // Three slides, the second built up line by line, and a voice from the computer.
    struct Shown {
        QStringList words;
        double at;
        QColor page;
    };
    std::vector<Shown> shown{{{u"Quarterly"_s, u"Results"_s, u"Revenue"_s}, 0, QColor(250, 250, 245)}};
    ASSERT_TRUE(elapsedReaches(8));
    for (const char* step : {"2a", "2b", "2c"})
        ASSERT_TRUE(deck->show(QString::fromLatin1(step)));
    shown.push_back({{u"Next"_s, u"Steps"_s, u"engineers"_s}, recorder->elapsed(), QColor(150, 200, 240)});
    ASSERT_TRUE(elapsedReaches(16));
    ASSERT_TRUE(deck->show(u"3"_s));
    shown.push_back({{u"Questions"_s, u"Thank"_s}, recorder->elapsed(), QColor(100, 180, 100)});
    ASSERT_TRUE(elapsedReaches(19));
    const double spokenAt = recorder->elapsed();
    QProcess* player = play(talk, u"rec_sink"_s);
    ASSERT_TRUE(played(player));
    ASSERT_TRUE(elapsedReaches(30));
    const auto meta = end();
    ASSERT_TRUE(meta);
    ASSERT_TRUE(meta->videoOffset);

    // The merged video: the cast's pictures on the sound's time line.
    const auto video = store->videoURL(meta->id);
    ASSERT_TRUE(video && video->endsWith(u".mp4"_s));
    EXPECT_FALSE(QFile::exists(store->screenURL(meta->id)));
    const QJsonObject probed = probeVideo(*video);
    EXPECT_EQ(streamOf(probed, u"video"_s).value(u"codec_name"_s).toString(), u"hevc"_s);
    EXPECT_EQ(streamOf(probed, u"audio"_s).value(u"codec_name"_s).toString(), u"aac"_s);
    EXPECT_TRUE(picturesInOrder(frameTimes(*video)));
    EXPECT_NEAR(streamOf(probed, u"video"_s).value(u"duration"_s).toString().toDouble(),
                streamOf(probed, u"audio"_s).value(u"duration"_s).toString().toDouble(), 0.2);
    const double offset = *meta->videoOffset;
    for (size_t i = 0; i < shown.size(); ++i) {
        const double until = i + 1 < shown.size() ? shown[i + 1].at : meta->duration;
        for (const double sound : {shown[i].at + 1.5, (shown[i].at + until) / 2}) {
            const QImage frame = frameAt(*video, sound - offset);
            ASSERT_FALSE(frame.isNull()) << sound;
            EXPECT_EQ(frame.size(), session->monitor());
            // A corner of the page, where no text is.
            EXPECT_TRUE(near(frame.pixelColor(12, 12), shown[i].page, 24))
                << "slide " << i + 1 << " at " << sound << ": " << frame.pixelColor(12, 12).name().toStdString();
        }
    }

    // The slides found while recording, each with its text, dated where it came.
    const std::vector<Slide> slides = store->slides(meta->id);
    ASSERT_EQ(slides.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(slides[i].time, shown[i].at - 0.3) << "slide " << i + 1;
        EXPECT_LE(slides[i].time, shown[i].at + 2.5) << "slide " << i + 1;
        for (const QString& word : shown[i].words)
            EXPECT_TRUE(slides[i].text.contains(word)) << word.toStdString() << " in " << slides[i].text.toStdString();
    }

    // The computer's sound, where it was played, in the merged file.
    const std::vector<qint16> merged = soundOf(*video);
    const Match found = bestMatch(toFloat(merged), toFloat(talk.voice()));
    EXPECT_GT(found.score, 0.9);
    const double heardAt = double(found.offset) / 16000.0 + offset;  // on the recording's time line
    EXPECT_GT(heardAt, spokenAt - 0.1);
    EXPECT_LT(heardAt, spokenAt + 3.0);
}

}  // namespace
