/*
 * Runs the key grabber against a private X server, with xdotool playing the user's keyboard. Tests
 * built on the fixture share one server for the suite but make their own grabbers, so a grab held
 * in one test is gone before the next. A grab lasts as long as the handle it returned, and its
 * callback runs while a wait turns the event loop. Refusals arrive as an exception whose kind is
 * compared.
 */
#include "platform/hotkeys/HotKeyGrabber.h"

#include "XServer.h"

#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

class HotKeyGrabberTest : public ::testing::Test {
protected:
    // Starting X is slow, so one server serves the suite. No test may leave a lock key switched
    // on, or later ones would start in that state.
    static void SetUpTestSuite() { server = new XServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // The server's constructor reports a failed start without throwing, so this check is what
    // keeps a test body from running with no display.
    void SetUp() override { ASSERT_TRUE(server->isRunning()); }

    static XServer* server;
};

XServer* HotKeyGrabberTest::server = nullptr;

// The flags follow the field order of HotKeyChord: control, alt, shift, super. chord(u"F5"_s,
// false, true) is therefore Alt+F5.
HotKeyChord chord(const QString& key, bool control, bool alt, bool shift = false, bool super = false)
{
    return HotKeyChord{key, control, alt, shift, super};
}

// Returns why a grab was refused. If it succeeds instead, the handle is dropped at once and the
// test is marked failed.
HotKeyGrabError::Kind refusal(HotKeyGrabber& grabber, const HotKeyChord& c)
{
    try {
        grabber.grab(c, [] {});
    } catch (const HotKeyGrabError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "the grab was not refused";
    // Only there to return something: the failure added above already fails the test, even where
    // unknownKey is the expected kind.
    return HotKeyGrabError::Kind::unknownKey;
}

}  // namespace

TEST_F(HotKeyGrabberTest, APressAnywhereReachesItsOwnGrabOnly)
{
    HotKeyGrabber grabber(server->display());
    ASSERT_TRUE(grabber.isAvailable());
    int record = 0, mark = 0;
    // The handles must be kept in variables, as a dropped one ends its grab. Declared after the
    // counters, they go before the counters their callbacks write to.
    const auto r = grabber.grab(chord(u"R"_s, true, true), [&] { ++record; });
    const auto m = grabber.grab(chord(u"M"_s, true, true), [&] { ++mark; });

    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+r"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return record == 1; }, 30'000));
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+m"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mark == 1; }, 30'000));
    // Still one after the second combination, so Ctrl+Alt+M did not also run the callback for R.
    EXPECT_EQ(record, 1);
}

TEST_F(HotKeyGrabberTest, LockKeysDoNotSwallowTheCombination)
{
    HotKeyGrabber grabber(server->display());
    int presses = 0;
    const auto g = grabber.grab(chord(u"P"_s, true, true), [&] { ++presses; });

    // Num Lock and Caps Lock are toggles: each pair of presses leaves the state as it was.
    ASSERT_TRUE(server->xdotool({u"key"_s, u"Caps_Lock"_s}));
    // X counts lock keys as modifiers when it matches a grab. The three presses meet Caps Lock
    // alone, then Caps and Num Lock, then Num Lock alone.
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+p"_s}));
    ASSERT_TRUE(server->xdotool({u"key"_s, u"Num_Lock"_s}));
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+p"_s}));
    ASSERT_TRUE(server->xdotool({u"key"_s, u"Caps_Lock"_s}));
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+p"_s}));
    ASSERT_TRUE(server->xdotool({u"key"_s, u"Num_Lock"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 3; }, 30'000)) << presses;
}

TEST_F(HotKeyGrabberTest, SuperShiftAndFunctionKeys)
{
    HotKeyGrabber grabber(server->display());
    int super = 0, function = 0;
    const auto a = grabber.grab(chord(u"Space"_s, true, false, true, true), [&] { ++super; });
    const auto b = grabber.grab(chord(u"F5"_s, false, true), [&] { ++function; });

    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+shift+super+space"_s}));
    ASSERT_TRUE(server->xdotool({u"key"_s, u"alt+F5"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return super == 1 && function == 1; }, 30'000));
}

TEST_F(HotKeyGrabberTest, ACombinationHeldElsewhereIsRefusedAtOnce)
{
    HotKeyGrabber other(server->display());
    HotKeyGrabber grabber(server->display());
    auto held = other.grab(chord(u"K"_s, true, true), [] {});

    // The refusal comes from a second grabber on the same display, each standing for a separate
    // program.
    EXPECT_EQ(refusal(grabber, chord(u"K"_s, true, true)), HotKeyGrabError::Kind::taken);
    // The refusal left nothing behind: once the other side lets go, the grab succeeds
    // and the other side's presses no longer count.
    int presses = 0;
    held.reset();
    // Nothing waits between the reset and this grab, so the release has to be in force by the time
    // reset returns.
    const auto mine = grabber.grab(chord(u"K"_s, true, true), [&] { ++presses; });
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+k"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 30'000));
}

TEST_F(HotKeyGrabberTest, TheSameCombinationTwiceInOneAppIsRefused)
{
    HotKeyGrabber grabber(server->display());
    const auto first = grabber.grab(chord(u"J"_s, true, true), [] {});
    // X turns down a grab only when another client holds the combination, so asking twice over one
    // connection would not be refused by the server itself.
    EXPECT_EQ(refusal(grabber, chord(u"J"_s, true, true)), HotKeyGrabError::Kind::taken);
}

TEST_F(HotKeyGrabberTest, GivingAGrabBackFreesItForOthers)
{
    HotKeyGrabber grabber(server->display());
    HotKeyGrabber other(server->display());
    auto g = grabber.grab(chord(u"L"_s, true, true), [] {});
    // Shows that the combination really was held, so the success below is owed to the reset.
    EXPECT_EQ(refusal(other, chord(u"L"_s, true, true)), HotKeyGrabError::Kind::taken);
    g.reset();
    EXPECT_NO_THROW(other.grab(chord(u"L"_s, true, true), [] {}));
}

TEST_F(HotKeyGrabberTest, KeysOutsideTheTableAreRefused)
{
    HotKeyGrabber grabber(server->display());
    // The modifiers are the same valid pair each time, so only the key can be at fault. Names are
    // matched exactly: F5 is accepted elsewhere but F01 is not, and letters must be capitals.
    for (const QString& key : {u"Left"_s, u"F13"_s, u"F01"_s, u"a"_s, u""_s})
        EXPECT_EQ(refusal(grabber, chord(key, true, true)), HotKeyGrabError::Kind::unknownKey) << key.toStdString();
}

// Uses no fixture, so it needs no X server. Constructing a grabber without a display does not
// throw; the trouble shows in isAvailable and in the kind of the refused grab.
TEST(HotKeyGrabberWithoutX11, ReportsItselfUnavailable)
{
    HotKeyGrabber none(QByteArray{});
    EXPECT_FALSE(none.isAvailable());
    EXPECT_EQ(refusal(none, chord(u"R"_s, true, true)), HotKeyGrabError::Kind::unavailable);

    // A display that nobody serves is no better.
    HotKeyGrabber gone(":9999");
    EXPECT_FALSE(gone.isAvailable());
    EXPECT_EQ(refusal(gone, chord(u"R"_s, true, true)), HotKeyGrabError::Kind::unavailable);
}
