// Halving pages of a high resolution: the halved pixels at each depth, odd edges included, and which
// loaded pictures are halved, how often (by resolution, and for a picture of an assumed resolution by its
// width).
#include <gtest/gtest.h>

#include "recognition/page_enlarging.h"
#include "recognition/page_reducing.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class PageReducing : public PrepTest {};

TEST_F(PageReducing, OneBitPixelsTakeHalfTheirInkAndGreyLevelsTheMean) {
    void* big = nullptr;
    void* small = nullptr;
    // One bit, 5 x 3: a block of four with one pixel set is paper, one with two set ink (a line a pixel
    // thick survives); the odd last column and row stand for the two pixels or the one they have, and
    // one of two set is ink.
    PixelPlane src = MakeArea(&big, 5, 3, kSpriteMode1Bit);
    Fill(src, [](int32_t x, int32_t y) {
        return (x == 0 && y == 0) || (x == 2 && y <= 1) || (x == 4 && y == 0) || (x == 0 && y == 2) ||
               (x == 3 && y == 2);
    });
    PixelPlane dst = MakeArea(&small, 3, 2, kSpriteMode1Bit);
    Pixels_Halve(src, dst);
    const bool expected[2][3] = {{false, true, true}, {true, true, false}};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(dst.Bit(x, y), expected[y][x]) << x << ", " << y;
        }
    }
    Mem_Free(&big);
    Mem_Free(&small);
    // Eight bits, 3 x 1: black and white make the middle grey, rounded; the last column is its own.
    src = MakeArea(&big, 3, 1, kSpriteMode8Bit);
    src.Row(0)[0] = 0;
    src.Row(0)[1] = 255;
    src.Row(0)[2] = 77;
    dst = MakeArea(&small, 2, 1, kSpriteMode8Bit);
    Pixels_Halve(src, dst);
    EXPECT_EQ(dst.Level(0, 0), 128);
    EXPECT_EQ(dst.Level(1, 0), 77);
    Mem_Free(&big);
    Mem_Free(&small);
    // Four bits, a two-by-two block of 0, 15, 15, 15.
    src = MakeArea(&big, 2, 2, kSpriteMode4Bit);
    Fill(src, [](int32_t x, int32_t y) { return x == 0 && y == 0; });
    dst = MakeArea(&small, 1, 1, kSpriteMode4Bit);
    Pixels_Halve(src, dst);
    EXPECT_EQ(dst.Level(0, 0), 11);
    Mem_Free(&big);
    Mem_Free(&small);
    // Sizes that do not fit leave the destination as it was.
    src = MakeArea(&big, 4, 4, kSpriteMode1Bit);
    Fill(src, [](int32_t, int32_t) { return true; });
    dst = MakeArea(&small, 3, 2, kSpriteMode1Bit);
    Pixels_Halve(src, dst);
    EXPECT_FALSE(dst.Bit(0, 0));
    Mem_Free(&big);
    Mem_Free(&small);
}

TEST_F(PageReducing, APageAbove600DotsPerInchIsHalvedTillItIsNoMore) {
    struct Case {
        const char* name;
        int32_t resolution;
        bool assumed;  // the file gives none: the page's width as A4's tells it
        int32_t width, height;
        int32_t halvings;
    };
    const Case kCases[] = {
        {"1,200 dpi", 1200, false, 2001, 1401, 1},
        {"2,400 dpi", 2400, false, 2000, 1400, 2},
        {"800 dpi", 800, false, 1000, 800, 1},
        {"600 dpi", 600, false, 2000, 1400, 0},
        {"300 dpi", 300, false, 2480, 3508, 0},
        {"assumed, as wide as A4 at 1,200 dpi", 300, true, 9920, 400, 1},
        {"assumed, as wide as A4 at 600 dpi", 300, true, 4960, 400, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EmptyState();
        const PixelPlane p = LoadPicture(c.width, c.height, kSpriteMode1Bit, c.resolution);
        // Staves of a 84-pixel space, two-by-two blocks of ink: halved, their ink is a quarter as much.
        Fill(p, [](int32_t x, int32_t y) { return StavePage(x / 2 * 2, y / 2 * 2, 0.0, 84, 800, 40, 8); });
        const int64_t ink = InkCount(p);
        EXPECT_EQ(Image_ReduceLargePages(ShownPageImage, c.assumed), c.halvings > 0);
        PixelPlane now;
        ASSERT_TRUE(Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &now));
        int32_t width = c.width, height = c.height;
        int64_t expectedInk = ink;
        for (int32_t k = 0; k < c.halvings; ++k) {
            width = (width + 1) / 2;
            height = (height + 1) / 2;
            expectedInk /= 4;
        }
        EXPECT_EQ(now.width, width);
        EXPECT_EQ(now.height, height);
        EXPECT_EQ(ShownPageImage.width, width);
        if (c.halvings == 1 && c.width % 2 == 0 && c.height % 2 == 0) {
            EXPECT_EQ(InkCount(now), expectedInk);
        }
        const int32_t start = c.assumed ? Pixels_ResolutionOfA4Width(c.width) : c.resolution;
        const int32_t resolution = c.halvings > 0 ? start >> c.halvings : c.resolution;
        EXPECT_EQ(ShownPageImage.resolution, resolution);
        EXPECT_EQ(ScanSettings.resolution, resolution);
    }
}

TEST_F(PageReducing, AGreyPageIsHalvedAtItsDepth) {
    const PixelPlane p = LoadPicture(2000, 1600, kSpriteMode8Bit, 1200);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(x, y, 0.0, 40, 400, 40, 4); });
    ASSERT_TRUE(Image_ReduceLargePages(ShownPageImage, false));
    PixelPlane now;
    ASSERT_TRUE(Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &now));
    EXPECT_EQ(now.bits, 8);
    EXPECT_EQ(now.width, 1000);
    EXPECT_EQ(ShownPageImage.resolution, 600);
    EXPECT_EQ(Pixels_StaveSpace(now), 20);
}

}  // namespace
