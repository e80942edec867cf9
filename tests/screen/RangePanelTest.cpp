// The range panel and the screen picker as QML windows over their models:
// found by objectName, driven with mouse and keys.

#include "ScreenFixture.h"
#include "platform/screen/ScreenCastPortal.h"
#include "screen/RangePicker.h"
#include "screen/ScreenPicker.h"
#include "support/Await.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "ui/screen/ScreenViews.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace {

// Looks through the application's top-level windows for a visible one with this objectName. The
// tests poll it, since a panel appears some time after it is asked for, and use a null result to
// see that it has closed. A match that is no QQuickWindow also gives null, through the cast.
QQuickWindow* shownWindow(const QString& name)
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<QQuickWindow*>(w);
    return nullptr;
}

// Searches depth first and tries the item itself before its children, so the first match in that
// order wins. It follows childItems(), the visual tree, not QObject ownership. The item passed in
// must not be null; a name that is nowhere below it gives null.
QQuickItem* find(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

// QTest's mouse calls take whole window coordinates, so a point given in the item's own
// coordinates is mapped to the scene and rounded.
QPoint inWindow(QQuickItem* item, QPointF local) { return item->mapToScene(local).toPoint(); }

TEST(RangePanel, DrawingARegionAndStartingWithReturn)
{
    TempHome home;
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    ScreenViews::install(engine);
    QImage still(400, 300, QImage::Format_RGB32);
    still.fill(QColor(40, 90, 160));
    // No display answers for this window: the shot takes the still frame's size.
    const ContentFilter filter{ContentFilter::Style::window, {{12345, u"App"_s, u"Deck"_s}}, {}, {}};
    // The answer is kept unawaited while the test plays the user. Awaited here, it would wait for
    // a choice that only the Return key further down makes.
    auto choosing = RangePicker::choose(filter, still, ScreenRange::custom);
    QQuickWindow* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shownWindow(u"rangePanel"_s)) != nullptr; }));
    EXPECT_EQ(panel->title(), u"录制范围"_s);
    QQuickItem* canvas = find(panel->contentItem(), u"rangeCanvas"_s);
    QQuickItem* readout = find(panel->contentItem(), u"rangeReadout"_s);
    QQuickItem* start = find(panel->contentItem(), u"rangeStart"_s);
    ASSERT_TRUE(canvas && readout && start);
    // The canvas is as large as the still frame, so one unit of it is one pixel of the picture and
    // the drag below needs no scaling.
    EXPECT_EQ(canvas->size(), QSizeF(400, 300));
    EXPECT_EQ(readout->property("text").toString(), u"还没框"_s);
    // A custom range has nothing to record until a box is drawn, so the start button is off at
    // first.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(find(panel->contentItem(), u"rangeHint"_s)->property("text").toString(),
              u"在窗口的画面上拖一个框，只录框里的部分，比如只框住幻灯片。可以拖动框或它的四个角来调整。"_s);
    EXPECT_FALSE(find(panel->contentItem(), u"rangeCastNote"_s)->isVisible()) << "an X11 window leaves our panels out";

    // The drag runs from (20, 30) to (220, 180) by way of a point between them: 220 - 20 = 200
    // wide and 180 - 30 = 150 high, which the readout and the returned rectangle must both show.
    QTest::mousePress(panel, Qt::LeftButton, {}, inWindow(canvas, {20, 30}));
    QTest::mouseMove(panel, inWindow(canvas, {120, 100}));
    QTest::mouseMove(panel, inWindow(canvas, {220, 180}));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, inWindow(canvas, {220, 180}));
    EXPECT_TRUE(waitUntil([&] { return readout->property("text").toString() == u"200 × 150"_s; }));
    EXPECT_TRUE(start->isEnabled());
    // To look at it: ORLATCH_SHOT_DIR=<folder> under Xvfb.
    if (const QByteArray dir = qgetenv("ORLATCH_SHOT_DIR"); !dir.isEmpty())
        panel->grabWindow().save(QString::fromLocal8Bit(dir) + u"/range-panel.png"_s);

    // Return takes the place of a click on the start button, which the finished box has just
    // enabled.
    QTest::keyClick(panel, Qt::Key_Return);
    const RangeChoice choice = await(std::move(choosing));
    EXPECT_EQ(choice, (RangeChoice{true, filter, QRect(20, 30, 200, 150), ScreenRange::custom}));
    EXPECT_TRUE(waitUntil([] { return !shownWindow(u"rangePanel"_s); }));
    // The presenters are reached through static functions, so what is set there outlasts a test,
    // while the engine is local to it. Both are cleared before the engine is destroyed.
    RangePicker::presenter() = nullptr;
    ScreenPicker::presenter() = nullptr;
}

