/*
 * Checks where a small card goes, beside a meeting window or in the corner of a screen, with
 * windows and screens given as plain rectangles so that no display is needed.
 */
#include "meetings/CardPlace.h"

#include "support/Testing.h"

TEST(CardPlaceTest, BesideTheMeetingWindowInsideItsScreen)
{
    const QSize card(420, 52);
    // A 1280×800 primary screen with a 28 px panel on top, and a 1024×768 screen to its left.
    const QRect primary(0, 28, 1280, 772);
    const QRect left(-1024, 0, 1024, 768);
    struct Case {
        const char* name;
        QRect window;
        QList<QRect> frames;
        QPoint origin;
    };
    // The card sits 16 px in from the window's right edge and 64 px below its top: 900 - 420 - 16
    // = 464 and 100 + 64 = 164. It is then kept 8 px inside the screen. The window at y = -60
    // would give 4, so the panel's 28 + 8 = 36 wins.
    const Case cases[] = {
        {"inside the window's top right", {100, 100, 800, 600}, {primary, left}, {900 - 420 - 16, 164}},
        {"on the second screen to the left", {-900, 200, 700, 500}, {primary, left}, {-200 - 420 - 16, 264}},
        {"clamped 8 px inside the left screen", {-1024, 0, 300, 300}, {primary, left}, {-1024 + 8, 64}},
        {"a window at the very top stays below the panel", {600, -60, 600, 400}, {primary, left}, {1200 - 420 - 16, 36}},
        {"the right edge is kept 8 px inside", {900, 100, 600, 400}, {primary}, {1280 - 420 - 8, 164}},
        {"the bottom is kept 8 px inside", {100, 760, 800, 300}, {primary}, {900 - 420 - 16, 800 - 52 - 8}},
        {"outside every screen keeps the plain position", {3000, 3000, 800, 600}, {primary, left}, {3800 - 436, 3064}},
        {"no screens at all", {100, 100, 800, 600}, {}, {464, 164}},
        {"a card larger than the frame: right and top win", {0, 0, 300, 100}, {QRect(0, 0, 300, 50)}, {300 - 420 - 8, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardPlace::origin(c.window, card, c.frames), c.origin) << c.name;
}

TEST(CardPlaceTest, WithoutAWindowTheTopRightCorner)
{
    // Here the gap is 16 px from the right and 12 px from the top, so the panel gives 28 + 12 =
    // 40.
    EXPECT_EQ(CardPlace::corner(QRect(0, 28, 1280, 772), QSize(420, 52)), QPoint(1280 - 420 - 16, 40));
    EXPECT_EQ(CardPlace::corner(QRect(-1024, 0, 1024, 768), QSize(420, 52)), QPoint(-420 - 16, 12));
}
