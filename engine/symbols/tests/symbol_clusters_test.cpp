// Atoms, their pairs, the gap distance and the decomposition of a cluster into subsets and partitions.
#include "engine/symbols/symbol_clusters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/heap_arena.h"
#include "engine/page/staff_space_scale.h"
#include "engine/symbols/symbol_atoms.h"
#include "engine/tests/engine_test_support.h"

namespace {

class SymbolClustersTest : public ::testing::Test {
protected:
    void SetUp() override { Scale_SetSpace(20 * 1024); }
    void TearDown() override { Fssatoms_FreeAll(); }
};

// An atom with every pixel of its box black.
int32_t SolidAtom(int32_t top, int32_t left, int32_t height, int32_t width) {
    uint32_t* bits = nullptr;
    const int64_t words = (int64_t{height} * width + 31) / 32;
    EXPECT_TRUE(Heap_AllocZeroOf(bits, words * 4));
    for (int64_t b = 0; b < int64_t{height} * width; ++b)
        bits[b >> 5] |= 1u << (b & 31);
    return Fssatoms_Add(top, left, height, width, bits, 0, 0, -1, 0);
}

std::vector<uint8_t> Grid(const std::vector<std::string>& rows) {
    std::vector<uint8_t> cells;
    for (const std::string& r : rows)
        for (char ch : r)
            cells.push_back(ch == 'A' ? 1 : ch == 'B' ? 2 : 0);
    return cells;
}

TEST_F(SymbolClustersTest, GridDistanceOfFacingCells) {
    struct Case {
        std::vector<std::string> rows;
        int32_t expected;
    };
    const Case cases[] = {
        {{"AB"}, 150},              // one touching pair along a row, nothing else facing
        {{"A.", ".."}, kFssNoGap},  // nothing of the second set
        {{"A", "B"}, 150},          // the same along a column
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const std::vector<uint8_t> cells = Grid(c.rows);
        EXPECT_EQ(Fssrecog_GridDistance(cells.data(), static_cast<int>(c.rows.size()),
                                        static_cast<int>(c.rows[0].size())),
                  c.expected)
            << k;
    }
    const std::vector<uint8_t> gap2 = Grid({"A.B"});
    EXPECT_EQ(Fssrecog_GridDistance(gap2.data(), 1, 3), (410 / 2 + 102400) / 410);  // sqrt(167,772) = 409.6
    // Touching along a row and a diagonal: both count, the diagonal at half weight.
    const std::vector<uint8_t> two = Grid({"AB", ".B"});
    const int32_t s = 466033 + 466033 / 2;  // the row and the down-right diagonal; no column faces
    int32_t r = 0;
    while ((r + 1) * (r + 1) <= s)
        ++r;
    if (s - r * r > r)
        ++r;
    EXPECT_EQ(Fssrecog_GridDistance(two.data(), 2, 2), (r / 2 + 102400) / r);
}

TEST_F(SymbolClustersTest, GapWeightsFallWithTheSquareOfTheGap) {
    const int32_t expected[] = {4194304, 466033, 167772, 85598, 51781, 34663, 24818, 0};
    for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(Fssrecog_GapWeight(g), expected[g]);
        if (g < 7) {
            EXPECT_EQ(Fssrecog_GapWeight(g), (1 << 22) / ((2 * g + 1) * (2 * g + 1)));
        }
    }
}

TEST_F(SymbolClustersTest, GapDistanceOfAtomsOnThePage) {
    // A space of 20 px gives 4-px cells: two atoms side by side in neighbouring cells read 150.
    const int32_t left = SolidAtom(100, 100, 4, 4);
    const int32_t right = SolidAtom(100, 104, 4, 4);
    const int32_t far = SolidAtom(100, 200, 4, 4);
    EXPECT_EQ(Fssrecog_GapDistance(&left, 1, &right, 1, {100, 100, 108, 104}), 150);
    EXPECT_EQ(Fssrecog_GapDistance(&right, 1, &left, 1, {100, 100, 108, 104}), 150);
    EXPECT_EQ(Fssrecog_GapDistance(&left, 1, &far, 1, {100, 100, 108, 104}), kFssNoGap);
    EXPECT_LT(Fssrecog_GapDistance(&left, 1, &right, 1, {100, 100, 108, 104}),
              Fssrecog_GapDistance(&left, 1, &far, 1, {100, 100, 204, 104}));
}

TEST_F(SymbolClustersTest, TheLargestClusterBoxNeverStopsThePage) {
    // At 18.9 px a 114-px cluster needs 31 grid columns; the grid keeps to 30 and answers.
    Scale_SetSpace(19371);
    const int32_t a = SolidAtom(0, 0, 190, 5);
    const int32_t b = SolidAtom(0, 109, 190, 5);
    const int32_t d = Fssrecog_GapDistance(&a, 1, &b, 1, {0, 0, 114, 190});
    EXPECT_GE(d, 150);
    EXPECT_LE(d, kFssNoGap);
}

