// The player window under an X server and a window manager of the test's own:
// its frame, keys, full screen, pin, hiding controls and what it stores; and
// the pictures of every player view, in Chinese and English, light and dark,
// with a 16:9 and a tall video. The desktop test at the end runs this program
// again under the server for all of it.
#include "PlayerViews.h"

#include "base/Settings.h"
#include "core/L10n.h"
#include "platform/hotkeys/XServer.h"
#include "ui/kit/Theme.h"
#include "ui/player/DockPlayer.h"
#include "ui/player/PlayerWindow.h"
#include "ui/player/ScrubStrip.h"
#include "ui/player/VideoStage.h"

#include "support/Need.h"
#include "support/ShotFolder.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QQmlEngine>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace PlayerViews;

namespace {

// PlayerDesktop sets this for the copies of the program it starts. Only its presence counts, so an
// empty value would count as set too.
const char* const desktopVariable = "ORLATCH_PLAYER_DESKTOP";

bool onDesktop() { return qEnvironmentVariableIsSet(desktopVariable); }

// The window manager's state of a window, as xprop reads it.
QString netWmState(QWindow* window)
{
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, QString::number(window->winId()), u"_NET_WM_STATE"_s});
    // A timeout gives an empty string, which contains no state, so a caller waiting for a state to
    // appear just asks again.
    return xprop.waitForFinished(5'000) ? QString::fromLatin1(xprop.readAllStandardOutput()) : QString();
}

// Hands the key straight to the window with no trip through the X server, so its effect can be
// checked on the next line. The result says whether the press was accepted; the release doesn't
// count.
bool sendKey(QWindow* window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    return press.isAccepted();
}

// Each test gets its own home, engine, player and list of closings. The windows are locals of the
// test bodies, so they are gone before the fixture members they were given.
class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so the bodies may take a display and
        // a window manager for granted.
        if (!onDesktop())
            GTEST_SKIP() << "run by PlayerDesktop under an X server and a window manager";
        ASSERT_TRUE(media());
    }

    // Builds the window without showing it. Every closing it reports is appended to closes, so a
    // test reads them there in order, counted across all the windows it opened.
    std::unique_ptr<PlayerWindow> make(const QString& title = u"周一例会"_s)
    {
        return std::make_unique<PlayerWindow>(engine, player, cues, title,
                                              [this](PlayerWindow::Closed c) { closes.push_back(c); });
    }
    // Shown and on screen, its content with the keyboard.
    std::unique_ptr<PlayerWindow> open(bool fullScreen = false)
    {
        auto w = make();
        w->show(fullScreen);
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        // After a failure here the window is still returned and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w->window(), 30'000));
        EXPECT_TRUE(QTest::qWaitForWindowActive(w->window(), 30'000));
        // An active window may not have given an item the focus yet, and keys sent before that
        // would have no item to reach.
        EXPECT_TRUE(waitUntil([&] { return w->window()->activeFocusItem() != nullptr; }));
        return w;
    }
    QQuickItem* item(PlayerWindow& w, const QString& name) { return find(w.window()->contentItem(), name); }
    QString focused(PlayerWindow& w)
    {
        const QQuickItem* i = w.window()->activeFocusItem();
        return i ? i->objectName() : QString();
    }
    void click(PlayerWindow& w, const QString& name)
    {
        QQuickItem* i = item(w, name);
        // A missing item ends only this helper, with the failure recorded; the calling test
        // continues after the click.
        ASSERT_TRUE(i) << name.toStdString();
        QTest::mouseMove(w.window(), centre(i));
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, centre(i));
    }
    bool tabTo(PlayerWindow& w, const QString& name)
    {
        // At least one Tab: a control that holds the focus from the window's opening shows no
        // focus frame, which only the keyboard's moves light.
        for (int i = 0; i < 20 && (i == 0 || focused(w) != name); ++i)
            QTest::keyClick(w.window(), Qt::Key_Tab);
        // The loop also ends after 20 Tabs without a match, so the result comes from where the
        // focus really is.
        return focused(w) == name;
    }

    // Declared first, so it is built before the engine and the player and destroyed after them. It
    // spans the whole test, which lets a second window find what the first one stored.
    TempHome home;
    QQmlEngine engine;
    MediaPlayer player;
    std::vector<SubtitleCue> cues{{1, 9, u"这一页讲的是第三季度的数字"_s}};
    std::vector<PlayerWindow::Closed> closes;
};

