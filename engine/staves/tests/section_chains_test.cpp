// The chaining of cross-sections column pair by column pair must join exactly what the merger's queue
// joins, on one thread and on several, and must hand the page back to the merger whenever two free joins
// of one cost compete for a section.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/staves/staff_finder_steps.h"
#include "engine/staves/tests/staves_test_support.h"
#include "foundation/tasks/column_slices.h"

namespace {

CrossSection Section(int32_t column, int lines, const std::vector<StaveRun>& runs) {
    CrossSection c{};
    c.lines = lines;
    c.column = column;
    for (int k = 0; k < lines; ++k) {
        c.runs[k] = runs[size_t(k)];
    }
    return c;
}

// Sections of n lines over the columns given: a few staves drifting up and down by a row now and then,
// their runs a row thicker or thinner here and there, sections missing, and sections of noise.
std::vector<CrossSection> RandomSections(std::mt19937& random, int n, int columns) {
    struct Drift {
        int32_t top;
        int32_t spacing;
    };
    std::vector<Drift> staves;
    for (int32_t top = 20 + int32_t(random() % 30); top < 1500; top += 150 + int32_t(random() % 200)) {
        staves.push_back({top, 8 + int32_t(random() % 20)});
    }
    std::vector<CrossSection> sections;
    for (int32_t x = 0; x < columns; ++x) {
        std::vector<CrossSection> column;
        for (Drift& s : staves) {
            s.top += int32_t(random() % 9 == 0) - int32_t(random() % 9 == 0);
            if (random() % 12 == 0) {
                continue;
            }
            std::vector<StaveRun> runs;
            for (int k = 0; k < n; ++k) {
                const int32_t first = s.top + 2 * k * s.spacing + int32_t(random() % 5 == 0);
                runs.push_back({first, first + 2 + int32_t(random() % 3)});
            }
            column.push_back(Section(x, n, runs));
            if (random() % 40 == 0) {
                // A second reading of the same stave a few rows lower, close enough to compete.
                const int32_t lower = 3 + int32_t(random() % 4);
                for (StaveRun& r : runs) {
                    r.first += lower;
                    r.end += lower + int32_t(random() % 2);
                }
                column.push_back(Section(x, n, runs));
            }
        }
        for (int noise = int(random() % 3); noise > 0; --noise) {
            std::vector<StaveRun> runs;
            const int32_t top = int32_t(random() % 1500);
            const int32_t spacing = 6 + int32_t(random() % 20);
            for (int k = 0; k < n; ++k) {
                runs.push_back({top + 2 * k * spacing, top + 2 * k * spacing + 1 + int32_t(random() % 4)});
            }
            column.push_back(Section(x, n, runs));
        }
        std::shuffle(column.begin(), column.end(), random);
        sections.insert(sections.end(), column.begin(), column.end());
    }
    return sections;
}

class SectionChainsTest : public StavesTest {
protected:
    void SetUp() override { EngineInit(); }
    void TearDown() override {
        ColumnSlices_SetThreads(0);
        StavesTest::TearDown();
    }
};

TEST_F(SectionChainsTest, ColumnPairsJoinWhatTheMergerJoins) {
    std::mt19937 random(20261218);
    int decided = 0, handedBack = 0;
    for (int round = 0; round < 60; ++round) {
        const int n = 1 + round % kStaveMaxLines;
        std::vector<CrossSection> sections = RandomSections(random, n, 40 + int(random() % 300));
        std::vector<int32_t> byMerger;
        Findstav_ChainSectionsByMerger(sections, byMerger);
        for (const int threads : {1, 3, 8}) {
            ColumnSlices_SetThreads(threads);
            std::vector<int32_t> byColumns;
            if (!Findstav_ChainSectionsByColumns(sections, byColumns)) {
                handedBack += threads == 1 ? 1 : 0;
                continue;
            }
            decided += threads == 1 ? 1 : 0;
            ASSERT_EQ(byColumns, byMerger) << "round " << round << ", " << n << " lines, " << threads
                                           << " threads";
        }
    }
    // Both ways out are taken: most pages are chained by columns, some have competing joins of one cost.
    EXPECT_GT(decided, 30);
    EXPECT_GT(handedBack, 0);
}

TEST_F(SectionChainsTest, JoinsOfOneCostAreTakenTogetherOnlyWhenTheyShareNoSection) {
    const auto one = [](int32_t column, int32_t first, int32_t end) {
        return Section(column, 1, {{first, end}});
    };
    // Two lines 138 rows apart: wide enough that a join 8 rows off still costs less than the limit.
    const auto wide = [](int32_t column, int32_t first) {
        return Section(column, 2, {{first, first + 4}, {first + 138, first + 142}});
    };
    struct Case {
        const char* name;
        std::vector<CrossSection> sections;
        bool decided;
        std::vector<int32_t> next;  // when decided
    };
    const Case kCases[] = {
        // Two chains side by side, each join costing the same: no section is shared.
        {"apart", {one(0, 10, 12), one(0, 40, 42), one(1, 11, 13), one(1, 41, 43)}, true, {2, 3, -1, -1}},
        // A cheaper join takes the head that a dearer one wanted; that one goes without.
        {"cheaper first", {one(0, 11, 13), one(0, 12, 14), one(1, 12, 14)}, true, {-1, 2, -1}},
        // One end, two heads at the same cost: which one the queue takes is its own order's choice.
        {"one tail, two heads", {one(0, 20, 22), one(1, 19, 21), one(1, 21, 23)}, false, {}},
        // Two ends, one head at the same cost.
        {"two tails, one head", {one(0, 19, 21), one(0, 21, 23), one(1, 20, 22)}, false, {}},
        // Too far, or outside the window of rows: nothing joins.
        {"out of reach", {one(0, 10, 12), one(1, 19, 21), one(2, 40, 42), one(4, 40, 42)}, true, {-1, -1, -1, -1}},
        // The rows searched run from 8 above the end's top run to less than 8 below it.
        {"8 rows up", {wide(0, 100), wide(1, 92)}, true, {1, -1}},
        {"8 rows down", {wide(0, 100), wide(1, 108)}, true, {-1, -1}},
        {"7 rows down", {wide(0, 100), wide(1, 107)}, true, {1, -1}},
        // Sections out of column order are left to the merger.
        {"unordered", {one(1, 10, 12), one(0, 10, 12)}, false, {}},
    };
    for (const Case& c : kCases) {
        std::vector<CrossSection> sections = c.sections;
        std::vector<int32_t> byColumns, byMerger;
        EXPECT_EQ(Findstav_ChainSectionsByColumns(sections, byColumns), c.decided) << c.name;
        Findstav_ChainSectionsByMerger(sections, byMerger);
        if (c.decided) {
            EXPECT_EQ(byColumns, c.next) << c.name;
            EXPECT_EQ(byMerger, c.next) << c.name;
        }
    }
}

}  // namespace
