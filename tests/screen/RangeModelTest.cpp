/*
 * Drives RangeModel, the state behind the choice of what to record, without a window on screen. A
 * shot sets the source, its size and the preview picture; drags then edit a box in preview
 * coordinates, which region() converts to content coordinates. Starting passes a RangeChoice to
 * the finish callback and stores the region in Settings under a key made from the source's size.
 * The tests therefore open a TempHome before touching the model.
 */
#include "base/Settings.h"
#include "screen/RangeModel.h"
#include "support/Await.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ContentFilter windowFilter() { return {ContentFilter::Style::window, {{7, u"App"_s, u"Deck"_s}}, {}, {}}; }
ContentFilter displayFilter() { return {ContentFilter::Style::display, {}, {}, {1}}; }

RangeModel::Shot shot(QSizeF size, bool display = false, bool image = true)
{
    // Stays a null image when no picture is wanted, which is how the tests stand for a source
    // without a frame.
    QImage picture;
    if (image) {
        picture = QImage(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
    }
    return {display ? displayFilter() : windowFilter(), picture, size, display};
}

TEST(RangeModel, PreviewSizesAndRegionKeys)
{
    TempHome home;
    const struct {
        QSizeF size;
        QSize preview;
        const char* key;
    } cases[] = {
        {{1512, 982}, {770, 500}, "lastRegion.1512x982"},
        {{1920, 1080}, {820, 461}, "lastRegion.1920x1080"},
        {{400, 300}, {400, 300}, "lastRegion.400x300"},  // never enlarged
        {{400.7, 300.2}, {401, 300}, "lastRegion.400x300"},
        {{0, 300}, {640, 360}, "lastRegion.0x300"},
    };
    // The preview is fitted into 820 × 500. For 1512 × 982 the height decides: 500 / 982 gives a
    // width of 769.9, rounded to 770. For 1920 × 1080 the width decides: 820 / 1920 gives a height
    // of 461.25, so 461. The key drops fractions where the preview rounds them, so 400.7 becomes
    // 401 in one and 400 in the other. A zero width falls back to 640 × 360.
    for (const auto& c : cases) {
        RangeModel m(shot(c.size), ScreenRange::window);
        EXPECT_EQ(m.previewSize(), c.preview) << c.size.width();
        EXPECT_EQ(m.regionKey(), QString::fromLatin1(c.key));
    }
}

TEST(RangeModel, OpeningRangeAndTheRememberedRegion)
{
    TempHome home;
    Settings::standard().set(u"lastRegion.1512x982"_s, u"{{100, 50}, {800, 450}}"_s);
    const struct {
        const char* what;
        RangeModel::Shot shot;
        ScreenRange preferred;
        ScreenRange range;
        bool box;
    } cases[] = {
        {"window, custom remembered", shot({1512, 982}), ScreenRange::custom, ScreenRange::custom, true},
        {"display, window remembered", shot({1512, 982}, true), ScreenRange::window, ScreenRange::display, true},
        {"custom without a frame", shot({1512, 982}, false, false), ScreenRange::custom, ScreenRange::window, true},
        {"another size", shot({1000, 800}), ScreenRange::custom, ScreenRange::custom, false},
    };
    // A remembered box is loaded whichever range the model opens on, but only for a source of
    // exactly the stored size.
    for (const auto& c : cases) {
        RangeModel m(c.shot, c.preferred);
        EXPECT_EQ(m.range(), c.range) << c.what;
        EXPECT_EQ(m.box().has_value(), c.box) << c.what;
    }
    RangeModel m(shot({1512, 982}), ScreenRange::custom);
    // Preview points per content point, about 0.509, so the stored x of 100 sits near 50.9 in the
    // preview. region() has to undo this without drifting from the stored whole numbers.
    const double f = 770.0 / 1512;
    EXPECT_NEAR(m.box()->x(), 100 * f, 1e-9);
    EXPECT_NEAR(m.box()->width(), 800 * f, 1e-9);
    EXPECT_EQ(m.region(), QRect(100, 50, 800, 450));
    EXPECT_EQ(m.readout(), u"800 × 450"_s);

    Settings::standard().set(u"lastRegion.1512x982"_s, u"nonsense"_s);
    EXPECT_FALSE(RangeModel(shot({1512, 982}), ScreenRange::custom).box());
    // Well formed, but with a width of 0: treated like unreadable text, leaving no box.
    Settings::standard().set(u"lastRegion.1512x982"_s, u"{{1, 2}, {0, 5}}"_s);
    EXPECT_FALSE(RangeModel(shot({1512, 982}), ScreenRange::custom).box());
}

TEST(RangeModel, DrawingMovingAndResizingTheBox)
{
    TempHome home;
    // A 400 × 300 window: preview and content coincide.
    const struct {
        const char* what;
        std::optional<QRectF> before;
        QPointF start, end;
        std::optional<QRectF> after;
    } cases[] = {
        {"a new box", std::nullopt, {10, 10}, {210, 160}, QRectF(10, 10, 200, 150)},
        {"drawn backwards", std::nullopt, {210, 160}, {10, 10}, QRectF(10, 10, 200, 150)},
        {"past the edge", std::nullopt, {300, 200}, {900, -40}, QRectF(300, 0, 100, 200)},
        {"a click outside", QRectF(100, 100, 100, 100), {20, 20}, {20, 20}, QRectF(20, 20, 0, 0)},
        {"a click inside", QRectF(100, 100, 100, 100), {150, 150}, {150, 150}, QRectF(100, 100, 100, 100)},
        {"moved", QRectF(100, 100, 100, 100), {150, 150}, {170, 130}, QRectF(120, 80, 100, 100)},
        {"moved against an edge", QRectF(100, 100, 100, 100), {150, 150}, {600, 150}, QRectF(300, 100, 100, 100)},
        {"11 pt from a corner", QRectF(100, 100, 100, 100), {89, 100}, {50, 60}, QRectF(50, 60, 150, 140)},
        {"12 pt from a corner", QRectF(100, 100, 100, 100), {88, 100}, {50, 60}, QRectF(50, 60, 38, 40)},
    };
    for (const auto& c : cases) {
        RangeModel m(shot({400, 300}), ScreenRange::custom);
        m.setBox(c.before);
        // A drag begins with a call whose two points are equal, as on a press. The start point
        // decides what the drag does: near a corner it resizes, inside it moves, elsewhere it
        // draws a new box. Starting at x = 89 is 11 from the corner at 100, so the opposite corner
        // (200, 200) stays put and the box becomes 150 × 140. Starting at 88 draws a new one of 38
        // × 40.
        m.dragChanged(c.start, c.start);
        m.dragChanged(c.start, c.end);
        m.dragEnded();
        EXPECT_EQ(m.box(), c.after) << c.what;
    }
    RangeModel m(shot({400, 300}), ScreenRange::custom);
    m.dragChanged({20, 20}, {20, 20});
    m.dragEnded();
    // The click leaves a box of no size, which counts as none drawn and blocks starting.
    EXPECT_EQ(m.readout(), u"还没框"_s);
    EXPECT_FALSE(m.startEnabled());

    // With the window's own range, or without a frame, drags do nothing.
    RangeModel whole(shot({400, 300}), ScreenRange::window);
    whole.dragChanged({10, 10}, {200, 200});
    EXPECT_FALSE(whole.box());
    RangeModel blind(shot({400, 300}, false, false), ScreenRange::window);
    blind.chooseRange(ScreenRange::custom);
    blind.dragChanged({10, 10}, {200, 200});
    EXPECT_FALSE(blind.box());
}

TEST(RangeModel, StartingAnswersOnceAndRemembersTheRegion)
{
    TempHome home;
    RangeModel m(shot({400, 300}), ScreenRange::custom);
    std::vector<RangeChoice> answers;
    // The handler hands the choice back through answer(), which is where the model keeps it for
    // later reading.
    m.finish = [&](RangeChoice c) { answers.push_back(c); m.answer(c); };
    m.dragChanged({10, 20}, {10, 20});
    m.dragChanged({10, 20}, {210, 170});
    m.dragEnded();
    m.start();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (RangeChoice{true, windowFilter(), QRect(10, 20, 200, 150), ScreenRange::custom}));
    EXPECT_EQ(Settings::standard().string(u"lastRegion.400x300"_s), u"{{10, 20}, {200, 150}}"_s);
    // The next source of that size opens on the same region.
    EXPECT_EQ(RangeModel(shot({400, 300}), ScreenRange::custom).region(), QRect(10, 20, 200, 150));

    // A display source opens on the display range even though window is preferred, and its choice
    // carries no region.
    RangeModel whole(shot({1512, 982}, true), ScreenRange::window);
    whole.finish = [&](RangeChoice c) { whole.answer(c); };
    whole.start();
    whole.start();
    ASSERT_TRUE(whole.answer());
    EXPECT_EQ(*whole.answer(), (RangeChoice{true, displayFilter(), std::nullopt, ScreenRange::display}));
}

