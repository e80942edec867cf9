/*
 * Drives CaptionHover through enter, leave and reset against a real clock: leaving hides only
 * after a delay, while coming back or resetting cancels that hide.
 */
#include "captions/CaptionHover.h"

#include "support/Await.h"
#include "support/Testing.h"

#include <QElapsedTimer>

TEST(CaptionHoverTest, LeavingHidesAfterTheDelayUnlessThePointerComesBack)
{
    CaptionHover hover;
    EXPECT_FALSE(hover.inside());
    hover.enter();
    EXPECT_TRUE(hover.inside());

    QElapsedTimer clock;
    clock.start();
    hover.leave();
    EXPECT_TRUE(hover.inside());
    ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= 600; }));
    hover.enter();  // back within 1.2 s
    // 1.5 s after the first leave its delay has run out, so still being inside proves that enter
    // cancelled it.
    ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= 1500; }));
    EXPECT_TRUE(hover.inside());

    clock.restart();
    hover.leave();
    ASSERT_TRUE(waitUntil([&] { return !hover.inside(); }, std::chrono::seconds(3)));
    // The 20 ms of slack allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), CaptionHover::leaveDelayMs - 20);
}

TEST(CaptionHoverTest, ResetHidesAtOnceAndCancelsThePendingHide)
{
    CaptionHover hover;
    hover.enter();
    hover.leave();
    hover.reset();
    EXPECT_FALSE(hover.inside());
    EXPECT_FALSE(hover.leaving());
    hover.enter();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= 1400; }));
    EXPECT_TRUE(hover.inside());
}