TEST_F(SymbolClustersTest, AtomsAndPairs) {
    const int32_t a = SolidAtom(10, 20, 3, 5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(Fssatoms_Count(), 1);
    const EngineBox box = Fssatoms_Box(a);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 25);
    EXPECT_EQ(box.bottom, 13);
    EXPECT_FALSE(Fssatoms_IsKnown(a));
    EXPECT_EQ(Fssatoms_Add(0, 0, 1, 1, nullptr, 3, 7, 400, 1), 1);
    EXPECT_TRUE(Fssatoms_IsKnown(1));
    EXPECT_EQ(Fssatoms_Get(1).ownerIndex, 7);
    for (int32_t k = 0; k < 1500; ++k)
        Fssatoms_AddPair(k % 37, k, k + 1);
    EXPECT_TRUE(Fssatoms_HasPair(6, 1042));
    EXPECT_EQ(Fssatoms_PairValue(6, 1042), 1043);
    EXPECT_FALSE(Fssatoms_HasPair(1042, 5));
    Fssatoms_AddPair(1042, 5, 9);
    EXPECT_EQ(Fssatoms_PairValue(1042, 5), 9);
    EXPECT_ENGINE_STOP(Fssatoms_PairValue(3, 4), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Fssatoms_Get(2), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Fssatoms_Box(-1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Fssatoms_IsKnown(2), kEngineTagBadIndex);
}

std::vector<uint8_t> AllAdjacent(int n) {
    return std::vector<uint8_t>(static_cast<size_t>(n * n), 1);
}

TEST_F(SymbolClustersTest, DecompositionCounts) {
    struct Case {
        int n;
        int limit;
        int subsets;
        int partitions;
    };
    // Mutually adjacent atoms: every subset is connected, and the partitions are the Bell numbers.
    const Case cases[] = {
        {1, 2000, 1, 1}, {3, 2000, 7, 5}, {5, 2000, 31, 52}, {8, 2000, 255, 2000}, {5, 10, 31, 10}};
    for (const Case& c : cases) {
        FssDecomposition d;
        const std::vector<uint8_t> adjacency = AllAdjacent(c.n);
        Fssdecom_Run(adjacency.data(), c.n, c.limit, &d);
        EXPECT_EQ(d.subsetCount, c.subsets) << c.n;
        EXPECT_EQ(d.partitionCount, c.partitions) << c.n;
        // The all-singles partition comes first.
        ASSERT_GE(d.partitionCount, 1);
        EXPECT_EQ(d.partitions[0].count, c.n);
        for (int k = 0; k < c.n; ++k)
            EXPECT_EQ(d.masks[d.partitions[0].subsets[k]], 1u << k);
        // Subsets are ordered by size, then by value.
        for (int s = 1; s < d.subsetCount; ++s) {
            const int a = __builtin_popcount(d.masks[s - 1]), b = __builtin_popcount(d.masks[s]);
            EXPECT_TRUE(a < b || (a == b && d.masks[s - 1] < d.masks[s])) << s;
        }
    }
}

TEST_F(SymbolClustersTest, DecompositionKeepsSubsetsConnected) {
    // A chain 0 - 1 - 2: {0, 2} is not connected.
    const uint8_t chain[9] = {1, 1, 0, 1, 1, 1, 0, 1, 1};
    FssDecomposition d;
    Fssdecom_Run(chain, 3, 2000, &d);
    EXPECT_EQ(std::vector<uint8_t>(d.masks, d.masks + d.subsetCount),
              (std::vector<uint8_t>{1, 2, 4, 3, 6, 7}));
    EXPECT_EQ(d.partitionCount, 4);  // singles, {01}{2}, {0}{12}, {012}
    EXPECT_ENGINE_STOP(Fssdecom_Run(chain, 0, 10, &d), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Fssdecom_Run(chain, 9, 10, &d), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Fssdecom_Run(chain, 3, 2001, &d), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Fssdecom_Run(chain, 3, 0, &d), kEngineTagBadArgument);
}

// The partitions run from the smallest subsets up, so the whole cluster as one subset comes last. Where the
// limit cuts them off before it, the last place goes to the whole; where the whole is not connected, the
// partitions stay as they were enumerated.
TEST_F(SymbolClustersTest, AnEnumerationCutOffAtItsLimitEndsWithTheWholeCluster) {
    struct Case {
        const char* cluster;
        int n, limit;
        bool lastTouchesNone;
        int partitions;
        bool wholeLast;
    };
    const Case cases[] = {
        {"eight touching pieces, cut off at 2000 of 4140", 8, 2000, false, 2000, true},
        {"five touching pieces, cut off at 10 of 52", 5, 10, false, 10, true},
        {"five touching pieces, all 52", 5, 2000, false, 52, true},
        {"five pieces, the last touching none, cut off at 10 of 15", 5, 10, true, 10, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> adjacency = AllAdjacent(c.n);
        if (c.lastTouchesNone) {
            for (int k = 0; k + 1 < c.n; ++k) {
                adjacency[k * c.n + c.n - 1] = adjacency[(c.n - 1) * c.n + k] = 0;
            }
        }
        FssDecomposition d;
        Fssdecom_Run(adjacency.data(), c.n, c.limit, &d);
        ASSERT_EQ(d.partitionCount, c.partitions) << c.cluster;
        const FssPartition& last = d.partitions[d.partitionCount - 1];
        const bool whole = last.count == 1 && d.masks[last.subsets[0]] == (1u << c.n) - 1;
        EXPECT_EQ(whole, c.wholeLast) << c.cluster;
        EXPECT_EQ(d.partitions[0].count, c.n) << c.cluster << ": the all-singles partition still comes first";
    }
}

}  // namespace