TEST(RangeModel, TheWholeScreenAfterAWindowIsPickedAgain)
{
    TempHome home;
    RangeModel m(shot({400, 300}), ScreenRange::window);
    int hidden = 0, shown = 0;
    m.hidePanel = [&] { ++hidden; };
    m.showPanel = [&] { ++shown; };
    std::optional<RangeModel::Shot> next;  // the second pick's answer
    // Reads next by reference when the coroutine runs, so the test can change the outcome between
    // two picks. An empty value stands for a cancelled pick.
    m.pickDisplay = [&]() -> QCoro::Task<std::optional<RangeModel::Shot>> { co_return next; };

    m.chooseRange(ScreenRange::display);  // cancelled: everything as before
    // The pick is a coroutine, so the test polls for the panel's return before looking at the
    // range.
    EXPECT_TRUE(waitUntil([&] { return shown == 1; }));
    EXPECT_EQ(m.range(), ScreenRange::window);
    EXPECT_FALSE(m.displayShot());

    next = shot({1920, 1080}, true);
    m.chooseRange(ScreenRange::display);
    EXPECT_TRUE(waitUntil([&] { return shown == 2; }));
    // The panel is hidden for both picks, the cancelled one included, and shown again after both.
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(m.range(), ScreenRange::display);
    // The new shot replaces the base, and the preview size follows it. The label for the window
    // stays on offer because the model was opened on one.
    EXPECT_EQ(m.base(), ScreenRange::display);
    EXPECT_EQ(m.previewSize(), QSize(820, 461));
    EXPECT_EQ(m.rangeLabels(), (QStringList{u"这个窗口"_s, u"整个屏幕"_s, u"自定义"_s}));
}

}  // namespace
