// The player's views: the scrub strip's arithmetic, the subtitle and paragraph
// rules, and the dock player, scrub strip, video stage, paragraph mark and
// playback follower over a real player on files made by FFmpeg, driven by key
// and pointer (offscreen here; under an X server by the desktop test).
#include "PlayerViews.h"

#include "support/CanaryViews.h"

#include "base/Settings.h"
#include "library/TranscriptTime.h"
#include "ui/kit/Theme.h"
#include "ui/player/DockPlayer.h"
#include "ui/player/NowPlayingState.h"
#include "ui/player/PlaybackFollower.h"
#include "ui/player/Scrub.h"
#include "ui/player/ScrubStrip.h"
#include "ui/player/SpeedChoices.h"
#include "ui/player/SubtitleTrack.h"
#include "ui/player/VideoStage.h"

#include "support/Need.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using namespace PlayerViews;

// Registers the statically linked Orlatch.Player module, which the tests load views from both by
// resource path and by import.
Q_IMPORT_QML_PLUGIN(Orlatch_PlayerPlugin)

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A place is taken as a share of the width and scaled to the duration: 50 of 200 points in 120 s
// gives 30. Places outside the strip are held to 0 or the full duration. Input that gives no
// usable ratio, such as a NaN, a zero width or an infinite duration, comes out as 0, so a seek
// does not receive a NaN.
TEST(Scrub, TimesAndPlaces)
{
    struct Case {
        double x, width, duration, time;
    };
    const Case times[] = {
        {50, 200, 120, 30}, {-5, 200, 120, 0}, {250, 200, 120, 120}, {50, 0, 120, 0},
        {50, 200, 0, 0},    {nan, 200, 120, 0}, {50, 200, nan, 0},    {50, 200, INFINITY, 0},
    };
    for (const Case& c : times)
        EXPECT_EQ(Scrub::time(c.x, c.width, c.duration), c.time) << c.x << " " << c.width << " " << c.duration;
    // The same rules the other way round: 30 of 120 s is 0.25, the result stays between 0 and 1,
    // and a duration that is zero, negative or NaN-fed by the time gives 0.
    const std::array<std::array<double, 3>, 6> fractions = {{
        {30, 120, 0.25}, {-1, 120, 0}, {200, 120, 1}, {30, 0, 0}, {nan, 120, 0}, {30, -4, 0},
    }};
    for (const auto& [t, d, f] : fractions)
        EXPECT_EQ(Scrub::fraction(t, d), f) << t << " " << d;
}

