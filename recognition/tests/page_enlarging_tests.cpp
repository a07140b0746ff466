// Doubling pages of small staves: the stave space measured from the runs down the columns, the doubled
// pixels at each depth, and which loaded pictures are doubled (by resolution, stave space and size, and
// for a picture of an assumed resolution by its width).
#include <gtest/gtest.h>

#include <cstdlib>

#include "recognition/page_enlarging.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

// Staves of `gap` pixels (line centre to line centre), two-pixel lines, with a few heads between them.
bool Staves(int32_t x, int32_t y, int32_t gap) {
    return StavePage(x, y, 0.0, gap, 12 * gap, 40, 2);
}

// Tablature staves: six two-pixel lines `gap` apart, a stave every 10 gaps from row 40, and on every line
// every 120 columns a fret digit, a filled box two thirds of a gap wide and tall centred on the line.
bool TabStaves(int32_t x, int32_t y, int32_t gap) {
    if (y < 40) {
        return false;
    }
    const int32_t inStave = (y - 40) % (10 * gap);
    const int32_t nearest = (inStave + gap / 2) / gap;
    if (nearest < 6 && x % 120 >= 30 && x % 120 < 30 + 2 * gap / 3 &&
        std::abs(inStave - nearest * gap) <= gap / 3) {
        return true;
    }
    return inStave < 6 * gap && inStave % gap < 2;
}

class PageEnlarging : public PrepTest {};

TEST_F(PageEnlarging, TheStaveSpaceIsTheCommonestLineCentreToLineCentre) {
    struct Case {
        int32_t mode;
        int32_t gap;
    };
    for (const Case& c : {Case{kSpriteMode1Bit, 10}, Case{kSpriteMode1Bit, 14}, Case{kSpriteMode1Bit, 21},
                          Case{kSpriteMode8Bit, 10}, Case{kSpriteMode4Bit, 13}}) {
        void* area = nullptr;
        const PixelPlane p = MakeArea(&area, 1200, 1600, c.mode, 150);
        Fill(p, [&](int32_t x, int32_t y) { return Staves(x, y, c.gap); });
        EXPECT_EQ(Pixels_StaveSpace(p), c.gap) << "mode " << c.mode << ", gap " << c.gap;
        Mem_Free(&area);
    }
}

TEST_F(PageEnlarging, StavesOfFiveLinesAreToldFromTablature) {
    struct Case {
        const char* name;
        bool tablature;
        int32_t gap;
        int32_t lines;
    };
    const Case kCases[] = {{"staves", false, 10, 5},
                           {"staves of large spaces", false, 20, 5},
                           {"tablature", true, 16, 6},
                           {"tablature of small spaces", true, 12, 6}};
    for (const Case& c : kCases) {
        void* area = nullptr;
        const PixelPlane p = MakeArea(&area, 1200, 1600, kSpriteMode1Bit, 150);
        Fill(p, [&](int32_t x, int32_t y) {
            return c.tablature ? TabStaves(x, y, c.gap) : Staves(x, y, c.gap);
        });
        EXPECT_EQ(Pixels_StaveLines(p), c.lines) << c.name;
        EXPECT_EQ(Pixels_StaveSpace(p), c.gap) << c.name;
        Mem_Free(&area);
    }
    // Staves of 16 with a beam of six rows a space under their bottom line all along: the beam is no
    // sixth line.
    void* area = nullptr;
    const PixelPlane beamed = MakeArea(&area, 1200, 1600, kSpriteMode1Bit, 150);
    Fill(beamed, [](int32_t x, int32_t y) {
        const int32_t inSystem = (y - 40) % 192;
        return Staves(x, y, 16) || (y >= 40 && inSystem >= 5 * 16 && inSystem < 5 * 16 + 6);
    });
    EXPECT_EQ(Pixels_StaveLines(beamed), 5);
    Mem_Free(&area);
}

