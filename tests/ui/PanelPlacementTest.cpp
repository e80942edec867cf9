/*
 * Checks PanelPlacement::topLeft against a table of screens, trays and panel sizes, comparing the
 * returned corner with one worked out by hand for each row.
 */
#include "ui/main/PanelPlacement.h"

#include "support/Testing.h"

// GoogleTest finds this overload by argument lookup, so a failed comparison shows coordinates
// instead of raw bytes.
static void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }

// A 1280×800 screen whose tray, 28 pixels high, the window manager keeps out of
// the available area; the panel is 260×120.
TEST(PanelPlacement, StaysAgainstTheIconAndOnTheScreen)
{
    const QRect belowTopTray(0, 28, 1280, 772);
    const QRect aboveBottomTray(0, 0, 1280, 772);
    const QSize panel(260, 120);
    // Far from every icon, so a row with an icon fails if the pointer is used in its place.
    const QPoint pointer(640, 400);
    struct Case {
        const char* name;
        std::optional<QRect> icon;
        QPoint cursor;
        QSize panel;
        QRect available;
        QPoint expected;
    };
    // At the top right the panel hangs below the icon at y 28, and x is 1280 - 260 = 1020. With a
    // bottom tray, y is 772 - 120 = 652. On the second screen the right edge is 1280 + 1920 =
    // 3200, giving x 2940. The oversized panel fits neither way, so the available area's top left
    // corner wins.
    const Case cases[] = {
        {"tray at the top left", QRect(0, 0, 28, 28), pointer, panel, belowTopTray, {0, 28}},
        {"tray at the top right", QRect(1252, 0, 28, 28), pointer, panel, belowTopTray, {1020, 28}},
        {"tray at the bottom right", QRect(1252, 772, 28, 28), pointer, panel, aboveBottomTray, {1020, 652}},
        {"tray at the bottom left", QRect(0, 772, 28, 28), pointer, panel, aboveBottomTray, {0, 652}},
        {"no icon geometry: at the pointer", std::nullopt, {300, 200}, panel, belowTopTray, {300, 200}},
        {"no icon geometry, pointer in a bottom right tray", std::nullopt, {1270, 790}, panel, aboveBottomTray,
         {1020, 652}},
        {"a second screen to the right, tray at its bottom right", QRect(3172, 1052, 28, 28), pointer, panel,
         QRect(1280, 0, 1920, 1052), {2940, 932}},
        {"a panel larger than the screen", QRect(1252, 0, 28, 28), pointer, {1400, 900}, belowTopTray, {0, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelPlacement::topLeft(c.icon, c.cursor, c.panel, c.available), c.expected);
    }
}
