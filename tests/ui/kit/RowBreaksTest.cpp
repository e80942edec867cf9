#include "ui/kit/RowBreaks.h"

#include "support/Testing.h"

#include <limits>
#include <vector>

TEST(RowBreaks, KeepsTheGreedyRowCountAndEvensTheRows)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::vector<double> widths;
        double spacing, available;
        std::vector<int> rows;
    } cases[] = {
        {{}, 10, 200, {}},
        {{500}, 10, 200, {1}},                           // wider than a row: alone
        {{40, 40, 40}, 10, 200, {3}},                    // all fit in one row
        {{40, 40, 40}, 10, inf, {3}},                    // no width limit
        {{300, 20, 20}, 10, 200, {1, 2}},
        {{50, 50, 50, 50, 50}, 10, 200, {3, 2}},         // a tie keeps the first found
        {{80, 30, 30, 30, 30}, 10, 200, {2, 3}},         // not the greedy 4, 1
        {{60, 60, 60, 60, 60, 60, 60}, 8, 200, {3, 3, 1}},
        {{100, 100}, 0, 200, {2}},                       // exactly the width fits
        {{250, 250, 250}, 10, 200, {1, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowBreaks::rowSizes(c.widths, c.spacing, c.available), c.rows)
            << c.widths.size() << " items in " << c.available;
}

// A division found later that is narrower by no more than 0.001 does not replace the first.
TEST(RowBreaks, ANarrowerDivisionWithinATolerableMarginKeepsTheFirst)
{
    // 3, 2 has a widest row of 170; 2, 3 has 170 - 0.0005.
    const std::vector<double> widths{50, 50, 50, 49.9995, 50};
    EXPECT_EQ(RowBreaks::rowSizes(widths, 10, 200), (std::vector<int>{3, 2}));
    // Narrower by more than the margin, the later division wins.
    const std::vector<double> clearer{50, 50, 50, 49.99, 49.99};
    EXPECT_EQ(RowBreaks::rowSizes(clearer, 10, 200), (std::vector<int>{2, 3}));
}
