// Bounds, crop, clean-up, the border, the palette-to-grey table and the unused routines of the same
// family (fixed-threshold conversion, median filter, dotted-line probes).
#include <random>
#include <vector>

#include "foundation/tasks/column_slices.h"
#include "recognition/colour_normalisation.h"
#include "recognition/page_cleanup.h"
#include "recognition/page_pixels.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class Cleanup : public PrepTest {};

TEST_F(Cleanup, BlankPageHasNoBoundsAndIsNotCropped) {
    MakePage(600, 800, 100);
    LongRect rect;
    EXPECT_FALSE(Image_FindBounds(&rect));
    EXPECT_EQ(rect.top, -1);
    EXPECT_EQ(rect.left, -1);
    void* before = *ShownPageImage.pageSprite;
    Image_CropToContent();
    EXPECT_EQ(*ShownPageImage.pageSprite, before);
    EXPECT_EQ(ShownPageImage.width, 600);
}

TEST_F(Cleanup, BoundsIgnoreTheOuterHalfInchAndWidenByIt) {
    // 100 dpi: the search starts half an inch (50 pixels) in. Strips of ink along the top and left edges
    // lie outside it and are too thin to make the rows and columns they cross count as content.
    PixelPlane p = MakePage(600, 800, 100);
    Fill(p, [](int32_t x, int32_t y) { return x < 24 || y < 24; });
    LongRect rect;
    EXPECT_FALSE(Image_FindBounds(&rect));

    Fill(p, [](int32_t x, int32_t y) {
        return x < 24 || y < 24 || (x >= 200 && x < 400 && y >= 300 && y < 500);
    });
    ASSERT_TRUE(Image_FindBounds(&rect));
    EXPECT_EQ(rect.top, 300 - 50);
    EXPECT_EQ(rect.bottom, 499 + 50);
    EXPECT_EQ(rect.left, 200 - 50);
    EXPECT_EQ(rect.right, 399 + 50);
    Image_CropToContent();
    PixelPlane cut = PagePlane();
    EXPECT_EQ(cut.width, 449 - 150);
    EXPECT_EQ(cut.height, 549 - 250);
    EXPECT_TRUE(cut.Bit(50, 50));
    EXPECT_FALSE(cut.Bit(49, 49));
}

TEST_F(Cleanup, CropClampsAndRefusesSlivers) {
    PixelPlane p = MakePage(64, 64);
    p.SetBit(10, 12);
    MakeArea(ShownPageImage.greyCopy, 64, 64, kSpriteMode8Bit);
    PixelPlane g;
    Plane_OfArea(ShownPageImage.greyCopy, 300, &g);
    g.Row(12)[10] = 77;
    EXPECT_FALSE(Image_Crop(0, 10, 63, 12));  // width 2
    EXPECT_FALSE(Image_Crop(10, 0, 12, 63));  // height 2
    EXPECT_FALSE(Image_Crop(0, 70, 63, 90));  // clamped to nothing
    ASSERT_TRUE(Image_Crop(-5, 5, 1000, 1000));
    PixelPlane cut = PagePlane();
    EXPECT_EQ(cut.width, 63 - 5);
    EXPECT_EQ(cut.height, 63);
    EXPECT_TRUE(cut.Bit(5, 12));
    Plane_OfArea(ShownPageImage.greyCopy, 300, &g);
    EXPECT_EQ(g.width, 60);  // the grey copy's width is rounded up to whole words
    EXPECT_EQ(g.Row(12)[5], 77);
    EXPECT_EQ(g.Row(0)[59], 255);
}

// A page of long lines with a few isolated dots, two-pixel specks and one-pixel holes.
void SpeckledPage(const PixelPlane& p) {
    Fill(p, [](int32_t x, int32_t y) {
        if (y >= 100 && y < 112 && x >= 16 && x < 600) {
            return !(y == 106 && x % 48 == 12);  // a thick band with one-pixel holes
        }
        if (y % 50 == 30 && x % 60 == 30) {
            return true;  // isolated dots
        }
        if (y % 50 == 40 && (x % 60 == 30 || x % 60 == 31)) {
            return true;  // two-pixel specks
        }
        return false;
    });
}

