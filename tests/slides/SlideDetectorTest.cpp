#include "slides/SlideDetector.h"
#include "slides/SlideGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Grid = SlideDetector::Grid;
constexpr int W = SlideDetector::gridWidth;
constexpr int H = SlideDetector::gridHeight;

// A busy picture of its own per number: 4 x 4 cells of random grey.
Grid slide(int number)
{
    std::mt19937 random(unsigned(number) * 7919u + 1);
    std::vector<std::uint8_t> cells(size_t((W / 4) * (H / 4)));
    for (auto& c : cells)
        c = std::uint8_t(random() % 256);
    Grid grid(size_t(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            grid[size_t(y * W + x)] = cells[size_t((y / 4) * (W / 4) + x / 4)];
    return grid;
}

// `grid` with the samples of [x0, x1) x [y0, y1) replaced by noise of seed `seed`.
Grid withNoise(Grid grid, int x0, int y0, int x1, int y1, unsigned seed)
{
    std::mt19937 random(seed);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            grid[size_t(y * W + x)] = std::uint8_t(random() % 256);
    return grid;
}

Grid filled(Grid grid, int x0, int y0, int x1, int y1, std::uint8_t value)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            grid[size_t(y * W + x)] = value;
    return grid;
}

struct Frame {
    double time;
    Grid grid;
};

struct Kept {
    double atFrame;  // the frame time at which the event came
    double keep;     // the time it carries
    bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Kept& k) { return os << "{" << k.atFrame << ", " << k.keep << "}"; }

std::vector<Kept> run(SlideDetector& detector, const std::vector<Frame>& frames)
{
    std::vector<Kept> out;
    for (const Frame& f : frames)
        if (const auto event = detector.step(f.grid, f.time))
            out.push_back({f.time, event->keep});
    return out;
}

// Frames every `every` seconds over [from, to), each from `picture(time)`.
void show(std::vector<Frame>& frames, double from, double to, const std::function<Grid(double)>& picture,
          double every = 1.0)
{
    for (int i = 0;; ++i) {
        const double t = from + i * every;
        if (t >= to - 1e-9)
            break;
        frames.push_back({t, picture(t)});
    }
}

std::function<Grid(double)> still(const Grid& g)
{
    return [g](double) { return g; };
}

}  // namespace

TEST(SlideDetector, StartsWithTheNumbersItWorksBy)
{
    const SlideDetector d;
    EXPECT_EQ(d.delta, 24);
    EXPECT_DOUBLE_EQ(d.stillAt, 0.01);
    EXPECT_DOUBLE_EQ(d.changeAt, 0.03);
    EXPECT_DOUBLE_EQ(d.settle, 1.8);
    EXPECT_DOUBLE_EQ(d.minGap, 3.0);
    EXPECT_EQ(d.maxSlides, 500);
    EXPECT_EQ(SlideDetector::blockOf(127, 71), 143);
    EXPECT_EQ(SlideDetector::blockOf(8, 8), 17);
}