TEST_F(PlayerWindowTest, OpensCentredAndTheKeysDrive)
{
    load(player, media()->audio65, media()->wide, 0);
    auto w = open();
    QQuickWindow* window = w->window();
    EXPECT_EQ(window->size(), QSize(960, 540));
    // geometry() leaves out the window manager's frame, so a title bar can push the content off
    // the centre. The horizontal and vertical offsets together may come to 40 pixels.
    const QPoint offCentre = window->geometry().center() - window->screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 40) << offCentre.x() << ", " << offCentre.y();
    EXPECT_EQ(window->title(), u"周一例会"_s);
    EXPECT_EQ(window->minimumSize(), QSize(360, 220));

    EXPECT_TRUE(sendKey(window, Qt::Key_Space));
    EXPECT_TRUE(player.playing());
    sendKey(window, Qt::Key_Space);
    EXPECT_FALSE(player.playing());
    // Left from 3 s has to land on exactly 0, never on a negative time. The seek to 2 s before the
    // end checks the same limit at the other side.
    player.seek(3);
    sendKey(window, Qt::Key_Left);
    EXPECT_EQ(player.clock()->time(), 0);
    player.seek(player.duration() - 2);
    sendKey(window, Qt::Key_Right);
    EXPECT_EQ(player.clock()->time(), player.duration()) << "the end exactly";
    EXPECT_FALSE(sendKey(window, Qt::Key_Escape)) << "windowed, Escape goes on to the rest of the app";

    // F into full screen and out: a window opened windowed stays open.
    sendKey(window, Qt::Key_F);
    // The window manager carries out the change in its own time, so the state is waited for and
    // not read right after the key.
    ASSERT_TRUE(waitUntil([&] { return w->state().fullScreen(); }));
    EXPECT_FALSE(item(*w, u"playerWindow.pin"_s)) << "no pin in full screen";
    // Here Escape is accepted because there is a full screen to leave, unlike the windowed press
    // above.
    EXPECT_TRUE(sendKey(window, Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return !w->state().fullScreen(); }));
    EXPECT_TRUE(w->isOpen());
    EXPECT_TRUE(closes.empty());

    // The subtitle follows the window's height.
    player.seek(2);
    // The seek to 2 s falls inside the fixture's only cue, 1 to 9, so there is a subtitle to find.
    QQuickItem* subtitle = item(*w, u"playerWindow.subtitle"_s);
    ASSERT_TRUE(subtitle);
    // 540 is the height the window opened with, so this also needs the window to have come back
    // from full screen at its old size.
    EXPECT_NEAR(subtitle->property("size").toDouble(), SubtitleTrack::windowSize(540), 1e-9);
    EXPECT_EQ(item(*w, u"subtitleLine.text"_s)->property("text").toString(), cues[0].text);
}

TEST_F(PlayerWindowTest, ShownStraightIntoFullScreenClosesBackInline)
{
    load(player, media()->audio65, media()->wide, 0);
    {
        auto w = open(true);
        ASSERT_TRUE(waitUntil([&] { return w->state().fullScreen(); }));
        w->show(true);  // already in full screen: it stays
        // state() is the player window's own record and visibility() is Qt's; a second show(true)
        // must leave both in full screen.
        EXPECT_TRUE(waitUntil([&] { return w->window()->visibility() == QWindow::FullScreen; }));
        EXPECT_TRUE(w->state().fullScreen());
        sendKey(w->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return closes.size() == 1; }));
        // The two flags tell the ways of closing apart: leaving a full screen that the page asked
        // for sets backInline, the user closing the window sets byUser, and a call to close() sets
        // neither.
        EXPECT_TRUE(closes[0].backInline);
        EXPECT_FALSE(closes[0].byUser);
        EXPECT_FALSE(w->isOpen());
    }
    {
        // Full screen from inside, then asked by the page: that arms it, and leaving by the button closes it.
        auto w = open();
        click(*w, u"playerWindow.fullScreen"_s);
        ASSERT_TRUE(waitUntil([&] { return w->state().fullScreen(); }));
        w->show(true);
        // show(true) on a window already in full screen changes no size, only what leaving does:
        // from now on the exit closes the window, where before it would have gone back to
        // windowed.
        EXPECT_TRUE(w->closesOnExitFullScreen());
        // Controls that are hidden have no item to find, so the pointer is moved first and the
        // button waited for before the click.
        QTest::mouseMove(w->window(), QPoint(400, 300));
        ASSERT_TRUE(waitUntil([&] { return item(*w, u"playerWindow.fullScreen"_s) != nullptr; }));
        click(*w, u"playerWindow.fullScreen"_s);
        // Two, because the closing from the first block is still in the list.
        ASSERT_TRUE(waitUntil([&] { return closes.size() == 2; }));
        EXPECT_TRUE(closes[1].backInline);
    }
    {
        // A double click goes into full screen and back.
        auto w = open();
        // Half of the 960 width and well above the bottom edge. The same point is used again in
        // full screen, so it has to lie inside both sizes.
        const QPoint middle(480, 200);
        QTest::mouseDClick(w->window(), Qt::LeftButton, {}, middle);
        ASSERT_TRUE(waitUntil([&] { return w->state().fullScreen(); }));
        QTest::mouseDClick(w->window(), Qt::LeftButton, {}, middle);
        ASSERT_TRUE(waitUntil([&] { return !w->state().fullScreen(); }));
        // This window was never asked for full screen by show(true), so leaving it must not close
        // it.
        EXPECT_TRUE(w->isOpen());
    }
}