// The marks lie at 150, 300, 305 and 30 points. From 152 the first is 2 points away and taken;
// from 156 it is 6 away and out of reach. At 302.5 the marks at 60 and 61 s are both 2.5 points
// off. The list is deliberately unsorted, with 6 at the end, so the search cannot lean on order.
TEST(Scrub, NearestMark)
{
    // 600 points for 120 s: 5 points a second.
    const std::vector<double> marks{30, 60, 61, 6};
    struct Case {
        double x;
        std::optional<double> mark;
    };
    const Case cases[] = {
        {152, 30}, {146, 30}, {156, std::nullopt}, {302.5, 60} /* a tie: the earlier in the list */,
        {304, 61}, {34, 6},   {0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scrub::nearest(marks, c.x, 600, 120, Scrub::snapDistance), c.mark) << c.x;
    // With no width, no duration or no marks there is nothing to measure against, and the answer
    // is empty rather than a mark.
    EXPECT_EQ(Scrub::nearest(marks, 150, 0, 120, 5), std::nullopt);
    EXPECT_EQ(Scrub::nearest(marks, 150, 600, 0, 5), std::nullopt);
    EXPECT_EQ(Scrub::nearest({}, 150, 600, 120, 5), std::nullopt);
}

// A segment's text still counts for a while after its end: the one ending at 4 answers at 11.9 but
// not at 12.1, and the one ending at 598 answers at 605 but not at 607. The text comes back
// trimmed, and a segment with nothing but blanks gives no answer.
TEST(Scrub, WhatWasSaid)
{
    const std::vector<TranscriptSegment> segments{
        {0, 4, u"第一段"_s}, {580, 598, u"  先看这一页。\n"_s}, {700, 702, u"   "_s}};
    struct Case {
        double t;
        std::optional<QString> said;
    };
    const Case cases[] = {
        {2, u"第一段"_s},
        {11.9, u"第一段"_s},               // 7.9 s after its end: still
        {12.1, std::nullopt},
        {605, u"先看这一页。"_s},          // 10:05, the segment ended at 9:58
        {607, std::nullopt},              // 9 s after
        {701, std::nullopt},              // only blanks
        {-1, std::nullopt},
    };
    // At 5.5 the blank segment is the one found. The first ended just 1.5 s earlier and would
    // still be in reach, but it is not used as a fallback.
    EXPECT_EQ(Scrub::said({{0, 4, u"第一段"_s}, {5, 6, u"  "_s}}, 5.5, 40), std::nullopt)
        << "segments before the one found are not looked at";
    for (const Case& c : cases)
        EXPECT_EQ(Scrub::said(segments, c.t, 40), c.said) << c.t;

    // The limit is 40 characters after trimming, so forty characters with blanks around them come
    // back whole. Twelve times "word " is cut at 40, which is eight words and a trailing blank;
    // that blank goes before the ellipsis is added.
    const QString forty = QString(u"一二三四五六七八九十"_s).repeated(4);
    EXPECT_EQ(Scrub::preview(forty), forty);
    EXPECT_EQ(Scrub::preview(u"  "_s + forty + u"\n"_s), forty);
    EXPECT_EQ(Scrub::preview(QString(u"word "_s).repeated(12)), QString(u"word "_s).repeated(8).trimmed() + u"…"_s);
    // Characters as people count them: a family emoji is one.
    const QString family = u"👨‍👩‍👧"_s;
    // Each family is several code points joined together. Counting code units would cut after a
    // few of them, or in the middle of one.
    EXPECT_EQ(Scrub::preview(family.repeated(41)), family.repeated(40) + u"…"_s);
}

// The padding grows with the text size: 0.6 of it at the sides, 17 × 0.6 = 10.2, and a quarter
// above and below, 17 × 0.25 = 4.25.
TEST(SubtitleTrack, SizesAndCues)
{
    EXPECT_DOUBLE_EQ(SubtitleTrack::sidePadding(17), 10.2);
    EXPECT_DOUBLE_EQ(SubtitleTrack::verticalPadding(17), 4.25);
    EXPECT_DOUBLE_EQ(SubtitleTrack::sidePadding(40), 24);
    EXPECT_DOUBLE_EQ(SubtitleTrack::verticalPadding(40), 10);
    // The expected sizes follow 0.038 of the window's height, 700 × 0.038 = 26.6, held between 17
    // and 40. The heights 447 and 1053 sit where the two limits take over.
    const std::array<std::pair<double, double>, 5> windowSizes = {{{200, 17}, {447, 17}, {700, 26.6}, {1053, 40}, {1600, 40}}};
    for (const auto& [height, size] : windowSizes)
        EXPECT_NEAR(SubtitleTrack::windowSize(height), size, 0.02) << height;

    // The clock is declared first because the track is built on it and follows it.
    PlaybackClock clock;
    SubtitleTrack track(clock);
    track.setCues({{1, 2, u"一"_s}, {2, 3, u"二"_s}, {5, 6, u"三"_s}});
    // The spy starts after the cues are set, so it counts changes caused by time alone. Of the
    // eight times, 1, 2, 4, 5.5 and 6 change the text; 0.5 finds it already empty, 1.5 stays in
    // the same cue and 9 stays empty.
    QSignalSpy changed(&track, &SubtitleTrack::textChanged);
    const std::array<std::pair<double, const char*>, 8> times = {
        {{0.5, ""}, {1, "一"}, {1.5, "一"}, {2, "二"} /* a cue's end belongs to the next */, {4, ""}, {5.5, "三"}, {6, ""}, {9, ""}}};
    for (const auto& [t, text] : times) {
        clock.setTime(t);
        EXPECT_EQ(track.text(), QString::fromUtf8(text)) << t;
    }
    EXPECT_EQ(changed.size(), 5) << "the text changes only when the cue does";
}

// The current paragraph is the last one whose start is not after the time: 9.99 still belongs to
// 0, and 10 already to 10. Before the first start, without starts, or while paused there is none.
TEST(PlaybackRules, CurrentParagraphAndLitMark)
{
    const std::vector<double> starts{0, 10, 20};
    struct Case {
        std::vector<double> starts;
        double t;
        bool playing;
        std::optional<double> current;
    };
    const Case cases[] = {
        {starts, 9.99, true, 0}, {starts, 10, true, 10}, {starts, 25, true, 20}, {starts, 15, false, std::nullopt},
        {{5, 10}, 2, true, std::nullopt}, {{}, 3, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackFollower::currentStart(c.starts, c.t, c.playing), c.current) << c.t;

    // A paragraph from 10 to 20 includes its start and leaves out its end, so two neighbours are
    // not lit at the same moment.
    const std::array<std::tuple<double, bool, bool>, 5> lit = {
        {{10, true, true}, {19.99, true, true}, {20, true, false}, {9.9, true, false}, {15, false, false}}};
    for (const auto& [t, playing, on] : lit)
        EXPECT_EQ(NowPlayingState::isLit(10, 20, t, playing), on) << t;

    const QVariantList entries = SpeedChoices::entries(1.5);
    ASSERT_EQ(entries.size(), 5);
    QStringList labels;
    for (const QVariant& e : entries) {
        const QVariantMap m = e.toMap();
        labels << m[u"label"_s].toString();
        // The check mark belongs to the entry equal to the rate passed in, here 1.5.
        EXPECT_EQ(m[u"checked"_s].toBool(), m[u"value"_s].toDouble() == 1.5);
    }
    EXPECT_EQ(labels, (QStringList{u"1×"_s, u"1.25×"_s, u"1.5×"_s, u"1.75×"_s, u"2×"_s}));
}

class PlayerViewsTest : public ::testing::Test {
protected:
    // The request log is installed before a view is loaded, so it sees what the QML engine
    // fetches. The engine keeps just a pointer to it, hence the member order below.
    PlayerViewsTest() { engine.setNetworkAccessManagerFactory(&requests); }
    // The tests read media()-> without checking it for null, so they depend on this requirement
    // being met first.
    void SetUp() override { ORLATCH_NEED(media(), "ffmpeg"); }

    TempHome home;
    canaries::RequestLog requests;  // before the engine, which it outlives
    QQmlEngine engine;
};

// ---- The dock player ----

TEST_F(PlayerViewsTest, DockJumpsClampAndTheTimeReads)
{
    // Both buttons jump by 15 s and stop at the ends: 9 back gives 0 rather than -6, and 59
    // forward gives the end rather than 74.
    MediaPlayer player;
    load(player, media()->audio65);
    DockPlayer dock(player);
    // The end is read from the player, not written as 65, because an encoded file need not last
    // exactly as long as was asked for.
    const double end = player.duration();
    struct Case {
        double from;
        bool forward;
        double to;
    };
    const Case cases[] = {{9, false, 0}, {30, false, 15}, {10, true, 25}, {59, true, end}, {end, true, end}};
    for (const Case& c : cases) {
        player.seek(c.from);
        c.forward ? dock.forward() : dock.back();
        EXPECT_EQ(player.clock()->time(), c.to) << c.from << (c.forward ? " forward" : " back");
    }
    player.seek(35.6);
    EXPECT_EQ(dock.timeText(), Transcript::clock(35.6));
    EXPECT_EQ(dock.durationTip(), u"总长 "_s + Transcript::clock(end));
}

TEST_F(PlayerViewsTest, DockMarkFlagEndsWithTheFirstPress)
{
    // Shows which press the flag is timed from. Two presses come 500 ms apart; the flag must last
    // markFlagMs from the first and be gone before markFlagMs have passed since the second. A flag
    // restarted by the second press would fail the last check.
    MediaPlayer player;
    load(player, media()->audio12);
    DockPlayer dock(player);
    EXPECT_FALSE(dock.hasMark());
    // Without an action set, a press does nothing and must not raise the flag, or the dock would
    // confirm a mark that was not made.
    dock.mark();  // nothing to call
    EXPECT_FALSE(dock.justMarked());

    int marks = 0;
    dock.setOnMark([&] { ++marks; });
    EXPECT_TRUE(dock.hasMark());
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    dock.mark();
    EXPECT_TRUE(dock.justMarked());
    // Waits by the clock, with events still handled, so the flag's own timing runs on between the
    // presses.
    ASSERT_TRUE(waitUntil([&] { return sinceFirst.elapsed() >= 500; }));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    dock.mark();
    EXPECT_EQ(marks, 2);
    ASSERT_TRUE(waitUntil([&] { return !dock.justMarked(); }, std::chrono::seconds(5)));
    EXPECT_GE(sinceFirst.elapsed(), DockPlayer::markFlagMs);
    EXPECT_LT(sinceSecond.elapsed(), DockPlayer::markFlagMs) << "the first press's wait ends it";
}

TEST_F(PlayerViewsTest, DockDrivenByKeyboard)
{
    // The mark action and the video state are both set before the window is made, so the dock has
    // all six of its controls. The pointer test checks that the two optional ones are absent
    // without them.
    MediaPlayer player;
    load(player, media()->audio65, media()->counting, 0);
    DockPlayer dock(player);
    int marks = 0, videos = 0;
    dock.setOnMark([&] { ++marks; });
    dock.setVideo(DockPlayer::VideoState::off);
    dock.setOnVideo([&] { ++videos; });
    ViewWindow w(engine, u"DockPlayer.qml"_s, {{u"model"_s, QVariant::fromValue(&dock)}}, QSize(560, 260),
                 QSizeF(560, 30));
    ASSERT_TRUE(w.ready());

    // Every control in order, each with a name and a role for screen readers.
    for (const QString& name : {u"dock.back"_s, u"dock.play"_s, u"dock.forward"_s, u"dock.speed"_s, u"dock.mark"_s, u"dock.video"_s}) {
        ASSERT_TRUE(w.tabTo(name)) << name.toStdString() << " focused: " << w.focused().toStdString();
        QQuickItem* item = w.find(name);
        EXPECT_FALSE(accessibleName(item).isEmpty()) << name.toStdString();
        EXPECT_EQ(accessibleRole(item), QAccessible::Button) << name.toStdString();
        // In Qt Quick Controls visualFocus is true when the focus came by keyboard, so this fails
        // if an item was focused some other way.
        EXPECT_TRUE(item->property("visualFocus").toBool()) << name.toStdString() << " shows its focus";
    }

    // The loop above ended on the last control. Further Tabs go round the window back to the
    // earlier ones, which is how each tabTo below reaches its target.
    w.tabTo(u"dock.play"_s);
    w.key(Qt::Key_Space);
    EXPECT_TRUE(player.playing());
    w.key(Qt::Key_Return);
    EXPECT_FALSE(player.playing());

    // 20 back by 15 is 5, and forward by 15 is 20 again; one jump is made with Return and the
    // other with Space, so both keys are covered.
    player.seek(20);
    w.tabTo(u"dock.back"_s);
    w.key(Qt::Key_Return);
    EXPECT_EQ(player.clock()->time(), 5);
    w.tabTo(u"dock.forward"_s);
    w.key(Qt::Key_Space);
    EXPECT_EQ(player.clock()->time(), 20);

    // The speed menu opens on the current speed; the arrow moves, Return chooses.
    w.tabTo(u"dock.speed"_s);
    w.key(Qt::Key_Return);
    // The menu takes the focus some time after the key, so the arrow is held back until its first
    // row has it. Row 0 is 1×, the current rate, and one step down is 1.25×.
    ASSERT_TRUE(waitUntil([&] { return w.focused() == u"dock.speed.speed.0"_s; }))
        << w.focused().toStdString();
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.focused(), u"dock.speed.speed.1"_s);
    w.key(Qt::Key_Return);
    EXPECT_EQ(player.rate(), 1.25);
    EXPECT_EQ(dock.speedLabel(), u"1.25×"_s);

    w.tabTo(u"dock.mark"_s);
    w.key(Qt::Key_Space);
    EXPECT_EQ(marks, 1);
    w.tabTo(u"dock.video"_s);
    w.key(Qt::Key_Return);
    EXPECT_EQ(videos, 1);
}

TEST_F(PlayerViewsTest, DockDrivenByPointer)
{
    // Starts with neither a mark action nor a video state, then adds the video state while the
    // view is open, so the button has to appear through a change in the model rather than at load.
    MediaPlayer player;
    load(player, media()->audio65);
    DockPlayer dock(player);
    ViewWindow w(engine, u"DockPlayer.qml"_s, {{u"model"_s, QVariant::fromValue(&dock)}}, QSize(560, 260),
                 QSizeF(560, 30));
    ASSERT_TRUE(w.ready());
    EXPECT_FALSE(w.find(u"dock.mark"_s)) << "no mark action, no mark button";
    EXPECT_FALSE(w.find(u"dock.video"_s)) << "no video state, no video button";

    w.click(u"dock.forward"_s);
    EXPECT_EQ(player.clock()->time(), 15);
    w.click(u"dock.back"_s);
    EXPECT_EQ(player.clock()->time(), 0);
    w.click(u"dock.play"_s);
    EXPECT_TRUE(player.playing());
    w.click(u"dock.play"_s);
    EXPECT_FALSE(player.playing());

    // The label in the secondary colour at 1×, in the brand's at another speed.
    QQuickItem* speed = w.find(u"dock.speed"_s);
    EXPECT_EQ(speed->property("labelColor").value<QColor>(), Theme::instance()->textSecondary());
    w.click(speed);
    QObject* menu = speed->findChild<QObject*>(u"dock.speed.menu"_s);
    ASSERT_TRUE(menu);
    // Opening takes several steps: the popup reports itself opened, its rows become visible, and
    // they are given their places. A click sent earlier would be aimed at a row still lying at the
    // top of the menu.
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return w.find(u"dock.speed.speed.4"_s) != nullptr; }));
    // The menu laid out (under X the frame in flight may be one from before it opened).
    ASSERT_TRUE(waitUntil([&] { return w.find(u"dock.speed.speed.4"_s)->y() > 0; }));
    // One more drawn frame makes sure the place read for the click is the one on screen.
    ASSERT_TRUE(nextFrame(w.window()));
    w.click(u"dock.speed.speed.4"_s);
    EXPECT_EQ(player.rate(), 2);
    EXPECT_EQ(speed->property("labelColor").value<QColor>(), Theme::instance()->brandText());
    EXPECT_EQ(speed->property("text").toString(), u"2×"_s);
    // The menu must be gone before the speed button is clicked again, or that click would meet the
    // closing popup.
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
    w.click(speed);
    // The rows are looked up afresh on each try, as the item may not be visible at first and find
    // then returns null.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* row = w.find(u"dock.speed.skipSilence"_s);
        return row && row->y() > 0;
    }));
    ASSERT_TRUE(nextFrame(w.window()));
    w.click(u"dock.speed.skipSilence"_s);
    EXPECT_TRUE(player.skipSilence());

    // The video button comes with a video state, with its label when there is room.
    dock.setVideo(DockPlayer::VideoState::on);
    QQuickItem* video = w.find(u"dock.video"_s);
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->property("labeled").toBool());
    // The name is kept from the wide layout and compared after narrowing: the visible label may
    // go, but a screen reader must still be told the same.
    const QString name = accessibleName(video);
    EXPECT_FALSE(name.isEmpty());
    w.item()->setWidth(200);
    EXPECT_FALSE(video->property("labeled").toBool());
    EXPECT_EQ(accessibleName(video), name) << "the full text stays its name";
    // Given no width of its own (as in the page's bar), the dock asks for its row with the label:
    // the label comes back once there is room, and stays when it grows ("视频" to "收起视频").
    w.item()->resetWidth();
    EXPECT_TRUE(video->property("labeled").toBool()) << "the label back with room";
    for (const auto state : {DockPlayer::VideoState::off, DockPlayer::VideoState::on}) {
        dock.setVideo(state);
        EXPECT_TRUE(video->property("labeled").toBool()) << (state == DockPlayer::VideoState::on ? "on" : "off");
        // Width and implicit width stay equal while the label changes, so the dock grows with its
        // text instead of dropping it.
        EXPECT_EQ(w.item()->width(), w.item()->implicitWidth());
    }
}

