// The stem finder on drawn pages of space 20: the length cost's limit, thin runs only, joins across short
// gaps, the gap field, and the stem table's end moves, splits, deletions and outlines.
#include "engine/objects/stem_finder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heap_arena.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

// Holds what the finder tests share: Find runs the finder over a drawn picture, and Stems turns
// the resulting table into text for failure messages. A test that finds on several pictures frees
// the engine after each one, because LoadPlainPage initialises it again; TearDown covers the last.
class StemFinderTest : public ObjectsTest {
protected:
    void Find(const TestPicture& p) {
        LoadPlainPage(p);
        // LoadPlainPage looks for no staves, so the slope is set level by hand where LoadStavePage
        // measures it. The perspective is measured after the slope, as there, and both are ready
        // before the finder runs.
        Scale_SetSlope(0);
        Scale_MeasurePerspective();
        Findstem_Find();
    }
    static std::string Stems() {
        std::string out;
        for (int i = 0; i < Findstem_Count(); ++i) {
            const StemRecord& s = Findstem_Record(i);
            out += "stem " + std::to_string(i) + ": rows " + std::to_string(s.topRow) + ".." +
                   std::to_string(s.bottomRow) + " x " + std::to_string(s.topX) + ".." +
                   std::to_string(s.bottomX) + " cost " + std::to_string(s.cost) + " gap " +
                   std::to_string(s.gap) + "\n";
        }
        return out;
    }
};

TEST_F(StemFinderTest, CleanStrokesAreKeptFromTwentySixRows) {
    struct Case {
        int rows;
        int width;
        int stems;
    };
    // At 20 pixels to the space the length limit falls between 25 rows (1.25 spaces, dropped) and
    // 26 (1.3 spaces, kept). The 9-wide stroke has ample length at 60 rows, so its width alone
    // rules it out.
    const Case kCases[] = {{25, 2, 0}, {26, 2, 1}, {60, 2, 1}, {60, 3, 1}, {60, 9, 0}};
    for (const Case& c : kCases) {
        TestPicture p(200, 200);
        DrawVertical(p, 100, 50, 50 + c.rows, c.width);
        Find(p);
        ASSERT_EQ(Findstem_Count(), c.stems) << c.rows << " rows, " << c.width << " wide\n" << Stems();
        if (c.stems == 1) {
            const StemRecord& s = Findstem_Record(0);
            EXPECT_EQ(s.topRow, 50) << Stems();
            EXPECT_EQ(s.bottomRow, 50 + c.rows) << Stems();
            EXPECT_NEAR(s.topX, 100 + c.width / 2, 1) << Stems();
            // Widths are in 1024ths of a pixel, the unit of the page space (20480 for 20 pixels),
            // so a stroke 2 wide gives 2048.
            EXPECT_EQ(s.width, 1024 * c.width);
            EXPECT_TRUE(Findstem_IsSolid(0));
            if (c.rows == 26) {
                EXPECT_EQ(s.cost, 1348) << "the length cost of 1.3 spaces";
            }
        }
        EngineFreeAll(true);
    }
}

TEST_F(StemFinderTest, RunsAtThePageEdgeNeverCount) {
    TestPicture p(200, 200);
    DrawVertical(p, 198, 50, 120, 2);  // touches the right edge
    Find(p);
    EXPECT_EQ(Findstem_Count(), 0) << Stems();
    // With an empty table even index 0 is out of range, and asking for it stops the engine instead
    // of returning an empty end.
    EXPECT_ENGINE_STOP(Findstem_Top(0), kEngineTagBadIndex);
}

TEST_F(StemFinderTest, ShortGapsAreBridgedAndMeasured) {
    struct Case {
        int gap;
        int stems;
        bool solid;
    };
    // Two 60-row strokes with blank rows between them. Up to 4 rows they join into one stem, which
    // counts as solid at 3 rows but not at 4. At 12 rows they stay two stems, and stem 0 is solid
    // because the blank lies outside it.
    const Case kCases[] = {{0, 1, true}, {3, 1, true}, {4, 1, false}, {12, 2, true}};
    for (const Case& c : kCases) {
        TestPicture p(200, 260);
        DrawVertical(p, 100, 40, 100, 2);
        DrawVertical(p, 100, 100 + c.gap, 160 + c.gap, 2);
        Find(p);
        ASSERT_EQ(Findstem_Count(), c.stems) << "gap " << c.gap << "\n" << Stems();
        EXPECT_EQ(Findstem_IsSolid(0), c.solid) << "gap " << c.gap << "\n" << Stems();
        if (c.stems == 1) {
            // The gap is kept in hundredths of a space, rounded: 3 rows give (300 + 10) / 20 = 15,
            // and 4 rows give 20.
            EXPECT_EQ(Findstem_Record(0).gap, (100 * c.gap + 10) / 20) << Stems();
        }
        EngineFreeAll(true);
    }
}