TEST_F(PlayerWindowTest, PinKeepsItAboveAndTheNextOneOpensPinned)
{
    load(player, media()->audio12, media()->wide, 0);
    {
        auto w = open();
        EXPECT_FALSE(w->state().pinned());
        // Checked before the click, so that the state found afterwards can only come from the pin.
        EXPECT_FALSE(netWmState(w->window()).contains(u"_NET_WM_STATE_ABOVE"_s));
        click(*w, u"playerWindow.pin"_s);
        EXPECT_TRUE(w->state().pinned());
        EXPECT_TRUE(waitUntil([&] { return netWmState(w->window()).contains(u"_NET_WM_STATE_ABOVE"_s); }));
        // The fallback is false, so true can only have been read from the store. It is there
        // before the window closes: the click itself writes it.
        EXPECT_EQ(Settings::standard().boolValue(PlayerWindow::pinnedKey, false), true);
        w->window()->close();
    }
    {
        auto w = open();
        EXPECT_TRUE(w->state().pinned());
        EXPECT_TRUE(waitUntil([&] { return netWmState(w->window()).contains(u"_NET_WM_STATE_ABOVE"_s); }));
        // Unpinned by keyboard.
        ASSERT_TRUE(tabTo(*w, u"playerWindow.pin"_s));
        // With the focus on the pin, Space presses the button and doesn't reach the window's own
        // play key.
        QTest::keyClick(w->window(), Qt::Key_Space);
        EXPECT_FALSE(w->state().pinned());
        EXPECT_TRUE(waitUntil([&] { return !netWmState(w->window()).contains(u"_NET_WM_STATE_ABOVE"_s); }));
        // Unpinning stores an explicit false and doesn't remove the key. A missing key means the
        // user never chose, which is what NothingTheUserNeverChoseIsStored looks for.
        EXPECT_EQ(Settings::standard().value(PlayerWindow::pinnedKey), QJsonValue(false));
    }
}

TEST_F(PlayerWindowTest, ControlsHideWhilePlayingAndThePointerBringsThemBack)
{
    load(player, media()->audio65, media()->wide, 0);
    auto w = open();
    PlayerWindowView& view = w->view();
    QQuickItem* pointer = item(*w, u"playerWindow.pointer"_s);
    ASSERT_TRUE(pointer);

    // Paused, they stay.
    QTest::mouseMove(w->window(), QPoint(300, 200));
    QElapsedTimer paused;
    paused.start();
    // Half a second beyond the hiding delay, so with 2.5 s the check comes after 3 s, when
    // controls wrongly on a timer would already be gone.
    ASSERT_TRUE(waitUntil([&] { return paused.elapsed() > PlayerWindowView::hideAfterMs + 500; }));
    EXPECT_TRUE(view.controlsShown());

    // Playing, they go 2.5 s after the last trigger.
    QElapsedTimer playing;
    // Started before the key is sent, so the measured time can't come out shorter than a delay
    // that begins with the key.
    playing.start();
    sendKey(w->window(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !view.controlsShown(); }, std::chrono::seconds(6)));
    EXPECT_GE(playing.elapsed(), PlayerWindowView::hideAfterMs);
    EXPECT_FALSE(view.cursorHidden()) << "windowed, the pointer stays";
    // The flag can change before the item has left the tree, so the item's removal is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !item(*w, u"playerWindow.controls"_s); }));
    // A different point from the earlier (300, 200), so the pointer really moves.
    QTest::mouseMove(w->window(), QPoint(320, 210));
    EXPECT_TRUE(view.controlsShown());

    // In full screen the pointer hides with them until it moves.
    sendKey(w->window(), Qt::Key_F);
    ASSERT_TRUE(waitUntil([&] { return w->state().fullScreen(); }));
    // Playback still runs from the Space above, so the same delay applies again in full screen;
    // six seconds leaves room for it.
    ASSERT_TRUE(waitUntil([&] { return view.cursorHidden(); }, std::chrono::seconds(6)));
    EXPECT_EQ(pointer->property("cursorShape").toInt(), int(Qt::BlankCursor));
    QTest::mouseMove(w->window(), QPoint(500, 300));
    EXPECT_FALSE(view.cursorHidden());
    EXPECT_TRUE(view.controlsShown());
    player.pause();
}

