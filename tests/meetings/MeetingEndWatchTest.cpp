/*
 * Steps MeetingEndWatch through made-up times and app states and checks the event and the seconds
 * left after each step. The watch does nothing until the app has taken input once. After that, 10
 * s of quiet or the app's quitting starts a 15 s countdown, which ends in a stop unless input or
 * sound comes back.
 */
#include "meetings/MeetingEndWatch.h"

#include "support/Testing.h"

#include <vector>

namespace {

using Event = MeetingEndWatch::Event;

// One step of the watch: the time, the app's state, and what must come out.
struct Step {
    double now;
    // Whether the app takes input, plays sound and is still running.
    bool mic, sound, running;
    std::optional<Event> event;
    std::optional<int> left;
};

constexpr bool T = true, F = false;
const std::optional<Event> none;
const std::optional<int> noLeft;

// The watch is taken by value, so a run can go on from a prepared state without changing the
// caller's watch.
void run(const char* name, const std::vector<Step>& steps, MeetingEndWatch watch = {})
{
    SCOPED_TRACE(name);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(watch.step(s.mic, s.sound, s.running, s.now), s.event);
        // Asked after the step, so the step that gives stop already shows no seconds left.
        EXPECT_EQ(watch.secondsLeft(s.now), s.left);
    }
}

}  // namespace

TEST(MeetingEndWatchTest, CountdownRules)
{
    run("an app that never takes input gives nothing, even when it quits",
        {{0, F, T, T, none, noLeft}, {20, F, F, T, none, noLeft}, {40, F, F, F, none, noLeft},
         {80, F, F, F, none, noLeft}});
    // The quiet counts from 100 s, the first step without input or sound. The seconds are rounded
    // up: at 124.2 s there are 0.8 s left, shown as 1. After the stop the watch is done, and input
    // at 200 s starts nothing.
    run("quiet from 100 s: ending at 110 s, stop at 125 s",
        {{90, T, T, T, none, noLeft},
         {100, F, F, T, none, noLeft},
         {109, F, F, T, none, noLeft},
         {110, F, F, T, Event::ending, 15},
         {111, F, F, T, none, 14},
         {124.2, F, F, T, none, 1},
         {125, F, F, T, Event::stop, noLeft},
         {126, F, F, T, none, noLeft},
         {200, T, T, T, none, noLeft}});
    // No 10 s of quiet are needed here: the countdown runs from 1 s to 16 s.
    run("quitting starts the countdown at once",
        {{0, T, F, T, none, noLeft}, {1, F, F, F, Event::ending, 15}, {15, F, F, F, none, 1},
         {16, F, F, F, Event::stop, noLeft}});
    // The sound at 45 s ends the countdown, and the next quiet counts in full from 46 s, so 55 s
    // is too early and 56 s is right.
    run("sound alone keeps the meeting going; input or sound again resumes",
        {{0, T, F, T, none, noLeft},
         {5, F, T, T, none, noLeft},
         {30, F, T, T, none, noLeft},
         {31, F, F, T, none, noLeft},
         {41, F, F, T, Event::ending, 15},
         {45, F, T, T, Event::resumed, noLeft},
         {46, F, F, T, none, noLeft},
         {55, F, F, T, none, noLeft},
         {56, F, F, T, Event::ending, 15}});
    run("sound from an app that has quit is no meeting",
        {{0, T, T, T, none, noLeft}, {1, F, T, F, Event::ending, 15}});
    // The countdown ends at 16 s, so 1.5 s are left at 14.5 s, shown as 2.
    run("the seconds left never go below 0",
        {{0, T, F, T, none, noLeft}, {1, F, F, F, Event::ending, 15}, {14.5, F, F, F, none, 2}});
}

TEST(MeetingEndWatchTest, SwitchedOffDuringTheCountdownStaysSilent)
{
    MeetingEndWatch watch;
    // Input once arms the watch; without this step the quitting below would give nothing.
    watch.step(true, false, true, 0);
    ASSERT_EQ(watch.step(false, false, false, 1), Event::ending);
    watch.switchOff();
    EXPECT_EQ(watch.secondsLeft(1), std::nullopt);
    // Switching off drops the countdown but does not undo the arming.
    EXPECT_TRUE(watch.armed());
    run("after switchOff()",
        {{2, F, F, F, none, noLeft}, {20, F, F, F, none, noLeft}, {30, T, T, T, none, noLeft},
         {50, F, F, F, none, noLeft}},
        watch);
}
