#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// Decides, frame by frame, when the screen shows a new slide. It sees only a
// 128 x 72 grey grid of each frame with the frame's time; moving side areas
// (a camera picture, a chat column), plain screens and slides shown before
// yield nothing. A plain value: no files, no threads.
class SlideDetector {
public:
    static constexpr int gridWidth = 128;
    static constexpr int gridHeight = 72;
    static constexpr int blockSize = 8;
    static constexpr int blockCount = 144;  // 16 block columns x 9 block rows
    static constexpr int gridSize = gridWidth * gridHeight;

    using Grid = std::vector<std::uint8_t>;

    struct Event {
        double keep = 0;  // keep the current frame as a slide dated at this time
        bool operator==(const Event&) const = default;
    };

    int delta = 24;
    double stillAt = 0.01;
    double changeAt = 0.03;
    double settle = 1.8;
    double minGap = 3.0;
    int maxSlides = 500;
    std::optional<Grid> previous;
    std::vector<double> activity;
    std::vector<double> narrow;
    std::vector<double> changes;
    std::vector<bool> sideBlocks = std::vector<bool>(blockCount, false);
    std::optional<double> stillSince;
    std::vector<Grid> kept;
    std::optional<int> showing;
    double lastKeptTime = -std::numeric_limits<double>::infinity();

    std::optional<Event> step(const Grid& grid, double time);
    static bool isPlain(const Grid& grid);

    static constexpr int blockOf(int x, int y) { return (y / blockSize) * 16 + (x / blockSize); }

private:
    // Share of the samples under the mask (blocks calm up to `calm`, no side block) that changed.
    double difference(const Grid& a, const Grid& b, double calm) const;
};
