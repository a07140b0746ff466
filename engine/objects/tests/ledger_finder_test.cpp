// Ledger lines on drawn pages of staff space 20: the outward search, the columns an outer line shares with
// the line inside it, the position limit, the shortest line kept, the next stave's lines, staves that are
// not five-line staves, the registry and the erase.
#include "engine/objects/ledger_finder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/heap_arena.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

class LedgerTest : public ObjectsTest {};

void DrawLedger(TestPicture& p, int row, int left, int width) {
    DrawBox(p, row, left, row + 3, left + width);
}

std::set<int> Positions() {
    std::set<int> out;
    for (int i = 0; i < Findledg_Count(); ++i) {
        out.insert(Findledg_Info(i).position);
    }
    return out;
}

TEST_F(LedgerTest, ASecondLevelIsOnlyFoundBesideAFirst) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});  // lines at 100, 120, ..., 180
    DrawLedger(p, 200, 300, 40);   // one space below
    DrawLedger(p, 220, 500, 40);   // two spaces below, nothing at one
    DrawLedger(p, 200, 700, 40);   // both
    DrawLedger(p, 220, 700, 40);
    DrawLedger(p, 80, 850, 40);  // one space above
    LoadStavePage(p);
    Findledg_Find();
    ASSERT_EQ(Findledg_Count(), 4);
    int below = 0, second = 0, above = 0;
    for (int i = 0; i < Findledg_Count(); ++i) {
        const LedgerInfo info = Findledg_Info(i);
        EXPECT_EQ(Findledg_Cost(i), 500);
        EXPECT_EQ(info.stave, 0);
        if (info.position == 6) {
            ++below;
            EXPECT_NEAR(info.y, 201, 1);
        } else if (info.position == 8) {
            ++second;
            EXPECT_NEAR(Findledg_Left(i), 700, 1);
            EXPECT_NEAR(Findledg_Right(i), 740, 1);
        } else if (info.position == -6) {
            ++above;
            EXPECT_NEAR(info.y, 81, 1);
        }
    }
    EXPECT_EQ(below, 2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(above, 1);
}

// A line two spaces out is the note's only where it runs under the same head as the line inside it, each
// reaching a space past the other's left end; a short stroke beside the inner line's end is no ledger line.
TEST_F(LedgerTest, AnOuterLineSharesAHeadsColumnsWithTheLineInsideIt) {
    struct Case {
        const char* name;
        int innerLeft, innerWidth, outerLeft, outerWidth;
        bool kept;
    };
    const Case kCases[] = {
        {"the same columns", 300, 40, 300, 40, true},
        {"a little to the right, as under a run of rising notes", 300, 40, 308, 40, true},
        {"a little to the left", 300, 40, 294, 40, true},
        {"a short outer line under the inner one's middle", 300, 40, 310, 20, true},
        {"a stroke at the inner line's right end", 300, 40, 330, 22, false},
        {"a stroke beside a short inner line", 300, 20, 310, 22, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestPicture p(1000, 400);
        DrawStave(p, {20, 980, 100});  // bottom line 180
        DrawLedger(p, 200, c.innerLeft, c.innerWidth);
        DrawLedger(p, 220, c.outerLeft, c.outerWidth);
        LoadStavePage(p);
        Findledg_Find();
        EXPECT_EQ(Positions().count(8), c.kept ? 1u : 0u);
        EXPECT_EQ(Positions().count(6), 1u);
        EngineFreeAll(true);
    }
}

// Between two staves five spaces apart, the upper stave's note hangs on its first ledger line, and under it
// stand the strokes of a "p", each a little over a space long and offset from the one above: its foot where
// the lower stave's first ledger line would lie, the bottom and top of its bowl at the next two levels. The
// lower stave's chain of ledger lines stops at the foot and never reaches the upper note's line, which
// would have made that note the lower stave's, four lines over it.
TEST_F(LedgerTest, ThePiecesOfADynamicMarkBetweenStavesCarryNoChain) {
    TestPicture p(1000, 500);
    DrawStave(p, {20, 980, 100});  // lines at 100 to 180
    DrawStave(p, {20, 980, 280});  // lines at 280 to 360
    DrawLedger(p, 200, 500, 40);   // the upper note's line
    DrawLedger(p, 220, 506, 22);   // the top of the bowl
    DrawLedger(p, 240, 506, 22);   // the bottom of the bowl
    DrawLedger(p, 260, 494, 20);   // the foot
    LoadStavePage(p);
    ASSERT_EQ(Findstav_Count(), 2) << DescribeStaves();
    Findledg_Find();
    std::set<int> lower;
    for (int i = 0; i < Findledg_Count(); ++i) {
        if (Findledg_Info(i).stave == 1) {
            lower.insert(Findledg_Info(i).position);
        }
    }
    EXPECT_EQ(lower, (std::set<int>{-6}));
}

TEST_F(LedgerTest, PositionsStopAtSixteen) {
    TestPicture p(1000, 700);
    DrawStave(p, {20, 980, 300});  // bottom line 380
    for (int level = 1; level <= 8; ++level) {
        // Each level a little to the right of the one before, as under a run of rising notes.
        DrawLedger(p, 380 + 20 * level, 100 + 8 * level, 40);
        DrawLedger(p, 300 - 20 * level, 350 + 8 * level, 40);
    }
    LoadStavePage(p);
    ASSERT_EQ(Findstav_Count(), 1) << DescribeStaves();
    Findledg_Find();
    EXPECT_EQ(Positions(), (std::set<int>{-16, -14, -12, -10, -8, -6, 6, 8, 10, 12, 14, 16}));
}

TEST_F(LedgerTest, TheNextStavesLinesAreNoLedgerLines) {
    // Two staves five spaces apart, four ledger lines between them in the same columns: each stave's chain
    // of ledger lines ends there and does not run on into the other stave's lines.
    TestPicture p(1000, 500);
    DrawStave(p, {20, 980, 100});  // lines at 100 to 180
    DrawStave(p, {20, 980, 280});  // lines at 280 to 360
    for (int row : {200, 220, 240, 260}) {
        DrawLedger(p, row, 500, 40);
    }
    LoadStavePage(p);
    ASSERT_EQ(Findstav_Count(), 2) << DescribeStaves();
    Findledg_Find();
    std::set<int> upper, lower;
    for (int i = 0; i < Findledg_Count(); ++i) {
        (Findledg_Info(i).stave == 0 ? upper : lower).insert(Findledg_Info(i).position);
    }
    EXPECT_EQ(upper, (std::set<int>{6, 8, 10, 12}));
    EXPECT_EQ(lower, (std::set<int>{-12, -10, -8, -6}));
}

TEST_F(LedgerTest, ALineShorterThanASpaceIsNotKept) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawLedger(p, 200, 300, 19);
    DrawLedger(p, 200, 600, 20);
    LoadStavePage(p);
    ASSERT_EQ(Scale_SpacePercent(100), 20);
    Findledg_Find();
    ASSERT_EQ(Findledg_Count(), 1);
    EXPECT_EQ(Findledg_Left(0), 600);
    EXPECT_EQ(Findledg_Right(0), 620);
}

