// The mark-note panel: what it hands over on each way of closing, its timer,
// and the keys of its view.

#include "ui/record/live/MarkPanel.h"

#include "core/L10n.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include "support/Testing.h"
#include "ui/kit/KeyboardWalk.h"
#include "ui/kit/KitQml.h"

using namespace Qt::StringLiterals;

namespace {

// Return and Escape are sent as keys; for the timer the test presses nothing and lets the close
// delay run out.
enum class Close { ret, escape, timer };

// One call of the panel's callback. The defaulted comparison lets a test compare whole vectors, so
// a missing, extra or misordered call fails as well as a wrong note.
struct Saved {
    QString note;
    MarkKind kind;
    bool operator==(const Saved&) const = default;
};

class MarkPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.setEngine(&engine);
        // Short, so that the timer cases end quickly; the countdown limits further down (250 and
        // 300 ms) are measured against it.
        panel.setCloseDelay(400);
    }
    // Returns with the note field holding the keyboard, since keys sent earlier could miss it. The
    // time is in seconds.
    void open(double time = 65)
    {
        panel.show(time, [this](const QString& note, MarkKind kind) { saved.push_back({note, kind}); });
        ASSERT_TRUE(panel.isOpen());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.window(), 30'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field() && field()->hasActiveFocus(); }, 30'000));
    }
    // Looked up afresh on each call, and null while there is no window or item, so that open() can
    // poll it.
    QQuickItem* field() { return panel.window() ? findItem(*panel.window(), u"markPanel.note"_s) : nullptr; }
    // Latin-1 text only: toLatin1() gives 0 for any other character.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(panel.window(), c.toLatin1());
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(panel.window(), k, mods); }

    // Declared before the panel and so destroyed after it, as the panel is given its address.
    QQmlEngine engine;
    MarkPanel panel;
    std::vector<Saved> saved;
};

}  // namespace

TEST_F(MarkPanelTest, EachWayOfClosingHandsOverWhatItShould)
{
    const struct {
        const char* name;
        QString typed;
        int kindKey;  // Ctrl+n, 0 for none
        Close close;
        // Empty where the callback must not be called at all, which differs from one call with an
        // empty note.
        std::vector<Saved> expected;
    } cases[] = {
        {"Return, untouched", {}, 0, Close::ret, {{QString(), MarkKind::key}}},
        {"Return with a note and 金句", u"quote"_s, 2, Close::ret, {{u"quote"_s, MarkKind::quote}}},
        {"Escape after typing", u"gone"_s, 3, Close::escape, {}},
        {"timer, untouched", {}, 0, Close::timer, {}},
        {"timer, blanks", u"  "_s, 0, Close::timer, {{u"  "_s, MarkKind::key}}},
        {"timer, only a kind", {}, 4, Close::timer, {{QString(), MarkKind::question}}},
    };
    // One panel serves every case, so a note or kind left over from the case before would show up
    // in the next.
    for (const auto& c : cases) {
        saved.clear();
        open();
        if (!c.typed.isEmpty())
            type(c.typed);
        // Digit key codes are consecutive: 2 gives Qt::Key_2, which chooses the quote.
        if (c.kindKey)
            key(Qt::Key(Qt::Key_0 + c.kindKey), Qt::ControlModifier);
        // Checked after the shortcut too: Ctrl+2 must leave "quote" as it was, without a digit
        // added.
        EXPECT_EQ(panel.box().value(), c.typed) << c.name;
        switch (c.close) {
        case Close::ret: key(Qt::Key_Return); break;
        case Close::escape: key(Qt::Key_Escape); break;
        case Close::timer: break;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isOpen(); }, 30'000)) << c.name;
        EXPECT_EQ(saved, c.expected) << c.name;
    }
}

TEST_F(MarkPanelTest, ANewMarkSavesTheOpenNoteAndTypingKeepsThePanelOpen)
{
    open(65);
    EXPECT_EQ(panel.clock(), u"01:05"_s);
    EXPECT_EQ(findItem(*panel.window(), u"markPanel.time"_s)->property("text").toString(), u"01:05"_s);
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(panel.box().kind(), MarkKind::quote);

    // Every keystroke starts the 20 s (here 400 ms) again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.closesInMs() >= 0 && panel.closesInMs() < 250; }, 30'000));
    type(u"a"_s);
    // Less than 250 ms were left before the key, so more than 300 can only come from a fresh start
    // at 400.
    EXPECT_GT(panel.closesInMs(), 300);
    EXPECT_TRUE(panel.isOpen());

    // Shown again without closing first: the open note must reach its callback before this call
    // returns, as the next line checks without waiting. 3725 s is 1 h, 2 min and 5 s.
    panel.show(3725, [this](const QString& note, MarkKind kind) { saved.push_back({note, kind}); });
    EXPECT_EQ(saved, (std::vector<Saved>{{u"a"_s, MarkKind::quote}}));
    EXPECT_EQ(panel.clock(), u"1:02:05"_s);
    EXPECT_TRUE(panel.box().value().isEmpty());
    EXPECT_EQ(panel.box().kind(), MarkKind::key);
    // Closing with false hands nothing over, so the count stays at one.
    panel.close(false);
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(MarkPanelTest, ThePanelFloatsFramelessAboveEveryWindow)
{
    open();
    const Qt::WindowFlags flags = panel.window()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel.window()->size(), QSize(400, 84));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Measured from the available area, which leaves out the space the desktop reserves for
        // its own bars.
        EXPECT_EQ(panel.window()->y(), screen->availableGeometry().top() + 24);
    }
    key(Qt::Key_Escape);
}

