// The spotlight: where the bubble goes, when a hint may show and when it is
// seen, and the host drawing it over a real view, with keys, clicks and
// controls that scroll away.
#include "OnboardingFixture.h"

#include "ui/kit/Theme.h"
#include "ui/onboarding/SpotlightCenter.h"
#include "ui/onboarding/SpotlightLayout.h"

#include <QQmlExtensionPlugin>
#include <QWindow>

// A QML module linked in statically registers its types through this macro; without it the page's
// `import Orlatch.Onboarding` further down would not resolve.
Q_IMPORT_QML_PLUGIN(Orlatch_OnboardingPlugin)

using namespace Qt::StringLiterals;
using namespace onboardingtest;

namespace {

// Works the layout arithmetic by hand for a 280 by 90 bubble in 800 by 600. Below, the bubble
// starts 12 under the hole: 100 + 40 + 12 = 152. It is centred on the anchor, 400 - 140 = 260, and
// the last number is the tail's distance from the bubble's left edge, 400 - 260 = 140.
TEST(SpotlightLayout, PlacesTheBubbleBesideTheHole)
{
    const QRectF bounds(0, 0, 800, 600);
    const QSizeF bubble(280, 90);
    struct Case {
        const char* what;
        QRectF hole;
        double anchorX;
        SpotlightLayout::Placement expected;
    };
    // In the second row 560 + 12 + 90 passes 600, so the bubble goes to 520 - 12 - 90 = 418. In
    // the third neither side has room, above would start at -62, and below wins at 552. At the
    // edges the origin is held to 12 and to 800 - 12 - 280 = 508, and the tail to 18 and to 280 -
    // 18 = 262, however far out the anchor lies.
    const Case cases[] = {
        {"room below: below, centred on the anchor", {300, 100, 200, 40}, 400, {{260, 152}, true, 140}},
        {"near the bottom: above", {300, 520, 200, 40}, 400, {{260, 418}, false, 140}},
        {"room neither way: below all the same", {300, 40, 200, 500}, 400, {{260, 552}, true, 140}},
        {"far left: 12 inside the edge, the tail kept from the corner", {0, 100, 20, 20}, 4, {{12, 132}, true, 18}},
        {"far right: 12 inside, the tail near the right end", {780, 100, 20, 20}, 795, {{508, 132}, true, 262}},
        {"halves round away from zero", {300, 100.5, 200, 40}, 400.5, {{261, 153}, true, 140}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpotlightLayout::place(c.hole, bubble, bounds, c.anchorX), c.expected) << c.what;
    // Narrower than the bubble and both margins: the right-hand margin holds.
    const auto narrow = SpotlightLayout::place({10, 10, 50, 20}, bubble, {0, 0, 250, 600}, 35);
    // This comes to -42, so a bubble too wide for its bounds sticks out on the left.
    EXPECT_EQ(narrow.origin.x(), 250 - 12 - 280);
    // The hole is the control grown by 8 at each side and by 6 above and below: 100 - 8 = 92, 100
    // - 6 = 94, 50 + 16 = 66 and 20 + 12 = 32.
    EXPECT_EQ(SpotlightLayout::hole({100, 100, 50, 20}), QRectF(92, 94, 66, 32));
    // With the flag set the anchor is 8 in from the control's right edge, 100 + 50 - 8 = 142;
    // without it, the middle, 125.
    EXPECT_EQ(SpotlightLayout::anchorX({100, 100, 50, 20}, true), 142);
    EXPECT_EQ(SpotlightLayout::anchorX({100, 100, 50, 20}, false), 125);
}

// Member order matters: `home` is built before Settings::standard() is first asked for here, and
// both stand before a test makes its center from `settings` and `recorder`. Each test makes its
// own SpotlightCenter, so what carries over from one center to the next is what the settings hold.
class SpotlightTest : public ::testing::Test {
protected:
    // Hints show only while the app is the active one: a window of its own, in front.
    void SetUp() override
    {
        // Marks the guide as over. With this flag false a hint stays pending, as the first case of
        // the waiting test shows.
        settings.set(u"welcomed"_s, true);
        front.resize(200, 100);
        front.show();
        front.requestActivate();
        // A failed assertion in SetUp keeps the test body from running, so no test goes on to wait
        // for a hint with an inactive app.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&front, 30'000));
    }

    Spot tips() const { return {SpotlightID::recordTips, u"点这里展开"_s, true}; }
    Spot video() const { return {SpotlightID::videoButton, u"视频在这里。\n点它"_s, false}; }

    TempHome home;
    Settings& settings = Settings::standard();
    PhaseRecorder recorder;
    QWindow front;
};

// Follows two hints through one center. The second request is parked in pending() while the first
// shows, and closing the first stores its seen flag. That change of the settings arrives later
// through the event loop and brings up the parked hint, which is why the test checks for nothing
// showing first and waits afterwards.
TEST_F(SpotlightTest, AHintWaitsForItsMomentAndIsSeenOnce)
{
    SpotlightCenter center(settings, &recorder);
    center.request(tips());
    EXPECT_EQ(center.activeID(), u"recordTips"_s);
    center.request(video());
    EXPECT_EQ(center.activeID(), u"recordTips"_s) << "one at a time";
    ASSERT_TRUE(center.pending());
    // Asking again for the hint on show must not overwrite the parked one, or the video hint would
    // be lost here.
    center.request(tips());
    EXPECT_EQ(center.pending()->id, SpotlightID::videoButton) << "the showing one is not asked for again";

    center.closeActive();
    EXPECT_TRUE(center.seen(SpotlightID::recordTips));
    EXPECT_FALSE(center.showing()) << "hiding does not show the waiting one by itself";
    ASSERT_TRUE(waitFor([&] { return center.activeID() == u"videoButton"_s; }))
        << "the seen flag's change is a trigger";

    // Withdrawing takes a hint down without storing its flag, so it can be asked for again;
    // closing it or calling done() is what uses it up.
    center.withdraw(SpotlightID::videoButton);
    EXPECT_FALSE(center.showing());
    EXPECT_FALSE(center.seen(SpotlightID::videoButton)) << "withdrawn is not seen";
    center.request(tips());
    EXPECT_FALSE(center.showing() || center.pending()) << "a seen hint is not asked for";

    // Done without anything showing still counts.
    center.done(SpotlightID::videoButton);
    center.request(video());
    EXPECT_FALSE(center.showing());
    // The flag is stored under "spotlight." and the hint's name. The default passed is false, so
    // the true has to come from the settings.
    EXPECT_TRUE(settings.boolValue(u"spotlight.videoButton"_s, false));
}

// Each case holds hints back in one way, asks for one, checks that it is parked rather than
// dropped, then lifts the hold and waits for it to appear. The recording case also writes an
// unrelated key once the recorder is idle, so that a settings change arrives when nothing stands
// in the way any more.
TEST_F(SpotlightTest, WaitsWhileTheGuideIsDueOrTheRecorderIsBusy)
{
    SpotlightCenter center(settings, &recorder);
    const struct {
        const char* what;
        std::function<void()> hold;
        std::function<void()> release;
    } cases[] = {
        {"before the guide ended", [&] { settings.set(u"welcomed"_s, false); }, [&] { settings.set(u"welcomed"_s, true); }},
        {"while the guide shows again", [&] { settings.set(u"welcomeAgain"_s, true); },
         [&] { settings.set(u"welcomeAgain"_s, false); }},
        {"while recording", [&] { recorder.setPhase(Recorder::Phase::recording); },
         [&] { recorder.setPhase(Recorder::Phase::idle); settings.set(u"other"_s, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one center and one settings object, so the seen flags are cleared before
        // each hold is set up.
        SpotlightCenter::resetAll();
        c.hold();
        center.request(tips());
        EXPECT_FALSE(center.showing());
        EXPECT_TRUE(center.pending());
        c.release();
        EXPECT_TRUE(waitFor([&] { return center.showing(); }));
        // Takes the hint down unseen, so the next case starts with nothing showing.
        center.withdraw(SpotlightID::recordTips);
    }
}

// The older keys have to be in the settings before the center is made, since its constructor is
// what carries them over: a true recordTipsSeen and a videoAutoShow of 2 both come out as seen.
TEST_F(SpotlightTest, MigrationAndResetKeepTheirFlags)
{
    settings.set(u"recordTipsSeen"_s, true);
    settings.set(u"videoAutoShow"_s, 2);
    SpotlightCenter first(settings, &recorder);
    EXPECT_TRUE(first.seen(SpotlightID::recordTips));
    EXPECT_TRUE(first.seen(SpotlightID::videoButton));

    // resetAll() is static, yet the existing center reports the hints as unseen right after it,
    // without being told.
    SpotlightCenter::resetAll();
    EXPECT_FALSE(first.seen(SpotlightID::recordTips));
    // The defaults given here, true and -1, differ from the values expected, so a key that was
    // merely removed would fail: the reset has to store false and 0.
    EXPECT_FALSE(settings.boolValue(u"recordTipsSeen"_s, true));
    EXPECT_EQ(settings.integerValue(u"videoAutoShow"_s, -1), 0);
    // Puts the old key back after the reset. Were the migration to run again for the second
    // center, this would bring the hint back as seen.
    settings.set(u"recordTipsSeen"_s, true);
    SpotlightCenter again(settings, &recorder);
    EXPECT_FALSE(again.seen(SpotlightID::recordTips)) << "the migration ran once";
}

// A page with one control far down a scrolling area, a key catcher and a text field, under the host.
const QByteArray hostPage = R"(
import QtQuick
import QtQuick.Controls
import Orlatch.Onboarding
Item {
    id: page
    property var center
    property int returns: 0
    property int dialogReturns: 0
    property int escapes: 0
    property int controlClicks: 0
    Item {
        objectName: "keys"
        focus: true
        Keys.onReturnPressed: page.returns++
        Keys.onEnterPressed: page.returns++
        Keys.onEscapePressed: page.escapes++
    }
    TextInput { objectName: "field"; x: 10; y: 10; width: 100; height: 20 }
    Flickable {
        objectName: "scroll"
        y: 40
        width: page.width
        height: page.height - 40
        contentHeight: 1500
        clip: true
        Rectangle {
            objectName: "control"
            x: 250; y: 1200; width: 100; height: 30
            Spotlight.anchor: "recordTips"
            MouseArea { anchors.fill: parent; onClicked: page.controlClicks++ }
        }
    }
    SpotlightHost { anchors.fill: parent; center: page.center }
    Popup {
        objectName: "dialog"
        focus: true
        width: 200; height: 100
        Item {
            objectName: "dialogKeys"
            focus: true
            Keys.onReturnPressed: page.dialogReturns++
        }
    }
}
)";

// In these tests the center is declared before the view, because the page holds a plain pointer to
// it; the view then goes first. The engine belongs to the fixture and outlives both.
class SpotlightHostTest : public SpotlightTest {
protected:
    // The control lies at 1200 in an area 560 high, so at the top of the scroll it is out of sight
    // and a scroll to 1000 brings it in. The frames let the host see the new place before the test
    // looks.
    void scrollTo(ViewWindow& view, double y)
    {
        view.item(u"scroll"_s)->setProperty("contentY", y);
        view.frames();
    }
    QQmlEngine engine;
};

// A hint can be showing for the center while the host draws nothing, because its control is
// scrolled away or deleted. In that state the host must let the close keys through and leave the
// hint unseen, otherwise the user would lose both a key press and a hint that was not on the
// screen.
TEST_F(SpotlightHostTest, AHintOffScreenOrGoneLeavesTheKeysToTheUser)
{
    const struct {
        const char* what;
        std::function<void(ViewWindow&)> away;
    } cases[] = {
        {"below the fold", [](ViewWindow&) {}},
        {"gone", [](ViewWindow& view) { delete view.item(u"control"_s, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpotlightCenter::resetAll();
        SpotlightCenter center(settings, &recorder);
        ViewWindow view(engine, hostPage, {{u"center"_s, QVariant::fromValue<QObject*>(&center)}}, {800, 600});
        c.away(view);
        center.request(tips());
        ASSERT_TRUE(center.showing());
        view.frames();
        EXPECT_FALSE(view.item(u"spotlight.layer"_s)) << "nothing drawn";

        view.key(Qt::Key_Escape);
        view.key(Qt::Key_Return);
        view.key(Qt::Key_Enter);
        EXPECT_EQ(view.root()->property("escapes").toInt(), 1);
        // The page counts Return and Enter in one property, so the two presses make 2.
        EXPECT_EQ(view.root()->property("returns").toInt(), 2);
        EXPECT_TRUE(center.showing());
        EXPECT_FALSE(center.seen(SpotlightID::recordTips));
    }
}

// The opposite of the test before: once drawn, the hint takes Escape from the page. It still gives
// way to a text field and to an open dialog, so focus is moved through both before the key that
// closes it.
TEST_F(SpotlightHostTest, ADrawnHintTakesTheCloseKeysOnceItsControlIsOnScreen)
{
    SpotlightCenter center(settings, &recorder);
    ViewWindow view(engine, hostPage, {{u"center"_s, QVariant::fromValue<QObject*>(&center)}}, {800, 600});
    center.request(tips());
    view.frames();
    EXPECT_FALSE(view.item(u"spotlight.layer"_s));
    scrollTo(view, 1000);
    ASSERT_TRUE(waitFor([&] { return view.item(u"spotlight.layer"_s) != nullptr; }));

    // In a text field the keys are the field's.
    view.item(u"field"_s)->forceActiveFocus();
    view.key(Qt::Key_Return);
    EXPECT_TRUE(center.showing());
    // In a dialog or a menu over the page they are the dialog's.
    QObject* dialog = view.root()->findChild<QObject*>(u"dialog"_s);
    ASSERT_TRUE(dialog);
    // A Popup is not an item in the visual tree, so it is found as a plain child object and opened
    // by the name of its method.
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(waitFor([&] { return view.item(u"dialogKeys"_s) && view.item(u"dialogKeys"_s)->hasActiveFocus(); }));
    view.key(Qt::Key_Return);
    EXPECT_EQ(view.root()->property("dialogReturns").toInt(), 1);
    EXPECT_TRUE(center.showing());
    QMetaObject::invokeMethod(dialog, "close");
    // The text field was given the focus earlier, so the key catcher is focused explicitly;
    // otherwise Escape would not test whether the page behind is kept from seeing it.
    view.item(u"keys"_s)->forceActiveFocus();
    view.key(Qt::Key_Escape);
    EXPECT_EQ(view.root()->property("escapes").toInt(), 0) << "taken by the drawn hint";
    EXPECT_FALSE(center.showing());
    EXPECT_TRUE(center.seen(SpotlightID::recordTips));
}

// The desktop asks for no animations: the hint is there at once, and gone at once.
TEST_F(SpotlightHostTest, WithoutAnimationsTheHintComesAndGoesAtOnce)
{
    // The theme is one object shared by the whole program, so the last line turns the setting back
    // for the tests that follow.
    Theme::instance()->setReduceMotion(true);
    SpotlightCenter center(settings, &recorder);
    ViewWindow view(engine, hostPage, {{u"center"_s, QVariant::fromValue<QObject*>(&center)}}, {800, 600});
    center.request(tips());
    scrollTo(view, 1000);
    ASSERT_TRUE(waitFor([&] { return view.item(u"spotlight.layer"_s) != nullptr; }));
    EXPECT_EQ(view.item(u"spotlight.layer"_s)->opacity(), 1.0) << "no fade in";
    view.key(Qt::Key_Escape);
    EXPECT_FALSE(center.showing());
    // Checked straight after the key with no waiting, unlike the test below, which gives the layer
    // time to go.
    EXPECT_EQ(view.item(u"spotlight.layer"_s), nullptr) << "no fade out";
    Theme::instance()->setReduceMotion(false);
}

// The inner block stands for one run of the app: leaving it destroys the view and the center, so
// the second half can know about the hint only from stored settings.
TEST_F(SpotlightHostTest, TheRingLetsTheControlBeClickedAndTheDimClosesTheHintForGood)
{
    {
        SpotlightCenter center(settings, &recorder);
        ViewWindow view(engine, hostPage, {{u"center"_s, QVariant::fromValue<QObject*>(&center)}}, {800, 600});
        scrollTo(view, 1000);
        center.request(tips());
        ASSERT_TRUE(waitFor([&] { return view.item(u"spotlight.layer"_s) != nullptr; }));
        QQuickItem* control = view.item(u"control"_s);
        QQuickItem* ring = view.await(u"spotlight.ring"_s);
        // Both rectangles are taken to scene coordinates, since the control sits inside the
        // scrolled content and the ring inside the host. The margins are those of
        // SpotlightLayout::hole: a control of 100 by 30 gets a ring of 116 by 42.
        const QRectF controlRect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        const QRectF ringRect = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        EXPECT_EQ(ringRect, controlRect.adjusted(-8, -6, 8, 6)) << "ringed with room around it";
        QQuickItem* bubble = view.await(u"spotlight.bubble"_s);
        EXPECT_GE(bubble->y(), ringRect.bottom()) << "room below: the bubble is below";
        EXPECT_EQ(view.await(u"spotlight.text"_s)->property("text").toString(), u"点这里展开"_s);

        view.click(control);
        EXPECT_EQ(view.root()->property("controlClicks").toInt(), 1) << "the ring passes clicks through";
        EXPECT_TRUE(center.showing());
        // The control spans 250 to 350 across, the ring 242 to 358, so a click at 20 lands on the
        // dim beside them.
        view.clickAt({20, 300});
        EXPECT_FALSE(center.showing());
        EXPECT_TRUE(waitFor([&] { return !view.item(u"spotlight.layer"_s); }));
        EXPECT_TRUE(center.seen(SpotlightID::recordTips));
    }
    // The next start of the app: the same settings, read afresh.
    Settings again(Settings::standardPath());
    // This center reads through a second Settings object on the same path, so the seen flag must
    // have reached storage, not just the first object.
    SpotlightCenter center(again, &recorder);
    center.request(tips());
    EXPECT_FALSE(center.showing() || center.pending()) << "seen once is seen for good";
}

}  // namespace