TEST_F(StemFinderTest, EndsMoveOnlyInsideAndSplitsAppendTwoStems) {
    TestPicture p(200, 200);
    LoadPlainPage(p);
    const int stem = Findstem_Add(StemRecord{20, 100, 120, 110, 2048, 300, 5});
    // None of these three calls changes a row: the first repeats the present top, the second would
    // put the top on the bottom row, and the third would put the bottom above the top.
    Findstem_SetTop(stem, 20);
    Findstem_SetTop(stem, 120);
    Findstem_SetBottom(stem, 19);
    EXPECT_EQ(Findstem_Top(stem).row, 20);
    EXPECT_EQ(Findstem_Bottom(stem).row, 120);
    Findstem_SetTop(stem, 30);
    Findstem_SetBottom(stem, 110);
    EXPECT_EQ(Findstem_Top(stem).row, 30);
    EXPECT_EQ(Findstem_Bottom(stem).row, 110);

    int first = -1, second = -1;
    // The stem now spans rows 30 to 110 with its end columns still 100 and 110, so row 69 lies at
    // 100 + 10 x 39 / 80 = 104.875. The parts are appended as stems 1 and 2 while stem 0 keeps its
    // place, so indices held elsewhere stay good.
    EXPECT_EQ(Findstem_Split(stem, 69, &first, &second), 3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Findstem_Bottom(first).row, 69);
    EXPECT_EQ(Findstem_Bottom(first).column, 105) << "4.875 columns along, rounded";
    EXPECT_EQ(Findstem_Top(second).row, 70);
    EXPECT_EQ(Findstem_Top(second).column, 105);
    EXPECT_EQ(Findstem_Cost(second), 300);
    // A split at the top row leaves a part of one row, whose column is its top column.
    Findstem_Split(stem, 30, &first, &second);
    EXPECT_EQ(Findstem_ColumnAt(first, 30), Findstem_Top(first).column);
    // A split row belongs to the first part and the second starts one row lower. Splitting at the
    // bottom row, 110, would leave the second part no rows, and 29 is above the top.
    EXPECT_ENGINE_STOP(Findstem_Split(stem, 110, nullptr, nullptr), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Findstem_Split(stem, 29, nullptr, nullptr), kEngineTagBadIndex);

    int* found = nullptr;
    // The table has five stems by now: the first and two from each split, each with a point of
    // kind 6. Deleting one takes away its points of kinds 6 and 7. The caller owns each returned
    // list and frees it before the pointer is reused.
    EXPECT_EQ(Lnheadpt_Query(6, 0, 0, 200, 200, &found), 5);
    Heap_FreeOf(found);
    Findstem_Delete(stem);
    EXPECT_EQ(Lnheadpt_Query(6, 0, 0, 200, 200, &found), 4);
    Heap_FreeOf(found);
    EXPECT_EQ(Lnheadpt_Query(7, 0, 0, 200, 200, &found), 4);
    Heap_FreeOf(found);

    EraseShape shape;
    // A deleted stem's index still gives its outline, with the ends last set. The outline reaches
    // a row past each end (29 and 111) and two columns out from the end columns: 100 - 2 = 98 and
    // 110 + 2 = 112.
    Findstem_Outline(stem, &shape);
    ASSERT_EQ(shape.triangleCount, 2);
    EXPECT_EQ(shape.runCount, 0);
    EXPECT_EQ(shape.triangles[0].row[0], 29);
    EXPECT_EQ(shape.triangles[0].column[0], 98);
    EXPECT_EQ(shape.triangles[1].row[0], 111);
    EXPECT_EQ(shape.triangles[1].column[0], 112);
    Pixerase_FreeShape(&shape);
    EXPECT_ENGINE_STOP(Findstem_Width(Findstem_Count()), kEngineTagBadIndex);
}

}  // namespace