TEST(SlideDetector, GoldenSequences)
{
    const Grid a = slide(1);
    const Grid b = slide(2);
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::vector<Kept> kept;
        std::optional<int> showing;
    };
    std::vector<Case> cases;

    {  // a still slide: kept on the first frame 1.8 s after the first, dated at the first
        Case c{"still slide", {}, {{2.0, 0.0}}, 0};
        show(c.frames, 0, 10, still(a), 0.5);
        cases.push_back(std::move(c));
    }
    {  // a cut to a new slide, then back to the first: the new one dated at the cut, the return is no slide
        Case c{"cut and back", {}, {{2.0, 0.0}, {7.0, 5.0}}, 0};
        show(c.frames, 0, 5, still(a), 0.5);
        show(c.frames, 5, 10, still(b), 0.5);
        show(c.frames, 10, 15, still(a), 0.5);
        cases.push_back(std::move(c));
    }
    {  // lines appear one a second: only the finished build is a new slide, dated at its last line
        Case c{"slow build-up", {}, {{2.0, 0.0}, {9.0, 7.0}}, 1};
        show(c.frames, 0, 3, still(a));
        for (int line = 1; line <= 5; ++line)
            c.frames.push_back({2.0 + line, filled(a, 8, 8, 88, 8 + 8 * line, 255)});
        show(c.frames, 8, 14, still(filled(a, 8, 8, 88, 48, 255)));
        cases.push_back(std::move(c));
    }
    {  // a video plays in the lower right corner (3 x 3 blocks): it stops counting as motion once
       // its blocks are busy, and the slide flip beside it is still found
        Case c{"video in a corner", {}, {{4.0, 2.0}, {12.0, 10.0}}, 1};
        const auto playing = [](const Grid& g) {
            return [g](double t) { return withNoise(g, 104, 48, 128, 72, unsigned(t * 10)); };
        };
        show(c.frames, 0, 10, playing(a));
        show(c.frames, 10, 16, playing(b));
        cases.push_back(std::move(c));
    }
    {  // a cursor wanders over the slide: too little to count as motion
        Case c{"cursor moving", {}, {{2.0, 0.0}, {8.0, 6.0}}, 1};
        const auto pointed = [](const Grid& g) {
            return [g](double t) {
                const int x = int(t * 37) % (W - 4);
                const int y = int(t * 23) % (H - 6);
                return filled(g, x, y, x + 3, y + 5, 255);
            };
        };
        show(c.frames, 0, 6, pointed(a));
        show(c.frames, 6, 12, pointed(b));
        cases.push_back(std::move(c));
    }
    {  // two slides within 3 s: the second waits for the gap and keeps the time it became still
        Case c{"second slide too soon", {}, {{2.0, 0.0}, {5.0, 2.5}}, 1};
        show(c.frames, 0, 2.5, still(a), 0.5);
        show(c.frames, 2.5, 8, still(b), 0.5);
        cases.push_back(std::move(c));
    }
    {  // plain screens never count: black, white, and a grey with faint noise
        Case c{"plain screens", {}, {}, std::nullopt};
        Grid grey(size_t(W * H), 128);
        for (size_t i = 0; i < grey.size(); i += 3)
            grey[i] = 150;  // the next band up: still plain
        for (size_t i = 1; i < 45 * 3; i += 3)
            grey[i] = 200;  // 45 samples far off: still plain
        show(c.frames, 0, 5, still(Grid(size_t(W * H), 0)), 0.5);
        show(c.frames, 5, 10, still(Grid(size_t(W * H), 255)), 0.5);
        show(c.frames, 10, 15, still(grey), 0.5);
        cases.push_back(std::move(c));
    }

    for (const Case& c : cases) {
        SlideDetector d;
        EXPECT_EQ(run(d, c.frames), c.kept) << c.name;
        EXPECT_EQ(d.showing, c.showing) << c.name;
        EXPECT_EQ(d.kept.size(), c.kept.size()) << c.name;
    }
}

TEST(SlideDetector, AGridOfAnotherSizeChangesNothing)
{
    SlideDetector d;
    d.step(slide(1), 0);
    d.step(slide(2), 1);
    const SlideDetector before = d;
    for (const size_t size : {size_t(0), size_t(9215), size_t(9217)}) {
        EXPECT_FALSE(d.step(Grid(size, 7), 2));
        EXPECT_EQ(d.previous, before.previous);
        EXPECT_EQ(d.activity, before.activity);
        EXPECT_EQ(d.stillSince, before.stillSince);
        EXPECT_EQ(d.sideBlocks, before.sideBlocks);
    }
}

TEST(SlideDetector, ANarrowMovingBandBecomesSideBlocksOnItsSixthChange)
{
    // Noise in the leftmost 4 block columns, new every frame.
    SlideDetector d;
    const Grid a = slide(3);
    d.step(a, 0);
    for (int i = 1; i <= 6; ++i) {
        d.step(withNoise(a, 0, 0, 32, H, unsigned(i)), i);
        const bool side = d.sideBlocks[size_t(SlideDetector::blockOf(0, 0))];
        EXPECT_EQ(side, i == 6) << "change " << i;
        EXPECT_FALSE(d.sideBlocks[size_t(SlideDetector::blockOf(40, 0))]);
    }
    EXPECT_NEAR(d.narrow[0], 5.9, 0.01);
}

