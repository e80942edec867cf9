/*
 * Pins down the arithmetic of VideoPlan with fixed inputs and expected results: output size, drawn
 * region, placements by signed offset, and preview scale. The tests share no state, so each can
 * run alone and in any order.
 */
#include "screen/VideoPlan.h"

#include <gtest/gtest.h>

TEST(VideoPlan, OutputSizes)
{
    const struct {
        // The sides are multiplied by scale before the 1920 limit applies: 1512 × 2 = 3024, and
        // 1920 / 3024 gives the 0.6349.
        double width, height, scale;
        QSize size;
    } cases[] = {
        {1512, 982, 2, {1920, 1246}},   // s = 0.6349…, 1247.0 rounds odd and is made even
        {1, 1, 1, {2, 2}},
        {0, 0, 1, {2, 2}},              // raised to 2 before scaling
        {3840, 2160, 1, {1920, 1080}},  // s = 0.5
        {1920, 1080, 0.5, {960, 540}},
        {1247, 701, 1, {1246, 700}},    // odd sides lose their lowest bit
        {5000, 3, 1, {1920, 2}},        // a side that rounds below 3 becomes 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoPlan::outputSize(c.width, c.height, c.scale), c.size) << c.width << "x" << c.height;
}

TEST(VideoPlan, RegionRectangles)
{
    // Content is twice the shown size, so drawn coordinates double: x 10 becomes 20, width 100
    // becomes 200.
    const QSizeF shown(400, 300);
    const QSizeF content(800, 600);
    const struct {
        QRectF drawn;
        QSizeF shown;
        std::optional<QRect> region;
    } cases[] = {
        {{10, 20, 100, 50}, shown, QRect(20, 40, 200, 100)},
        {{110, 70, -100, -50}, shown, QRect(20, 40, 200, 100)},  // standardised first
        {{350, 250, 100, 100}, shown, QRect(700, 500, 100, 100)},  // clipped to the content
        {{500, 400, 50, 50}, shown, std::nullopt},                 // wholly outside
        {{0, 0, 31.8, 100}, shown, QRect(0, 0, 64, 200)},          // 63.6 rounds to 64
        {{0, 0, 31.7, 100}, shown, std::nullopt},                  // 63.4 rounds to 63
        {{0, 0, 100, 100}, QSizeF(0, 300), std::nullopt},          // nothing is shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoPlan::regionRect(c.drawn, c.shown, content), c.region) << c.drawn.x() << "," << c.drawn.width();
}

TEST(VideoPlan, PlacementsOfVideoAndAudio)
{
    using P = VideoPlan::Placement;
    using M = VideoPlan::MergePlacement;
    EXPECT_EQ(VideoPlan::placement(0), (P{0, 0, 0}));
    EXPECT_EQ(VideoPlan::placement(2.5), (P{0, 2.5, 0}));
    // A negative offset comes back as its positive size in other fields, so no expected value is
    // below zero.
    EXPECT_EQ(VideoPlan::placement(-1), (P{1, 0, 1}));
    EXPECT_EQ(VideoPlan::mergePlacement(2.5), (M{2.5, 0}));
    EXPECT_EQ(VideoPlan::mergePlacement(-1), (M{0, 1}));
}

TEST(VideoPlan, PreviewScale)
{
    EXPECT_DOUBLE_EQ(VideoPlan::previewScale(1080), 192.0 / 1080);
    // 192 / 150 would be 1.28, but the scale stops at 1, so small pictures aren't enlarged.
    EXPECT_DOUBLE_EQ(VideoPlan::previewScale(150), 1);
    EXPECT_DOUBLE_EQ(VideoPlan::previewScale(192), 1);
}
