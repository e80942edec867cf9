// The recorder's screen steps on GNOME's own headless Wayland desktop: what to
// record chosen in the desktop's "Screen Share" dialog (answered over AT-SPI),
// the PipeWire stream through the same recorder, slides and merge as on X11,
// and a private PulseAudio daemon for the sound.

#include "RecorderFixture.h"
#include "ScreenCastFixture.h"
#include "support/ScreenCastStandIn.h"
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
        portal.reset();
        session.reset();
    }
    // The session, entered before anything of this process asks for the session bus.
    void startSession(bool withDesktop)
    {
        session = std::make_unique<WaylandSession>(QSize(1280, 720), withDesktop);
        ASSERT_TRUE(session->isRunning()) << "did not come up: " << session->failure().toStdString();
        session->enter();
    }

    // The merged video of a finished recording: one video and one sound track, the video's
    // pictures in order, as long as the sound, and the computer's voice where it was played.
    QString checkedVideo(const SessionMeta& meta, const Speech& talk, double spokenAt)
    {
        const auto video = store->videoURL(meta.id);
        EXPECT_TRUE(video && video->endsWith(u".mp4"_s));
        EXPECT_FALSE(QFile::exists(store->screenURL(meta.id)));
        if (!video || !meta.videoOffset)
            return {};
        const QJsonObject probed = probeVideo(*video);
        EXPECT_EQ(streamOf(probed, u"video"_s).value(u"codec_name"_s).toString(), u"hevc"_s);
        EXPECT_EQ(streamOf(probed, u"audio"_s).value(u"codec_name"_s).toString(), u"aac"_s);
        EXPECT_TRUE(picturesInOrder(frameTimes(*video)));
        EXPECT_NEAR(streamOf(probed, u"video"_s).value(u"duration"_s).toString().toDouble(),
                    streamOf(probed, u"audio"_s).value(u"duration"_s).toString().toDouble(), 0.2);
        const Match found = bestMatch(toFloat(soundOf(*video)), toFloat(talk.voice()));
        EXPECT_GT(found.score, 0.9);
        const double heardAt = double(found.offset) / 16000.0 + *meta.videoOffset;  // on the recording's time line
        EXPECT_GT(heardAt, spokenAt - 0.1);
        EXPECT_LT(heardAt, spokenAt + 3.0);
        return *video;
    }

    std::unique_ptr<WaylandSession> session;
    std::unique_ptr<WaylandDeck> deck;
    std::unique_ptr<ScreenCastStandIn> portal;
};

TEST_F(WaylandRecorderTest, AWholeScreenCastHasItsPicturesSlidesAndSound)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    deck = std::make_unique<WaylandDeck>(*session);
    ASSERT_TRUE(deck->show(u"1"_s));
    const Speech talk = speech(u"talk"_s, u"the second quarter brought more customers than any quarter before"_s);
    QProcess* person = session->approveShare();
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    EXPECT_EQ(person->exitCode(), 0);
    ASSERT_TRUE(recorder->recordsScreen()) << recorder->screenNotice().value_or(QString()).toStdString();
    EXPECT_EQ(recorder->screenSource(), u"整个屏幕"_s);
    EXPECT_TRUE(RecordingPrefs::screenCastToken()) << "the next recording does not ask again";

    // Three slides, the second built up line by line, and a voice from the computer.
    struct Shown {
        QStringList words;
        double at;
        QColor page;
    };
    // Timed from the video's first picture, which a busy machine's cast and encoder give late.
    const std::optional<double> begun = videoBegins();
    ASSERT_TRUE(begun);
    std::vector<Shown> shown{{{u"Quarterly"_s, u"Results"_s, u"Revenue"_s}, *begun, QColor(250, 250, 245)}};
    ASSERT_TRUE(elapsedReaches(*begun + 8));
    for (const char* step : {"2a", "2b", "2c"})
        ASSERT_TRUE(deck->show(QString::fromLatin1(step)));
    shown.push_back({{u"Next"_s, u"Steps"_s, u"engineers"_s}, recorder->elapsed(), QColor(150, 200, 240)});
    ASSERT_TRUE(elapsedReaches(*begun + 16));
    ASSERT_TRUE(deck->show(u"3"_s));
    shown.push_back({{u"Questions"_s, u"Thank"_s}, recorder->elapsed(), QColor(100, 180, 100)});
    ASSERT_TRUE(elapsedReaches(*begun + 19));
    const double spokenAt = recorder->elapsed();
    QProcess* player = play(talk, u"rec_sink"_s);
    ASSERT_TRUE(played(player));
    ASSERT_TRUE(elapsedReaches(*begun + 30));
    const auto meta = end();
    ASSERT_TRUE(meta);
    ASSERT_TRUE(meta->videoOffset);

    // The merged video: the cast's pictures on the sound's time line, and the voice.
    const QString video = checkedVideo(*meta, talk, spokenAt);
    ASSERT_FALSE(video.isEmpty());
    const double offset = *meta->videoOffset;
    for (size_t i = 0; i < shown.size(); ++i) {
        const double until = i + 1 < shown.size() ? shown[i + 1].at : meta->duration;
        for (const double sound : {shown[i].at + 1.5, (shown[i].at + until) / 2}) {
            const QImage frame = frameAt(video, sound - offset);
            ASSERT_FALSE(frame.isNull()) << sound;
            EXPECT_EQ(frame.size(), session->monitor());
            // A corner of the page, where no text is.
            EXPECT_TRUE(near(frame.pixelColor(12, 12), shown[i].page, 24))
                << "slide " << i + 1 << " at " << sound << ": " << frame.pixelColor(12, 12).name().toStdString();
        }
    }

    // The slides found while recording, each with its text, dated while it was shown: a moment after
    // it came, and seconds after on a busy machine, whose cast and collector fall behind.
    const std::vector<Slide> slides = store->slides(meta->id);
    ASSERT_EQ(slides.size(), shown.size()) << "kept: " << slidesSaid(slides);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(slides[i].time, shown[i].at - 0.3) << "slide " << i + 1;
        EXPECT_LT(slides[i].time, i + 1 < shown.size() ? shown[i + 1].at : meta->duration) << "slide " << i + 1;
        for (const QString& word : shown[i].words)
            EXPECT_TRUE(slides[i].text.contains(word)) << word.toStdString() << " in " << slides[i].text.toStdString();
    }

}