TEST_F(PageEnlarging, FaintLinesOfAGreyTablaturePageAreCounted) {
    // Six lines 16 apart, every other one a light grey of 160, as a 150 dpi grey scan leaves thin lines:
    // the space is measured from the dark ones, the lines from all six.
    void* area = nullptr;
    const PixelPlane p = MakeArea(&area, 1240, 1754, kSpriteMode8Bit, 150);
    for (int32_t y = 0; y < p.height; ++y) {
        const int32_t inStave = (y - 40) % 160;
        const bool line = y >= 40 && inStave < 6 * 16 && inStave % 16 < 2;
        const int level = !line ? 255 : (inStave / 16) % 2 == 0 ? 20 : 160;
        for (int32_t x = 0; x < p.width; ++x) {
            p.SetLevel(x, y, level);
        }
    }
    EXPECT_EQ(Pixels_StaveLines(p), 6);
    Mem_Free(&area);
}

TEST_F(PageEnlarging, APageWithoutStavesHasNoSpace) {
    void* area = nullptr;
    const PixelPlane p = MakeArea(&area, 800, 1000, kSpriteMode1Bit, 150);
    Fill(p, [](int32_t, int32_t) { return false; });
    EXPECT_EQ(Pixels_StaveSpace(p), 0);
    // Solid blocks: every dark run is far thicker than a stave line.
    Fill(p, [](int32_t, int32_t y) { return y % 100 < 40; });
    EXPECT_EQ(Pixels_StaveSpace(p), 0);
    Mem_Free(&area);
    EXPECT_EQ(Pixels_StaveSpace(PixelPlane{}), 0);
    EXPECT_EQ(Pixels_StaveLines(PixelPlane{}), 0);
}

TEST_F(PageEnlarging, OneBitPixelsAreRepeatedAndGreyLevelsInterpolated) {
    void* small = nullptr;
    void* big = nullptr;
    // One bit: a diagonal and a lone pixel at the right edge, each pixel a two-by-two block.
    PixelPlane src = MakeArea(&small, 9, 3, kSpriteMode1Bit);
    Fill(src, [](int32_t x, int32_t y) { return x == y || (x == 8 && y == 2); });
    PixelPlane dst = MakeArea(&big, 18, 6, kSpriteMode1Bit);
    Pixels_Double(src, dst);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 18; ++x) {
            EXPECT_EQ(dst.Bit(x, y), src.Bit(x / 2, y / 2)) << x << ", " << y;
        }
    }
    Mem_Free(&small);
    Mem_Free(&big);
    // Eight bits: black beside white becomes black, a quarter grey, three quarters grey, white; down the
    // page the same, the first and last rows as the source's.
    src = MakeArea(&small, 2, 1, kSpriteMode8Bit);
    src.Row(0)[0] = 0;
    src.Row(0)[1] = 255;
    dst = MakeArea(&big, 4, 2, kSpriteMode8Bit);
    Pixels_Double(src, dst);
    for (int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.Level(0, y), 0);
        EXPECT_EQ(dst.Level(1, y), 64);
        EXPECT_EQ(dst.Level(2, y), 191);
        EXPECT_EQ(dst.Level(3, y), 255);
    }
    Mem_Free(&small);
    Mem_Free(&big);
    // Four bits, down a column: 0 over 15.
    src = MakeArea(&small, 1, 2, kSpriteMode4Bit);
    Fill(src, [](int32_t, int32_t y) { return y == 0; });
    dst = MakeArea(&big, 2, 4, kSpriteMode4Bit);
    Pixels_Double(src, dst);
    for (int32_t x = 0; x < 2; ++x) {
        EXPECT_EQ(dst.Level(x, 0), 0);
        EXPECT_EQ(dst.Level(x, 1), 4);
        EXPECT_EQ(dst.Level(x, 2), 11);
        EXPECT_EQ(dst.Level(x, 3), 15);
    }
    Mem_Free(&small);
    Mem_Free(&big);
}