TEST_F(PlayerWindowTest, TheBarDrivenByKeyboardAndPointer)
{
    {
        // Nothing loaded: the slider still spans a second.
        auto w = open();
        EXPECT_EQ(w->view().sliderEnd(), 1);
        EXPECT_EQ(item(*w, u"timeSlider.slider"_s)->property("to").toDouble(), 1);
        w->close();
    }
    load(player, media()->audio65, media()->tall, 0);
    auto w = open();
    EXPECT_EQ(item(*w, u"timeSlider.slider"_s)->property("to").toDouble(), player.duration());
    // The names follow the order of the bar, and each search starts from the control reached
    // before it.
    for (const QString& name : {u"playerWindow.play"_s, u"timeSlider.slider"_s, u"playerWindow.speed"_s,
                                u"playerWindow.pin"_s, u"playerWindow.fullScreen"_s}) {
        ASSERT_TRUE(tabTo(*w, name)) << name.toStdString() << " focused: " << focused(*w).toStdString();
        EXPECT_FALSE(accessibleName(item(*w, name)).isEmpty()) << name.toStdString();
        EXPECT_TRUE(item(*w, name)->property("visualFocus").toBool()) << name.toStdString();
    }
    // The speed menu by keyboard; then the keys are the window's again.
    ASSERT_TRUE(tabTo(*w, u"playerWindow.speed"_s));
    QTest::keyClick(w->window(), Qt::Key_Return);
    // The menu opens with the focus on entry 0, so two Downs reach entry 2, the one expected to
    // set the rate to 1.5.
    ASSERT_TRUE(waitUntil([&] { return focused(*w) == u"playerWindow.speed.speed.0"_s; })) << focused(*w).toStdString();
    QTest::keyClick(w->window(), Qt::Key_Down);
    QTest::keyClick(w->window(), Qt::Key_Down);
    QTest::keyClick(w->window(), Qt::Key_Return);
    EXPECT_EQ(player.rate(), 1.5);
    // The focus must return to the content and not to the speed button, or the next Space would
    // press that button and not start playback.
    ASSERT_TRUE(waitUntil([&] { return focused(*w) == u"playerWindow.content"_s; })) << focused(*w).toStdString();
    QTest::keyClick(w->window(), Qt::Key_Space);
    EXPECT_TRUE(player.playing());
    click(*w, u"playerWindow.play"_s);
    EXPECT_FALSE(player.playing());

    // A click on the slider seeks there.
    QQuickItem* slider = item(*w, u"timeSlider.slider"_s);
    const QPointF middle(slider->width() / 2, slider->height() / 2);
    QTest::mouseMove(w->window(), at(slider, middle));
    QTest::mouseClick(w->window(), Qt::LeftButton, {}, at(slider, middle));
    // A click hits a whole pixel and the handle has a width, so 3% of the duration is allowed: 1.8
    // s in a 60 s recording.
    EXPECT_NEAR(player.clock()->time(), player.duration() / 2, player.duration() * 0.03);
    // Arrows on the slider step 5 s.
    const double before = player.clock()->time();
    // If the click left the focus on the slider, tabTo still presses Tab at least once and goes
    // round the controls back to it.
    ASSERT_TRUE(tabTo(*w, u"timeSlider.slider"_s));
    QTest::keyClick(w->window(), Qt::Key_Right);
    // The player was paused by the click on play, so the time moves only by the key and can be
    // compared exactly. Starting near the middle keeps the step clear of both ends.
    EXPECT_NEAR(player.clock()->time(), before + 5, 1e-9);
}