TEST_F(Cleanup, WhatCleanUpRemovesDependsOnTheResolution) {
    struct Case {
        int32_t dpi;
        bool handwritten;
        bool dotsRemoved, specksRemoved, holesFilled;
    };
    const Case cases[] = {
        {75, false, false, false, false},
        {150, false, true, false, true},
        {300, false, true, true, true},
        {300, true, true, true, false},  // reading handwritten music keeps the holes
    };
    for (const Case& c : cases) {
        ReadingSettings.readHandwrittenMusic = c.handwritten;
        PixelPlane p = MakePage(640, 400, c.dpi);
        SpeckledPage(p);
        Image_CleanUp(nullptr, 0);
        p = PagePlane();
        EXPECT_EQ(!p.Bit(30, 30), c.dotsRemoved) << c.dpi;
        EXPECT_EQ(!p.Bit(90, 40), c.specksRemoved) << c.dpi;
        EXPECT_EQ(p.Bit(60, 106), c.holesFilled) << c.dpi;
        EXPECT_TRUE(p.Bit(200, 101)) << c.dpi;  // the band itself stays
    }
}

TEST_F(Cleanup, PassingOverPlainBytesTogetherChangesWhatEachByteInTurnChanges) {
    // Pages of bands, lines, holes, specks and squares of every size the passes close, at each resolution
    // that runs a different set of passes, with and without pinholes enough to fill; the passes skip
    // whole words of white or black bytes, and must leave every pixel as looking at each byte does. The
    // lone pixels are looked for on the column threads, rows a slice each, and the pages are tall enough
    // to be cut into every slice there can be.
    ColumnSlices_SetThreads(kColumnThreadsMost);
    std::mt19937 random(321);
    size_t changed = 0;
    for (const int32_t dpi : {100, 150, 200, 300, 400, 600}) {
        for (const bool pinholes : {false, true}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, pinholes " << pinholes);
            const int32_t width = 700 + int32_t(random() % 64), height = 260, stride = (width + 31) / 32 * 4;
            std::vector<uint8_t> page(size_t(stride) * height, 0);
            PixelPlane p = Plane_OfRows(page.data(), stride, 1);
            p.width = width;
            p.height = height;
            p.resolution = dpi;
            for (int32_t y = 20; y < 60; ++y) {  // a band with holes of one to five pixels
                for (int32_t x = 40; x < width - 40; ++x) {
                    p.SetBit(x, y);
                }
            }
            for (int k = 0; k < 60; ++k) {
                const int32_t side = 1 + int32_t(random() % 5);
                const int32_t x = 45 + int32_t(random() % uint32_t(width - 100)),
                              y = 22 + int32_t(random() % 30);
                for (int32_t yy = y; yy < y + side; ++yy) {
                    for (int32_t xx = x; xx < x + side; ++xx) {
                        p.ClearBit(xx, yy);
                    }
                }
            }
            for (int k = 0; k < 400; ++k) {  // specks and small squares of ink, lines of every slope
                const int32_t side = 1 + int32_t(random() % 6);
                const int32_t x = int32_t(random() % uint32_t(width - 8)), y = 64 + int32_t(random() % 190);
                for (int32_t yy = y; yy < std::min(y + side, height); ++yy) {
                    for (int32_t xx = x; xx < x + side; ++xx) {
                        p.SetBit(xx, yy);
                    }
                }
            }
            if (pinholes) {
                for (int32_t y = 120; y < 140; ++y) {
                    for (int32_t x = 16; x < width - 16; ++x) {
                        if ((x + y) % 3 != 0) {
                            p.SetBit(x, y);
                        }
                    }
                }
            }
            std::vector<uint8_t> byByte = page;
            PixelPlane q = p;
            q.rows = byByte.data();
            Pixels_CleanUp(q, true);
            const std::vector<uint8_t> before = page;
            Pixels_CleanUp(p, false);
            EXPECT_TRUE(page == byByte);
            for (size_t i = 0; i < page.size(); ++i) {
                changed += page[i] != before[i];
            }
        }
    }
    ColumnSlices_SetThreads(0);
    // The pages give the passes something to do.
    EXPECT_GT(changed, 1000u) << changed;
}