TEST_F(PageEnlarging, OnlyALowResolutionPageOfSmallStavesIsDoubled) {
    struct Case {
        const char* name;
        int32_t resolution;
        bool assumed;  // the file gives none: the page's width as A4's tells it
        int32_t gap;
        int32_t width, height;
        int32_t doubledTo;  // the resolution of the doubled page; 0 when it is left as it is
        bool onSide = false;  // the staves run down the page: its width and height are those turned
    };
    const Case kCases[] = {
        {"150 dpi, small staves", 150, false, 10, 1240, 1754, 300},
        {"200 dpi, small staves", 200, false, 14, 1654, 2339, 400},
        {"300 dpi, small staves", 300, false, 10, 1240, 1754, 0},
        {"150 dpi, large staves", 150, false, 20, 1240, 1754, 0},
        {"150 dpi, staves of the space of tablature's lines", 150, false, 16, 1240, 1754, 0},
        {"too large when doubled", 150, false, 10, 4100, 600, 0},
        {"assumed, as wide as A4 at 150 dpi", 300, true, 10, 1240, 1754, 300},
        {"assumed, as wide as A4 at 300 dpi", 300, true, 10, 2480, 3508, 0},
        // A page that lies on its side has its spaces measured along its rows, and the width of its page
        // upright is its height.
        {"on its side, 150 dpi, small staves", 150, false, 10, 1754, 1240, 300, true},
        {"on its side, 150 dpi, large staves", 150, false, 20, 1754, 1240, 0, true},
        {"on its side, assumed, as high as A4 is wide at 150 dpi", 300, true, 10, 1754, 1240, 300, true},
        {"on its side, assumed, as high as A4 is wide at 300 dpi", 300, true, 10, 3508, 2480, 0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EmptyState();
        const PixelPlane p = LoadPicture(c.width, c.height, kSpriteMode1Bit, c.resolution);
        Fill(p, [&](int32_t x, int32_t y) { return c.onSide ? Staves(y, x, c.gap) : Staves(x, y, c.gap); });
        EXPECT_EQ(Pixels_StavesRunDown(p), c.onSide);
        const int64_t ink = InkCount(p);
        EXPECT_EQ(Image_EnlargeSmallStaves(ShownPageImage, c.assumed), c.doubledTo != 0);
        PixelPlane now;
        ASSERT_TRUE(Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &now));
        const int32_t factor = c.doubledTo != 0 ? 2 : 1;
        EXPECT_EQ(now.width, factor * c.width);
        EXPECT_EQ(now.height, factor * c.height);
        EXPECT_EQ(InkCount(now), factor * factor * ink);
        EXPECT_EQ(ShownPageImage.width, factor * c.width);
        const int32_t resolution = c.doubledTo != 0 ? c.doubledTo : c.resolution;
        EXPECT_EQ(ShownPageImage.resolution, resolution);
        EXPECT_EQ(ScanSettings.resolution, resolution);
    }
}

TEST_F(PageEnlarging, TablatureIsDoubledUntilItsLinesStandFarEnoughApartForItsDigits) {
    struct Case {
        int32_t resolution;
        int32_t gap;
        bool doubled;
    };
    for (const Case& c :
         {Case{150, 16, true}, Case{200, 21, true}, Case{200, 24, false}, Case{300, 16, false}}) {
        SCOPED_TRACE(c.gap);
        EmptyState();
        const PixelPlane p = LoadPicture(1240, 1754, kSpriteMode1Bit, c.resolution);
        Fill(p, [&](int32_t x, int32_t y) { return TabStaves(x, y, c.gap); });
        EXPECT_EQ(Image_EnlargeSmallStaves(ShownPageImage, false), c.doubled);
        EXPECT_EQ(ShownPageImage.width, c.doubled ? 2480 : 1240);
    }
}

TEST_F(PageEnlarging, AGreyPageIsDoubledAtItsDepth) {
    const PixelPlane p = LoadPicture(1240, 1754, kSpriteMode8Bit, 150);
    Fill(p, [](int32_t x, int32_t y) { return Staves(x, y, 10); });
    ASSERT_TRUE(Image_EnlargeSmallStaves(ShownPageImage, false));
    PixelPlane now;
    ASSERT_TRUE(Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &now));
    EXPECT_EQ(now.bits, 8);
    EXPECT_EQ(now.width, 2480);
    EXPECT_EQ(Pixels_StaveSpace(now), 20);
}

}  // namespace