TEST_F(PlayerViewsTest, DockWithoutMediaSaysWhy)
{
    // The path is inside the test's own home and nothing was put there, so the load ends with a
    // problem text. The view has to show that same text as its help, and the play button is
    // disabled, so the click on it must leave the player paused.
    MediaPlayer player;
    load(player, home.path(u"gone.m4a"_s));
    DockPlayer dock(player);
    ViewWindow w(engine, u"DockPlayer.qml"_s, {{u"model"_s, QVariant::fromValue(&dock)}}, QSize(560, 260),
                 QSizeF(560, 30));
    ASSERT_TRUE(w.ready());
    QQuickItem* problem = w.find(u"dock.problem"_s);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->property("help").toString(), player.problem());
    EXPECT_FALSE(player.problem().isEmpty());
    EXPECT_FALSE(w.find(u"dock.play"_s)->isEnabled());
    w.click(u"dock.play"_s);
    EXPECT_FALSE(player.playing());
}

// ---- The scrub strip ----

class ScrubStripTest : public PlayerViewsTest {
protected:
    // 650 points for 130 s: 5 points a second. Marks at 0:06 and 2:00.
    void open()
    {
        // The order here is a chain: the strip is built on the loaded player, the window on the
        // strip. The window is larger than the strip, 690 by 80 against 650 by 16 placed at (20,
        // 50), which leaves room to move the pointer off it.
        load(player, media()->audio130);
        strip = std::make_unique<ScrubStrip>(player);
        // The first mark has neither note nor kind and the second has both, which the hover test
        // relies on.
        strip->setMarks({{6, {}, std::nullopt}, {120, u"发布日期定在下周三"_s, MarkKind::question}});
        strip->setSaid([](double t) { return Scrub::said(segments(), t, Scrub::saidLimit); });
        window = std::make_unique<ViewWindow>(engine, u"ScrubStrip.qml"_s,
                                              QVariantMap{{u"model"_s, QVariant::fromValue(strip.get())}},
                                              QSize(690, 80), QSizeF(650, 16), QPointF(20, 50));
        ASSERT_TRUE(window->ready());
        // The width the model holds must be the view's own, since x() and the expected times are
        // worked out from 650.
        ASSERT_EQ(strip->width(), 650);
        area = window->find(u"scrub.area"_s);
        ASSERT_TRUE(area);
    }
    static std::vector<TranscriptSegment> segments() { return {{40, 58, u"我们先看上个月的数字"_s}, {90, 100, u"然后是发布计划"_s}}; }
    // Uses the player's real duration rather than 130, so places stay right when the file is
    // slightly longer or shorter.
    double x(double t) const { return t * 650 / player.duration(); }
    QString bubbleText() const { return strip->bubbleShown() ? strip->bubbleText() : u"(none)"_s; }
    // Runs `drag` (a press, its moves, maybe its release) again until the window stays active
    // throughout: a window manager may hand the focus round at any moment (on a busy machine
    // seconds after it first made the window active), which takes the press away. Such a drag
    // ends where it had got to, nothing left dragging; the checks then go to the drag that ran whole.
    void undisturbed(const std::function<void()>& drag)
    {
        // Because `drag` may run more than once, it has to reset whatever it records at its start,
        // as the first use does with the spy and `held`.
        QQuickWindow& w = window->window();
        for (int attempt = 1;; ++attempt) {
            if (!w.isActive())
                w.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30'000)) << "the window did not become active again";
            int lost = 0;
            // Only changes to inactive are counted, and the window's state is watched for the
            // length of this one drag.
            const QMetaObject::Connection counting =
                QObject::connect(&w, &QWindow::activeChanged, &w, [&] { lost += w.isActive() ? 0 : 1; });
            drag();
            QObject::disconnect(counting);
            if (lost == 0)
                return;
            EXPECT_FALSE(strip->dragging()) << "a drag whose window lost the focus";
            // Sends a release after a disturbed drag, so the button is not left pressed when the
            // next attempt begins.
            QTest::mouseRelease(&w, Qt::LeftButton, {}, at(area, {0, 8}));
            ASSERT_LT(attempt, 5) << "the window lost the focus in each of five drags";
        }
    }

