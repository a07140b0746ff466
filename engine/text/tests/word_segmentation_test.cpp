// The best-path search and the word segmentation of a text line.
#include "engine/text/word_segmentation.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/tests/engine_test_support.h"
#include "engine/text/text_position_scale.h"

namespace {

// A path table with its own storage.
struct Paths {
    std::vector<std::vector<int16_t>> cuts;
    std::vector<SegPath> paths;
    PathTable table;
    // Each path gets maxLength + 1 cut values, as n segments have n + 1 boundaries. The table and
    // its paths hold raw pointers into these vectors, so a Paths must not be copied, nor its
    // vectors resized, while the table is in use.
    Paths(int capacity, int maxLength)
        : cuts(capacity, std::vector<int16_t>(maxLength + 1)), paths(capacity) {
        for (int i = 0; i < capacity; ++i) {
            paths[i] = {0, cuts[i].data(), 0};
        }
        table = {maxLength, capacity, 0, paths.data()};
    }
    std::vector<int16_t> Cuts(int i) const {
        return std::vector<int16_t>(cuts[i].begin(), cuts[i].begin() + paths[i].count + 1);
    }
};

// A lattice over n single cells numbered 0 .. n - 1 with the given cost for each (start, length).
std::vector<LatticeEntry> Lattice(int n, int levels, int (*cost)(int start, int length)) {
    std::vector<LatticeEntry> lattice(static_cast<size_t>(n) * levels);
    for (int len = 1; len <= levels; ++len) {
        for (int s = 0; s + len <= n; ++s) {
            // Entries are ordered by length, then by start: with n = 3, start 1 and length 2 is
            // entry 1 + 3 x 1 = 4. Segments that would run past the last cell keep their default
            // values.
            LatticeEntry& e = lattice[s + static_cast<size_t>(n) * (len - 1)];
            e.firstCell = s;
            e.endCell = s + len;
            e.joinCost = cost(s, len);
        }
    }
    return lattice;
}

TEST(SegmentationPaths, CheapestCutsWinAndTiesKeepTheEarlierStart) {
    Paths paths(1, 10);
    // Segments 1 + 2 cost 1 + 1; 2 + 1 cost 1 + 2.
    auto cheaperLate =
        Lattice(3, 2, [](int s, int len) { return len == 2 && s == 0 ? 1 : (s == 2 ? 2 : 1); });
    Segpaths_Run(&paths.table, cheaperLate.data(), 3, 2, 1, 10);
    ASSERT_EQ(paths.table.count, 1);
    EXPECT_EQ(paths.Cuts(0), (std::vector<int16_t>{0, 1, 3}));
    EXPECT_EQ(paths.paths[0].cost, 2);
    // Three single cells cost 3 as well, so all three ways of cutting tie.
    auto equal = Lattice(3, 2, [](int, int len) { return len == 2 ? 2 : 1; });
    Segpaths_Run(&paths.table, equal.data(), 3, 2, 1, 10);
    // 1 + 2 and 2 + 1 both cost 3: the last segment with the earlier start wins.
    EXPECT_EQ(paths.Cuts(0), (std::vector<int16_t>{0, 1, 3}));
}

TEST(SegmentationPaths, CountsAndLimits) {
    Paths three(3, 10);
    auto lattice = Lattice(2, 2, [](int, int len) { return len; });
    Segpaths_Run(&three.table, lattice.data(), 2, 2, 3, 10);
    EXPECT_EQ(three.table.count, 2) << "only two ways to cut two cells";
    // Both ways cost 2; the single segment comes first because its last segment starts at 0 and
    // not at 1.
    EXPECT_EQ(three.Cuts(0), (std::vector<int16_t>{0, 2}));
    EXPECT_EQ(three.Cuts(1), (std::vector<int16_t>{0, 1, 2}));

    Paths short_(1, 10);
    auto singles = Lattice(4, 2, [](int, int len) { return len == 1 ? 0 : 50; });
    Segpaths_Run(&short_.table, singles.data(), 4, 2, 1, 5);
    ASSERT_EQ(short_.table.count, 1);
    EXPECT_EQ(short_.Cuts(0), (std::vector<int16_t>{0, 1, 2, 3, 4}));
    // With M = 3 the cheapest partial paths would reach 3 segments: the merge stops there, no path.
    Segpaths_Run(&short_.table, singles.data(), 4, 2, 1, 3);
    // The table held one path from the run before, so a run that finds none must also reset the
    // count. The pairs 0, 2, 4 use just two segments but cost 100, and the search does not fall
    // back on them.
    EXPECT_EQ(short_.table.count, 0);
    // Each call puts one argument out of range: one level, two paths in a table for one, and a
    // length of 11 in a table for 10.
    EXPECT_ENGINE_STOP(Segpaths_Run(&short_.table, singles.data(), 4, 1, 1, 3), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Segpaths_Run(&short_.table, singles.data(), 4, 2, 2, 3), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Segpaths_Run(&short_.table, singles.data(), 4, 2, 1, 11), kEngineTagBadArgument);
}

TEST(WordSegmentation, GapAndWidthCosts) {
    struct Case {
        int gap, inner, breaking;
    };
    // U = 30: the gaps 0, 10, 20, 30, 45 and 60 are the table's points.
    const Case cases[] = {{-1, 0, 16000},   {0, 0, 10000},   {10, 0, 5000}, {15, 150, 3900}, {20, 300, 2800},
                          {30, 1200, 1200}, {45, 2800, 300}, {60, 5000, 0}, {61, 20000, 0},  {64, 20000, 0}};
    // Between two points the cost is interpolated: gap 15 lies midway between 10 and 20, so
    // breaking costs (5000 + 2800) / 2 = 3900. Above twice the unit the inner cost jumps to 20000.
    for (const Case& c : cases) {
        EXPECT_EQ(Vertsegs_InnerGapCost(30, c.gap), c.inner) << c.gap;
        EXPECT_EQ(Vertsegs_BreakCost(30, c.gap), c.breaking) << c.gap;
    }
    // With the unit raised to 6, gap 12 is twice the unit, the same point as gap 60 for unit 30.
    EXPECT_EQ(Vertsegs_InnerGapCost(2, 12), 5000) << "the unit counts as at least 6";
    // f = (20 + 1024) / 40 = 26.
    EXPECT_EQ(Vertsegs_WordWidthCost(20, 1000, 100), 30000);
    EXPECT_EQ(Vertsegs_WordWidthCost(20, 100, 20), 1100 * 800 / 1500);  // b = 2,600
    // f = 26 turns 5 and 10 into 130 and 260, so the sum is 8000 - 4160 + 3000 + 2700 = 9540.
    EXPECT_EQ(Vertsegs_WordWidthCost(20, 5, 10), 8000 - 130 * 6400 / 200 + 3000 + 30 * (350 - 260));
}

class WordsTest : public ::testing::Test {
protected:
    void TearDown() override {
        EngineArray<CutCell>& cells = Findcuts_Cells();
        // The shared array points at a vector local to the test, already destroyed by now;
        // emptying it leaves no dangling pointer for the next test.
        cells = {};
        Posnscal_Free();
    }
};

TEST_F(WordsTest, BreaksAtTheWideGaps) {
    // Six cells of characters 10 wide; gaps of 2 inside words and 25 between "abc" and "def".
    std::vector<CutCell> storage;
    int x = 0;
    for (int i = 0; i < 6; ++i) {
        const int gap = i == 0 ? 0 : (i == 3 ? 25 : 2);
        x += gap;
        storage.push_back({i, 0, 0, 0, 30, x, x + 10, 0, 0, 0, gap});
        x += 10;
    }
    EngineArray<CutCell>& cells = Findcuts_Cells();
    cells = {storage.data(), 6, 6};
    // At size 12 a gap of 25 is above twice the unit, so breaking there is free, while a gap of 2
    // costs nothing inside a word.
    Posnscal_SetSizes(12, 12);
    std::vector<int16_t> characterCuts = {0, 1, 2, 3, 4, 5, 6};
    const SegPath characters{6, characterCuts.data(), 0};
    Paths words(1, 100);
    Vertsegs_FindWords(&words.table, &characters, 1);
    ASSERT_EQ(words.table.count, 1);
    EXPECT_EQ(words.Cuts(0), (std::vector<int16_t>{0, 3, 6}));

    const SegPath single{1, characterCuts.data(), 0};
    Vertsegs_FindWords(&words.table, &single, 1);
    ASSERT_EQ(words.table.count, 1);
    EXPECT_EQ(words.Cuts(0), (std::vector<int16_t>{0, 1})) << "one character makes one word";
    EXPECT_EQ(Vertsegs_CellBreakCost(&storage[3]), Vertsegs_BreakCost(12, 25));

    // Cuts are cell boundaries, so with six cells 6 is the highest valid value.
    std::vector<int16_t> badCuts = {0, 7};
    const SegPath outside{1, badCuts.data(), 0};
    EXPECT_ENGINE_STOP(Vertsegs_FindWords(&words.table, &outside, 1), kEngineTagBadIndex);
    Posnscal_Free();
    // Without the sizes there is no unit to measure gaps by. TearDown frees them once more, so
    // Posnscal_Free has to accept a second call.
    EXPECT_ENGINE_STOP(Vertsegs_FindWords(&words.table, &characters, 1), kEngineTagFatal);
}

}  // namespace
