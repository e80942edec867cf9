/*
 * Shrinks a picture of at least grid size to the detector's fixed grid, whatever its resolution.
 * Both entry points share one averaging routine and differ only in how they fetch a pixel's luma:
 * straight from a plane, or computed from RGB.
 */
#include "slides/SlideGrid.h"

namespace SlideGrid {

namespace {

// A 1920 x 1080 picture has cells of 15 x 15 pixels; steps of two read 8 x 8 of them, so 64
// samples are averaged. The max() keeps each cell at least one pixel wide and high, so count is
// never 0.
template <class Sample>
SlideDetector::Grid sampled(int width, int height, Sample sample)
{
    constexpr int W = SlideDetector::gridWidth;
    constexpr int H = SlideDetector::gridHeight;
    SlideDetector::Grid grid(size_t(W * H), 0);
    for (int r = 0; r < H; ++r) {
        const int y0 = r * height / H;
        const int y1 = std::max(y0 + 1, (r + 1) * height / H);
        for (int c = 0; c < W; ++c) {
            const int x0 = c * width / W;
            const int x1 = std::max(x0 + 1, (c + 1) * width / W);
            int sum = 0;
            int count = 0;
            for (int y = y0; y < y1; y += 2)
                for (int x = x0; x < x1; x += 2) {
                    sum += sample(x, y);
                    ++count;
                }
            grid[size_t(r * W + c)] = std::uint8_t(sum / count);
        }
    }
    return grid;
}

}  // namespace

std::optional<SlideDetector::Grid> fromLuma(const std::uint8_t* plane, int width, int height, qsizetype stride)
{
    if (!plane || width < SlideDetector::gridWidth || height < SlideDetector::gridHeight)
        return std::nullopt;
    return sampled(width, height, [&](int x, int y) { return int(plane[qsizetype(y) * stride + x]); });
}

std::optional<SlideDetector::Grid> fromImage(const QImage& image)
{
    if (image.width() < SlideDetector::gridWidth || image.height() < SlideDetector::gridHeight)
        return std::nullopt;
    // Both formats hold a pixel as one QRgb, which the cast below relies on; a picture in another
    // format is converted first.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    return sampled(rgb.width(), rgb.height(), [&](int x, int y) {
        const QRgb p = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
        return int(luma(qRed(p), qGreen(p), qBlue(p)));
    });
}

}  // namespace SlideGrid
