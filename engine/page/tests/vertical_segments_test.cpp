// The vertical segment table: what is a segment, its order, the cancel poll in both passes, the marks,
// and agreement with the column scans on random pages.
#include "engine/page/vertical_segments.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "engine/page/one_bit_page_image.h"
#include "engine/tests/engine_test_support.h"
#include "foundation/tasks/column_slices.h"

namespace {

// Checks the vertical segment table against hand-made lists on small pictures and against the
// column scans on random pages, which reach the same runs by another route. Loading a picture
// builds the table, and tests read it back in order. A build returns at once while a table exists,
// so the poll tests free the table first and then build it themselves. Page and table are
// process-wide, and the fixture frees both.
class VertsegsTest : public ::testing::Test {
protected:
    void TearDown() override {
        EngineFreePageImage();
        Vertsegs_Free();
    }
    // Comparing plain lists checks order as well as content; the marks are left out.
    static std::vector<std::tuple<int, int, int>> Segments() {
        std::vector<std::tuple<int, int, int>> out;
        for (int i = 0; i < Vertsegs_Count(); ++i) {
            const VertSeg& s = Vertsegs_At(i);
            out.emplace_back(s.column, s.top, s.end);
        }
        return out;
    }
};

// The segments as the column scans give them: next ink down, then the run's end, until none is left or a
// run reaches the last row.
std::vector<std::tuple<int, int, int>> ScannedSegments() {
    std::vector<std::tuple<int, int, int>> out;
    const EnginePageImage& page = Onebpp_Page();
    for (int x = 0; x < page.width; ++x) {
        int y = 0;
        while (true) {
            const int start = Onebpp_NextBlackDown(y, x, page.height);
            if (start >= page.height) {
                break;
            }
            const int end = Onebpp_BlackRunDown(start, x, page.height);
            // The run reaches the last row, so it is no segment, and nothing can lie below it in
            // this column.
            if (end >= page.height) {
                break;
            }
            out.emplace_back(x, start, end);
            // The end is the first white row after the run, so the next search starts below it and
            // cannot find the same run twice.
            y = end;
        }
    }
    return out;
}

TEST_F(VertsegsTest, RunsInColumnOrderAndNoneThatReachesTheLastRow) {
    const TestPicture picture = TestPicture::FromText({
        "#..#",
        "#.##",
        "....",
        "#..#",
        "...#",
    });
    ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), picture.width, picture.height, 0), nullptr);
    // Column 0 gives two runs, column 1 none. Column 3 gives rows 0 to 1, while its run in rows 3
    // and 4 touches the bottom and is dropped.
    const std::vector<std::tuple<int, int, int>> expected = {{0, 0, 2}, {0, 3, 4}, {2, 1, 2}, {3, 0, 2}};
    EXPECT_EQ(Segments(), expected);
    EXPECT_EQ(Vertsegs_Find(1, 0), 0);
    EXPECT_EQ(Vertsegs_Find(2, 0), -1) << "the end row is not in the segment";
    EXPECT_EQ(Vertsegs_Find(3, 0), 1);
    EXPECT_EQ(Vertsegs_Find(0, 3), 3);
    // The pixel is black, but its run was dropped, so there is no segment to find.
    EXPECT_EQ(Vertsegs_Find(4, 3), -1);
    EXPECT_EQ(Vertsegs_Find(0, 1), -1);
    // A column beyond the page is simply not found; it is no stop.
    EXPECT_EQ(Vertsegs_Find(0, 9), -1);
}

TEST_F(VertsegsTest, BlankPageHasNoSegments) {
    TestPicture picture(50, 40);
    ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), picture.width, picture.height, 0), nullptr);
    EXPECT_EQ(Vertsegs_Count(), 0);
    // A table without segments still has its memory and counts as built, so this call returns 0
    // without walking the page.
    EXPECT_EQ(Vertsegs_Build(nullptr), 0);
    EXPECT_EQ(Vertsegs_Find(3, 3), -1);
}

TEST_F(VertsegsTest, MarksAreCheckedSetAndCleared) {
    // The blank third row closes the run; without it there would be no segment to mark.
    const TestPicture picture = TestPicture::FromText({"#.", "#.", ".."});
    ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), picture.width, picture.height, 0), nullptr);
    ASSERT_EQ(Vertsegs_Count(), 1);
    Vertsegs_MarkOnLine(0);
    Vertsegs_MarkTopOnLine(0);
    Vertsegs_MarkEndOnLine(0);
    EXPECT_EQ(Vertsegs_At(0).onLine + Vertsegs_At(0).topOnLine + Vertsegs_At(0).endOnLine, 3);
    Vertsegs_ClearMarks();
    EXPECT_EQ(Vertsegs_At(0).onLine + Vertsegs_At(0).topOnLine + Vertsegs_At(0).endOnLine, 0);
    EXPECT_ENGINE_STOP(Vertsegs_MarkOnLine(-1), kEngineTagBadIndex);
    // Index 1 equals the count and is therefore the first one outside.
    EXPECT_ENGINE_STOP(Vertsegs_MarkEndOnLine(1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Vertsegs_At(1), kEngineTagBadIndex);
}

