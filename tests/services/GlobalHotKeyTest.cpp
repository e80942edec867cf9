/*
 * Checks that global hot keys are registered, pressed, refused and released against a running X
 * server, with xdotool sending the key presses. The server and the grabber are started once for
 * the whole suite and shared by its tests. A combination stays taken as long as the object from
 * GlobalHotKey::make lives, so each test has to let go of its keys before the next one needs them.
 * A second HotKeyGrabber on the same display plays another program.
 */
#include "services/GlobalHotKey.h"

#include "platform/hotkeys/HotKeySuite.h"

#include <QtCore/qtestsupport_core.h>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

class GlobalHotKeyTest : public ::testing::Test, protected HotKeySuite {
protected:
    static void SetUpTestSuite() { startHotKeys(); }
    static void TearDownTestSuite() { stopHotKeys(); }
    // Checked before each test, since without a server or a working grabber the failures that
    // follow would say nothing about hot keys.
    void SetUp() override { ASSERT_TRUE(server->isRunning() && grabber->isAvailable()); }
};

}  // namespace

TEST_F(GlobalHotKeyTest, TheDefaultCombinationsArePressedThroughTheDesktop)
{
    int record = 0, mark = 0;
    const auto r = GlobalHotKey::make(*grabber, HotKeyCombo::defaultRecord, [&] { ++record; });
    const auto m = GlobalHotKey::make(*grabber, HotKeyCombo::defaultMark, [&] { ++mark; });
    ASSERT_TRUE(r && m);
    EXPECT_EQ(m->hotKeyID(), r->hotKeyID() + 1);

    // Command is the Super key here.
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+super+m"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mark == 1; }, 10'000));
    // Both keys are registered, so a count of 0 shows that the press reached only its own handler.
    EXPECT_EQ(record, 0);
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+super+r"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return record == 1; }, 10'000));
    EXPECT_EQ(mark, 1);
}

TEST_F(GlobalHotKeyTest, ARefusedRegistrationSaysWhyAndStillUsesAnIdentifier)
{
    HotKeyGrabber other(server->display());
    // This is Ctrl+Alt+Super+P, the same combination as defaultPause. The result is kept in a
    // variable so that it lasts until the end of the test.
    const auto held = other.grab(HotKeyChord{u"P"_s, true, true, false, true}, [] {});

    const auto before = GlobalHotKey::make(*grabber, HotKeyCombo{0, HotKeyCombo::control}, [] {});
    ASSERT_TRUE(before);
    // Starts with a reason that neither call below should give, so the checks show that make has
    // written it.
    GlobalHotKey::Refusal why = GlobalHotKey::Refusal::unavailable;
    EXPECT_EQ(GlobalHotKey::make(*grabber, HotKeyCombo::defaultPause, [] {}, &why), nullptr);
    EXPECT_EQ(why, GlobalHotKey::Refusal::taken);
    EXPECT_EQ(GlobalHotKey::make(*grabber, HotKeyCombo{123, HotKeyCombo::control}, [] {}, &why), nullptr);
    EXPECT_EQ(why, GlobalHotKey::Refusal::unsupportedKey);
    const auto after = GlobalHotKey::make(*grabber, HotKeyCombo{11, HotKeyCombo::control}, [] {});
    ASSERT_TRUE(after);
    // Both refused calls used up an identifier: if before had 5, the refusals took 6 and 7, and
    // after gets 8.
    EXPECT_EQ(after->hotKeyID(), before->hotKeyID() + 3);
}

TEST_F(GlobalHotKeyTest, ReleasingAHotKeyGivesTheCombinationBack)
{
    auto key = GlobalHotKey::make(*grabber, HotKeyCombo{2, HotKeyCombo::control | HotKeyCombo::option}, [] {});
    ASSERT_TRUE(key);
    HotKeyGrabber other(server->display());
    const HotKeyChord same{u"D"_s, true, true, false, false};
    // Key code 2 is D, so this is the combination held by key, and a second grabber cannot have it
    // until key is reset.
    EXPECT_THROW(other.grab(same, [] {}), HotKeyGrabError);
    key.reset();
    EXPECT_NO_THROW(other.grab(same, [] {}));
}

TEST_F(GlobalHotKeyTest, AChangedCombinationIsRegisteredAnew)
{
    int presses = 0;
    const HotKeyCombo before{17, HotKeyCombo::control | HotKeyCombo::option};  // Ctrl+Alt+T
    const HotKeyCombo after{16, HotKeyCombo::control | HotKeyCombo::option};   // Ctrl+Alt+Y
    auto key = GlobalHotKey::make(*grabber, before, [&] { ++presses; });
    ASSERT_TRUE(key);
    // The old registration goes first, then the new one is made.
    key.reset();
    key = GlobalHotKey::make(*grabber, after, [&] { ++presses; });
    ASSERT_TRUE(key);
    EXPECT_EQ(key->combo(), after);

    HotKeyGrabber other(server->display());
    EXPECT_NO_THROW(other.grab(HotKeyChord{u"T"_s, true, true, false, false}, [] {}));  // the old one is free
    // Both registrations count into presses, so exactly 1 means that the new combination fired
    // once.
    ASSERT_TRUE(server->xdotool({u"key"_s, u"ctrl+alt+y"_s}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 10'000));
}

TEST(GlobalHotKeyWithoutX11, ReportsItselfUnavailable)
{
    // An empty display name gives a grabber without an X server. Constructing it does not throw;
    // the refusal comes only from make.
    HotKeyGrabber none(QByteArray{});
    GlobalHotKey::Refusal why = GlobalHotKey::Refusal::taken;
    EXPECT_EQ(GlobalHotKey::make(none, HotKeyCombo::defaultRecord, [] {}, &why), nullptr);
    EXPECT_EQ(why, GlobalHotKey::Refusal::unavailable);
    EXPECT_FALSE(GlobalHotKey::refusalText(why).isEmpty());
}