TEST_F(LedgerTest, NoFiveLineStaveNoLedger) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100, 3});
    DrawLedger(p, 160, 300, 40);
    LoadStavePage(p);
    Findledg_Find();
    EXPECT_EQ(Findledg_Count(), 0);
}

TEST_F(LedgerTest, DeleteUnregistersBothEndsAndKeepsTheRecord) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawLedger(p, 200, 300, 40);
    LoadStavePage(p);
    Findledg_Find();
    ASSERT_EQ(Findledg_Count(), 1);
    int* found = nullptr;
    EXPECT_EQ(Lnheadpt_Query(2, 0, 0, 1000, 400, &found), 1);
    Heap_Free(reinterpret_cast<void**>(&found));
    Findledg_Delete(0);
    EXPECT_EQ(Lnheadpt_Query(2, 0, 0, 1000, 400, &found), 0);
    Heap_Free(reinterpret_cast<void**>(&found));
    EXPECT_EQ(Lnheadpt_Query(3, 0, 0, 1000, 400, &found), 0);
    Heap_Free(reinterpret_cast<void**>(&found));
    EXPECT_EQ(Findledg_Count(), 1);
    EXPECT_EQ(Findledg_Y(0), Findledg_Info(0).y);
    EXPECT_ENGINE_STOP(Findledg_Y(1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Findledg_Delete(-1), kEngineTagBadIndex);
}

TEST_F(LedgerTest, EraseClearsTheLineAndLeavesTheNoteBesideIt) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawLedger(p, 200, 300, 40);
    DrawBox(p, 150, 345, 260, 347);  // a stem beside it, not touching
    LoadStavePage(p);
    Findledg_Find();
    ASSERT_EQ(Findledg_Count(), 1);
    Findledg_Erase(0);
    EXPECT_EQ(Onebpp_RowCount(201, 300, 340), 0);
    EXPECT_EQ(Onebpp_RowCount(201, 345, 347), 2);
}

TEST_F(LedgerTest, ALineToTheRightEdgeRegistersItsEndOnTheLastColumn) {
    TestPicture p(400, 400);
    DrawStave(p, {20, 400, 100});
    DrawLedger(p, 200, 360, 40);
    LoadStavePage(p);
    Findledg_Find();
    for (int i = 0; i < Findledg_Count(); ++i) {
        if (Findledg_Right(i) == 400) {
            int* found = nullptr;
            EXPECT_EQ(Lnheadpt_Query(3, 399, 0, 400, 400, &found), 1);
            Heap_Free(reinterpret_cast<void**>(&found));
        }
    }
}

}  // namespace