// Every kind stands inside the card in either language: the card grows for longer words.
TEST_F(MarkPanelTest, EveryKindFitsOnTheCardInEitherLanguage)
{
    for (const bool english : {false, true}) {
        L10n::useInterfaceLanguage(english);
        open();
        QQuickWindow& window = *panel.window();
        QQuickItem* last = findItem(window, u"markPanel.kind.3"_s);
        ASSERT_TRUE(last);
        ASSERT_TRUE(QTest::qWaitFor([&] { return last->width() > 0; }));
        // The last kind's right edge in window coordinates; in a 400 wide window it may reach 388
        // at most.
        const double right = last->mapToItem(window.contentItem(), QPointF(last->width(), 0)).x();
        EXPECT_LE(right, window.width() - 12) << (english ? "en" : "zh");
        if (!english) {
            EXPECT_EQ(window.width(), 400) << "the card's own width where the words fit";
        }
        key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isOpen(); }));
    }
    // The language is set through a static call and outlasts this test, so it is put back for the
    // next ones.
    L10n::useInterfaceLanguage(false);
}

// Without a pointer: Tab goes round the note field and the four kinds, each
// named and showing that it has the keys; Space on a kind chooses it.
TEST_F(MarkPanelTest, TheKeyboardAloneReachesAndWorksEveryControl)
{
    // The 400 ms of SetUp could run out during the walk through the controls.
    panel.setCloseDelay(60000);
    open();
    QQuickWindow& window = *panel.window();
    const std::vector<TabStop> stops = walkTabChain(window);
    EXPECT_EQ(faultyStops(stops), QStringList());
    ASSERT_EQ(stops.size(), 5u) << stopNames(stops).join(u" | "_s).toStdString();
    // Item names count from 0 and shortcuts from 1: kind.1 is the one Ctrl+2 chooses.
    const QString quote = findItem(window, u"markPanel.kind.1"_s)->findChild<QQuickItem*>(u"markPanel.kind.press"_s)->property("name").toString();
    // Looks before it presses, so a control that already has the keyboard is found without a Tab.
    // Ten tries go twice round the five stops.
    const auto tabTo = [&](const QString& name) {
        for (int i = 0; i < 10; ++i) {
            QQuickItem* at = window.activeFocusItem();
            QAccessibleInterface* a = at ? QAccessible::queryAccessibleInterface(at) : nullptr;
            if (a && a->text(QAccessible::Name) == name)
                return true;
            key(Qt::Key_Tab);
        }
        return false;
    };
    ASSERT_TRUE(tabTo(quote));
    key(Qt::Key_Space);
    EXPECT_EQ(panel.box().kind(), MarkKind::quote);
    ASSERT_TRUE(tabTo(u"写一句备注，或者不管它"_s));
    type(u"x"_s);
    key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isOpen(); }, 30'000));
    // The note is "x" alone: the Space that chose the kind did not end up in the text.
    EXPECT_EQ(saved, (std::vector<Saved>{{u"x"_s, MarkKind::quote}}));
}

// When the recording ends the app's panel goes at once, handing over the note typed so far.
TEST(MarkPanelService, ClosingForTheStopSavesWhatWasTyped)
{
    QQmlEngine engine;
    MarkPanel::shared().setEngine(&engine);
    MarkPanelService service;
    std::vector<Saved> saved;
    service.showMarkPanel(65, [&](const QString& note, MarkKind kind) { saved.push_back({note, kind}); });
    ASSERT_TRUE(MarkPanel::shared().isOpen());
    // Set directly rather than typed, so the test need not wait for the window or its focus.
    MarkPanel::shared().setNote(u"budget"_s);
    service.closeMarkPanel();
    EXPECT_FALSE(MarkPanel::shared().isOpen());
    EXPECT_EQ(saved, (std::vector<Saved>{{u"budget"_s, MarkKind::key}}));
    service.closeMarkPanel();  // nothing open: nothing more
    EXPECT_EQ(saved.size(), 1u);
    // The shared panel outlives this test's engine, so it must let go of it before the engine is
    // destroyed.
    MarkPanel::shared().setEngine(nullptr);
}
