// Bar lines on drawn pages of staff space 20: seeds, thin lines, the check of unlinked lines, links down a
// system, groups and the erase shapes.
#include "engine/objects/bar_line_finder.h"

#include <gtest/gtest.h>

#include "engine/heap_arena.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

class BarLineTest : public ObjectsTest {};

TEST_F(BarLineTest, ALineThroughEverySpaceIsFoundAndAStemThroughSomeIsNot) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawVertical(p, 400, 100, 183, 3);  // a bar line
    DrawVertical(p, 600, 100, 183, 8);  // a thick one
    DrawVertical(p, 800, 60, 141, 2);   // a stem through the top two spaces
    LoadStavePage(p);
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 2);
    EXPECT_NEAR(Findbarl_Record(0).left, 400, 1);
    EXPECT_NEAR(Findbarl_Record(0).right, 403, 1);
    EXPECT_TRUE(Findbarl_IsThin(0));
    EXPECT_FALSE(Findbarl_IsThin(1));
    EXPECT_EQ(Findbarl_Thickness(1), (Findbarl_Record(1).right - Findbarl_Record(1).left) * 1024);
    EXPECT_FALSE(Findbarl_IsLinked(0));
    EXPECT_EQ(Findbarl_Top(0).row, Findstav_TopLineY(0, Findbarl_Top(0).column));
    EXPECT_LT(Findbarl_Cost(0), 1024);
    int* found = nullptr;
    EXPECT_EQ(Lnheadpt_Query(8, 0, 0, 1000, 400, &found), 2);
    Heap_Free(reinterpret_cast<void**>(&found));
    Findbarl_Delete(0);
    EXPECT_EQ(Lnheadpt_Query(9, 0, 0, 1000, 400, &found), 1);
    Heap_Free(reinterpret_cast<void**>(&found));
    EXPECT_ENGINE_STOP(Findbarl_Cost(2), kEngineTagBadIndex);
}

TEST_F(BarLineTest, ThinMeansUnderAThirdOfASpace) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawVertical(p, 300, 100, 183, 6);
    DrawVertical(p, 500, 100, 183, 7);
    LoadStavePage(p);
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Findbarl_IsThin(i), Findbarl_Record(i).right - Findbarl_Record(i).left < 7) << i;
    }
}

// Two staves of one system, 100 rows apart.
struct SystemPage {
    TestPicture p{1000, 500};
    SystemPage() {
        DrawStave(p, {20, 980, 100});
        DrawStave(p, {20, 980, 280});
    }
};

void OneGroup() {
    Findstav_Table().staves[1].group = Findstav_Table().staves[0].group;
}

TEST_F(BarLineTest, ALinkedPairKeepsItsHighCostAndEndsWithHalf) {
    SystemPage s;
    DrawVertical(s.p, 400, 100, 363, 3);
    LoadStavePage(s.p);
    OneGroup();
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 2);
    EXPECT_EQ(Findbarl_Record(0).partner, 1);
    EXPECT_TRUE(Findbarl_Record(0).linkedBelow);
    EXPECT_TRUE(Findbarl_Record(1).linkedAbove);

    // The same pair built by hand with cost 2,047: kept, halved to 1,023.
    Findbarl_Find();
    for (int i = 0; i < 2; ++i) {
        const_cast<BarLineRecord&>(Findbarl_Record(i)).cost = 2047;
    }
    Lnheadpt_FreeAll();
    Lnheadpt_Init();
    Findbarl_LinkAndCheck();
    ASSERT_EQ(Findbarl_Count(), 2);
    EXPECT_EQ(Findbarl_Cost(0), 1023);
    EXPECT_EQ(Findbarl_Cost(1), 1023);

    EraseShape shape;
    Findbarl_EraseShape(0, &shape);
    EXPECT_EQ(shape.triangleCount, 4);
    Findbarl_EraseShape(1, &shape);
    EXPECT_EQ(shape.triangleCount, 2);
    Pixerase_EraseShape(0, nullptr, shape.triangleCount, shape.triangles);
    EXPECT_EQ(Onebpp_RowCount(310, 395, 410), 0) << "the lower line is erased";
    EXPECT_GT(Onebpp_RowCount(250, 395, 410), 0) << "the stroke between the staves is not";
    Pixerase_FreeShape(&shape);
}

