/*
 * Feeds MeetingDetector made-up scans with made-up times and checks which meeting, if any, each
 * step says is due. A meeting is a key of its app's desktop entry and its name, and the detector
 * carries what it knows of each key from one step to the next. The scans of a run therefore have
 * to come in order of time. The last test looks at the stored state directly.
 */
#include "meetings/MeetingDetector.h"

#include "support/Testing.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString zoom = MeetingDetector::key(u"/apps/Zoom.desktop"_s, u"Zoom"_s);
// The app part is the browser, not the meeting, so several meetings in one browser would share it.
const QString meet = MeetingDetector::key(u"/apps/firefox.desktop"_s, u"Google Meet"_s);

// One scan: when, what was seen, whether the recorder was busy, and what the step must give.
struct Scan {
    double now;
    QSet<QString> seen;
    bool busy = false;
    // Left out, it means that the step must give nothing.
    std::optional<QString> due = std::nullopt;
    // The apps that take input, as desktop entries and not as keys; nullopt passes no such set at
    // all.
    std::optional<QSet<QString>> apps = std::nullopt;
};

// Each run gets a fresh detector, so no run sees the keys another has handled.
void run(const char* name, const std::vector<Scan>& scans)
{
    SCOPED_TRACE(name);
    MeetingDetector detector;
    for (const Scan& s : scans) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(detector.step(s.seen, s.apps, s.busy, s.now), s.due);
    }
}

}  // namespace

TEST(MeetingDetectorTest, KeysAndTheirApps)
{
    EXPECT_EQ(zoom, u"/apps/Zoom.desktop\nZoom"_s);
    EXPECT_EQ(MeetingDetector::app(zoom), u"/apps/Zoom.desktop"_s);
    EXPECT_EQ(MeetingDetector::app(u"/apps/x.desktop"_s), u"/apps/x.desktop"_s);
    // The key is cut at its first newline; a string without one comes back whole.
    EXPECT_EQ(MeetingDetector::app(u"a\nb\nc"_s), u"a"_s);
}

TEST(MeetingDetectorTest, TimingRules)
{
    run("due after 3 s in sight, once",
        {{0, {zoom}}, {2, {zoom}}, {4, {zoom}, false, zoom}, {6, {zoom}}, {8, {zoom}}});
    // The run starts anew at 4 s, so at 6 s it is 2 s long, and at 8 s it is 4 s and due.
    run("a gap restarts the run",
        {{0, {zoom}}, {2, {}}, {4, {zoom}}, {6, {zoom}}, {8, {zoom}, false, zoom}});
    run("exactly 3 s is due", {{0, {zoom}}, {3, {zoom}, false, zoom}});
    // "/apps/Zoom…" sorts before "/apps/firefox…": the comparison is by code unit.
    run("two due together come one per step, the smaller first",
        {{0, {zoom, meet}}, {2, {zoom, meet}}, {4, {zoom, meet}, false, zoom}, {6, {zoom, meet}, false, meet},
         {8, {zoom, meet}}});
    // At 4 s the key has its 3 s but the recorder is busy. That uses up the offer, so the free
    // steps at 12 s and 30 s give nothing.
    run("a due key waits while the recorder is busy and is then handled",
        {{0, {zoom}}, {2, {zoom}, true}, {4, {zoom}, true}, {10, {zoom}, true}, {12, {zoom}}, {30, {zoom}}});
    // Last seen at 4 s, so at 66 s it has been away for 62 s and is forgotten. The new run from 67
    // s is due at 70 s.
    run("offered again after 60 s out of sight and 3 s back",
        {{0, {zoom}}, {4, {zoom}, false, zoom}, {6, {}}, {60, {}}, {66, {}}, {67, {zoom}}, {70, {zoom}, false, zoom}});
    // From 4 s to 63 s is 59 s, so the key is still handled when it comes back.
    run("59 s out of sight is not enough",
        {{0, {zoom}}, {4, {zoom}, false, zoom}, {6, {}}, {63, {zoom}}, {66, {zoom}}, {70, {zoom}}});
}

TEST(MeetingDetectorTest, AHandledMeetingStaysKnownWhileItsAppTakesInput)
{
    const QSet<QString> browser = {MeetingDetector::app(meet)};
    // At 130 s the key has been away for 126 s, well over the 60 s, and only its app in the set
    // keeps it from being offered again.
    run("the tab was switched: the key is gone, the app still takes input",
        {{0, {meet}, false, std::nullopt, browser},
         {4, {meet}, false, meet, browser},
         {6, {}, false, std::nullopt, browser},
         {130, {}, false, std::nullopt, browser},
         {132, {meet}, false, std::nullopt, browser},
         {140, {meet}, false, std::nullopt, browser}});
    run("without input from its app it is forgotten",
        {{0, {meet}}, {4, {meet}, false, meet}, {6, {}, false, std::nullopt, QSet<QString>{}},
         {128, {}, false, std::nullopt, QSet<QString>{}}, {130, {meet}, false, std::nullopt, QSet<QString>{}},
         {133, {meet}, false, meet, QSet<QString>{}}});
}

TEST(MeetingDetectorTest, AMeetingSeenWhileBusyIsHandledNotOffered)
{
    MeetingDetector detector;
    // Steps at 0, 2, 4 and so on up to 10 s, all busy, take the key past its 3 s.
    for (double t = 0; t <= 10; t += 2)
        EXPECT_EQ(detector.step({zoom}, std::nullopt, true, t), std::nullopt);
    EXPECT_TRUE(detector.handled().contains(zoom));
    EXPECT_EQ(detector.step({zoom}, std::nullopt, false, 12), std::nullopt);
    // The run still counts from its first sighting: neither being handled nor the end of the busy
    // time restarts it.
    EXPECT_EQ(detector.since().value(zoom), 0);
    EXPECT_EQ(detector.lastSeen().value(zoom), 12);
}
