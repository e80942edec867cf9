/*
 * Checks the sums behind a page column's width and top inset, then that a real window applies the
 * width. In the window an outer item writes its size to the attached ContentSize, and a PageColumn
 * further down takes its available width from there, stacks its children and centres them. The
 * children get their widths some time after loading, so the test waits for a width before it
 * compares positions.
 */
#include "KitQml.h"
#include "ui/kit/PageColumn.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

TEST(PageColumnWidth, GrowsFromBaseToBaseTimesGrowBetween1000And1800)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Growth is linear between the two limits: 1400 is halfway from 1000 to 1800, so 640 + 0.5 *
    // (832 - 640) = 736. Anything below 1000, negative or NaN gives the base.
    const struct { double base, grow, available, width; } cases[] = {
        {640, 1.3, 0, 640},   {640, 1.3, 800, 640},   {640, 1.3, 1000, 640}, {640, 1.3, 1400, 736},
        {640, 1.3, 1800, 832}, {640, 1.3, 2600, 832}, {760, 1.2, 1400, 836},  {760, 1.2, 1800, 912},
        {760, 1.2, -50, 760}, {760, 1.2, nan, 760},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PageColumn::width(c.base, c.grow, c.available), c.width, 1e-9) << c.base << " at " << c.available;
}

TEST(PageColumnTopInset, RisesFrom800ToItsCapOf80)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each 100 above 800 adds 15: 900 gives 15 and 1000 gives 30. 1400 would give 90 and is held
    // at 80.
    const struct { double height, inset; } cases[] = {
        {0, 0}, {700, 0}, {800, 0}, {900, 15}, {1000, 30}, {1400, 80}, {3000, 80}, {-1, 0}, {nan, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PageColumn::topInset(c.height), c.inset, 1e-9) << c.height;
}

// The page area writes its size once; a page column deep below reads it and centres its column.
TEST(PageColumnLayout, CentresItsColumnForThePageAreaAbove)
{
    QQmlEngine engine;
    auto window = kitWindow(engine, R"(
Window {
    width: 1400; height: 700
    Item {
        objectName: "area"
        anchors.fill: parent
        ContentSize.width: width
        ContentSize.height: height
        Item {
            anchors.fill: parent
            PageColumn {
                objectName: "column"
                width: parent.width
                base: 640; grow: 1.3
                Rectangle { objectName: "first"; implicitHeight: 40 }
                Rectangle { objectName: "second"; height: 25 }
            }
        }
    }
    PageColumn { objectName: "orphan"; width: 1400; base: 640; grow: 1.3; Item { objectName: "orphanChild"; height: 10 } }
})");
    ASSERT_TRUE(window);
    auto* column = qobject_cast<PageColumn*>(findItem(*window, u"column"_s));
    ASSERT_TRUE(column);
    QQuickItem* first = findItem(*window, u"first"_s);
    QQuickItem* second = findItem(*window, u"second"_s);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->width() > 0; }, 30'000));
    EXPECT_DOUBLE_EQ(column->available(), 1400);
    EXPECT_DOUBLE_EQ(first->width(), 736);
    EXPECT_DOUBLE_EQ(first->x(), (1400 - 736) / 2.0);
    EXPECT_DOUBLE_EQ(second->y(), 40);
    // 40 + 25, with no spacing: the first child counts by its implicit height, the second by its
    // set height.
    EXPECT_DOUBLE_EQ(column->implicitHeight(), 65);

    // Where no one writes the page area's size, the column is its base.
    QQuickItem* orphanChild = findItem(*window, u"orphanChild"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return orphanChild->width() > 0; }, 30'000));
    EXPECT_DOUBLE_EQ(orphanChild->width(), 640);

    // A wider area widens the column; a page narrower than its column keeps the page's width.
    window->setWidth(1800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(first->width() - 832) < 1e-9; }, 30'000));
    // The area is still 1800 wide and asks for 832, but the column itself now has only 500, so its
    // children take 500 and start at 0.
    column->setWidth(500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->width() == 500; }, 30'000));
    EXPECT_DOUBLE_EQ(first->x(), 0);
}