TEST(SlideDetector, MoreThanHalfTheScreenInSideBlocksMeansNone)
{
    // Two narrow bands (block columns 0-4 and 8-12, 45 blocks each) move in turn.
    SlideDetector d;
    const Grid a = slide(4);
    d.step(a, 0);
    Grid current = a;
    for (int i = 1; i <= 12; ++i) {
        current = i % 2 ? withNoise(current, 0, 0, 40, H, unsigned(i)) : withNoise(current, 64, 0, 104, H, unsigned(i));
        d.step(current, i);
        const auto count = std::count(d.sideBlocks.begin(), d.sideBlocks.end(), true);
        if (i == 11) {
            EXPECT_EQ(count, 45);
        } else if (i == 12) {
            EXPECT_EQ(count, 0);
        }
    }
}

TEST(SlideDetector, KeepsAtMostFiveHundredSlides)
{
    for (const int already : {499, 500}) {
        SlideDetector d;
        for (int i = 0; i < already; ++i)
            d.kept.push_back(slide(1000 + i));
        d.lastKeptTime = -10;
        const Grid fresh = slide(5);
        std::optional<SlideDetector::Event> event;
        for (int t = 0; t <= 3 && !event; ++t)
            event = d.step(fresh, t);
        EXPECT_EQ(event.has_value(), already == 499) << already;
        EXPECT_EQ(d.kept.size(), 500u) << already;
    }
}

TEST(SlideGrid, SamplesEverySecondPixelOfEachCellFromTheLuma)
{
    // 256 x 144: each cell is 2 x 2 pixels, so only its top-left pixel is read.
    QImage image(256, 144, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(2, 0, qRgb(255, 255, 255));  // cell (1, 0), read
    image.setPixel(5, 0, qRgb(255, 255, 255));  // cell (2, 0), its odd column: not read
    const auto grid = SlideGrid::fromImage(image);
    ASSERT_TRUE(grid);
    EXPECT_EQ((*grid)[0], 16);   // black in video range
    EXPECT_EQ((*grid)[1], 235);  // white in video range
    EXPECT_EQ((*grid)[2], 16);
    EXPECT_FALSE(SlideGrid::fromImage(QImage(127, 72, QImage::Format_RGB32)));

    // 512 x 288 with a stride of 520: cells of 4 x 4, of which rows 0, 2 and columns 0, 2 are read.
    std::vector<std::uint8_t> plane(size_t(520 * 288), 50);
    plane[size_t(1 * 520 + 1)] = 250;  // odd row and column: left out
    plane[size_t(2 * 520 + 2)] = 250;  // read
    const auto fromPlane = SlideGrid::fromLuma(plane.data(), 512, 288, 520);
    ASSERT_TRUE(fromPlane);
    EXPECT_EQ((*fromPlane)[0], (50 * 3 + 250) / 4);
    EXPECT_EQ((*fromPlane)[1], 50);
    EXPECT_FALSE(SlideGrid::fromLuma(plane.data(), 200, 71, 200));
}

TEST(SlideDetector, PlainIsFewerThanOneSampleIn200OutsideTheMainBands)
{
    const struct {
        int far;         // samples two bands or more from the main band
        std::uint8_t farValue;
        bool plain;
    } cases[] = {
        {0, 0, true}, {45, 160, true}, {46, 160, false}, {46, 143, true} /* band 8: a neighbour */,
        {46, 144, false} /* band 9 is two from band 7 */,
    };
    for (const auto& c : cases) {
        Grid g(size_t(W * H), 120);  // band 7
        for (int i = 0; i < c.far; ++i)
            g[size_t(i * 7)] = c.farValue;
        EXPECT_EQ(SlideDetector::isPlain(g), c.plain) << c.far << " at " << int(c.farValue);
    }
    EXPECT_TRUE(SlideDetector::isPlain({}));
    // Bands 0 and 1 tie: the lower is the main band, so the 56 samples in band 2 are far.
    Grid tie(size_t(W * H), 0);
    std::fill(tie.begin() + 4580, tie.end(), 16);
    std::fill(tie.end() - 56, tie.end(), 32);
    EXPECT_FALSE(SlideDetector::isPlain(tie));
}
