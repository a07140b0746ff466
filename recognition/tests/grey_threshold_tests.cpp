// The threshold grid (its size, its cells' thresholds, their smoothing), the contrast stretch, the
// negative and side tests of the grey conversion, and the one-bit page it builds.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "recognition/grey_threshold.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class Grey : public PrepTest {};

// A grey picture of its own, outside any sprite area.
struct GreyPicture {
    std::vector<uint8_t> pixels;
    GreyImageView view;

    GreyPicture(int32_t width, int32_t height, uint8_t value = 255, int32_t resolution = 300)
        : pixels(size_t(width) * size_t(height), value) {
        view.width = width;
        view.height = height;
        view.stride = width;
        view.resolution = resolution;
        view.pixels = pixels.data();
        view.pixelCount = uint32_t(width * height);
    }
    uint8_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(view.width) + size_t(x)]; }
    void Paint(const std::function<int(int32_t, int32_t)>& level) {
        for (int32_t y = 0; y < view.height; ++y) {
            for (int32_t x = 0; x < view.width; ++x) {
                At(x, y) = uint8_t(level(x, y));
            }
        }
    }
};

bool BwInk(const GreyImageView& bw, int32_t x, int32_t y) {
    return (bw.pixels[size_t(y) * size_t(bw.stride) + size_t(x / 8)] >> (x % 8)) & 1;
}

TEST_F(Grey, GridSizeFollowsThePicture) {
    struct Case {
        int32_t width, height;
        uint32_t across, down;
    };
    const Case cases[] = {
        {1000, 1400, 59, 40},  // 91 x 128 before the size rules
        {600, 800, 32, 32},    // stops at 32 though the cells are smaller than the rules ask
        {1400, 1000, 80, 27},  // the short side falls below 32 cells in one step
        {3, 2000, 1, 56},      // a sliver keeps one cell across
    };
    for (const Case& c : cases) {
        GreyPicture picture(c.width, c.height);
        ThresholdGrid grid;
        Grey_BuildThresholdGrid(&picture.view, &grid, false);
        EXPECT_EQ(grid.cellsAcross, c.across) << c.width << " x " << c.height;
        EXPECT_EQ(grid.cellsDown, c.down) << c.width << " x " << c.height;
    }
}

TEST_F(Grey, WhitePointIsTheBrightestLevelOfOneSampleInAThousand) {
    GreyPicture picture(200, 200, 180);
    // 10,000 samples: 10 at 250 reach the share, 9 at 254 do not.
    int n = 0;
    for (int32_t y = 0; y < 200 && n < 19; y += 2) {
        for (int32_t x = 0; x < 200 && n < 19; x += 2, ++n) {
            picture.At(x, y) = n < 9 ? 254 : 250;
        }
    }
    EXPECT_EQ(Grey_WhitePoint(&picture.view), 250);
}

TEST_F(Grey, BlankPagesGetNoThresholdAndConvertWhite) {
    GreyPicture picture(400, 500, 230);
    ThresholdGrid grid;
    EXPECT_EQ(Grey_Prepare(&picture.view, &grid), 0);
    for (uint8_t cell : grid.cells) {
        ASSERT_EQ(cell, 0);
    }
    GreyImageView bw;
    ASSERT_TRUE(Grey_Binarise(&picture.view, &bw, &grid, false));
    EXPECT_EQ(bw.stride, 52);  // whole 32-bit words: (400 - 1) / 32 * 4 + 4
    for (uint32_t i = 0; i < bw.pixelCount; ++i) {
        ASSERT_EQ(bw.pixels[i], 0);
    }
    std::free(bw.pixels);
}

TEST_F(Grey, ContrastStretchSpansTheLevels) {
    GreyPicture stretched(64, 64);
    stretched.Paint([](int32_t x, int32_t) { return 100 + x; });  // 100 to 162
    ThresholdGrid grid;
    Grey_Prepare(&stretched.view, &grid);
    EXPECT_EQ(stretched.At(0, 0), 0);
    EXPECT_EQ(stretched.At(62, 0), 255);
    EXPECT_EQ(stretched.At(31, 5), int(31 * 255.0 / 62 + 0.5));

    // A picture that already spans 0 to 255 is left as it is.
    GreyPicture full(64, 64);
    full.Paint([](int32_t x, int32_t y) { return x == 0 && y == 0 ? 0 : 255 - x; });
    const std::vector<uint8_t> before = full.pixels;
    Grey_Prepare(&full.view, &grid);
    EXPECT_EQ(full.pixels, before);
}

