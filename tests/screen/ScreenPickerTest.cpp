/*
 * Checks what the screen picker offers and how a pick ends, against private X servers with a
 * window manager. The first test hands window and monitor lists straight to candidates(); the
 * second goes through pick(), with a presenter that answers from a timer in place of a user. That
 * presenter is shared by all pickers, so the test swaps it between picks and clears it at the end.
 */
#include "ScreenFixture.h"
#include "TestWindow.h"
#include "screen/ScreenPicker.h"
#include "support/Await.h"
#include "support/ScopedEnv.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ScreenPicker, OffersOtherAppsWindowsAndTheScreensButNotOurs)
{
    VirtualDisplay x;
    ASSERT_TRUE(x.isRunning());
    PaintedWindow theirs(x.display(), u"Their slides"_s, QRect(50, 50, 200, 120), 4242);
    // Only the process id marks this window as ours; it is the same id that candidates() is given
    // below.
    PaintedWindow ours(x.display(), u"Orlatch"_s, QRect(300, 200, 200, 120), qint64(::getpid()));
    ASSERT_TRUE(waitUntil([&] {
        const auto list = WindowList(x.display()).windows();
        return list && list->size() == 2 && list->at(0).onScreen && list->at(1).onScreen;
    }));
    // Two windows and one screen go in; ours drops out, which leaves two, windows before screens.
    const auto offered = ScreenPicker::candidates(WindowList(x.display()).windows(), X11Screen::monitors(x.display()),
                                                  qint64(::getpid()));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].filter, (ContentFilter{ContentFilter::Style::window,
                                                {{theirs.id(), u"TestApp"_s, u"Their slides"_s}}, {}, {}}));
    EXPECT_EQ(offered[0].label, u"TestApp — Their slides"_s);
    EXPECT_EQ(offered[1].filter.style, ContentFilter::Style::display);
    EXPECT_EQ(offered[1].rect, QRect(0, 0, 640, 480));

    // A window manager that keeps no list: only the screens.
    EXPECT_EQ(ScreenPicker::candidates(std::nullopt, X11Screen::monitors(x.display()), 1).size(), 1u);
}

TEST(ScreenPicker, TheFirstAnswerCountsAndCancelGivesNone)
{
    VirtualDisplay x;
    ASSERT_TRUE(x.isRunning());
    // pick() is given no display, so the environment has to name this server.
    ScopedEnv display("DISPLAY", x.display());
    PaintedWindow theirs(x.display(), u"Deck"_s, QRect(50, 50, 200, 120), 4242);
    // Listed and on screen: the window manager has taken it.
    ASSERT_TRUE(waitUntil([&] {
        const auto list = WindowList(x.display()).windows().value_or(QList<WindowInfo>{});
        return list.size() == 1 && list.front().onScreen;
    }));

    int shown = 0;
    ScreenPicker::presenter() = [&](ScreenPicker* picker) {
        // Counts the first presenter's calls: still 1 at the end, as the second pick goes to the
        // other one.
        ++shown;
        // The user clicks the window, then (too late) the screen.
        QTimer::singleShot(10, picker, [picker] {
            picker->chooseWindow(0);
            picker->chooseDisplay(0);
        });
    };
    ScreenPicker picker;
    // The answer comes 10 ms later from the event loop, which await() has to keep running.
    const auto picked = await(picker.pick(false));
    ASSERT_TRUE(picked);
    ASSERT_EQ(picked->style, ContentFilter::Style::window);
    EXPECT_EQ(picked->windows.front().id, theirs.id());

    // cancel() is static and needs no picker: it ends the pick under way.
    ScreenPicker::presenter() = [](ScreenPicker*) { QTimer::singleShot(10, [] { ScreenPicker::cancel(); }); };
    ScreenPicker again;
    EXPECT_EQ(await(again.pick(true)), std::nullopt);
    // The argument of pick() can still be read after the cancel.
    EXPECT_TRUE(again.startOnDisplay());
    // The first presenter held a reference to `shown`, so none may stay set beyond this test.
    ScreenPicker::presenter() = nullptr;
    EXPECT_EQ(shown, 1);
}

}  // namespace
