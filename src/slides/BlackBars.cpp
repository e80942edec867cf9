/*
 * Finds the picture inside dark bands by arithmetic alone, without state. contentRect() measures
 * one frame, combine() settles on one rectangle for the whole video while ignoring outliers, and
 * videoRect() scales it up. An absent result means there is nothing usable to crop, so callers
 * must stop there.
 */
#include "slides/BlackBars.h"

#include <algorithm>
#include <cmath>

namespace BlackBars {

std::optional<QRect> contentRect(const std::uint8_t* gray, qsizetype bytes, int width, int height)
{
    if (width <= 0 || height <= 0 || bytes < qsizetype(width) * height)
        return std::nullopt;
    std::vector<int> rows(size_t(height), 0);
    std::vector<int> columns(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = gray + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            if (row[x] > 28) {
                ++rows[size_t(y)];
                ++columns[size_t(x)];
            }
    }
    // A row needs 2% of its pixels lit, so stray bright dots in a band do not count as picture: at
    // 160 pixels wide that is floor(3.2) = 3. The minimum of 1 keeps tiny frames from accepting
    // wholly dark rows.
    const int rowNeed = std::max(1, int(std::floor(0.02 * width)));
    const int columnNeed = std::max(1, int(std::floor(0.02 * height)));
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < height; ++y)
        if (rows[size_t(y)] >= rowNeed) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    for (int x = 0; x < width; ++x)
        if (columns[size_t(x)] >= columnNeed) {
            if (left < 0)
                left = x;
            right = x;
        }
    if (top < 0 || left < 0)
        return std::nullopt;
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

int percentile(std::vector<int> values, double q)
{
    std::sort(values.begin(), values.end());
    const long n = long(values.size());
    // With 40 values, q = 0.03 gives round(1.17) = index 1 and q = 0.97 gives round(37.83) = index
    // 38, so one extreme value at either end is ignored.
    const long index = std::clamp(std::lround(q * double(n - 1)), 0L, n - 1);
    return values[size_t(index)];
}

std::optional<QRect> combine(const std::vector<QRect>& rects, int width, int height)
{
    if (rects.size() < 5 || width <= 0 || height <= 0)
        return std::nullopt;
    std::vector<int> lefts, tops, rights, bottoms;
    for (const QRect& r : rects) {
        // Edges as the exclusive right and bottom a width and height give.
        lefts.push_back(r.x());
        tops.push_back(r.y());
        rights.push_back(r.x() + r.width());
        bottoms.push_back(r.y() + r.height());
    }
    const int left = percentile(lefts, 0.03);
    const int top = percentile(tops, 0.03);
    const int right = percentile(rights, 0.97);
    const int bottom = percentile(bottoms, 0.97);
    if (!(left < right && top < bottom))
        return std::nullopt;
    const QRect candidate(left, top, right - left, bottom - top);
    const double area = double(candidate.width()) * candidate.height();
    // In a 160 x 90 frame the area limit is 12240: a 160 x 76 picture (12160) is cropped, while
    // 160 x 77 (12320) is left alone. A picture under a quarter of the frame's width or height is
    // refused too.
    if (area < 0.85 * double(width) * height && candidate.width() * 4 >= width && candidate.height() * 4 >= height)
        return candidate;
    return std::nullopt;
}

QRect videoRect(const QRect& r, QSize frame, QSize video)
{
    // Clears the lowest bit, which rounds an odd number down: 85 becomes 84.
    const auto even = [](long v) { return int(v & ~1L); };
    const double sx = double(video.width()) / frame.width();
    const double sy = double(video.height()) / frame.height();
    const int x = even(std::lround(sx * r.x()));
    const int y = even(std::lround(sy * r.y()));
    const int cw = even(std::lround(sx * r.width()));
    const int ch = even(std::lround(sy * r.height()));
    // Position and size are rounded separately and could together pass the edge, so the size is
    // also held to the space left after x and y.
    const int width = std::min(even(std::lround(double(video.width() - x))), cw);
    const int height = std::min(even(std::lround(double(video.height() - y))), ch);
    return QRect(x, y, width, height);
}

}  // namespace BlackBars