// Grey stave lines with soft edges, as a scanner sees them.
int SoftStaveLevels(int32_t x, int32_t y) {
    if (StavePage(x, y, 0.0, 16, 200, 60, 2)) {
        return 40;
    }
    return StavePage(x, y - 1, 0.0, 16, 200, 60, 2) || StavePage(x, y + 1, 0.0, 16, 200, 60, 2) ? 130 : 215;
}

TEST_F(Grey, StaveLinesComeOutBlackAndPaperWhite) {
    GreyPicture picture(900, 1200);
    picture.Paint(SoftStaveLevels);
    ThresholdGrid grid;
    EXPECT_EQ(Grey_Prepare(&picture.view, &grid), 0);
    GreyImageView bw;
    ASSERT_TRUE(Grey_Binarise(&picture.view, &bw, &grid, false));
    // The cores of the lines are ink and the paper stays white; their soft edges may go either way.
    int32_t wrong = 0;
    for (int32_t y = 0; y < 1200; ++y) {
        for (int32_t x = 0; x < 900; ++x) {
            const int level = SoftStaveLevels(x, y);
            wrong += level == 130 ? 0 : BwInk(bw, x, y) != (level == 40);
        }
    }
    EXPECT_LT(wrong, 900 * 1200 / 1000);
    std::free(bw.pixels);
}

TEST_F(Grey, NegativesAreInverted) {
    // White-on-black: bands of light with thin dark lines, between wide bands of black. The black bands
    // have no edges of their own and take the thresholds of the light bands beside them.
    GreyPicture picture(640, 640);
    picture.Paint([](int32_t x, int32_t y) {
        const int32_t column = x % 10;
        if (y % 120 >= 41 || column == 3 || column == 4) {
            return 0;
        }
        return column == 2 || column == 5 ? 128 : 255;  // the dark lines' soft edges
    });
    ThresholdGrid grid;
    const int result = Grey_Prepare(&picture.view, &grid);
    EXPECT_TRUE(result & kGreyInverted);
    // The inversion happened in place, before any turn.
    EXPECT_EQ(picture.At(0, 5), 0);
    EXPECT_EQ(picture.At(0, 60), 255);
    if (result & kGreyTurned) {
        std::free(picture.view.pixels);
    }
    // Upright pages with soft lines are neither inverted nor turned.
    GreyPicture upright(802, 598);
    upright.Paint(SoftStaveLevels);
    EXPECT_EQ(Grey_Prepare(&upright.view, &grid), 0);
}