TEST_F(BarLineTest, StavesOfTwoGroupsNeverLink) {
    SystemPage s;
    DrawVertical(s.p, 400, 100, 363, 3);
    LoadStavePage(s.p);
    Findstav_Table().staves[1].group = Findstav_Table().staves[0].group + 1;
    Findbarl_Find();
    for (int i = 0; i < Findbarl_Count(); ++i) {
        EXPECT_FALSE(Findbarl_IsLinked(i));
    }
}

TEST_F(BarLineTest, AnUnlinkedLineThatRunsOnAboveGoesOnlyBelowTheFirstStave) {
    SystemPage s;
    // On each stave a line that continues 1.5 spaces above it (and no further).
    DrawVertical(s.p, 400, 100 - 40, 183, 3);
    DrawVertical(s.p, 600, 280 - 40, 363, 3);
    LoadStavePage(s.p);
    OneGroup();
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 1);
    EXPECT_EQ(Findbarl_Record(0).stave, 0);
    EXPECT_NEAR(Findbarl_Record(0).left, 400, 1);
}

// A one-line stave carries no bar lines of its own, so a system's bar line drawn on through it is found
// on the five-line stave only, unlinked; running on past the group's end still marks a stroke.
TEST_F(BarLineTest, ALineRunningOnIntoAOneLineStaveOfItsGroupStays) {
    SystemPage s;
    DrawVertical(s.p, 400, 280 - 40, 363, 3);
    DrawVertical(s.p, 600, 280, 363 + 40, 3);
    LoadStavePage(s.p);
    OneGroup();
    Findstav_Table().staves[0].lineCount = 1;
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 1);
    EXPECT_EQ(Findbarl_Record(0).stave, 1);
    EXPECT_NEAR(Findbarl_Record(0).left, 400, 1);
    EXPECT_FALSE(Findbarl_IsLinked(0));
}

TEST_F(BarLineTest, OnAStaveAloneOnlyAStrokeRunningOnPastBothEndsGoes) {
    // Lines running on 2 spaces above, below, both (a bracket beside a chord) and neither.
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawVertical(p, 200, 100 - 40, 183, 3);
    DrawVertical(p, 400, 100, 183 + 40, 3);
    DrawVertical(p, 600, 100 - 40, 183 + 40, 3);
    DrawVertical(p, 800, 100, 183, 3);
    LoadStavePage(p);
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Findbarl_Record(i).left, (i < 2 ? 200 * (i + 1) : 800), 1) << i;
    }
}

// The stem of a chord whose heads reach the top space and the bottom one, or lie beyond them, crosses every
// space as a bar line does, and runs on past the stave's end where its heads are not: a head against it in
// the outer space at that end, on either side (stemmed down from the left of its heads or up from their
// right), solid or a minim's ring. A head against a line that stops at the stave's ends leaves a bar line.
TEST_F(BarLineTest, OnTheFirstStaveALineRunningOnPastAHeadAgainstItIsAStem) {
    struct Case {
        const char* what;
        int top;
        int bottom;
        int headLeft;  // of a head 24 columns wide, in the top space when the line runs on above
        bool ring;
        bool stays;
    };
    const Case kCases[] = {
        {"a stem down running on below, its head on its right", 100, 183 + 40, 403, false, false},
        {"a stem up running on above, its head on its left", 100 - 40, 183, 376, false, false},
        {"a stem up running on below, its head on its left", 100, 183 + 40, 376, false, false},
        {"a stem down running on above, its head on its right", 100 - 40, 183, 403, false, false},
        {"a stem down running on above, a minim's ring on its right", 100 - 40, 183, 403, true, false},
        {"a bar line with a head against it", 100, 183, 403, false, true},
        {"a line running on below, no head", 100, 183 + 40, 0, false, true},
    };
    for (const Case& c : kCases) {
        TestPicture p(1000, 400);
        DrawStave(p, {20, 980, 100});
        DrawVertical(p, 400, c.top, c.bottom, 3);
        if (c.headLeft > 0) {
            const int space = c.top < 100 ? 103 : 163;  // below the top line, or below the fourth
            if (c.ring) {  // two rows thick at its top and bottom, three columns at its sides
                DrawBox(p, space, c.headLeft, space + 2, c.headLeft + 24);
                DrawBox(p, space + 15, c.headLeft, space + 17, c.headLeft + 24);
                DrawBox(p, space, c.headLeft, space + 17, c.headLeft + 3);
                DrawBox(p, space, c.headLeft + 21, space + 17, c.headLeft + 24);
            } else {
                DrawBox(p, space, c.headLeft, space + 17, c.headLeft + 24);
            }
        }
        LoadStavePage(p);
        Findbarl_Find();
        EXPECT_EQ(Findbarl_Count(), c.stays ? 1 : 0) << c.what;
        EngineFreeAll(true);
    }
}