// A thin line thresholded from a light print falls apart into dots where it lies across two rows: dots
// of one pixel or of two by two, some pixels apart along a row, are a line's and stay; the same specks
// alone on the paper, with ink on one side only, or twenty pixels apart go.
TEST_F(Cleanup, TheDotsOfABrokenLineStayAndSpecksGo) {
    for (const bool everyByte : {false, true}) {
        SCOPED_TRACE(everyByte ? "every byte" : "fast");
        const int32_t width = 640, height = 200, stride = (width + 31) / 32 * 4;
        std::vector<uint8_t> page(size_t(stride) * height, 0);
        PixelPlane p = Plane_OfRows(page.data(), stride, 1);
        p.width = width;
        p.height = height;
        p.resolution = 300;
        const auto dot = [&](int32_t x, int32_t y, int32_t side) {
            for (int32_t yy = y; yy < y + side; ++yy) {
                for (int32_t xx = x; xx < x + side; ++xx) {
                    p.SetBit(xx, yy);
                }
            }
        };
        struct Row {
            int32_t y, side, gap;
            bool stays;
        };
        constexpr Row kRows[] = {
            {20, 1, 6, true}, {40, 2, 12, true}, {60, 1, 15, true}, {80, 1, 20, false}, {100, 2, 20, false}};
        for (const Row& r : kRows) {
            for (int32_t x = 40; x < 600; x += r.gap) {
                dot(x, r.y + (x / 97) % 2, r.side);  // the line steps a row now and then
            }
        }
        dot(300, 140, 1);  // alone
        dot(400, 140, 2);
        dot(300, 170, 1);  // a dot with ink to its left only
        dot(290, 170, 1);
        Pixels_CleanUp(p, everyByte);
        for (const Row& r : kRows) {
            int32_t kept = 0, dots = 0;
            for (int32_t x = 40; x < 600; x += r.gap) {
                kept += p.Bit(x, r.y + (x / 97) % 2) ? 1 : 0;
                ++dots;
            }
            // The first and last dots of a row have a neighbour on one side only.
            EXPECT_EQ(kept, r.stays ? dots - 2 : 0) << "dots of side " << r.side << " every " << r.gap;
        }
        EXPECT_FALSE(p.Bit(300, 140));
        EXPECT_FALSE(p.Bit(400, 140));
        EXPECT_FALSE(p.Bit(300, 170));
        EXPECT_FALSE(p.Bit(290, 170));
    }
}

TEST_F(Cleanup, CleanUpOfGivenRowsUsesTheHoldersSize) {
    MakePage(640, 400, 300);
    std::vector<uint8_t> rows(size_t(80) * 400, 0);
    rows[size_t(30) * 80 + 30 / 8] = uint8_t(1 << (30 % 8));
    Image_CleanUp(rows.data(), 80);
    EXPECT_EQ(rows[size_t(30) * 80 + 30 / 8], 0);
}

TEST_F(Cleanup, ClearBorderClearsTwoPixelsAndThePadding) {
    PixelPlane p = MakePage(8, 6);
    for (int32_t y = 0; y < 6; ++y) {
        std::memset(p.Row(y), 0xFF, size_t(p.stride));
    }
    PageImage_ClearBorder(&ShownPageImage);
    for (int32_t y = 0; y < 6; ++y) {
        const bool edgeRow = y < 2 || y >= 4;
        EXPECT_EQ(p.Row(y)[0], edgeRow ? 0x00 : 0x3C) << y;  // pixels 2 to 5 stay
        for (int32_t i = 1; i < p.stride; ++i) {
            EXPECT_EQ(p.Row(y)[i], 0) << y;
        }
    }
}

