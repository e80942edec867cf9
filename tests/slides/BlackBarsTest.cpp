#include "slides/BlackBars.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> frame(int width, int height, QRect bright, std::uint8_t value = 200)
{
    std::vector<std::uint8_t> out(size_t(width * height), 0);
    for (int y = bright.top(); y <= bright.bottom(); ++y)
        for (int x = bright.left(); x <= bright.right(); ++x)
            out[size_t(y * width + x)] = value;
    return out;
}

}  // namespace

TEST(BlackBars, ContentRectangleOfOneFrame)
{
    const struct {
        const char* name;
        int width, height;
        std::vector<std::uint8_t> gray;
        std::optional<QRect> rect;
    } cases[] = {
        {"bands left and right", 160, 90, frame(160, 90, QRect(20, 0, 120, 90)), QRect(20, 0, 120, 90)},
        {"all black", 160, 90, frame(160, 90, QRect()), std::nullopt},
        {"28 is dark", 160, 90, frame(160, 90, QRect(0, 0, 160, 90), 28), std::nullopt},
        {"29 is bright", 160, 90, frame(160, 90, QRect(0, 0, 160, 90), 29), QRect(0, 0, 160, 90)},
        {"one pixel in 40 x 40", 40, 40, frame(40, 40, QRect(5, 7, 1, 1)), QRect(5, 7, 1, 1)},
        {"one pixel in 160 x 90", 160, 90, frame(160, 90, QRect(5, 7, 1, 1)), std::nullopt},
        // A row needs floor(3.2) = 3 bright pixels: two short of it, three enough.
        {"two in a row", 160, 90, frame(160, 90, QRect(50, 10, 2, 1)), std::nullopt},
        {"three in a row", 160, 90, frame(160, 90, QRect(50, 10, 3, 1)), QRect(50, 10, 3, 1)},
        {"too few bytes", 160, 90, std::vector<std::uint8_t>(160 * 90 - 1, 255), std::nullopt},
        {"no width", 0, 90, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlackBars::contentRect(c.gray, c.width, c.height), c.rect) << c.name;
}

TEST(BlackBars, Percentile)
{
    EXPECT_EQ(BlackBars::percentile({5}, 0.97), 5);
    EXPECT_EQ(BlackBars::percentile({9, 1, 5, 3, 7}, 0.0), 1);
    EXPECT_EQ(BlackBars::percentile({9, 1, 5, 3, 7}, 1.0), 9);
    EXPECT_EQ(BlackBars::percentile({9, 1, 5, 3, 7}, 0.625), 7);  // 2.5 rounds away from zero
    EXPECT_EQ(BlackBars::percentile({9, 1, 5, 3, 7}, 0.6), 5);    // 2.4
    EXPECT_EQ(BlackBars::percentile({9, 1, 5, 3, 7}, 2.0), 9);    // clamped
}

TEST(BlackBars, CombinesFramesOnlyWhenTheResultCropsSensibly)
{
    const QRect inner(20, 10, 120, 70);  // of 160 x 90: 58 % of the area
    const auto times = [](QRect r, int n) { return std::vector<QRect>(size_t(n), r); };
    EXPECT_EQ(BlackBars::combine(times(inner, 5), 160, 90), inner);
    EXPECT_EQ(BlackBars::combine(times(inner, 4), 160, 90), std::nullopt);  // five needed
    EXPECT_EQ(BlackBars::combine(times(inner, 5), 0, 90), std::nullopt);
    // 86 % of the area is too little to crop; just below 85 % is enough.
    EXPECT_EQ(BlackBars::combine(times(QRect(0, 0, 86, 100), 5), 100, 100), std::nullopt);
    EXPECT_EQ(BlackBars::combine(times(QRect(0, 0, 84, 100), 5), 100, 100), QRect(0, 0, 84, 100));
    // Narrower than a quarter of the frame: nothing.
    EXPECT_EQ(BlackBars::combine(times(QRect(0, 0, 24, 100), 5), 100, 100), std::nullopt);
    EXPECT_EQ(BlackBars::combine(times(QRect(0, 0, 25, 100), 5), 100, 100), QRect(0, 0, 25, 100));
    // One odd frame out of forty does not move the edges (3rd and 97th percentiles).
    std::vector<QRect> mixed = times(inner, 39);
    mixed.push_back(QRect(0, 0, 160, 90));
    EXPECT_EQ(BlackBars::combine(mixed, 160, 90), inner);
}

TEST(BlackBars, ScalesToTheVideoWithEvenSides)
{
    EXPECT_EQ(BlackBars::videoRect(QRect(13, 7, 133, 86), QSize(160, 100), QSize(1800, 1125)),
              QRect(146, 78, 1496, 968));
    // Never past the edge: the width is cut to what is left of the video.
    EXPECT_EQ(BlackBars::videoRect(QRect(3, 0, 160, 100), QSize(160, 100), QSize(1600, 1000)),
              QRect(30, 0, 1570, 1000));
}