TEST_F(BarLineTest, OnTheFirstStaveOfALargerGroupAStrokeRunningOnBothWaysStays) {
    SystemPage s;
    DrawVertical(s.p, 600, 100 - 40, 183 + 40, 3);
    LoadStavePage(s.p);
    OneGroup();
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 1);
    EXPECT_EQ(Findbarl_Record(0).stave, 0);
    EXPECT_FALSE(Findbarl_IsLinked(0));
}

TEST_F(BarLineTest, OnTheFirstStaveACostAbove1024Goes) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawVertical(p, 400, 100, 183, 3);
    LoadStavePage(p);
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 1);
    const_cast<BarLineRecord&>(Findbarl_Record(0)).cost = 1024;
    Lnheadpt_FreeAll();
    Lnheadpt_Init();
    Findbarl_LinkAndCheck();
    ASSERT_EQ(Findbarl_Count(), 1);
    const_cast<BarLineRecord&>(Findbarl_Record(0)).cost = 1025;
    Lnheadpt_FreeAll();
    Lnheadpt_Init();
    Findbarl_LinkAndCheck();
    EXPECT_EQ(Findbarl_Count(), 0);
}

TEST_F(BarLineTest, OneLineStavesAndPagesWithoutStavesGiveNothing) {
    TestPicture p(1000, 400);
    LoadPlainPage(p);
    Findbarl_Find();
    EXPECT_EQ(Findbarl_Count(), 0);
}

}  // namespace

namespace {

TEST_F(BarLineTest, StavesThatTouchLeaveNoEvidenceAndAreNotLinkable) {
    SystemPage s;
    DrawVertical(s.p, 400, 100, 363, 3);
    LoadStavePage(s.p);
    OneGroup();
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 2);
    int32_t distance = -1;
    EXPECT_TRUE(Findbarl_Linkable(0, 1, &distance));
    EXPECT_LE(distance, 1);
    EXPECT_ENGINE_STOP(Findbarl_Linkable(1, 0, nullptr), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Findbarl_Linkable(1, 1, nullptr), kEngineTagBadArgument);
    // Move the lower stave up until its top line lies on the upper stave's bottom line: no rows between.
    EngineStave& lower = Findstav_Table().staves[1];
    const int32_t shift = (Findstav_TopLineY(1, 401) - Findstav_BottomLineY(0, 401)) * 1024;
    for (int k = 0; k < lower.lineCount; ++k) {
        for (int x = 0; x < s.p.width; ++x) {
            if (lower.lineY[k][x] >= 0) {
                lower.lineY[k][x] -= shift;
            }
        }
    }
    ASSERT_EQ(Findstav_TopLineY(1, 401), Findstav_BottomLineY(0, 401));
    EXPECT_FALSE(Findbarl_Linkable(0, 1, nullptr));
}

}  // namespace