    // Members are destroyed from the last to the first: the window goes before the strip it shows,
    // and the strip before its player. The engine lies in the base class and outlasts them all.
    MediaPlayer player;
    std::unique_ptr<ScrubStrip> strip;
    std::unique_ptr<ViewWindow> window;
    QQuickItem* area = nullptr;
};

TEST_F(ScrubStripTest, ClicksSeekAndSnapToMarks)
{
    open();
    // A click in the middle, 325 of 650 points, is 65 s. Within reach of a mark the click goes to
    // 10 s before that mark instead: 120 gives 110, and 6 gives 0 because the time cannot go below
    // the start. At 6 points off, the plain time under the pointer counts.
    struct Case {
        const char* name;
        double x;
        double time;
    };
    const Case cases[] = {
        {"a click seeks to the time under it", 325, 65},
        {"4 points from the mark at 2:00: 1:50", x(120) + 4, 110},
        {"on the mark at 0:06: 0:00", x(6) - 3, 0},
        {"6 points from the mark: the clicked time", x(120) + 6, Scrub::time(x(120) + 6, 650, player.duration())},
    };
    for (const Case& c : cases) {
        window->click(area, QPointF(c.x, 8));
        // The tolerance of 0.02 s is a tenth of a point at 5 points a second, which allows for
        // clicks being rounded to whole points.
        EXPECT_NEAR(player.clock()->time(), c.time, 0.02) << c.name;
    }
}

