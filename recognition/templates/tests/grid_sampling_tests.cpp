// Grid sampling: the sampling table, nibble and level grids over drawn rectangles (the stages' shapes,
// spans of 1 and above 255, full cells capped at 15), the mean level and its adjustment, and run
// profiles of level grids.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/templates/grid_sampling.h"

namespace {

// A one-bit picture in the page's row form: rows of whole 32-bit words.
struct Picture {
    int32_t width, height, rowWords;
    std::vector<uint8_t> bits;
    Picture(int32_t w, int32_t h) : width(w), height(h), rowWords((w + 31) / 32 - 1) {
        bits.assign(size_t(4 * (rowWords + 1)) * size_t(h), 0);
    }
    void Fill(int32_t x0, int32_t y0, int32_t w, int32_t h) {
        for (int32_t y = y0; y < y0 + h; ++y) {
            for (int32_t x = x0; x < x0 + w; ++x) {
                bits[size_t(y) * size_t(4 * (rowWords + 1)) + size_t(x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
};

int Nibble(const std::vector<uint8_t>& grid, int i) {
    return (grid[size_t(2 + i / 2)] >> (i % 2 == 0 ? 0 : 4)) & 0x0F;
}

TEST(GridSampling, TheTableSpreadsPositionsAcrossTheSpan) {
    EXPECT_EQ(SamplingTable[size_t(100 * 64 + 63)], 63 * 100 / 64);
    EXPECT_EQ(SamplingTable[size_t(255 * 64 + 63)], 251);
    for (int32_t s : {0, 1, 37, 255}) {
        for (int32_t k = 0; k < 32; ++k) {
            ASSERT_EQ(SamplingTable[size_t(kSamplingPartB + s * 32 + k)],
                      SamplingTable[size_t(s * 64 + 2 * k)]);
        }
    }
    for (int32_t k = 0; k < 64; ++k) {
        ASSERT_EQ(Sampling_Offset(1, k), 0);
    }
    // Past the table the offset is worked out the same way.
    EXPECT_EQ(Sampling_Offset(512, 63), 504);
    EXPECT_EQ(Sampling_Offset(100, 80), 125);
}

TEST(GridSampling, NibbleGridsOfTheStagesShapes) {
    // Left half ink: an 8 x 8 grid (the appendage stage's sampling) and an 8 x 16 one (the big symbols').
    Picture picture(64, 64);
    picture.Fill(0, 0, 32, 64);
    struct Case {
        int32_t rows, columnPositions, rowPositions, columnStep, rowStep;
    };
    for (const Case c : {Case{8, 8, 8, 2, 2}, Case{16, 8, 4, 2, 1}}) {
        std::vector<uint8_t> grid(size_t(2 + 8 * c.rows / 2), 0xAA);
        Bitmap_SampleGrid(picture.bits.data(), 0, 0, 64, 64, picture.rowWords, 8, c.rows, c.columnPositions,
                          c.rowPositions, c.columnStep, c.rowStep, grid.data());
        EXPECT_EQ(grid[0], 0xAA) << "the head is not written";
        EXPECT_EQ(grid[1], 0xAA);
        for (int i = 0; i < 8 * c.rows; ++i) {
            ASSERT_EQ(Nibble(grid, i), i % 8 < 4 ? 15 : 0) << "rows " << c.rows << " cell " << i;
        }
    }
}

TEST(GridSampling, ShapesOtherThanTheStagesFollowTheirOwnArguments) {
    // Four columns of 16 samples over the top half: cells of rows 0 to 3 full, the rest empty.
    Picture picture(64, 64);
    picture.Fill(0, 0, 64, 32);
    std::vector<uint8_t> grid(2 + 16, 0);
    Bitmap_SampleGrid(picture.bits.data(), 0, 0, 64, 64, picture.rowWords, 4, 8, 16, 8, 4, 2, grid.data());
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(Nibble(grid, i), i / 4 < 4 ? 15 : 0) << i;
    }
    // No positions per cell: level 0.
    Bitmap_SampleGrid(picture.bits.data(), 0, 0, 64, 64, picture.rowWords, 4, 8, 0, 8, 4, 2, grid.data());
    EXPECT_EQ(Nibble(grid, 0), 0);
}

TEST(GridSampling, SpansOfOneAndAbove255) {
    // A span of 1 samples the first column only.
    Picture column(40, 40);
    column.Fill(10, 0, 1, 40);
    std::vector<uint8_t> grid(2 + 32, 0);
    Bitmap_SampleGrid(column.bits.data(), 10, 0, 1, 40, column.rowWords, 8, 8, 8, 8, 2, 2, grid.data());
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(Nibble(grid, i), 15) << i;
    }
    // A 512-pixel span with its right half ink.
    Picture wide(512, 16);
    wide.Fill(256, 0, 256, 16);
    Bitmap_SampleGrid(wide.bits.data(), 0, 0, 512, 16, wide.rowWords, 8, 8, 8, 8, 2, 2, grid.data());
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(Nibble(grid, i), i % 8 >= 4 ? 15 : 0) << i;
    }
}

TEST(GridSampling, LevelGridsAndWhetherTheyHoldEnoughInk) {
    Picture picture(64, 64);
    picture.Fill(0, 0, 64, 64);
    std::vector<uint8_t> levels(8 * 8);
    EXPECT_TRUE(
        Bitmap_SampleLevels(picture.bits.data(), picture.rowWords, 0, 0, 64, 64, 8, 8, levels.data()));
    for (uint8_t level : levels) {
        ASSERT_EQ(level, 15);  // 16 ink samples
    }
    // More than 7 x 8 in all is enough.
    Picture edge(64, 64);
    edge.Fill(0, 0, 64, 8);  // the top cell row full: 8 x 15 = 120 > 56
    EXPECT_TRUE(Bitmap_SampleLevels(edge.bits.data(), edge.rowWords, 0, 0, 64, 64, 8, 8, levels.data()));
    Picture thin(64, 64);
    thin.Fill(0, 0, 14, 1);  // one sampled row: 4 + 3 ink samples
    EXPECT_FALSE(Bitmap_SampleLevels(thin.bits.data(), thin.rowWords, 0, 0, 64, 64, 8, 8, levels.data()));
    // 16 x 32 grids take 8 samples a cell.
    std::vector<uint8_t> big(16 * 32);
    EXPECT_TRUE(Bitmap_SampleLevels(picture.bits.data(), picture.rowWords, 0, 0, 64, 64, 16, 32, big.data()));
    EXPECT_EQ(big[0], 8);
}

TEST(GridSampling, MeanAndItsAdjustment) {
    struct Case {
        const char* name;
        uint8_t level;
        int32_t target;
        uint8_t expected;
    };
    const Case kCases[] = {
        {"within five of the target", 5, 37, 5},  // mean 33
        {"raised two steps to 46", 5, 50, 7},     // 33, 40, 46
        {"lowered four steps to 40", 10, 40, 6},  // 66, 60, 53, 46, 40
        {"raised to full", 14, 100, 15},
    };
    for (const Case& c : kCases) {
        // 62 cells of the level, and one each of 0 and 15 (which never move).
        std::vector<uint8_t> cells(64, c.level);
        cells[0] = 0;
        cells[1] = 15;
        LevelGrid_AdjustMean(cells.data(), 8, 8, c.target);
        EXPECT_EQ(cells[0], 0) << c.name;
        EXPECT_EQ(cells[1], 15) << c.name;
        EXPECT_EQ(cells[2], c.expected) << c.name;
        EXPECT_EQ(cells[63], c.expected) << c.name;
    }
    std::vector<uint8_t> cells(64, 15);
    EXPECT_EQ(LevelGrid_MeanPercent(cells.data(), 8, 8), 100);
    cells.assign(64, 5);
    EXPECT_EQ(LevelGrid_MeanPercent(cells.data(), 8, 8), 33);
}

TEST(GridSampling, RunProfilesOfALevelGrid) {
    std::vector<uint8_t> cells(64, 0);
    const uint8_t row0[8] = {9, 2, 9, 9, 2, 2, 9, 9};
    std::copy(row0, row0 + 8, cells.begin());
    std::vector<uint8_t> profile(size_t(RunProfile_MaxBytes(8, 8)), 0xEE);
    const int32_t length = RunProfile_Build(cells.data(), 8, 8, -1, profile.data());
    // Row 0: three runs; the other rows and every column one light run each.
    ASSERT_EQ(length, 8 + (4 + 12) + 7 * 8 + 8 * 8);
    EXPECT_EQ(profile[0] | profile[1] << 8 | profile[2] << 16 | profile[3] << 24, length);
    EXPECT_EQ(profile[4], 8);
    EXPECT_EQ(profile[5], 8);
    EXPECT_EQ(profile[6], 51 * 100 / 960);
    const std::vector<uint8_t> row0List = {16, 0, 0, 0, 1, 16, 32, 0, 0, 40, 16, 0, 1, 56, 16, 0};
    EXPECT_EQ(std::vector<uint8_t>(profile.begin() + 8, profile.begin() + 24), row0List);
    const std::vector<uint8_t> row1List = {8, 0, 0, 0, 0, 32, 64, 8};
    EXPECT_EQ(std::vector<uint8_t>(profile.begin() + 24, profile.begin() + 32), row1List);
    // Column 0 reads 9, 0, 0, ...: the first three cells are mostly light, so one light run.
    const std::vector<uint8_t> column0List = {8, 0, 0, 0, 0, 32, 64, 0};
    EXPECT_EQ(std::vector<uint8_t>(profile.begin() + 80, profile.begin() + 88), column0List);

    // With a target the grid is adjusted and the level byte is the target.
    cells.assign(64, 5);
    RunProfile_Build(cells.data(), 8, 8, 50, profile.data());
    EXPECT_EQ(profile[6], 50);
    EXPECT_EQ(cells[10], 7);
}

TEST(GridSampling, TestBitOutsideAnswersTheFallback) {
    Picture picture(16, 4);
    picture.Fill(3, 2, 1, 1);
    const int32_t rowBytes = 4 * (picture.rowWords + 1);
    EXPECT_EQ(Bitmap_TestBit(picture.bits.data(), rowBytes, 3, 2, 16, 4, 0), 1);
    EXPECT_EQ(Bitmap_TestBit(picture.bits.data(), rowBytes, 4, 2, 16, 4, 1), 0);
    EXPECT_EQ(Bitmap_TestBit(picture.bits.data(), rowBytes, -1, 2, 16, 4, 1), 1);
    EXPECT_EQ(Bitmap_TestBit(picture.bits.data(), rowBytes, 3, 4, 16, 4, 0), 0);
}

}  // namespace
