/*
 * Counts the rows with a greedy left-to-right pass, then searches depth first through the
 * divisions into exactly that many. The search carries the widest row so far down each branch and
 * drops the branch once that width can no longer beat the best complete division.
 */
#include "ui/kit/RowBreaks.h"

#include <algorithm>
#include <limits>

namespace RowBreaks {

namespace {

double rowWidth(const std::vector<double>& widths, double spacing, size_t first, size_t last)
{
    double width = spacing * double(last - first);
    for (size_t i = first; i <= last; ++i)
        width += widths[i];
    return width;
}

struct Search {
    const std::vector<double>& widths;
    double spacing;
    double available;
    std::vector<int> path;
    std::vector<int> best;
    double bestCost = std::numeric_limits<double>::infinity();

    void from(size_t first, size_t rows, double widest)
    {
        const size_t n = widths.size();
        if (first == n) {
            // The 0.001 margin keeps rounding noise from replacing an equal division, so on a tie
            // the first one found stays: the one with the longer upper rows.
            if (rows == 0 && widest < bestCost - 0.001) {
                bestCost = widest;
                best = path;
            }
            return;
        }
        if (rows == 0 || widest >= bestCost - 0.001)
            return;  // this branch can no longer replace the best
        // Longest candidate first: it must leave one item for each later row.
        const size_t longest = n - first - (rows - 1);
        for (size_t count = longest; count >= 1; --count) {
            const size_t last = first + count - 1;
            const double width = rowWidth(widths, spacing, first, last);
            if (count > 1 && width > available)
                continue;
            path.push_back(int(count));
            from(last + 1, rows - 1, std::max(widest, width));
            path.pop_back();
        }
    }
};

}  // namespace

std::vector<int> rowSizes(const std::vector<double>& widths, double spacing, double available)
{
    if (widths.empty())
        return {};
    size_t rows = 1;
    double running = widths[0];
    for (size_t i = 1; i < widths.size(); ++i) {
        const double with = running + spacing + widths[i];
        if (with <= available) {
            running = with;
        } else {
            ++rows;
            running = widths[i];
        }
    }
    // Four items of 50 with spacing 10 and 170 available fill as 3 + 1, so two rows; the search
    // meets 3 + 1 at cost 170, then keeps 2 + 2 at 110.
    Search search{widths, spacing, available, {}, {}};
    search.from(0, rows, 0);
    return search.best;
}

}  // namespace RowBreaks
