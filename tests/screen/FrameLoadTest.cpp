// How the screen video gives way under load: pure steps over a made-up clock.

#include "platform/screen/FrameLoad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Beats {
    FrameLoad load;
    double now = 0;
    std::vector<FrameLoad::Change> changes;

    // `seconds` of beats at the current rate, `skipShare` of the wanted frames skipped.
    void go(double seconds, double skipShare, bool changing = true)
    {
        double owed = 0;
        for (const double end = now + seconds; now < end;) {
            now += 1 / load.rate();
            owed += skipShare;
            const int skipped = owed >= 1 ? 1 : 0;
            owed -= skipped;
            if (auto c = load.step(now, changing && !skipped, skipped))
                changes.push_back(*c);
        }
    }
};

TEST(FrameLoad, SkipsLowerTheRateStepByStepAndCalmRaisesItAgain)
{
    Beats run;
    run.go(60, 0.1);  // a tenth skipped: kept at the full rate
    EXPECT_TRUE(run.changes.empty());
    run.go(1, 0);
    run.go(60, 0.5);
    ASSERT_EQ(run.changes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(run.changes[i].lower);
        EXPECT_GT(run.changes[i].skipped * 3, run.changes[i].wanted);
    }
    EXPECT_DOUBLE_EQ(run.changes[0].rate, 10);
    EXPECT_DOUBLE_EQ(run.changes[1].rate, 7.5);
    EXPECT_DOUBLE_EQ(run.changes[2].rate, 5);
    EXPECT_DOUBLE_EQ(run.load.lowestRate(), 5);

    run.changes.clear();
    run.go(19, 0);  // not yet calm for long enough
    EXPECT_TRUE(run.changes.empty());
    run.go(70, 0);
    ASSERT_EQ(run.changes.size(), 3u);
    EXPECT_FALSE(run.changes[0].lower);
    EXPECT_DOUBLE_EQ(run.changes[0].rate, 7.5);
    EXPECT_DOUBLE_EQ(run.changes[2].rate, 15);
    EXPECT_DOUBLE_EQ(run.load.lowestRate(), 5);
}

TEST(FrameLoad, AStillScreenOrAFewSkipsSayNothing)
{
    Beats run;
    run.go(60, 0, false);  // nothing changed: nothing taken
    EXPECT_TRUE(run.changes.empty());
    // One late beat in a still stretch: one skip of one wanted frame is no measure.
    run.load.step(run.now += 0.3, false, 1);
    run.go(10, 0, false);
    EXPECT_TRUE(run.changes.empty());
    EXPECT_DOUBLE_EQ(run.load.rate(), 15);
}

}  // namespace