// GNOME's dialog lists windows through the shell, which a headless mutter lacks: a window is
// granted here by a portal of the test's own, over a PipeWire node a window would give.
TEST_F(WaylandRecorderTest, AWindowCastHasItsPicturesAndSound)
{
    ASSERT_NO_FATAL_FAILURE(startSession(false));
    QProcess* window = session->run(
        u"gst-launch-1.0"_s,
        {u"-q"_s, u"videotestsrc"_s, u"pattern=solid-color"_s, u"foreground-color=0xff2040c0"_s, u"is-live=true"_s,
         u"!"_s, u"video/x-raw,format=BGRx,width=480,height=320,framerate=15/1"_s, u"!"_s, u"pipewiresink"_s,
         u"mode=provide"_s, u"stream-properties=props,node.name=orlatch-test-window,media.class=Video/Source"_s});
    std::optional<quint32> node;
    ASSERT_TRUE(waitFor([&] {
        node = session->nodeNamed(u"orlatch-test-window"_s);
        return node.has_value() || window->state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(node) << "gst-launch-1.0 with pipewiresink (gstreamer1.0-tools, gstreamer1.0-pipewire)";
    const QProcessEnvironment env = session->environment();
    portal = std::make_unique<ScreenCastStandIn>(env.value(u"DBUS_SESSION_BUS_ADDRESS"_s),
                                                 env.value(u"XDG_RUNTIME_DIR"_s) + u"/pipewire-0"_s, *node,
                                                 QSize(480, 320));
    ASSERT_TRUE(portal->isRegistered());

    const Speech talk = speech(u"talk"_s, u"the window shows the numbers of the second quarter"_s);
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    ASSERT_TRUE(recorder->recordsScreen()) << recorder->screenNotice().value_or(QString()).toStdString();
    EXPECT_EQ(recorder->screenSource(), u"一个窗口"_s);
    EXPECT_EQ(portal->selected().value(u"types"_s).toUInt(), 3u) << "a screen or a window, as the user likes";
    EXPECT_EQ(portal->selected().value(u"persist_mode"_s).toUInt(), 2u);
    EXPECT_EQ(RecordingPrefs::screenCastToken(), std::optional(u"stand-in-token"_s));
    EXPECT_FALSE(portal->selected().contains(u"restore_token"_s)) << "nothing granted before";
    const std::optional<double> begun = videoBegins();
    ASSERT_TRUE(begun);
    ASSERT_TRUE(elapsedReaches(*begun + 1));
    const double spokenAt = recorder->elapsed();
    ASSERT_TRUE(played(play(talk, u"rec_sink"_s)));
    ASSERT_TRUE(elapsedReaches(spokenAt + talk.seconds() + 1));
    const auto meta = end();
    ASSERT_TRUE(meta);
    const QString video = checkedVideo(*meta, talk, spokenAt);
    ASSERT_FALSE(video.isEmpty());
    // Times in the video, whose 0 is the recording's videoOffset.
    const double length = meta->duration - *meta->videoOffset;
    for (const double at : {0.5, length / 2, length - 0.5}) {
        const QImage frame = frameAt(video, at);
        ASSERT_FALSE(frame.isNull()) << at;
        EXPECT_EQ(frame.size(), QSize(480, 320)) << "the window's own size";
        EXPECT_TRUE(near(frame.pixelColor(240, 160), QColor(0x20, 0x40, 0xc0), 24))
            << at << ": " << frame.pixelColor(240, 160).name().toStdString();
    }

    // The next recording hands the desktop its grant back; one the user then turns down in the
    // range panel is forgotten, so the one after asks afresh.
    recorder->chooseRange = [](ContentFilter, QImage, ScreenRange) -> QCoro::Task<RangeChoice> {
        co_return RangeChoice{false, {}, std::nullopt, ScreenRange::window};
    };
    ASSERT_TRUE(begin(RecordingKind::online, false, u"en-US"_s, ScreenMode::on));
    EXPECT_EQ(portal->selected().value(u"restore_token"_s).toString(), u"stand-in-token"_s);
    EXPECT_FALSE(recorder->recordsScreen());
    EXPECT_EQ(RecordingPrefs::screenCastToken(), std::nullopt);
    ASSERT_TRUE(end());
}

}  // namespace
