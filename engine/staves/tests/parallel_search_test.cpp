// The staff finder's column work shared among threads: the slices, the run chains of the line estimate and
// the whole pre-pass, which must give the very same table on one thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/page/vertical_segments.h"
#include "engine/staves/staff_finder.h"
#include "engine/staves/staff_finder_steps.h"
#include "engine/staves/tests/staves_test_support.h"
#include "foundation/tasks/column_slices.h"

namespace {

// Sets the thread count for one test and puts the machine's back.
class ThreadCount {
public:
    explicit ThreadCount(int threads) { ColumnSlices_SetThreads(threads); }
    ~ThreadCount() { ColumnSlices_SetThreads(0); }
};

TEST(ColumnSlices, AStopInASliceReachesTheCaller) {
    ThreadCount threads(4);
    std::atomic<int> ended{0};
    EXPECT_THROW(ColumnSlices_Run(400, 1,
                                  [&](int slice, int32_t, int32_t) {
                                      if (slice == 2) {
                                          EngineStop(kEngineTagBadIndex);
                                      }
                                      ended += 1;
                                  }),
                 EngineFatalStop);
    // Every other slice ran to its end before the stop was passed on.
    EXPECT_EQ(ended, 3);
}

// Every column of every item's range is handed to the work exactly once, whatever the thread count, and
// each slice meets its items in order.
TEST(ShareColumns, EveryColumnOnceAndEachSlicesItemsInOrder) {
    const std::vector<std::pair<int, int>> ranges = {{0, 2480}, {5, 5}, {100, 90}, {7, 70}, {300, 1000}};
    for (const int count : {1, 3, kColumnThreadsMost}) {
        ThreadCount threads(count);
        std::vector<std::vector<std::atomic<int>>> seen;
        for (const auto& r : ranges) {
            seen.emplace_back(size_t(std::max(r.second, 0)));
        }
        std::vector<int> lastItem(size_t(kColumnThreadsMost), -1);
        std::atomic<int> outOfOrder{0}, outside{0};
        Findstav_ShareColumns(ranges, [&](int slice, int item, int x0, int x1) {
            const auto& r = ranges[size_t(item)];
            if (x0 < r.first || x1 > r.second || x0 >= x1) {
                outside += 1;
                return;
            }
            outOfOrder += item < lastItem[size_t(slice)] ? 1 : 0;
            lastItem[size_t(slice)] = item;
            for (int x = x0; x < x1; ++x) {
                seen[size_t(item)][size_t(x)] += 1;
            }
        });
        EXPECT_EQ(outside, 0) << count << " threads";
        EXPECT_EQ(outOfOrder, 0) << count << " threads";
        for (size_t i = 0; i < ranges.size(); ++i) {
            for (int x = 0; x < int(seen[i].size()); ++x) {
                const int expected = x >= ranges[i].first && x < ranges[i].second ? 1 : 0;
                ASSERT_EQ(seen[i][size_t(x)], expected) << count << " threads, item " << i << " column " << x;
            }
        }
    }
}

class RunLinksTest : public StavesTest {};

// The links of a small picture, as (column, top) of each run and of the run it is joined to.
std::vector<std::string> LinksOf(const std::vector<std::string>& rows) {
    const TestPicture p = TestPicture::FromText(rows);
    EngineInit();
    EXPECT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    EXPECT_EQ(Vertsegs_Build(nullptr), 0);
    const std::vector<int32_t> right = Findstav_RunLinks();
    std::vector<std::string> links;
    for (size_t i = 0; i < right.size(); ++i) {
        if (right[i] >= 0) {
            const VertSeg& a = Vertsegs_At(int(i));
            const VertSeg& b = Vertsegs_At(right[i]);
            links.push_back(std::to_string(a.column) + ":" + std::to_string(a.top) + "-" +
                            std::to_string(b.column) + ":" + std::to_string(b.top));
        }
    }
    return links;
}

TEST_F(RunLinksTest, JoinTheClosestRunsOfNeighbouringColumnsOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<std::string> links;
    };
    const Case kCases[] = {
        {"a straight line", {"....", "####", "####", "...."}, {"0:1-1:1", "1:1-2:1", "2:1-3:1"}},
        // Tops and ends 2 + 2 apart: a cost of 4 is no join.
        {"too far apart", {"#.", "#.", ".#", ".#"}, {}},
        // One run beside two: 3 from the upper, 1 from the lower; the closer takes it.
        {"the closest on the right", {"..", ".#", "#.", "##", ".."}, {"0:2-1:3"}},
        {"the closest on the left", {"..", "#.", ".#", "##", ".."}, {"0:3-1:2"}},
        // Equally close: the upper run of each column.
        {"a tie on the right", {"..", "##", "#.", "##", ".."}, {"0:1-1:1"}},
        {"a tie on the left", {"..", "##", ".#", "##", ".."}, {"0:1-1:1"}},
        {"no ink", {"...", "..."}, {}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(LinksOf(c.rows), c.links) << c.what;
        EngineFreeAll(true);
    }
}

// The pre-pass's table, every value, every line sample and matched run, and the marks of every vertical run,
// as text.
std::string TableText() {
    const EngineStaffTable& table = Findstav_Table();
    std::string out = "thickness " + std::to_string(table.pageThickness) + " spread " +
                      std::to_string(Findstav_PageSpread()) + " slope " +
                      std::to_string(Findstav_RunSlope()) + " five " +
                      std::to_string(Findstav_FiveLineEstimate()) + "\n";
    for (int i = 0; i < table.count; ++i) {
        const EngineStave& s = table.staves[i];
        out += std::to_string(s.lineCount) + " " + std::to_string(s.left) + " " + std::to_string(s.right) +
               " " + std::to_string(s.spacing) + " " + std::to_string(s.thickness) + " " +
               std::to_string(s.thicknessSpread) + " " + std::to_string(s.slope) + " " +
               std::to_string(s.group) + " " + std::to_string(s.joinedtobelow) + " " +
               std::to_string(s.score) + ":";
        for (int k = 0; k < s.lineCount; ++k) {
            for (int x = s.left; x < s.right; ++x) {
                out += " " + std::to_string(s.lineY[k][x]);
            }
        }
        // The runs matched to the lines, over the whole width (the new records' arrays are cleared on
        // the column threads).
        out += " runs";
        for (int k = 0; k < s.lineCount; ++k) {
            for (int x = 0; x < Findstav_ImageWidth(); ++x) {
                const StaveRun& r = s.lineRuns[k][x];
                out += r.first < 0 ? std::string(" -")
                                   : " " + std::to_string(r.first) + "," + std::to_string(r.end);
            }
        }
        out += "\n";
    }
    out += "marks ";
    for (int32_t i = 0; i < Vertsegs_Count(); ++i) {
        const VertSeg& run = Vertsegs_At(i);
        out += char('0' + run.topOnLine + 2 * run.endOnLine + 4 * run.onLine);
    }
    return out;
}

class ParallelPrepassTest : public StavesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ParallelPrepassTest, SeveralThreadsFindWhatOneFinds) {
    TestPicture p(1, 1);
    ASSERT_TRUE(LoadTiffPage(
        std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/" + GetParam() + ".tif", &p));
    std::string one;
    {
        ThreadCount threads(1);
        ASSERT_EQ(RunPrepass(p), kPrepassFound);
        one = TableText();
        EngineFreeAll(true);
    }
    // Three threads cut the columns and staves at other places than the machine's most.
    for (const int count : {3, kColumnThreadsMost}) {
        ThreadCount threads(count);
        ASSERT_EQ(RunPrepass(p), kPrepassFound);
        ASSERT_GT(Findstav_Count(), 0);
        const std::string several = TableText();
        EngineFreeAll(true);
        EXPECT_TRUE(one == several) << count << " threads; one thread:\n"
                                    << one.substr(0, 400) << "\nseveral:\n"
                                    << several.substr(0, 400);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ParallelPrepassTest, ::testing::Values("41g", "01a"));

}  // namespace