// Closing the window stores only what the user chose: a pin they set, a frame they moved.
TEST_F(PlayerWindowTest, NothingTheUserNeverChoseIsStored)
{
    load(player, media()->audio12, media()->wide, 0);
    {
        auto w = open();
        // Played and paused again: the window has been used, but nothing was chosen that should be
        // stored.
        sendKey(w->window(), Qt::Key_Space);
        sendKey(w->window(), Qt::Key_Space);
        w->close();  // the page leaves
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_FALSE(closes[0].byUser);
        EXPECT_FALSE(closes[0].backInline);
    }
    {
        auto w = open();
        w->window()->close();  // the user, without moving it
        ASSERT_EQ(closes.size(), 2u);
        EXPECT_TRUE(closes[1].byUser);
    }
    // Neither key may exist at all; a stored default would fail here too.
    EXPECT_FALSE(Settings::standard().value(PlayerWindow::pinnedKey));
    EXPECT_FALSE(Settings::standard().value(PlayerWindow::frameKey));

    // Moved and resized by the user through the window manager: kept, and the next window opens there.
    QRect moved;
    {
        auto w = open();
        const QString id = QString::number(w->window()->winId());
        QProcess xdotool;
        // The change comes from another process through the X server, as a user's drag would, and
        // not from a call on the Qt window.
        xdotool.start(u"xdotool"_s, {u"windowsize"_s, id, u"700"_s, u"420"_s, u"windowmove"_s, id, u"100"_s, u"80"_s});
        ASSERT_TRUE(xdotool.waitForFinished(10'000));
        // The size must match exactly, but x only has to reach 100, since the frame's border can
        // push the content further right.
        ASSERT_TRUE(waitUntil([&] { return w->window()->size() == QSize(700, 420) && w->window()->x() >= 100; }))
            << w->window()->geometry().x() << " " << w->window()->geometry().width();
        // Read back after the move has settled, so the stored frame is compared with where the
        // window really is and not with the numbers asked for.
        moved = w->window()->geometry();
        w->window()->close();
    }
    const QJsonValue frame = *Settings::standard().value(PlayerWindow::frameKey);
    EXPECT_EQ(frame.toArray(), (QJsonArray{moved.x(), moved.y(), moved.width(), moved.height()}));
    EXPECT_FALSE(Settings::standard().value(PlayerWindow::pinnedKey));
    auto w = open();
    EXPECT_EQ(w->window()->size(), moved.size());
    // The size must come back exactly, while the position may be off by up to 40 pixels in all, as
    // the window manager adds its frame again.
    EXPECT_LE((w->window()->position() - moved.topLeft()).manhattanLength(), 40);
}

// ---- Pictures ----

// Not run by itself: the desktop test runs it under its X server, once per
// language and appearance (pictures in the temporary folder's orlatch-player-shots).
TEST(PlayerShots, EveryView)
{
    const QString folder = qEnvironmentVariable("ORLATCH_PLAYER_SHOTS");
    if (!onDesktop() || folder.isEmpty())
        GTEST_SKIP() << "run by PlayerDesktop under an X server";
    ASSERT_TRUE(media());
    const bool english = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
    const bool dark = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
    L10n::useInterfaceLanguage(english);
    Theme::instance()->setDark(dark);
    // The picture page-wide in Chinese and light becomes page-wide-zh-light.png. PlayerDesktop
    // builds the same names when it reads the pictures back, so the two must change together.
    const QString suffix = (english ? u"-en-"_s : u"-zh-"_s) + (dark ? u"dark"_s : u"light"_s) + u".png"_s;
    // The assertions inside leave only this lambda, so after a failed picture the test carries on
    // with the next one.
    const auto shoot = [&](QQuickWindow& window, const QString& name) {
        QElapsedTimer settle;
        settle.start();
        waitUntil([&] { return settle.elapsed() > 400; });  // layout, fonts and the picture have settled
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(folder + u'/' + name + suffix));
    };

    TempHome home;
    QQmlEngine engine;
    for (const bool tall : {false, true}) {
        MediaPlayer player;
        load(player, media()->audio130, tall ? media()->tall : media()->wide, 0);
        // 12.4 s lies inside the cue from 10 to 20 used below, so the subtitle shows in the
        // pictures.
        player.seek(12.4);
        // A fraction of the recording's length: 0.93 of 130 s is 120.9 s, right beside the mark at
        // 120.
        Settings::standard().set(u"KestScrubHover"_s, 0.93);  // over the mark at 2:00
        // The page goes before the window opens: two windows drawing at once, on two render
        // threads, now and then crash Mesa's software renderer in its buffer swap.
        {
            // The strip, the stage and the dock are declared before the view that gets their
            // addresses, so they are destroyed after it.
            ScrubStrip strip(player);
            strip.setMarks({{35, {}, MarkKind::quote}, {61, u"预算要再核一遍"_s, MarkKind::lookup},
                            {120, u"发布日期定在下周三，先发测试版"_s, MarkKind::question}});
            VideoStage stage(player);
            stage.setCues({{10, 20,
                            english ? u"This page shows the third quarter's numbers"_s : u"这一页讲的是第三季度的数字"_s}});
            DockPlayer dock(player);
            dock.setOnMark([] {});
            dock.setVideo(DockPlayer::VideoState::on);
            // The player is shared with the window further down, so the rate holds for those
            // pictures as well.
            player.setRate(1.5);
            // Each required property must be given a value in the map below, or QML refuses to
            // create the page.
            const QString page = uR"(import QtQuick
import Orlatch.Kit
import Orlatch.Player
Rectangle {
    id: page
    required property var stripModel
    required property var stageModel
    required property var dockModel
    required property real stageWidth
    required property real stageHeight
    color: Theme.background
    ScrubStrip { x: 16; y: 56; width: page.width - 32; model: page.stripModel }
    VideoStage {
        x: page.width - 16 - width; y: 92; width: page.stageWidth; height: page.stageHeight
        model: page.stageModel
    }
    Rectangle { x: 0; y: page.height - 52; width: page.width; height: 1; color: Theme.line }
    DockPlayer { objectName: "dock"; x: 12; y: page.height - 42; width: page.width - 24; model: page.dockModel }
})"_s;
            // The heights leave the same gap under both videos. Wide: the stage ends at 92 + 270 =
            // 362 and the line is at 430 - 52 = 378. Tall: 92 + 400 = 492 and 560 - 52 = 508. Both
            // leave 16.
            ViewWindow w(engine, page,
                         {{u"stripModel"_s, QVariant::fromValue(&strip)}, {u"stageModel"_s, QVariant::fromValue(&stage)},
                          {u"dockModel"_s, QVariant::fromValue(&dock)}, {u"stageWidth"_s, tall ? 240 : 480},
                          {u"stageHeight"_s, tall ? 400 : 270}},
                         QSize(720, tall ? 560 : 430));
            ASSERT_TRUE(w.ready());
            // Reached by Tab and not by a click, so the picture includes the keyboard's focus
            // frame.
            ASSERT_TRUE(w.tabTo(u"dock.play"_s));
            shoot(w.window(), tall ? u"page-tall"_s : u"page-wide"_s);

            if (!tall) {
                // The speed menu open, skip-silence on.
                player.setSkipSilence(true);
                w.click(u"dock.speed"_s);
                ASSERT_TRUE(waitUntil([&] { return w.find(u"dock.speed.skipSilence"_s) != nullptr; }));
                // The menu's item can exist before it has been drawn, so a frame is awaited before
                // the picture.
                ASSERT_TRUE(nextFrame(w.window()));
                shoot(w.window(), u"dock-menu"_s);
            }
        }
        Settings::standard().remove(u"KestScrubHover"_s);

        // The player window, paused with its controls, then playing with them gone.
        std::vector<SubtitleCue> cues{{10, 20, english ? u"This page shows the third quarter's numbers"_s
                                                       : u"这一页讲的是第三季度的数字"_s}};
        PlayerWindow window(engine, player, cues, english ? u"Monday sync"_s : u"周一例会"_s, {});
        window.show(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window(), 30'000));
        player.seek(12.4);
        shoot(*window.window(), tall ? u"window-tall"_s : u"window-wide"_s);
        if (!tall) {
            player.play();
            // Hiding takes 2.5 s, which at a rate of 1.5 moves the time from 12.4 to about 16.2,
            // before any skipped silence. The cue lasts until 20, which leaves room for the
            // subtitle to stay in the picture.
            ASSERT_TRUE(waitUntil([&] { return !window.view().controlsShown(); }, std::chrono::seconds(6)));
            shoot(*window.window(), u"window-wide-playing"_s);
            player.pause();
        }
        window.close();
    }
}

// Runs this program again under an X server with openbox: everything once in
// Chinese and light, the pictures also in the other three.
TEST(PlayerDesktop, DrivenUnderAnXServerAndAWindowManager)
{
    // Keeps a copy started by this test from starting further copies, whatever filter it runs
    // with.
    if (onDesktop())
        GTEST_SKIP() << "already on the desktop";
    ORLATCH_NEED(PlayerMedia::ffmpegAvailable(), "ffmpeg");
    ORLATCH_NEED(!QStandardPaths::findExecutable(u"openbox"_s).isEmpty()
                     && !QStandardPaths::findExecutable(u"xdotool"_s).isEmpty()
                     && !QStandardPaths::findExecutable(u"xprop"_s).isEmpty(),
                 "openbox, xdotool and xprop");
    XServer display(QSize(1280, 800));
    ASSERT_TRUE(display.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the processes started below get this environment; the running program keeps its own
    // display.
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display.display()));
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.start(u"openbox"_s, {u"--sm-disable"_s});
    ASSERT_TRUE(wm.waitForStarted());

    const QString folder = qEnvironmentVariable("ORLATCH_SHOTS", shotPath(u"orlatch-player-shots"_s));
    // Old pictures must go, or the checks at the end could pass on files from an earlier run. The
    // whole folder is deleted, so ORLATCH_SHOTS has to name one that holds nothing else.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Set explicitly, since the outer run may be using another platform such as offscreen, and
    // then no window would reach the X server.
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(QString::fromLatin1(desktopVariable), u"1"_s);
    env.insert(u"ORLATCH_PLAYER_SHOTS"_s, folder);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);  // the appearance is the one asked for, not the desktop's
    for (const QString& language : {u"zh"_s, u"en"_s}) {
        for (const QString& appearance : {u"light"_s, u"dark"_s}) {
            // The first run takes every test but this one, pictures included; the other three take
            // only the pictures. All four run one after another, so they never compete for the
            // focus.
            const bool first = language == u"zh"_s && appearance == u"light"_s;
            env.insert(u"ORLATCH_SHOT_LANGUAGE"_s, language);
            env.insert(u"ORLATCH_SHOT_APPEARANCE"_s, appearance);
            QProcess program;
            program.setProcessEnvironment(env);
            // Both output streams are joined, so the message for a failed run shows everything it
            // printed.
            program.setProcessChannelMode(QProcess::MergedChannels);
            program.start(QCoreApplication::applicationFilePath(),
                          {u"--gtest_brief=1"_s, first ? u"--gtest_filter=-PlayerDesktop.*"_s : u"--gtest_filter=PlayerShots.*"_s});
            ASSERT_TRUE(program.waitForFinished(400'000)) << language.toStdString() << " " << appearance.toStdString();
            EXPECT_EQ(program.exitCode(), 0) << language.toStdString() << "-" << appearance.toStdString() << "\n"
                                             << program.readAll().toStdString();
        }
    }
    wm.terminate();
    wm.waitForFinished(5'000);

    for (const QString& shot : {u"page-wide"_s, u"page-tall"_s, u"dock-menu"_s, u"window-wide"_s, u"window-tall"_s,
                                u"window-wide-playing"_s}) {
        const QImage light(folder + u'/' + shot + u"-zh-light.png"_s);
        const QImage dark(folder + u'/' + shot + u"-zh-dark.png"_s);
        // The Chinese pictures are asserted because their pixels are read below; the English ones
        // only have to exist.
        ASSERT_FALSE(light.isNull()) << shot.toStdString();
        ASSERT_FALSE(dark.isNull()) << shot.toStdString();
        EXPECT_FALSE(QImage(folder + u'/' + shot + u"-en-light.png"_s).isNull()) << shot.toStdString();
        EXPECT_FALSE(QImage(folder + u'/' + shot + u"-en-dark.png"_s).isNull()) << shot.toStdString();
        // The page's content starts at x 12 and y 56, so the pixel at (4, 4) is plain background
        // and must differ between light and dark. The window pictures show the video, which
        // doesn't follow the theme, and are left out.
        if (shot.startsWith(u"page"_s) || shot.startsWith(u"dock"_s)) {
            EXPECT_NE(light.pixelColor(4, 4), dark.pixelColor(4, 4)) << shot.toStdString();
        }
    }
}

}  // namespace
