#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

// Finding the dark bands around a video's real picture (a recorded window that
// changed shape half-way): pure functions over small grey frames.
namespace BlackBars {

// The content rectangle of one grey frame (one byte a pixel, rows top first, no gaps), or none.
std::optional<QRect> contentRect(const std::uint8_t* gray, qsizetype bytes, int width, int height);
inline std::optional<QRect> contentRect(const std::vector<std::uint8_t>& gray, int width, int height)
{
    return contentRect(gray.data(), qsizetype(gray.size()), width, height);
}
// One rectangle in frame pixels from the frames' content rectangles, or none when
// there are too few, or the result would crop too little or too much.
std::optional<QRect> combine(const std::vector<QRect>& rects, int width, int height);
// The number at index round(q x (n - 1)) of the sorted numbers; the list must not be empty.
int percentile(std::vector<int> values, double q);
// A rectangle in frame pixels scaled to the video's size: every side even, never past the edge.
QRect videoRect(const QRect& rect, QSize frame, QSize video);

}  // namespace BlackBars

class QString;

namespace BlackBars {

// The crop rectangle of a video file in its own pixels: 40 pictures at the middles of
// its fortieths, at most 160 pixels on their longer side. None when there is nothing to
// crop or the file cannot be read. Blocks the calling thread.
std::optional<QRect> blackBarRect(const QString& video);

}  // namespace BlackBars

namespace BlackBars {

// Crops the black bars of a video file in place (HEVC at the screen video's bit rate,
// sound copied): true when cropped, false when there was nothing to crop. Throws
// MediaError; the file is then unchanged.
bool cropBlackBars(const QString& video);

}  // namespace BlackBars
