/*
 * Checks the two halves of noticing that a recorded window can't be seen. WindowCover judges a
 * single window list by the share of sample points that windows in front cover, and HiddenTracker
 * turns a series of such yes-or-no answers with their times into events and time spans. The
 * tracker is stateful, so its calls must be read in order.
 */
#include "screen/HiddenTracker.h"
#include "screen/WindowCover.h"

#include <gtest/gtest.h>

using WindowCover::Window;

TEST(WindowCover, HiddenOrNot)
{
    const QRectF target(100, 100, 400, 300);
    // The list runs from front to back: a cover counts when it comes before the watched window,
    // here id 7.
    const Window watched{7, target, 0, 1};
    const struct {
        const char* what;
        std::vector<Window> windows;
        bool hidden;
    } cases[] = {
        {"not in the list", {{1, target, 0, 1}}, true},
        {"no list at all", {}, true},
        {"alone", {watched}, false},
        {"covered whole", {{1, target, 0, 1}, watched}, true},
        {"a fortieth shows", {{1, QRectF(110, 100, 390, 300), 0, 1}, watched}, false},
        {"covered from behind", {watched, {1, QRectF(0, 0, 2000, 2000), 0, 1}}, false},
        {"cover on another layer", {{1, target, 3, 1}, watched}, false},
        {"cover at alpha 0.05", {{1, target, 0, 0.05}, watched}, false},
        {"cover at alpha 0.06", {{1, target, 0, 0.06}, watched}, true},
        {"covered by two halves", {{1, QRectF(100, 100, 200, 300), 0, 1}, {2, QRectF(300, 100, 200, 300), 0, 1}, watched},
         true},
        {"zero width", {{1, target, 0, 1}, {7, QRectF(100, 100, 0, 300), 0, 1}}, false},
    };
    // In the "fortieth" case the cover spans 390 of 400 units, so 1/40 shows and the window counts
    // as visible.
    for (const auto& c : cases)
        EXPECT_EQ(WindowCover::isHidden(7, c.windows), c.hidden) << c.what;
}

TEST(WindowCover, SamplePointsOnEdges)
{
    // A 40 × 40 target has its sample points at x.5: a rectangle whose left edge passes through
    // the first column's points takes them; one whose right edge does leaves them.
    const QRectF target(0, 0, 40, 40);
    EXPECT_DOUBLE_EQ(WindowCover::coveredFraction(target, {QRectF(0.5, 0, 1, 40)}), 1.0 / 40);
    EXPECT_DOUBLE_EQ(WindowCover::coveredFraction(target, {QRectF(-1, 0, 1.5, 40)}), 0);
    EXPECT_DOUBLE_EQ(WindowCover::coveredFraction(target, {QRectF(0, 0.5, 40, 1)}), 1.0 / 40);
    EXPECT_DOUBLE_EQ(WindowCover::coveredFraction(target, {QRectF(0, -1, 40, 1.5)}), 0);
    // An empty target yields 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(WindowCover::coveredFraction(QRectF(0, 0, 10, 0), {target}), 0);
}

TEST(HiddenTracker, EventsAndSpans)
{
    using E = HiddenTracker::Event;
    HiddenTracker t;
    EXPECT_EQ(t.update(true, 10), std::nullopt);
    EXPECT_EQ(t.update(true, 11), std::nullopt);
    // Reported on the third answer, 2 s after the first, yet the span below starts at 10, when the
    // hiding began.
    EXPECT_EQ(t.update(true, 12), E::hidden);
    EXPECT_EQ(t.update(true, 13), std::nullopt);
    EXPECT_EQ(t.update(false, 20), E::visible);
    EXPECT_EQ(t.spans(), (std::vector<TimeSpan>{{10, 20}}));

    // A hiding that ends before it was reported leaves no span.
    EXPECT_EQ(t.update(true, 21), std::nullopt);
    EXPECT_EQ(t.update(false, 22), std::nullopt);
    EXPECT_EQ(t.spans().size(), 1u);

    t.update(true, 25);
    EXPECT_EQ(t.update(true, 27), E::hidden);
    // Finishing closes the span still open since 25.
    EXPECT_EQ(t.finish(30), (std::vector<TimeSpan>{{10, 20}, {25, 30}}));
    EXPECT_EQ(t.finish(31), (std::vector<TimeSpan>{{10, 20}, {25, 30}}));  // nothing more is added
}