TEST_F(Cleanup, PaletteToGreyTable) {
    const PaletteEntry blackWhite[2] = {{0, 0, 0}, {0xFF00, 0xFF00, 0xFF00}};
    const uint8_t* table = Image_NormaliseColours(blackWhite, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0x00], 0xFF);
    EXPECT_EQ(table[0xFF], 0x00);
    EXPECT_EQ(table[0x0F], 0xF0);

    PaletteEntry greys[16];
    for (int i = 0; i < 16; ++i) {
        const uint16_t v = uint16_t(i * 17 * 256);
        greys[i] = {v, v, v};
    }
    table = Image_NormaliseColours(greys, 4);
    EXPECT_EQ(table[0x3A], 0x3A);  // a grey palette in order maps to itself

    PaletteEntry reversed[256];
    for (int i = 0; i < 256; ++i) {
        const uint16_t v = uint16_t((255 - i) * 256);
        reversed[i] = {v, v, v};
    }
    table = Image_NormaliseColours(reversed, 8);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[200], 55);

    EXPECT_EQ(Image_NormaliseColours(greys, 16), nullptr);
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"ER_normcol"});
}

TEST_F(Cleanup, ConvertToBWWithAGreyCopy) {
    PixelPlane p = LoadPicture(20, 4, kSpriteMode8Bit);
    for (int32_t x = 0; x < 20; ++x) {
        p.Row(1)[x] = uint8_t(x * 12);
    }
    Image_ConvertToBW(100, 0, 255);
    EXPECT_EQ(LoadedImage, nullptr);
    PixelPlane page = PagePlane();
    EXPECT_TRUE(page.Bit(8, 1));   // 96
    EXPECT_FALSE(page.Bit(9, 1));  // 108
    PixelPlane grey;
    ASSERT_TRUE(Plane_OfArea(ShownPageImage.greyCopy, 300, &grey));
    EXPECT_EQ(grey.Row(1)[0], 255);                             // black ink comes out light
    EXPECT_EQ(grey.Row(1)[19], 255 - (128 * 128 / 156 + 128));  // light paper comes out dark
}

TEST_F(Cleanup, MedianFilterRemovesSaltAndPepper) {
    PixelPlane p = LoadPicture(10, 10, kSpriteMode8Bit);
    Fill(p, [](int32_t, int32_t) { return false; });
    p.Row(4)[4] = 0;
    Image_MedianFilter(&LoadedImage, 256);
    PixelPlane filtered;
    ASSERT_TRUE(Plane_OfArea(&LoadedImage, 300, &filtered));
    EXPECT_EQ(filtered.Row(4)[4], 255);
    EXPECT_EQ(filtered.Row(0)[4], 0);  // the outermost rows and columns stay 0
}

TEST_F(Cleanup, DottedLineProbes) {
    // 200 dpi: ink every 4 pixels along row 20, clear half-way between.
    PixelPlane p = MakePage(100, 40, 200);
    for (int32_t x = 0; x < 100; x += 4) {
        p.SetBit(x, 20);
    }
    EXPECT_TRUE(Image_IsDottedRow(p.rows, p.stride, 12, 20, 1, 2));
    EXPECT_FALSE(Image_IsDottedRow(p.rows, p.stride, 12, 25, 1, 2));  // no ink there
    EXPECT_FALSE(Image_IsDottedRow(p.rows, p.stride, 12, 1, 1, 2));   // too near the top
    EXPECT_FALSE(Image_IsDottedColumn(p.rows, p.stride, 20, 10, 1, 2));
    for (int32_t x = 0; x < 100; ++x) {
        p.SetBit(x, 20);  // a solid line is no dotted one
    }
    EXPECT_FALSE(Image_IsDottedRow(p.rows, p.stride, 12, 20, 1, 2));
}

}  // namespace
