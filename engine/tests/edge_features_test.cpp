// Edge features: the built tables at the values that matter, the resampling with and without its margin,
// the direction bins and zone layout through mirrored patches, the patch limits and the distance.
#include "engine/edge_features.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/tests/engine_test_support.h"

namespace {

using Features = std::array<uint8_t, kEdgeFeatureCount>;

class EdgeFeaturesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Edgefeat_Init(), 0); }
};

Features Measure(const std::vector<uint8_t>& patch, int width, int height) {
    Features f;
    f.fill(0xAA);
    Edgefeat_Features(f.data(), patch.data(), width, height);
    return f;
}

// A 32 x 32 patch samples each pixel three times in each direction: cell (i, j) is 9 x pixel (i, j), so
// a mirrored patch gives an exactly mirrored cell grid.
std::vector<uint8_t> Blob32() {
    std::vector<uint8_t> p(32 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // An off-centre, tilted ellipse with a stem on its right: no symmetry of its own.
            const double dx = x - 13.0, dy = y - 18.0;
            const double u = dx * 0.9 + dy * 0.4, v = -dx * 0.4 + dy * 0.9;
            if (u * u / 64 + v * v / 20 <= 1 || (x >= 20 && x <= 21 && y >= 2 && y <= 17)) {
                p[y * 32 + x] = 1;
            }
        }
    }
    return p;
}

std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& p) {
    std::vector<uint8_t> q(p.size());
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            q[(31 - y) * 32 + x] = p[y * 32 + x];
        }
    }
    return q;
}

std::vector<uint8_t> FlipColumns(const std::vector<uint8_t>& p) {
    std::vector<uint8_t> q(p.size());
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            q[y * 32 + 31 - x] = p[y * 32 + x];
        }
    }
    return q;
}

TEST_F(EdgeFeaturesTest, CostTableHoldsItsCornersAndGrowsWithTheDifference) {
    EXPECT_EQ(FeatureCostTable[0][0], 9);  // 8 ln 3
    EXPECT_EQ(FeatureCostTable[0][255], 229);
    EXPECT_EQ(FeatureCostTable[255][0], 39);
    for (int s = 0; s < 256; ++s) {
        for (int d = 1; d < 256; ++d) {
            ASSERT_GE(FeatureCostTable[s][d], FeatureCostTable[s][d - 1])
                << "spread " << s << " difference " << d;
            ASSERT_LE(FeatureCostTable[s][d], 255);
        }
    }
}

TEST_F(EdgeFeaturesTest, CompressionAndPolarSplit) {
    EXPECT_EQ(Edgefeat_Compress(0), 0);
    EXPECT_EQ(Edgefeat_Compress(16), 4);
    EXPECT_EQ(Edgefeat_Compress(4095), 255);
    EXPECT_EQ(Edgefeat_Compress(4096), 255);
    EXPECT_EQ(Edgefeat_Compress(60000), 255);

    // The constants as given, not pi / 4 and 225 sqrt 2: the diagonal corner falls just short of 255.
    EXPECT_EQ(Edgefeat_PolarSplit(225, 225).axis, 0);
    EXPECT_EQ(Edgefeat_PolarSplit(225, 225).diagonal, 254);
    EXPECT_EQ(Edgefeat_PolarSplit(0, 0).axis, 0);
    EXPECT_EQ(Edgefeat_PolarSplit(0, 0).diagonal, 0);
    EXPECT_EQ(Edgefeat_PolarSplit(225, 0).axis, 180);  // 255 / sqrt 2
    EXPECT_EQ(Edgefeat_PolarSplit(225, 0).diagonal, 0);
    for (int x = 0; x < 226; x += 5) {
        for (int y = 0; y < 226; y += 7) {
            ASSERT_EQ(Edgefeat_PolarSplit(x, y).axis, Edgefeat_PolarSplit(y, x).axis);
            ASSERT_EQ(Edgefeat_PolarSplit(x, y).diagonal, Edgefeat_PolarSplit(y, x).diagonal);
        }
    }
    EXPECT_ENGINE_STOP(Edgefeat_PolarSplit(226, 0), kEngineTagBadIndex);
}

TEST_F(EdgeFeaturesTest, EmptyAndZeroSizedPatchesGiveZeros) {
    const Features zero{};
    const std::vector<uint8_t> blank(40 * 30, 0);
    EXPECT_EQ(Measure(blank, 40, 30), zero);
    EXPECT_EQ(Measure(blank, 0, 30), zero);
    EXPECT_EQ(Measure(blank, 40, 0), zero);
    Features ext;
    Edgefeat_FeaturesExt(ext.data(), nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(ext, zero);
}

TEST_F(EdgeFeaturesTest, PatchesOfFiveHundredPixelsStop) {
    const std::vector<uint8_t> patch(500 * 3, 1);
    Features f;
    Edgefeat_Features(f.data(), patch.data(), 3, 499);
    Edgefeat_Features(f.data(), patch.data(), 499, 3);
    EXPECT_ENGINE_STOP(Edgefeat_Features(f.data(), patch.data(), 3, 500), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Edgefeat_Features(f.data(), patch.data(), 500, 3), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Edgefeat_FeaturesExt(f.data(), nullptr, nullptr, patch.data(), 3, 500),
                       kEngineTagBadArgument);
}

TEST_F(EdgeFeaturesTest, ResamplingFillsTheGridOrItsInnerCells) {
    const std::vector<uint8_t> full(57 * 41, 1);
    Features f;
    Edgefeat_Features(f.data(), full.data(), 57, 41);
    const uint8_t* cells = Edgefeat_CellGrid();
    for (int i = 0; i < 32 * 32; ++i) {
        ASSERT_EQ(cells[i], 9) << "cell " << i;
    }
    uint8_t summary[kEdgeSummaryCount];
    uint8_t averages[kEdgeAverageCount];
    Edgefeat_FeaturesExt(f.data(), summary, averages, full.data(), 57, 41);
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            const bool ring = r < 3 || r > 28 || c < 3 || c > 28;
            ASSERT_EQ(cells[r * 32 + c], ring ? 0 : 9) << "cell " << r << ", " << c;
        }
    }
    // A solid block inside the margin: ink above its bottom edge, ink left of its right edge, and the
    // averages are the halves of the matching summary pairs.
    EXPECT_GT(summary[4], 0);       // above, in the bottom regions
    EXPECT_EQ(summary[0], 0);       // above, in the top regions: the ink lies below there
    EXPECT_GT(summary[12 + 2], 0);  // left, in the right-hand regions
    EXPECT_GT(summary[18], 0);      // right, in the left-hand regions
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(averages[i], (summary[i] + summary[i + 6]) / 2);
        EXPECT_EQ(averages[6 + i], (summary[12 + i] + summary[18 + i]) / 2);
    }

    // A single pixel of a 32 x 32 patch lands in its own cell, any non-zero byte counting as ink.
    std::vector<uint8_t> dot(32 * 32, 0);
    dot[7 * 32 + 20] = 255;
    Edgefeat_Features(f.data(), dot.data(), 32, 32);
    EXPECT_EQ(cells[7 * 32 + 20], 9);
}

