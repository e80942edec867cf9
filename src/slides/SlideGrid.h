#pragma once

#include "slides/SlideDetector.h"

#include <QImage>

#include <cstdint>
#include <optional>

// The detector's 128 x 72 grey grid of a frame. Each sample is the integer mean
// of every second row and column of its cell, read from the frame's luma: the
// plane of a decoded 4:2:0 video frame, or for a captured BGRA picture the luma
// the screen video's encoder gives it (BT.601, video range), so a live frame and
// the same frame decoded later make the same grid.
namespace SlideGrid {

// Nothing when the plane is smaller than 128 x 72.
std::optional<SlideDetector::Grid> fromLuma(const std::uint8_t* plane, int width, int height, qsizetype stride);
std::optional<SlideDetector::Grid> fromImage(const QImage& image);

// The video-range BT.601 luma of one pixel.
constexpr std::uint8_t luma(int r, int g, int b) { return std::uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }

}  // namespace SlideGrid