// A window the desktop's screen cast portal granted: the panel says what such a recording cannot do.
TEST(RangePanel, AWindowTheDesktopGaveSaysOurPanelsShowInIt)
{
    TempHome home;
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    ScreenViews::install(engine);
    // No window is listed in this filter: the cast set on it next is what stands for the picked
    // content.
    ContentFilter filter{ContentFilter::Style::window, {}, {}, {}};
    // A cast whose PipeWire connection is no PipeWire: it only tells its size.
    filter.cast = std::make_shared<ScreenCastSession>(QDBusConnection(u"none"_s), QString(), 0,
                                                      ScreenCastSession::Source::window, QSize(800, 500),
                                                      ::open("/dev/null", O_RDWR | O_CLOEXEC));
    QImage still(800, 500, QImage::Format_RGB32);
    still.fill(QColor(40, 90, 160));
    // The range is the whole window, so the readout gives the full 800 × 500 without a drag.
    auto choosing = RangePicker::choose(filter, still, ScreenRange::window);
    QQuickWindow* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shownWindow(u"rangePanel"_s)) != nullptr; }));
    QQuickItem* note = find(panel->contentItem(), u"rangeCastNote"_s);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(),
              u"这个画面是桌面给的：Orlatch 自己的面板（字幕、标记面板等）也会录进去；自定义的框从这块画面里裁出来。"_s);
    EXPECT_EQ(find(panel->contentItem(), u"rangeReadout"_s)->property("text").toString(), u"800 × 500"_s);
    if (const QByteArray dir = qgetenv("ORLATCH_SHOT_DIR"); !dir.isEmpty())
        panel->grabWindow().save(QString::fromLocal8Bit(dir) + u"/range-panel-cast.png"_s);
    // Activation is a request that is answered later, so the key is sent only once the panel
    // reports itself active.
    panel->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return panel->isActive(); }));
    QTest::keyClick(panel, Qt::Key_Escape);
    // Escape still completes the choice, with record false, so the await returns instead of
    // hanging.
    EXPECT_FALSE(await(std::move(choosing)).record);
    RangePicker::presenter() = nullptr;
    ScreenPicker::presenter() = nullptr;
}

TEST(RangePanel, EscapeRecordsNoScreen)
{
    TempHome home;
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    ScreenViews::install(engine);
    const ContentFilter filter{ContentFilter::Style::window, {{12345, u"App"_s, u"Deck"_s}}, {}, {}};
    // The custom range is asked for with a null image, so there is no picture to draw a box on.
    auto choosing = RangePicker::choose(filter, QImage(), ScreenRange::custom);
    QQuickWindow* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shownWindow(u"rangePanel"_s)) != nullptr; }));
    panel->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return panel->isActive(); }));
    // No still frame: the window's own range, which can start at once.
    EXPECT_TRUE(find(panel->contentItem(), u"rangeStart"_s)->isEnabled());
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(await(std::move(choosing)).record);
    RangePicker::presenter() = nullptr;
    ScreenPicker::presenter() = nullptr;
}

// Return on a range chip reached with Tab chooses that range; it starts nothing.
TEST(RangePanel, ReturnOnAChipChoosesItsRangeAndStartsNothing)
{
    TempHome home;
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    ScreenViews::install(engine);
    QImage still(400, 300, QImage::Format_RGB32);
    still.fill(QColor(40, 90, 160));
    const ContentFilter filter{ContentFilter::Style::window, {{12345, u"App"_s, u"Deck"_s}}, {}, {}};
    // Opened on the window range, so the custom chip starts out unchosen and a later checked state
    // can only come from the key press.
    auto choosing = RangePicker::choose(filter, still, ScreenRange::window);
    QQuickWindow* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shownWindow(u"rangePanel"_s)) != nullptr; }));
    panel->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return panel->isActive(); }));
    ASSERT_TRUE(find(panel->contentItem(), u"rangeStart"_s)->isEnabled()) << "the window's range can start";
    // A QPointer turns null if QML destroys the chip while the choice is being applied; the wait
    // below tests it before each read.
    const QPointer<QQuickItem> customChip = find(panel->contentItem(), u"chip2"_s);
    ASSERT_TRUE(customChip);
    // Gives the chip the focus with the reason a real Tab press would carry, without depending on
    // how many stops come before it.
    customChip->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return customChip && customChip->property("checked").toBool(); }))
        << "the chip was not chosen";
    ASSERT_TRUE(shownWindow(u"rangePanel"_s)) << "Return on the chip started the recording";
    QTest::keyClick(panel, Qt::Key_Escape);
    // The choice was still open after Return: had that key started the recording, record would be
    // true here.
    EXPECT_FALSE(await(std::move(choosing)).record);
    RangePicker::presenter() = nullptr;
    ScreenPicker::presenter() = nullptr;
}

TEST(ScreenPickerWindow, ListsTheTestsWindowAndPicksIt)
{
    VirtualDisplay x;
    ASSERT_TRUE(x.isRunning());
    // DISPLAY names the private server for the rest of the test. It is declared after the server,
    // so it is put back before the server goes.
    ScopedEnv display("DISPLAY", x.display());
    PaintedWindow theirs(x.display(), u"Their deck"_s, QRect(50, 50, 200, 120), 4242);
    // Listed and on screen: the window manager has taken it.
    ASSERT_TRUE(waitUntil([&] {
        // A listing that fails counts as an empty one, so the wait simply polls again.
        const auto list = WindowList(x.display()).windows().value_or(QList<WindowInfo>{});
        return list.size() == 1 && list.front().onScreen;
    }));
    QQmlEngine engine;
    ScreenViews::install(engine);
    ScreenPicker picker;
    auto picking = picker.pick(false);
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = shownWindow(u"screenPicker"_s)) != nullptr; }));
    QQuickItem* row = find(window->contentItem(), u"pick0"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->property("text").toString(), u"TestApp — Their deck"_s);
    EXPECT_FALSE(find(window->contentItem(), u"pick1"_s));  // the screen is listed apart, not as a window
    EXPECT_TRUE(find(window->contentItem(), u"display0"_s));
    // Clicks 20 units in from the row's left edge, at half its height.
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
    const auto picked = await(std::move(picking));
    ASSERT_TRUE(picked);
    ASSERT_EQ(picked->windows.size(), 1u);
    // The title could match another window; the id shows that the pick is the very window painted
    // above.
    EXPECT_EQ(picked->windows.front().id, theirs.id());
    RangePicker::presenter() = nullptr;
    ScreenPicker::presenter() = nullptr;
}

}  // namespace
