/*
 * Checks where a tip is placed, and when it shows, changes and closes. Placement is tested as a
 * plain function of anchor, tip size and screen. The rest drives a real window with pointer and
 * keys and reads the single tip window that the shared TipCenter owns. As that centre outlives
 * each test, the fixture hides its tip before the window goes, and the last test dismisses its
 * own.
 */
#include "KitQml.h"
#include "ui/kit/QuickTip.h"
#include "ui/kit/TipCenter.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

TEST(TipPosition, SitsAboveCentredAndStaysOnTheScreen)
{
    const QRectF screen(0, 0, 1280, 800);
    const QSizeF tip(100, 24);
    // The tip is centred with a gap of 6: x = 600 + 20 - 50 = 570, y = 400 - 24 - 6 = 370. With
    // the anchor at y 10 that would be -20, so it goes below, at 10 + 20 + 6 = 36. At the sides it
    // keeps 4 from the edge: 1280 - 100 - 4 = 1176.
    const struct {
        const char* name;
        QRectF anchor;
        QPointF at;
    } cases[] = {
        {"above, centred", QRectF(600, 400, 40, 20), QPointF(570, 370)},
        {"below at the top", QRectF(600, 10, 40, 20), QPointF(570, 36)},
        {"left edge", QRectF(0, 400, 20, 20), QPointF(4, 370)},
        {"right edge", QRectF(1270, 400, 10, 20), QPointF(1176, 370)},
        {"half pixels round", QRectF(600.5, 400, 40, 20), QPointF(571, 370)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tipPosition(c.anchor, tip, screen), c.at) << c.name;
    // Wider than the screen: the right edge wins.
    EXPECT_EQ(tipPosition(QRectF(100, 400, 20, 20), QSizeF(1300, 24), screen), QPointF(-24, 370));
    // On a second screen's free area.
    EXPECT_EQ(tipPosition(QRectF(1290, 100, 20, 20), tip, QRectF(1280, 30, 1000, 770)), QPointF(1284, 70));
}

namespace {

struct Tips : ::testing::Test {
    void SetUp() override
    {
        window = kitWindow(engine, R"(
Window {
    width: 400; height: 300
    Rectangle { objectName: "a"; x: 100; y: 100; width: 60; height: 30; QuickTip.text: "第一个 first" }
    Rectangle { objectName: "b"; x: 200; y: 100; width: 60; height: 30; QuickTip.text: "second 第二个" }
    Rectangle { objectName: "none"; x: 300; y: 100; width: 60; height: 30; QuickTip.text: "" }
    KestButton { objectName: "button"; property int clicks: 0; onClicked: clicks++; x: 100; y: 200; text: "按钮"; QuickTip.text: "keyboard tip" }
    KestButton { objectName: "button2"; x: 200; y: 200; text: "二"; QuickTip.text: "second button" }
})");
        ASSERT_TRUE(window);
        window->setPosition(200, 200);
        window->show();
        window->requestActivate();
        // The tests need the active window: key presses go to its focus item, and a tip closes
        // when another window becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30'000));
        // Parks the pointer on an empty spot, so that the first move in a test enters an item from
        // outside.
        QTest::mouseMove(window.get(), QPoint(10, 10));
    }
    // The tip is closed while the item it belongs to still exists; after that the window can go.
    void TearDown() override
    {
        TipCenter::shared().hide();
        window.reset();
    }
    // Null is allowed for here: the two helpers below then report no tip and an empty text.
    QQuickWindow* tipWindow() const { return TipCenter::shared().window(); }
    bool tipShown() const { return tipWindow() && tipWindow()->isVisible(); }
    QString tipText() const { return tipWindow() ? tipWindow()->property("text").toString() : QString(); }
    // Moves the pointer onto the middle of an item.
    void point(const QString& name)
    {
        // A failed ASSERT leaves only this helper; the test itself goes on.
        QQuickItem* item = findItem(*window, name);
        ASSERT_TRUE(item);
        QTest::mouseMove(window.get(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // In global coordinates, to compare with the geometry of the tip, which is a window of its
    // own.
    QRectF onScreen(const QString& name) const
    {
        QQuickItem* item = findItem(*window, name);
        return {item->mapToGlobal(QPointF(0, 0)), QSizeF(item->width(), item->height())};
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace

TEST_F(Tips, ShowAfterTheDelayAboveTheControlAndGoWhenThePointerLeaves)
{
    QElapsedTimer waited;
    // Started before the pointer moves, so the time measured covers the whole delay.
    waited.start();
    point(u"a"_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tipShown()) << "the first tip waits";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipShown(); }, 30'000));
    // 20 ms of slack, because a timer may fire slightly before its interval is over.
    EXPECT_GE(waited.elapsed(), TipCenter::showDelayMs - 20);
    EXPECT_EQ(tipText(), u"第一个 first"_s);
    EXPECT_TRUE(tipWindow()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(tipWindow()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    const QRectF a = onScreen(u"a"_s);
    const QRect tip = tipWindow()->geometry();
    // QRect::bottom() is top + height - 1, so 1 is added to get the real edge, which sits 6 above
    // the control.
    EXPECT_EQ(tip.bottom() + 1, qRound(a.top() - 6));
    // QRect::center() is in whole pixels and lies up to half a pixel short, hence the 0.5.
    EXPECT_NEAR(tip.center().x() + 0.5, a.center().x(), 1.0);

    // The next control within 0.6 s of the last tip: at once.
    point(u"b"_s);
    // Both are checked because the tip of the first control may still be up with its old text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipText() == u"second 第二个"_s && tipShown(); }, 30'000));
    point(u"none"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tipShown(); }, 30'000)) << "leaving closes it; an empty text has none";
}

TEST_F(Tips, AClickClosesTheTipAndReachesTheControl)
{
    QQuickItem* button = findItem(*window, u"button"_s);
    point(u"button"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipShown(); }, 30'000));
    EXPECT_EQ(tipText(), u"keyboard tip"_s);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(10, 10)).toPoint());
    // Not waited for: the tip has to be gone by the time the click has been delivered.
    EXPECT_FALSE(tipShown());
    EXPECT_EQ(button->property("clicks").toInt(), 1);
}

TEST_F(Tips, TheKeyboardFocusShowsTheTipToo)
{
    // Plain Rectangles take no focus on Tab, so the first stop is the first button.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipShown(); }, 30'000));
    EXPECT_EQ(tipText(), u"keyboard tip"_s);
    // The key closes this tip; the next control's follows at once.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipShown() && tipText() == u"second button"_s; }, 30'000));
}

TEST_F(Tips, TheTipFollowsItsTextAndGoesWithItsControlOrWindow)
{
    QQuickItem* a = findItem(*window, u"a"_s);
    point(u"a"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipShown(); }, 30'000));
    const int oldWidth = tipWindow()->width();
    // false means that no tip is created if the item has none, so a missing one comes back null
    // and fails the next check.
    auto* tip = qobject_cast<QuickTip*>(qmlAttachedPropertiesObject<QuickTip>(a, false));
    ASSERT_TRUE(tip);
    tip->setText(u"一段更长的提示文字，长得多 a much longer tip text"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipText().startsWith(u"一段更长"_s); }, 30'000));
    EXPECT_GT(tipWindow()->width(), oldWidth);
    // 300 is the limit for the text; 18 is allowed for what surrounds it.
    EXPECT_LE(tipWindow()->width(), 300 + 18) << "wraps at 300";
    EXPECT_NEAR(tipWindow()->geometry().center().x() + 0.5, onScreen(u"a"_s).center().x(), 1.0) << "centred again";

    a->setVisible(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tipShown(); }, 30'000)) << "the control left the screen";
    a->setVisible(true);
    point(u"b"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipShown(); }, 30'000));
    // Becoming active, this window takes the use away from the first one, whose tip closes
    // although the pointer has not left the control.
    QQuickWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tipShown(); }, 30'000)) << "only the window in use shows tips";
}

TEST(QuickTipText, AnEmptyTextAttachesNoTip)
{
    // Declared before the tip that is given it, so it is destroyed after it.
    QObject item;
    QuickTip tip(&item);
    TipCenter::shared().hover(&tip);
    EXPECT_EQ(TipCenter::shared().current(), nullptr);
    // Setting a text does not by itself make the tip current; it takes another hover.
    tip.setText(u"x"_s);
    TipCenter::shared().hover(&tip);
    EXPECT_EQ(TipCenter::shared().current(), &tip);
    // The tip lives on the stack, so the shared centre has to let go of it before the test ends.
    TipCenter::shared().dismiss(&tip);
    EXPECT_EQ(TipCenter::shared().current(), nullptr);
}
