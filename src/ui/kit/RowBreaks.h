#pragma once

#include <vector>

// How a wrapping row of items is divided among its rows: as few rows as a
// left-to-right fill makes, and among those divisions the one whose widest row
// is narrowest, so the rows come out even rather than full-then-short.
namespace RowBreaks {

// The number of items in each row from the top; empty for no items. A row
// fits when its width (items plus spacing between them) is at most
// `available`; a row of one item is always allowed.
std::vector<int> rowSizes(const std::vector<double>& widths, double spacing, double available);

}  // namespace RowBreaks