TEST_F(VertsegsTest, AgreesWithTheColumnScansOnRandomPages) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 12; ++trial) {
        // Up to 700 columns make up to three strips of 256. A height of 1 is allowed too, and then
        // every run touches the last row and the table is empty.
        const int width = 1 + static_cast<int>(random() % 700);
        const int height = 1 + static_cast<int>(random() % 60);
        TestPicture picture(width, height);
        // Between one and four pixels in five are inked, which gives pages of short scattered runs
        // as well as long dense ones.
        const int density = 1 + static_cast<int>(random() % 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (static_cast<int>(random() % 5) < density) {
                    picture.Set(y, x);
                }
            }
        }
        // Bits beyond the width in each row's last word carry no pixels.
        for (size_t i = 0; i < picture.bytes.size(); ++i) {
            if (static_cast<int>((i % TestPicture::RowBytes(width)) * 8) >= width) {
                picture.bytes[i] = 0xFF;
            }
        }
        // The byte loop above leaves out a byte that also holds real pixels: at width 10 it skips
        // columns 10 to 15, which fall to this loop.
        for (int y = 0; y < height; ++y) {
            for (int x = width; x < (width + 31) / 32 * 32; ++x) {
                picture.Set(y, x);
            }
        }
        ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), width, height, 0), nullptr);
        EXPECT_EQ(Segments(), ScannedSegments()) << width << " x " << height;
    }
}

// The strips of 256 columns are walked on the column threads: any number of them gives the column scans'
// segments, on pages of one strip, of a strip and a bit, and of several.
TEST_F(VertsegsTest, AnyNumberOfThreadsGivesTheColumnScansSegments) {
    std::mt19937 random(11);
    // In 32-bit words these are 1, 8, 9, 17, 35 and 82, which makes 1, 1, 2, 3, 5 and 11 strips.
    for (const int width : {1, 256, 257, 513, 1100, 2600}) {
        const int height = 40;
        TestPicture picture(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (random() % 3 == 0) {
                    picture.Set(y, x);
                }
            }
        }
        for (const int threads : {1, 3, kColumnThreadsMost}) {
            // Set before the load, because the load is what builds the table.
            ColumnSlices_SetThreads(threads);
            ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), width, height, 0), nullptr);
            EXPECT_EQ(Segments(), ScannedSegments()) << width << " wide, " << threads << " threads";
        }
        // The thread setting outlives the test, so it is put back for those that follow.
        ColumnSlices_SetThreads(0);
    }
}

// The poll receives nothing but a number, so its count and its stopping point have to live outside
// it.
int g_polls = 0;
int g_stopAt = 0;
int Poll(int argument) {
    EXPECT_EQ(argument, 1);
    // Returning 0 asks the walk to stop. The count is at least 1 when it is compared, so a
    // stopping point of 0 never stops it.
    return ++g_polls == g_stopAt ? 0 : 1;
}

TEST_F(VertsegsTest, PollsOncePerColumnAndACancelLeavesNoTable) {
    TestPicture picture(70, 5);
    for (int x = 0; x < 70; x += 2) {
        picture.Set(1, x);
    }
    ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), 70, 5, 0), nullptr);
    // Loading has already built the table, and a build on top of it would return without a single
    // poll.
    Vertsegs_Free();
    g_polls = 0;
    g_stopAt = 0;
    EXPECT_EQ(Vertsegs_Build(Poll), 0);
    // The row's three words have room for 96 columns, but only the 70 real ones are polled. The 35
    // segments fit the first table, so there is no second pass.
    EXPECT_EQ(g_polls, 70);
    EXPECT_EQ(Vertsegs_Count(), 35);
    Vertsegs_Free();
    g_polls = 0;
    // A strip's columns are polled before the strip is counted and before the table is allocated,
    // so a stop here leaves nothing behind.
    g_stopAt = 40;
    EXPECT_EQ(Vertsegs_Build(Poll), 1);
    EXPECT_EQ(g_polls, 40);
    EXPECT_EQ(Vertsegs_Table(), nullptr);
    EXPECT_EQ(Vertsegs_Count(), 0);
    g_stopAt = 0;
    EXPECT_EQ(Vertsegs_Build(nullptr), 0);
    EXPECT_EQ(Vertsegs_Count(), 35) << "the next build collects from the first column again";
}

TEST_F(VertsegsTest, MoreThanTheFirstTableHoldsTakesASecondPass) {
    // Alternate rows inked across the page: every column has (height - 1) / 2 runs below its last row.
    const int width = 2048, height = 300;
    TestPicture picture(width, height);
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; ++x) {
            picture.Set(y, x);
        }
    }
    ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), width, height, 0), nullptr);
    const int expected = width * 150;  // rows 0, 2, ..., 298: all end above the last row 299
    ASSERT_GT(expected, kVertsegsFirstCapacity);
    EXPECT_EQ(Vertsegs_Count(), expected);
    EXPECT_EQ(Vertsegs_At(expected - 1).column, width - 1);
    EXPECT_EQ(Vertsegs_At(expected - 1).top, 298);
    // The 1000 columns before this one hold 150 segments each, and row 298 starts the last of its
    // column's 150: 150000 + 149.
    EXPECT_EQ(Vertsegs_Find(298, 1000), 1000 * 150 + 149);

    Vertsegs_Free();
    g_polls = 0;
    // The first 2048 polls belong to the counting pass, so the stop falls on the tenth column of
    // the second, still before the table is allocated.
    g_stopAt = width + 10;  // in the second pass
    EXPECT_EQ(Vertsegs_Build(Poll), 1);
    EXPECT_EQ(Vertsegs_Table(), nullptr);
}

}  // namespace