TEST_F(Grey, NegativesAreToldByThePictureAsAWhole) {
    // Pages of an A4 shape at 75 dpi: one stave of three-pixel lines near the top, nothing in the centre.
    const auto stave = [](int32_t x, int32_t y) {
        return x >= 40 && x < 580 && y >= 60 && y < 110 && (y - 60) % 12 < 3;
    };
    struct Case {
        const char* name;
        int ink;
        int paper;
        bool specks;  // a few pixels of full white, as dust gives
        bool inverted;
    };
    const Case cases[] = {
        {"white on black, nothing in the centre", 250, 5, false, true},
        {"black on dark grey paper, with white specks", 30, 110, true, false},
        {"black on white", 0, 230, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GreyPicture picture(620, 877);
        picture.Paint([&](int32_t x, int32_t y) {
            if (c.specks && (x * 7 + y * 13) % 4001 == 0) {
                return 255;
            }
            return stave(x, y) ? c.ink : c.paper;
        });
        ThresholdGrid grid;
        const int result = Grey_Prepare(&picture.view, &grid);
        EXPECT_EQ((result & kGreyInverted) != 0, c.inverted);
        if (result & kGreyTurned) {
            std::free(picture.view.pixels);
        }
    }
}

TEST_F(Grey, PlainNoisyPaperIsNeitherTurnedNorInverted) {
    // Every segment of the side test meets a speck of noise, down the columns as along the rows.
    GreyPicture picture(1240, 1754);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(215.0, 30.0);
    picture.Paint([&](int32_t, int32_t) { return int(std::clamp(noise(random), 0.0, 255.0)); });
    ThresholdGrid grid;
    const int result = Grey_Prepare(&picture.view, &grid);
    EXPECT_EQ(result, 0);
    if (result & kGreyTurned) {
        std::free(picture.view.pixels);
    }
}

TEST_F(Grey, PicturesOnTheirSideAreTurnedClockwise) {
    GreyPicture picture(802, 598);  // 598 is no multiple of 4
    picture.Paint([](int32_t x, int32_t y) { return SoftStaveLevels(y, x); });
    picture.At(0, 0) = 0;
    ThresholdGrid grid;
    ASSERT_EQ(Grey_Prepare(&picture.view, &grid), kGreyTurned);
    GreyImageView& v = picture.view;
    EXPECT_NE(v.pixels, picture.pixels.data());
    EXPECT_EQ(v.width, 600);
    EXPECT_EQ(v.height, 802);
    EXPECT_EQ(v.stride, 600);
    EXPECT_EQ(v.pixelCount, 600u * 802u);
    // Clockwise: the old top-left pixel ends at the top of the last picture column; the columns added
    // to round the width are paper.
    EXPECT_EQ(v.pixels[597], 0);
    EXPECT_EQ(v.pixels[598], 255);
    EXPECT_EQ(v.pixels[size_t(801) * 600 + 599], 255);
    std::free(v.pixels);
}

TEST_F(Grey, RenderedPdfPagesTakeOneThreshold) {
    struct Case {
        uint8_t darkest;
        uint8_t threshold;
    };
    for (const Case& c : {Case{40, 192}, Case{200, (200 / 2) | 0x80}}) {
        GreyPicture picture(400, 400);
        picture.Paint([&](int32_t x, int32_t y) { return y % 10 == 0 ? c.darkest : 255; });
        ThresholdGrid grid;
        Grey_BuildThresholdGrid(&picture.view, &grid, false);
        GreyImageView bw;
        ASSERT_TRUE(Grey_Binarise(&picture.view, &bw, &grid, true));
        for (uint32_t cx = 0; cx < grid.cellsAcross; ++cx) {
            for (uint32_t cy = 0; cy < grid.cellsDown; ++cy) {
                ASSERT_EQ(grid.cells[cx * kGridCells + cy], c.threshold);
            }
        }
        EXPECT_TRUE(BwInk(bw, 7, 20));
        EXPECT_FALSE(BwInk(bw, 7, 21));
        std::free(bw.pixels);
    }
}

TEST_F(Grey, SmoothingSpreadsALoneThresholdUnchanged) {
    // A small dark square in the middle of cell (20, 10) of a 64 x 32 grid: only that cell has edges, and
    // every cell within three of it takes its threshold as it is (one value: its own mean).
    GreyPicture picture(1024, 1024, 220);
    picture.Paint([](int32_t x, int32_t y) { return x >= 325 && x < 331 && y >= 333 && y < 339 ? 40 : 220; });
    ThresholdGrid grid;
    Grey_BuildThresholdGrid(&picture.view, &grid, false);
    ASSERT_EQ(grid.cellsAcross, 64u);
    ASSERT_EQ(grid.cellsDown, 32u);
    const uint8_t learnt = grid.cells[20 * kGridCells + 10];
    EXPECT_GT(learnt, 40);
    EXPECT_LE(learnt, 220);
    EXPECT_EQ(grid.cells[23 * kGridCells + 13], learnt);
    EXPECT_EQ(grid.cells[17 * kGridCells + 7], learnt);
    EXPECT_EQ(grid.cells[24 * kGridCells + 10], 0);
    EXPECT_EQ(grid.cells[20 * kGridCells + 14], 0);
}

// The cell rules, each on cell (20, 10) of a 1,024 x 1,024 picture (a 64 x 32 grid of 16 x 32 pixel cells
// at x 320 to 335, y 320 to 351), the only cell with edges so that smoothing hands every cell around it
// its threshold unchanged. Every feature has even edges, so that no two-pixel average straddles one and
// each pair compares two pure levels.
constexpr int32_t kCellX = 320;
constexpr int32_t kCellY = 320;

uint8_t CellThreshold(GreyPicture& picture, bool refine) {
    ThresholdGrid grid;
    Grey_BuildThresholdGrid(&picture.view, &grid, refine);
    EXPECT_EQ(grid.cellsAcross, 64u);
    EXPECT_EQ(grid.cellsDown, 32u);
    EXPECT_EQ(grid.cells[20 * kGridCells + 10], grid.cells[22 * kGridCells + 12]) << "smoothed unchanged";
    EXPECT_EQ(grid.cells[30 * kGridCells + 10], 0) << "no other cell has edges";
    return grid.cells[20 * kGridCells + 10];
}

void Fill(GreyPicture& picture, int32_t x0, int32_t y0, int32_t width, int32_t height, uint8_t level) {
    for (int32_t y = y0; y < y0 + height; ++y) {
        for (int32_t x = x0; x < x0 + width; ++x) {
            picture.At(x, y) = level;
        }
    }
}

TEST_F(Grey, ACellNeedsEdgePairsBeyondItsShareOfPairs) {
    // A 2 x 2 block of 186 on paper of 220 gives 8 pairs 34 levels apart: below the contrast asked with
    // the divisor 6 (36), enough with 8 (32), so each counts once. The cell holds 512 pairs and needs
    // 512 / 60 + 0.5 of them: one block (8) is too few, two (16) are enough, and the threshold is the
    // middle of those edges, (186 + 220) / 2.
    struct Case {
        int blocks;
        uint8_t threshold;
    };
    for (const Case c : {Case{1, 0}, Case{2, 203}}) {
        SCOPED_TRACE(c.blocks);
        GreyPicture picture(1024, 1024, 220);
        for (int b = 0; b < c.blocks; ++b) {
            Fill(picture, kCellX + 4, kCellY + 10 + 8 * b, 2, 2, 186);
        }
        EXPECT_EQ(CellThreshold(picture, false), c.threshold);
    }
}

TEST_F(Grey, TheThresholdIsTheMedianMiddleOfTheEdges) {
    // Blocks of full black and of 120 on paper of 220. The pairs at black, the darkest level, count as any
    // others; each edge gives its midpoint, 110 at black and 170 at the grey blocks, and the threshold is
    // the middle one of all of them: it follows the edges most of the cell's ink has, so that black ink
    // lies below it and paper above it, whichever blocks are more.
    struct Case {
        int blackBlocks;
        int greyBlocks;
        uint8_t threshold;
    };
    for (const Case c : {Case{3, 1, 110}, Case{1, 3, 170}}) {
        SCOPED_TRACE(c.blackBlocks);
        GreyPicture picture(1024, 1024, 220);
        for (int b = 0; b < c.blackBlocks + c.greyBlocks; ++b) {
            Fill(picture, kCellX + 4, kCellY + 2 + 8 * b, 2, 2, b < c.blackBlocks ? 0 : 120);
        }
        EXPECT_EQ(CellThreshold(picture, false), c.threshold);
        ThresholdGrid grid;
        GreyImageView bw;
        ASSERT_TRUE(Grey_Binarise(&picture.view, &bw, &grid, false));
        EXPECT_TRUE(BwInk(bw, kCellX + 4, kCellY + 2)) << "black ink";
        EXPECT_FALSE(BwInk(bw, kCellX + 8, kCellY + 2)) << "paper";
        std::free(bw.pixels);
    }
}

TEST_F(Grey, ASoftDarkBandRaisesTheThresholdOnlyWhenRefining) {
    // Two blocks of 40 give the cell its edges and a threshold of (40 + 220) / 2. A band across the page
    // falls softly, 10 levels a row, to four rows of 160: too soft for any pair, but a dark band in every
    // two-column strip of the cell, which lifts the threshold to 160 when refining.
    GreyPicture picture(1024, 1024, 220);
    Fill(picture, kCellX + 4, kCellY + 6, 2, 2, 40);
    Fill(picture, kCellX + 4, kCellY + 14, 2, 2, 40);
    const uint8_t band[] = {210, 200, 190, 180, 170, 160, 160, 160, 160, 170, 180, 190, 200, 210};
    for (int32_t row = 0; row < int32_t(sizeof band); ++row) {
        Fill(picture, 0, kCellY + 19 + row, 1024, 1, band[row]);
    }
    EXPECT_EQ(CellThreshold(picture, false), 130);
    EXPECT_EQ(CellThreshold(picture, true), 160);
}

TEST_F(Grey, NoThresholdTurnsMoreThanFortyPercentOfACellBlack) {
    // Paper of 250 and a strip of 150 down the cell, whose edges give a threshold of 200, with a small
    // block of black above it; both lie far enough inside the cell that no other cell's pairs reach them.
    // When the strip holds nearly half the cell's samples the threshold drops below 150 so that the strip
    // stays white; at a fifth it is left alone.
    struct Case {
        int32_t stripWidth;
        uint8_t threshold;
    };
    for (const Case c : {Case{10, 149}, Case{4, 200}}) {
        SCOPED_TRACE(c.stripWidth);
        GreyPicture picture(1024, 1024, 250);
        Fill(picture, kCellX + 2, kCellY + 4, c.stripWidth, 24, 150);
        Fill(picture, kCellX + 6, kCellY + 2, 2, 2, 0);
        EXPECT_EQ(CellThreshold(picture, false), c.threshold);
        // The conversion keeps the black block. Both strips stay paper: the wide one by the cap, the
        // narrow one because its level lies above the middle between ink and paper and it is no thin line.
        ThresholdGrid grid;
        GreyImageView bw;
        ASSERT_TRUE(Grey_Binarise(&picture.view, &bw, &grid, false));
        EXPECT_FALSE(BwInk(bw, kCellX + 3, kCellY + 9));
        EXPECT_TRUE(BwInk(bw, kCellX + 6, kCellY + 2));
        std::free(bw.pixels);
    }
}

// A stretched page of faint stave lines, each cut across two rows of pixels at 150, among black heads
// whose soft edges step through 185 to the paper. The lines' edges outnumber the heads', and their middle
// (about 200) would turn the heads' soft edges black; the conversion holds the threshold between the
// lines' level and that of the soft edges, so that the lines stay ink and the heads keep their size. A
// page of heads alone holds it near the middle between black and paper. Lines cut unevenly, 110 and 175,
// keep both rows: the threshold stays above the lighter one.
TEST_F(Grey, SoftEdgesStayPaperWhereFaintLinesRaiseTheThreshold) {
    struct Case {
        const char* name;
        int upper, lower;  // the lines' two rows; 0: no lines
        bool softPaper;
    };
    const Case cases[] = {{"faint lines and heads", 150, 150, true},
                          {"heads alone", 0, 0, true},
                          {"lines cut unevenly and heads", 110, 175, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const bool lines = k.upper != 0;
        GreyPicture picture(1024, 1024, 255);
        for (int32_t y = 40; lines && y < 1000; y += 20) {
            Fill(picture, 0, y, 1024, 1, uint8_t(k.upper));
            Fill(picture, 0, y + 1, 1024, 1, uint8_t(k.lower));
        }
        for (int32_t y = 46; y < 1000; y += 80) {
            for (int32_t x = 30; x < 1000; x += 60) {
                Fill(picture, x - 2, y - 2, 16, 10, 185);
                Fill(picture, x, y, 12, 6, 0);
            }
        }
        picture.At(0, 0) = 0;
        ThresholdGrid grid;
        ASSERT_EQ(Grey_Prepare(&picture.view, &grid), 0);
        GreyImageView bw;
        ASSERT_TRUE(Grey_Binarise(&picture.view, &bw, &grid, false));
        int32_t softInk = 0, headInk = 0, lineInk = 0, lineRows = 0;
        for (int32_t y = 46; y < 1000; y += 80) {
            for (int32_t x = 30; x < 1000; x += 60) {
                softInk += BwInk(bw, x - 1, y + 3) + BwInk(bw, x + 5, y - 1);
                headInk += BwInk(bw, x + 5, y + 3);
            }
        }
        for (int32_t y = 40; lines && y < 1000; y += 20) {
            for (int32_t x = 5; x < 1024; x += 97) {
                lineInk += BwInk(bw, x, y) + BwInk(bw, x, y + 1);
                lineRows += 2;
            }
        }
        EXPECT_EQ(headInk, 12 * 17);
        if (k.softPaper) {
            EXPECT_EQ(softInk, 0);
        }
        EXPECT_EQ(lineInk, lineRows);
        std::free(bw.pixels);
    }
}

// A faint line across the page, cut across two rows of pixels at 175 and 165, runs through cell row 10;
// the cell rows two above and two below it are half filled by blocks of 60, which the cap holds below
// their level.
// Smoothing takes the middle third of the thresholds around each cell, most of them the blocks', and
// would leave the line's cells below its level: the line would turn white from end to end. A cell whose
// own edges give more than that takes what the line's darkest row needs (its level and one), so the line
// stays ink, and the paper beside it stays white.
TEST_F(Grey, AFaintLineKeepsItsOwnThresholdWhereSmoothingTakesItBelowTheLine) {
    GreyPicture picture(1024, 1024, 250);
    Fill(picture, 0, kCellY + 14, 1024, 1, 175);
    Fill(picture, 0, kCellY + 15, 1024, 1, 165);
    for (const int32_t cellRow : {8, 12}) {
        for (int32_t x = 0; x < 1024; x += 32) {
            Fill(picture, x, cellRow * 32 + 8, 16, 16, 60);
        }
    }
    ThresholdGrid grid;
    Grey_BuildThresholdGrid(&picture.view, &grid, false);
    ASSERT_EQ(grid.cellsDown, 32u);
    ASSERT_LT(grid.cells[20 * kGridCells + 10], 165) << "smoothing alone takes the line's cells below it";
    GreyImageView bw;
    ASSERT_TRUE(Grey_Binarise(&picture.view, &bw, &grid, false));
    int32_t lineInk = 0, paperInk = 0;
    for (int32_t x = 0; x < 1024; ++x) {
        lineInk += BwInk(bw, x, kCellY + 15) ? 1 : 0;
        paperInk += BwInk(bw, x, kCellY + 12) + BwInk(bw, x, kCellY + 17) + BwInk(bw, x, 9 * 32 + 16);
    }
    EXPECT_EQ(lineInk, 1024);
    EXPECT_EQ(paperInk, 0);
    std::free(bw.pixels);
}

TEST_F(Grey, DamagedViewsAreRefused) {
    GreyPicture picture(64, 64);
    picture.view.stride = 10;  // shorter than a row
    ThresholdGrid grid;
    EXPECT_EQ(Grey_Prepare(&picture.view, &grid), 0);
    GreyImageView bw;
    EXPECT_FALSE(Grey_Binarise(&picture.view, &bw, &grid, false));
    picture.view.pixels = nullptr;
    EXPECT_EQ(Grey_WhitePoint(&picture.view), 0);
}

TEST_F(Grey, ClassVariance) {
    double table[8] = {0, 1, 1, 0, 0, 2, 2, 0};
    // Classes {1, 2} and {5, 6}: each mean lies half a level from its members.
    EXPECT_DOUBLE_EQ(Grey_ClassVariance(0, 4, 8, table), 0.25 * 2 + 0.25 * 4);
    EXPECT_DOUBLE_EQ(Grey_ClassVariance(0, 0, 8, table), Grey_ClassVariance(0, 8, 8, table));
}

TEST_F(Grey, ViewCopiesOfThePageRoutines) {
    GreyPicture picture(600, 800, 255, 150);
    picture.Paint([](int32_t x, int32_t y) { return StavePage(x, y, 1.0) ? 0 : 255; });
    float table[256];
    View_Histogram(&picture.view, table, 256);
    EXPECT_GT(table[255], 0.5f);
    EXPECT_GT(table[0], 0.01f);
    int low = 0;
    int high = 0;
    const int t = View_CalcThreshold(table, 256, false, false, &low, &high);
    EXPECT_GT(t, 0);
    EXPECT_LT(t, 255);
    EXPECT_FALSE(View_IsOnSide(&picture.view, 256, 128, false));
    std::vector<double> cache(kSkewCacheSlots, -1.0);
    double a = View_SkewBestAngle(&picture.view, 0.0, 8.0, 0.4, cache.data(), 256);
    a = View_SkewBestAngle(&picture.view, a, 0.2, 0.2, cache.data(), 256);
    a = View_SkewBestAngle(&picture.view, a, 0.1, 0.1, cache.data(), 256);
    a = View_SkewBestAngle(&picture.view, a, 0.05, 0.05, cache.data(), 256);
    EXPECT_NEAR(a, 1.0, 0.05);
    View_HistogramPrePass(&picture.view, table, 256);
    View_HistogramPrePass2(&picture.view, table, 256);

    // The one-bit view routines.
    std::vector<uint8_t> bits(size_t(8) * 64, 0xFF);
    GreyImageView bw;
    bw.width = 64;
    bw.height = 64;
    bw.stride = 8;
    bw.resolution = 20;
    bw.pixels = bits.data();
    LongRect rect;
    EXPECT_TRUE(View_FindBounds(&bw, &rect));
    View_ClearBorder(&bw);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[8 * 2], 0xFC);
    EXPECT_EQ(bits[8 * 2 + 7], 0x3F);
}

}  // namespace