TEST_F(ScrubStripTest, DragsSeekWithoutFloodingAndNeverSnap)
{
    open();
    QSignalSpy sought(strip.get(), &ScrubStrip::sought);
    qint64 took = 0;
    bool held = true;
    undisturbed([&] {
        // Both this and `held` are set anew for each attempt, so an interrupted drag leaves
        // nothing behind in the counts.
        sought.clear();
        QElapsedTimer elapsed;
        elapsed.start();
        QTest::mousePress(&window->window(), Qt::LeftButton, {}, at(area, {0, 8}));
        held = true;
        // Sixty-five moves of 10 points cross the whole strip, 65 × 10 = 650, far faster than the
        // strip is meant to pass seeks on.
        for (int i = 1; i <= 65; ++i) {
            QTest::mouseMove(&window->window(), at(area, {i * 10.0, 8}));
            held = held && strip->dragging();
        }
        QTest::mouseRelease(&window->window(), Qt::LeftButton, {}, at(area, {650, 8}));
        took = elapsed.elapsed();
    });
    EXPECT_TRUE(held) << "dragging through every move";
    EXPECT_FALSE(strip->dragging());
    EXPECT_NEAR(player.clock()->time(), player.duration(), 1e-9) << "a drag ends where it was dragged";
    // The allowance is one seek for each seekIntervalMs that the drag took, plus 3 more. It grows
    // with the measured time, so a slow machine does not fail the check.
    EXPECT_LE(sought.size(), 3 + took / ScrubStrip::seekIntervalMs) << "moves: 65";
    ASSERT_FALSE(sought.isEmpty());
    // The last seek must carry the final place even if the moves just before it fell within the
    // interval and were held back.
    EXPECT_EQ(sought.last().at(0).toDouble(), player.duration());

    // 30 points ending on the tick at 2:00: no snap; while dragging the bubble tells the time, not the mark.
    QString symbol, time;
    undisturbed([&] {
        QTest::mousePress(&window->window(), Qt::LeftButton, {}, at(area, {x(120) - 30, 8}));
        QTest::mouseMove(&window->window(), at(area, {x(120) - 15, 8}));
        QTest::mouseMove(&window->window(), at(area, {x(120), 8}));
        // Read before the release, because the bubble changes once the drag is over. They are kept
        // in locals so the checks run on the attempt that went through undisturbed.
        symbol = strip->bubbleSymbol();
        time = strip->bubbleTime();
        QTest::mouseRelease(&window->window(), Qt::LeftButton, {}, at(area, {x(120), 8}));
    });
    EXPECT_TRUE(symbol.isEmpty()) << symbol.toStdString();
    EXPECT_EQ(time, Transcript::clock(120));
    // A click at this very place would have gone to 110; a drag stays at 120.
    EXPECT_NEAR(player.clock()->time(), 120, 0.02);

    // The press taken away before its release (the window left mid-drag): the drag ends where it had got to.
    bool dragging = false;
    undisturbed([&] {
        QTest::mousePress(&window->window(), Qt::LeftButton, {}, at(area, {x(30), 8}));
        QTest::mouseMove(&window->window(), at(area, {x(50), 8}));
        dragging = strip->dragging();
        // Taking the grab from the area is how the loss of the press is played here. The strip
        // must stop dragging and keep 50 s, without a release to tell it so.
        area->ungrabMouse();
    });
    EXPECT_TRUE(dragging);
    EXPECT_FALSE(strip->dragging()) << "a drag whose press was taken away";
    EXPECT_NEAR(player.clock()->time(), 50, 0.02);
    // The simulated button is still down after the grab was taken, so it is let go here.
    QTest::mouseRelease(&window->window(), Qt::LeftButton, {}, at(area, {x(50), 8}));
}