TEST_F(EdgeFeaturesTest, MirroredPatchesSwapTheirDirectionBins) {
    const std::vector<uint8_t> blob = Blob32();
    const Features f = Measure(blob, 32, 32);
    const Features v = Measure(FlipRows(blob), 32, 32);
    const Features h = Measure(FlipColumns(blob), 32, 32);
    ASSERT_NE(f, Features{});

    // Above and below: 5 row bands x 3 column bands; rows mirror, columns stay.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(f[i * 3 + j], v[15 + (4 - i) * 3 + j]) << "above " << i << ", " << j;
            EXPECT_EQ(f[i * 3 + j], h[(i * 3) + 2 - j]) << "above " << i << ", " << j;
        }
    }
    // Left and right: 3 x 4; a horizontal mirror swaps them and mirrors the columns.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(f[30 + i * 4 + j], h[42 + i * 4 + 3 - j]) << "left " << i << ", " << j;
            EXPECT_EQ(f[30 + i * 4 + j], v[30 + (2 - i) * 4 + j]) << "left " << i << ", " << j;
        }
    }
    // Diagonals, 3 x 3 each: above-left 54, below-right 63, above-right 72, below-left 81.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(f[54 + i * 3 + j], v[81 + (2 - i) * 3 + j]) << "above-left " << i << ", " << j;
            EXPECT_EQ(f[54 + i * 3 + j], h[72 + i * 3 + 2 - j]) << "above-left " << i << ", " << j;
            EXPECT_EQ(f[63 + i * 3 + j], v[72 + (2 - i) * 3 + j]) << "below-right " << i << ", " << j;
        }
    }
}

TEST_F(EdgeFeaturesTest, DistanceSumsTheCostOfEveryFeature) {
    Features f;
    for (int i = 0; i < kEdgeFeatureCount; ++i) {
        f[i] = static_cast<uint8_t>(i * 2);
    }
    std::array<uint32_t, 45> exact{};
    std::array<uint32_t, 45> off{};
    for (int k = 0; k < 45; ++k) {
        exact[k] = uint32_t(f[2 * k]) | uint32_t(f[2 * k + 1]) << 16;
        // Mean 0, spread class 10 for the even feature; mean 255, spread class 255 for the odd one.
        off[k] = 10u << 8 | 255u << 16 | 255u << 24;
    }
    EXPECT_EQ(Edgefeat_Distance(f.data(), exact.data(), 90), 90u * 9);
    EXPECT_EQ(Edgefeat_BaseCost(exact.data(), 45), 90u * 9);
    uint32_t expected = 0;
    for (int k = 0; k < 45; ++k) {
        expected += FeatureCostTable[10][f[2 * k]] + FeatureCostTable[255][255 - f[2 * k + 1]];
    }
    EXPECT_EQ(Edgefeat_Distance(f.data(), off.data(), 90), expected);
    EXPECT_EQ(Edgefeat_Distance(f.data(), off.data(), 2),
              uint32_t(FeatureCostTable[10][0] + FeatureCostTable[255][253]));
    EXPECT_EQ(Edgefeat_Distance(f.data(), off.data(), 0), 0u);
    EXPECT_ENGINE_STOP(Edgefeat_Distance(f.data(), off.data(), 89), kEngineTagBadArgument);
    // Bounded: the whole sum while it stays below the bound; past it, at least the bound and no more
    // than the whole.
    EXPECT_EQ(Edgefeat_DistanceBelow(f.data(), off.data(), 90, expected + 1), expected);
    EXPECT_EQ(Edgefeat_DistanceBelow(f.data(), off.data(), 90, UINT32_MAX), expected);
    for (uint32_t bound : {1u, expected / 2, expected}) {
        const uint32_t d = Edgefeat_DistanceBelow(f.data(), off.data(), 90, bound);
        EXPECT_GE(d, bound);
        EXPECT_LE(d, expected);
    }
    EXPECT_ENGINE_STOP(Edgefeat_DistanceBelow(f.data(), off.data(), 89, 1), kEngineTagBadArgument);
}

TEST_F(EdgeFeaturesTest, TickCountsSteps) {
    const uint32_t before = Edgefeat_TickCount();
    Edgefeat_Tick();
    Edgefeat_Tick();
    EXPECT_EQ(Edgefeat_TickCount(), before + 2);
}

}  // namespace
