// Labelling, storing, compaction, the absorb pass and the split pass of the component table.
#include "engine/objects/connected_components.h"

#include <gtest/gtest.h>

#include "engine/maths/bit_streams.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

class ComponentsTest : public ObjectsTest {};

TEST_F(ComponentsTest, OnePixelIsOneByOneWithBitZero) {
    TestPicture p(40, 20);
    p.Set(5, 7);
    LoadPlainPage(p);
    Concomp_Init();
    Concomp_Label(1000, 900, 1600);
    ASSERT_EQ(Concomp_Count(), 1);
    const ConcompRecord r = Concomp_Get(0);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.height, 1);
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.bits[0], 1u);
    EXPECT_EQ(r.state, kConcompLive);
    EXPECT_EQ(Onebpp_RowCount(5, 0, 40), 0) << "labelling erases what it traces";
}

TEST_F(ComponentsTest, CornerNeighboursJoinAndEdgeRowsAreNeverSeeds) {
    TestPicture p(64, 20);
    p.Set(5, 10);
    p.Set(6, 11);   // touches only at a corner
    p.Set(0, 40);   // top row alone: never found
    p.Set(19, 50);  // bottom row alone
    p.Set(0, 30);   // top row, joined to ink in row 1
    p.Set(1, 31);
    LoadPlainPage(p);
    Concomp_Init();
    Concomp_Label(1000, 900, 1600);
    ASSERT_EQ(Concomp_Count(), 2);
    // Found from the bottom up: the corner pair first.
    ConcompRecord r = Concomp_Get(0);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.width, 2);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(Bits_Get(&r, 0, 0), 1);
    EXPECT_EQ(Bits_Get(&r, 1, 1), 1);
    EXPECT_EQ(Bits_Get(&r, 0, 1), 0);
    r = Concomp_Get(1);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.height, 2);
}

TEST_F(ComponentsTest, TheRunLimitAndTheBoxLimitsDropButStillErase) {
    // A comb of n horizontal bars joined by a spine on the left: 2n - 1 runs... use separate rows of a
    // vertical zig-zag instead: a column stroke of h rows is h runs.
    for (const int rows : {10, 11}) {
        TestPicture p(32, 40);
        for (int y = 5; y < 5 + rows; ++y) {
            p.Set(y, 3);
        }
        LoadPlainPage(p);
        Concomp_Init();
        Concomp_Label(1000, 900, 10);
        EXPECT_EQ(Concomp_Count(), rows == 10 ? 1 : 0) << rows;
        EXPECT_EQ(Onebpp_ColumnCount(3, 0, 40), 0);
        EngineFreeAll(true);
    }
    TestPicture p(64, 40);
    DrawBox(p, 5, 5, 9, 25);    // 20 wide, 4 high
    DrawBox(p, 20, 5, 24, 26);  // 21 wide
    LoadPlainPage(p);
    Concomp_Init();
    Concomp_Label(20, 4, 1600);
    ASSERT_EQ(Concomp_Count(), 1);
    EXPECT_EQ(Concomp_Get(0).width, 20);
    EXPECT_EQ(Onebpp_RowCount(21, 0, 64), 0);
}

TEST_F(ComponentsTest, BoxesExtentCompactionAndBadIndices) {
    TestPicture p(40, 40);
    LoadPlainPage(p);
    EXPECT_ENGINE_STOP(Concomp_New(0, 0, 1, 1), kEngineTagFatal);
    Concomp_Init();
    Concomp_Add(20, 10, 5, 7);
    const ConcompBox b = Concomp_Box(0);
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.right, 27);
    EXPECT_EQ(b.bottom, 15);
    // Values beyond 16 bits are kept.
    Concomp_Add(70000, 40000, 1, 1);
    EXPECT_EQ(Concomp_Get(1).left, 70000);
    EXPECT_EQ(Concomp_Extent().right, 70001);
    Concomp_Add(5, 10, 1, 1);
    Concomp_Add(1, 2, 1, 1);
    Concomp_Filter([](const ConcompRecord* r) { return r->left < 1000; });
    ASSERT_EQ(Concomp_Count(), 3);
    EXPECT_EQ(Concomp_Get(0).top, 2);
    EXPECT_EQ(Concomp_Get(1).left, 5);
    EXPECT_EQ(Concomp_Get(2).left, 20);
    EXPECT_EQ(Concomp_Get(2).serial, 0);
    EXPECT_EQ(Concomp_Extent().right, 70001) << "the extent only grows";
    EXPECT_ENGINE_STOP(Concomp_Get(3), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Concomp_Box(-1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Concomp_Label(10, 10, 2001), kEngineTagBadArgument);
}

