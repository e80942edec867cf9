/*
 * Decides from a run of small grey grids when a new slide has appeared. Each step updates how
 * restless every block is and which blocks look like a side column, then compares the grid with
 * the previous one and with the slides kept so far, leaving those blocks out. A grid becomes a
 * slide only after it has stayed still, is not plain and matches no kept slide. Grids must come in
 * time order, since the decay and the waiting times build on the step before.
 */
#include "slides/SlideDetector.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Block index of every grid sample, made once.
const std::array<std::uint8_t, SlideDetector::gridSize>& sampleBlocks()
{
    static const auto blocks = [] {
        std::array<std::uint8_t, SlideDetector::gridSize> out{};
        for (int y = 0; y < SlideDetector::gridHeight; ++y)
            for (int x = 0; x < SlideDetector::gridWidth; ++x)
                out[size_t(y * SlideDetector::gridWidth + x)] = std::uint8_t(SlideDetector::blockOf(x, y));
        return out;
    }();
    return blocks;
}

}  // namespace

double SlideDetector::difference(const Grid& a, const Grid& b, double calm) const
{
    const auto& blocks = sampleBlocks();
    std::array<bool, blockCount> masked{};
    // A lower limit leaves out more blocks: step() uses 0.6 to judge stillness and a stricter 0.45
    // to compare slides.
    for (int k = 0; k < blockCount; ++k)
        masked[size_t(k)] = activity[size_t(k)] <= calm && !sideBlocks[size_t(k)];
    int m = 0;
    int d = 0;
    for (int i = 0; i < gridSize; ++i) {
        if (!masked[blocks[size_t(i)]])
            continue;
        ++m;
        if (std::abs(int(a[size_t(i)]) - int(b[size_t(i)])) > delta)
            ++d;
    }
    // With every block masked there is nothing to compare, and the grids count as equal.
    return m == 0 ? 0.0 : double(d) / double(m);
}

std::optional<SlideDetector::Event> SlideDetector::step(const Grid& grid, double time)
{
    if (grid.size() != size_t(gridSize))
        return std::nullopt;
    if (activity.empty()) {
        activity.assign(blockCount, 0.0);
        narrow.assign(blockCount, 0.0);
        changes.assign(blockCount, 0.0);
    }
    // The first grid only sets the starting point; there is nothing yet to compare it with.
    if (!previous) {
        stillSince = time;
        previous = grid;
        return std::nullopt;
    }

    const auto& blocks = sampleBlocks();
    std::array<int, blockCount> counts{};
    for (int i = 0; i < gridSize; ++i)
        if (std::abs(int(grid[size_t(i)]) - int((*previous)[size_t(i)])) > delta)
            ++counts[blocks[size_t(i)]];
    std::array<bool, blockCount> changed{};
    int n = 0;
    int lowColumn = 16;
    int highColumn = -1;
    for (int k = 0; k < blockCount; ++k) {
        // One changed sample in a block is taken as noise; it takes two.
        changed[size_t(k)] = counts[size_t(k)] > 1;
        if (changed[size_t(k)]) {
            ++n;
            lowColumn = std::min(lowColumn, k % 16);
            highColumn = std::max(highColumn, k % 16);
        }
    }
    // A flip of a quarter of the screen or more is a new slide, not local motion: it only decays.
    for (int k = 0; k < blockCount; ++k) {
        const double add = n <= 36 && changed[size_t(k)] ? 0.3 : 0.0;
        // Changes in a row give 0.3, 0.585 and 0.856, so a block drops out of slide comparison at
        // the second and out of the stillness test at the third. Once quiet, it needs seven steps
        // to fall from 0.856 to below 0.6.
        activity[size_t(k)] = std::min(1.0, activity[size_t(k)] * 0.95 + add);
    }
    if (n > 0) {
        // Columns 11 to 15 make a band of five and count as narrow; columns 10 to 15 do not.
        const bool inBand = highColumn - lowColumn + 1 <= 5;
        for (int k = 0; k < blockCount; ++k) {
            if (!changed[size_t(k)])
                continue;
            changes[size_t(k)] += 1;
            if (inBand)
                narrow[size_t(k)] += 1;
        }
    }
    std::vector<bool> sides(blockCount, false);
    int sideCount = 0;
    for (int k = 0; k < blockCount; ++k) {
        narrow[size_t(k)] *= 0.995;
        changes[size_t(k)] *= 0.995;
        // From zero, five narrow changes in a row reach only 4.93 after decay, so the sixth marks
        // the block. The 80% share keeps out blocks that mostly change along with the wider
        // screen.
        sides[size_t(k)] = narrow[size_t(k)] >= 5 && narrow[size_t(k)] >= 0.8 * changes[size_t(k)];
        sideCount += sides[size_t(k)] ? 1 : 0;
    }
    // Masking more than half the screen would leave too little to compare, so no block is marked
    // in this step; the counters carry on.
    if (sideCount > 72)
        sides.assign(blockCount, false);
    sideBlocks = std::move(sides);

    if (difference(grid, *previous, 0.6) > stillAt) {
        stillSince = time;
        previous = grid;
        return std::nullopt;
    }

    const double since = stillSince.value_or(time);
    // The stillness clock keeps running through a plain grid, so content that fades in too gently
    // to count as motion does not wait again.
    if (time - since < settle || isPlain(grid)) {
        previous = grid;
        return std::nullopt;
    }
    const auto sameSlide = [&](const Grid& keptGrid) { return difference(grid, keptGrid, 0.45) < changeAt; };
    if (showing && sameSlide(kept[size_t(*showing)])) {
        previous = grid;
        return std::nullopt;
    }
    // Going back to an earlier slide only moves the current position and reports no event, so it
    // is not kept twice.
    for (int i = int(kept.size()) - 1; i >= 0; --i) {
        if (sameSlide(kept[size_t(i)])) {
            showing = i;
            previous = grid;
            return std::nullopt;
        }
    }
    if (int(kept.size()) < maxSlides && time - lastKeptTime >= minGap) {
        kept.push_back(grid);
        showing = int(kept.size()) - 1;
        lastKeptTime = time;
        stillSince = time;
        previous = grid;
        // Reports when the picture became still, not the later moment at which it had been still
        // for long enough.
        return Event{since};
    }
    // stillSince stays: once the gap has passed, a still frame is kept with the older time.
    previous = grid;
    return std::nullopt;
}

bool SlideDetector::isPlain(const Grid& grid)
{
    if (grid.empty())
        return true;
    std::array<int, 16> bands{};
    for (const std::uint8_t v : grid)
        ++bands[v / 16];
    int main = 0;
    for (int b = 1; b < 16; ++b)
        if (bands[size_t(b)] > bands[size_t(main)])
            main = b;
    int outside = 0;
    for (int b = 0; b < 16; ++b)
        if (std::abs(b - main) >= 2)
            outside += bands[size_t(b)];
    // Plain means under 0.5% of the samples lie two or more brightness bands from the commonest
    // one: of 1000 samples, 4 outside are plain and 5 are not. The neighbouring bands are let off,
    // so a soft gradient or noise does not count as content.
    return outside < int(grid.size()) / 200;
}