TEST_F(ScrubStripTest, HoverPreviewsWhatWasSaidAndTheMarks)
{
    // The pointer has not touched the strip yet, so neither bubble nor knob may be visible.
    open();
    EXPECT_FALSE(window->find(u"scrub.bubble"_s));
    EXPECT_FALSE(window->find(u"scrub.knob"_s));
    struct Case {
        const char* name;
        double x;
        QString symbol, time, text;
    };
    // The segment from 40 to 58 is still quoted at 65, 7 s after its end, but not at 67. Near a
    // mark the bubble shows the mark's own time: 3 points past 2:00 would be 120.6 s, yet 120 is
    // expected. A mark without a kind is shown as the key kind, and that kind's label stands in
    // for the missing note.
    const Case cases[] = {
        {"inside a segment", x(45), {}, Transcript::clock(45), u"我们先看上个月的数字"_s},
        {"7 s after its end", x(65), {}, Transcript::clock(65), u"我们先看上个月的数字"_s},
        {"9 s after: only the time", x(67), {}, Transcript::clock(67), {}},
        {"a mark with a note", x(120) + 3, MarkKinds::symbolName(MarkKind::question), Transcript::clock(120),
         u"发布日期定在下周三"_s},
        {"a mark without kind or note: the key kind's label", x(6) + 2, MarkKinds::symbolName(MarkKind::key),
         Transcript::clock(6), MarkKinds::label(MarkKind::key)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->move(at(area, {c.x, 8}));
        ASSERT_TRUE(strip->hoverX());
        EXPECT_NEAR(*strip->hoverX(), c.x, 1);
        QQuickItem* bubble = window->find(u"scrub.bubble"_s);
        ASSERT_TRUE(bubble);
        EXPECT_EQ(window->find(u"scrub.bubble.time"_s)->property("text").toString(), c.time);
        QQuickItem* text = window->find(u"scrub.bubble.text"_s);
        // With nothing to quote the text item may be hidden, so that find returns null; this
        // counts as an empty text.
        EXPECT_EQ(text ? text->property("text").toString() : QString(), c.text);
        EXPECT_EQ(strip->bubbleSymbol(), c.symbol);
        EXPECT_TRUE(window->find(u"scrub.knob"_s)) << "the knob shows while the pointer is over it";
        EXPECT_EQ(strip->trackHeight(), 6);
    }
    // The bubble stays inside the strip at both ends.
    window->move(at(area, {648, 8}));
    // The bubble's width is known to the strip only after layout, and keeping the bubble inside
    // needs it. At 648 the right edge is held at 650, and at 2 the left edge at 0.
    ASSERT_TRUE(waitUntil([&] { return strip->bubbleWidth() > 0; }));
    QQuickItem* bubble = window->find(u"scrub.bubble"_s);
    EXPECT_NEAR(bubble->x() + bubble->width(), 650, 1);
    window->move(at(area, {2, 8}));
    EXPECT_EQ(bubble->x(), 0);

    // The point (5, 5) of the window is above and to the left of the strip, which starts at (20,
    // 50). Leaving takes the hover place away and thins the track from 6 back to 3.
    window->move(QPoint(5, 5));
    EXPECT_FALSE(strip->hoverX());
    EXPECT_FALSE(window->find(u"scrub.bubble"_s));
    EXPECT_EQ(strip->trackHeight(), 3);
}

TEST_F(ScrubStripTest, ArrowKeysStepAndNothingLoadedSeeksToZero)
{
    open();
    player.seek(60);
    // The strip's root item takes the focus itself, and tabTo goes by object name, so it is given
    // one here.
    window->item()->setObjectName(u"strip"_s);
    ASSERT_TRUE(window->tabTo(u"strip"_s));
    // Each arrow key moves by 5 s: 60 to 65, then twice back to 55.
    window->key(Qt::Key_Right);
    EXPECT_EQ(player.clock()->time(), 65);
    window->key(Qt::Key_Left);
    window->key(Qt::Key_Left);
    EXPECT_EQ(player.clock()->time(), 55);
    EXPECT_FALSE(accessibleName(window->item()).isEmpty());
    EXPECT_EQ(accessibleRole(window->item()), QAccessible::Slider);

    // Nothing loaded: no bubble, a dot of played part, the ticks at the left, a click seeks to 0.
    MediaPlayer empty;
    ScrubStrip none(empty);
    none.setMarks({{6, {}, std::nullopt}, {120, {}, std::nullopt}});
    ViewWindow w(engine, u"ScrubStrip.qml"_s, {{u"model"_s, QVariant::fromValue(&none)}}, QSize(690, 80), QSizeF(650, 16),
                 QPointF(20, 50));
    ASSERT_TRUE(w.ready());
    QQuickItem* emptyArea = w.find(u"scrub.area"_s);
    w.move(at(emptyArea, {300, 8}));
    ASSERT_TRUE(none.hoverX());
    EXPECT_FALSE(none.bubbleShown());
    EXPECT_FALSE(w.find(u"scrub.bubble"_s));
    // The played part is as wide as the track is high, and both ticks share one place although
    // their marks are 114 s apart.
    EXPECT_EQ(none.playedWidth(), none.trackHeight());
    EXPECT_EQ(none.ticks(), (QVariantList{-1.0, -1.0}));
    empty.seek(12);
    w.click(emptyArea, QPointF(300, 8));
    // The click must end at 0 whatever the seek before it did, even though the pointer is at 300
    // of 650 points.
    EXPECT_EQ(empty.clock()->time(), 0);
}

// The demo key puts the pointer at a fraction of the strip once the strip has its width.
TEST_F(PlayerViewsTest, ScrubDemoKeyPlacesThePointer)
{
    // appear() reads the key, but a fraction means nothing without a width, so the place is held
    // back until setWidth: 0.25 of 400 is 100, and the bubble tells a quarter of the duration.
    MediaPlayer player;
    load(player, media()->audio12);
    {
        ScrubStrip strip(player);
        strip.appear();
        EXPECT_FALSE(strip.hoverX());
        Settings::standard().set(u"KestScrubHover"_s, 0.25);
        strip.appear();
        EXPECT_FALSE(strip.hoverX()) << "no width yet";
        strip.setWidth(400);
        EXPECT_EQ(strip.hoverX(), 100);
        EXPECT_TRUE(strip.bubbleShown());
        EXPECT_EQ(strip.bubbleTime(), Transcript::clock(player.duration() / 4));
    }
    // A value of 0 places no pointer. The first strip is gone by now, so it cannot react to the
    // change.
    Settings::standard().set(u"KestScrubHover"_s, 0);
    ScrubStrip strip(player);
    strip.setWidth(400);
    strip.appear();
    EXPECT_FALSE(strip.hoverX());
}

// ---- The video stage ----

TEST_F(PlayerViewsTest, VideoStageClicksButtonsAndSubtitles)
{
    // Puts the stage over a real video and runs through its picture, subtitles, clicks and
    // buttons. The second cue holds the canary texts, which would turn into markup or a network
    // fetch if the stage read them as rich text.
    MediaPlayer player;
    load(player, media()->audio12, media()->counting, 0);
    VideoStage stage(player);
    stage.setCues({{1, 4, u"这是第一句字幕"_s}, {6, 9, canaries::markup + u' ' + canaries::remoteImage}});
    int detached = 0, full = 0, closed = 0;
    stage.onDetach = [&] { ++detached; };
    stage.onFullScreen = [&] { ++full; };
    stage.onClose = [&] { ++closed; };
    ViewWindow w(engine, u"VideoStage.qml"_s, {{u"model"_s, QVariant::fromValue(&stage)}}, QSize(480, 270));
    ASSERT_TRUE(w.ready());

    // The picture is the player's.
    auto* output = w.find(u"videoStage.picture"_s);
    ASSERT_TRUE(output);
    auto* sink = qvariant_cast<QVideoSink*>(output->property("videoSink"));
    ASSERT_TRUE(sink);
    player.seek(2);
    // The counting picture tells which frame is on show. Frame 30 at 2 s means fifteen frames a
    // second, and seeing it in the item's own sink proves the picture reaches the view.
    ASSERT_TRUE(waitUntil([&] { return PlayerMedia::frameNumber(sink->videoFrame()) == 30; }));

    // No cue, no box; a cue shows its text.
    player.seek(0.5);
    // The first cue starts at 1, so at 0.5 the subtitle item must not be visible.
    EXPECT_FALSE(w.find(u"videoStage.subtitle"_s));
    player.seek(2);
    ASSERT_TRUE(w.find(u"subtitleLine.text"_s));
    EXPECT_EQ(w.find(u"subtitleLine.text"_s)->property("text").toString(), u"这是第一句字幕"_s);
    // Recognised text is drawn as written: canaries in a cue show their characters and fetch nothing.
    player.seek(7);
    EXPECT_TRUE(waitUntil([&] { return canaries::shows(w.window(), canaries::markup + u' ' + canaries::remoteImage); }));
    EXPECT_TRUE(canaries::markupRead(w.window()).isEmpty()) << canaries::markupRead(w.window()).join(u'\n').toStdString();
    // Returns to the plain cue, and waits until it is drawn, so the click that follows lands on
    // that text.
    player.seek(2);
    ASSERT_TRUE(waitUntil([&] { return canaries::shows(w.window(), u"这是第一句字幕"_s); }));

    // A click on the picture, the subtitle too, plays after the double-click interval; a double click only asks for full screen.
    w.click(w.find(u"subtitleLine.text"_s));
    // A single click is held back until it can no longer become a double click; playing at once
    // would mean a double click toggles playback on its way to full screen.
    EXPECT_FALSE(player.playing()) << "not before the interval is over";
    ASSERT_TRUE(waitUntil([&] { return player.playing(); }));
    w.click(u"videoStage.clicks"_s);
    ASSERT_TRUE(waitUntil([&] { return !player.playing(); }));
    QTest::mouseDClick(&w.window(), Qt::LeftButton, {}, centre(w.find(u"videoStage.clicks"_s)));
    EXPECT_EQ(full, 1);
    QElapsedTimer waited;
    waited.start();
    // Waits 200 ms beyond the interval, so a toggle still pending from the double click would have
    // happened by the time of the check.
    ASSERT_TRUE(waitUntil([&] { return waited.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200; }));
    EXPECT_FALSE(player.playing()) << "a double click does not also toggle";

    // The three buttons by keyboard and pointer, each named.
    for (const QString& name : {u"videoStage.detach"_s, u"videoStage.fullScreen"_s, u"videoStage.close"_s}) {
        ASSERT_TRUE(w.tabTo(name)) << name.toStdString();
        EXPECT_FALSE(accessibleName(w.find(name)).isEmpty());
        EXPECT_TRUE(w.find(name)->property("visualFocus").toBool());
        // One Space on each button raises each count by one; full screen stands at 2 because of
        // the double click before.
        w.key(Qt::Key_Space);
    }
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(full, 2);
    EXPECT_EQ(closed, 1);
    w.click(u"videoStage.close"_s);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(player.playing());
    // Checked at the end, after the canary cue has been shown, so a fetch it set off during the
    // test would be in the log.
    EXPECT_TRUE(requests.toCanaryHost().isEmpty());
}

// ---- The playback follower and the playing paragraph ----

TEST_F(PlayerViewsTest, FollowerTellsTheParagraphReached)
{
    // The follower reports a paragraph when playback comes into it, and again when playback
    // resumes there; it stays quiet without starts and while paused. The spy is attached before
    // the first play, so its count covers the whole test.
    MediaPlayer player;
    load(player, media()->audio12);
    PlaybackFollower follower(player);
    QSignalSpy reached(&follower, &PlaybackFollower::reached);
    follower.setStarts({});
    player.seek(0.5);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.clock()->time() > 0.7; }));
    EXPECT_TRUE(reached.isEmpty()) << "no starts, nothing";

    player.pause();
    // The time is a little past 0.7 here, so on resuming the paragraph at 0 is reported at once,
    // and the one at 1.2 soon after as playback gets there.
    follower.setStarts({0, 1.2, 5});
    EXPECT_TRUE(reached.isEmpty()) << "paused";
    player.play();
    ASSERT_TRUE(waitUntil([&] { return reached.size() >= 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(reached.at(0).at(0).toDouble(), 0);
    EXPECT_EQ(reached.at(1).at(0).toDouble(), 1.2);
    player.pause();
    // Pausing leaves no current paragraph, which is why the same one is reported again on the next
    // play.
    EXPECT_FALSE(follower.current());
    player.play();
    ASSERT_TRUE(waitUntil([&] { return reached.size() == 3; }));
    EXPECT_EQ(reached.at(2).at(0).toDouble(), 1.2) << "playback resumed in the same paragraph";
    player.pause();

    // The paragraph's mark: lit while it plays.
    ViewWindow w(engine,
                 u"import QtQuick\nimport Orlatch.Player\nItem { id: p; required property var player\n"
                 "Item { x: 20; y: 20; width: 200; height: 30\n"
                 "NowPlayingMark { objectName: \"mark\"; player: p.player; start: 1; end: 3 } } }"_s,
                 {{u"player"_s, QVariant::fromValue(&player)}}, QSize(240, 70));
    ASSERT_TRUE(w.ready());
    QQuickItem* mark = w.find(u"mark"_s);
    ASSERT_TRUE(mark);
    player.seek(2);
    // At 2 the time is inside the mark's 1 to 3, so being paused is the reason it is not lit.
    EXPECT_FALSE(mark->property("lit").toBool()) << "paused";
    player.play();
    ASSERT_TRUE(waitUntil([&] { return mark->property("lit").toBool(); }));
    EXPECT_EQ(mark->property("color").value<QColor>(), Theme::instance()->brandSoft());
    ASSERT_TRUE(waitUntil([&] { return !mark->property("lit").toBool(); }, std::chrono::seconds(5)));
    // The mark goes out by itself while the player runs on, and not before its end at 3.
    EXPECT_GE(player.clock()->time(), 3);
    // The mark is 16 wider than the 200 of the item it lies in.
    EXPECT_EQ(mark->width(), 216);
    player.pause();
}

}  // namespace