TEST_F(ComponentsTest, AbsorbFoldsBoxedPiecesIntoTheirContainerOnlyBelowAndRightOfIt) {
    TestPicture p(200, 200);
    DrawBox(p, 20, 20, 22, 120);  // container: a bar 100 wide with a post down
    DrawBox(p, 20, 20, 120, 22);
    DrawBox(p, 60, 60, 61, 61);    // a dot inside its box
    DrawBox(p, 20, 140, 21, 141);  // a dot at the same top as a second container
    DrawBox(p, 19, 130, 60, 132);
    LoadPlainPage(p, 20480);
    Concomp_Init();
    Concomp_Label(1000, 900, 1600);
    ASSERT_EQ(Concomp_Count(), 4);
    Concomp_Absorb([](const ConcompRecord* r) { return r->width == 1; });
    ASSERT_EQ(Concomp_Count(), 2);
    const ConcompRecord big = Concomp_Get(0);
    EXPECT_EQ(big.left, 130) << "ordered by top, then left";
    const ConcompRecord l = Concomp_Get(1);
    EXPECT_EQ(l.left, 20);
    EXPECT_EQ(Bits_Get(&l, 40, 40), 1) << "the dot was OR-ed into its container";
}

TEST_F(ComponentsTest, HeadsJoinedByStemsAreSplitAndOnlyWhenNarrowerThan300) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});  // lines at rows 101, 121, ..., 181
    LoadStavePage(p);
    ASSERT_EQ(Findstav_Count(), 1);
    Concomp_Init();
    // Three slanted heads on the bottom, middle and top lines, each joined to the next by a stem at its
    // right side: one component 72 wide, three pieces of 24 columns.
    const int left = 400, top = 101 - 9;
    uint32_t* bits = Concomp_New(left, top, 181 + 10 - top, 72);
    const ConcompRecord r = Concomp_Get(0);
    const auto set = [&](int row, int column) {
        if (row >= top && row < top + r.height && column >= left && column < left + 72) {
            Bits_SetRange(bits, int64_t{row - top} * 72 + (column - left), 1);
        }
    };
    for (int k = 0; k < 3; ++k) {
        const double cx = left + 24 * k + 11.5;
        const int cy = 181 - 40 * k;
        for (int x = left + 24 * k; x < left + 24 * k + 24; ++x) {
            const double tilt = -(x - cx) / 4.0;
            for (int y = cy - 9; y <= cy + 9; ++y) {
                const double dx = (x - cx) / 12.0, dy = (y - cy - tilt) / 7.0;
                if (dx * dx + dy * dy <= 1.0) {
                    set(y, x);
                }
            }
        }
        if (k < 2) {
            for (int y = cy - 40; y <= cy; ++y) {
                set(y, left + 24 * k + 22);
                set(y, left + 24 * k + 23);
            }
        }
    }
    int32_t positions[4] = {};
    ASSERT_EQ(Concomp_CountHeads(0, positions), 3);
    EXPECT_EQ(positions[0], 4);
    EXPECT_EQ(positions[1], 0);
    EXPECT_EQ(positions[2], -4);
    Concomp_SplitHeads();
    ASSERT_EQ(Concomp_Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const ConcompRecord piece = Concomp_Get(i);
        EXPECT_LT(piece.width, 40) << i;
    }
    // Ordered by top: the highest head first.
    EXPECT_LT(Concomp_Get(0).top, 110);

    // Width 299 passes the size test, 300 never.
    ConcompRecord wide{Findstav_TopLineY(0, 300), 100, 100, 299, nullptr, -1, 0};
    EXPECT_TRUE(Concomp_IsSplitCandidate(wide, 0));
    wide.width = 300;
    EXPECT_FALSE(Concomp_IsSplitCandidate(wide, 0));
    wide.width = 299;
    wide.height = 69;  // under 3.5 spaces
    EXPECT_FALSE(Concomp_IsSplitCandidate(wide, 0));
}

}  // namespace
