// The staff pre-pass on drawn pages: staves found where they were drawn, their spacing, systems and the
// page values; the failures (no staves, big staves) and the progress and poll sequence.
#include "engine/staves/staff_finder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/page/staff_space_scale.h"
#include "engine/page/vertical_segments.h"
#include "engine/staves/staff_finder_steps.h"
#include "engine/staves/tests/staves_test_support.h"

namespace {

TEST_F(StavesTest, TwoStavesOfGapTwentyAreFoundWhereDrawn) {
    TestPicture p(1400, 500);
    DrawStave(p, {100, 1300, 100});
    DrawStave(p, {100, 1300, 300});
    ASSERT_EQ(RunPrepass(p), kPrepassFound) << DescribeStaves();
    ASSERT_EQ(Findstav_Count(), 2) << DescribeStaves();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Findstav_NumLines(i), 5);
        EXPECT_NEAR(Findstav_Spacing(i), 20480, 256) << DescribeStaves();
        for (int x = 120; x < 1280; x += 40) {
            EXPECT_NEAR(Findstav_TopLineY(i, x), 100 + 200 * i + 1, 1) << "stave " << i << " column " << x;
            EXPECT_NEAR(Findstav_BottomLineY(i, x), 100 + 200 * i + 81, 1)
                << "stave " << i << " column " << x;
        }
        EXPECT_NEAR(Findstav_Left(i), 100, 12) << DescribeStaves();
        EXPECT_NEAR(Findstav_Right(i), 1300, 12) << DescribeStaves();
    }
    EXPECT_EQ((Findstav_PageThickness() + 512) >> 10, 3);
    EXPECT_NEAR(Scale_Space(), 20480, 256);
}

}  // namespace

namespace {

std::vector<int> g_progress;
int g_polls = 0;
int g_refuseAt = -1;
void RecordProgress(int percent) {
    g_progress.push_back(percent);
}
int CountingPoll(int) {
    ++g_polls;
    return g_polls == g_refuseAt ? 0 : 1;
}

TEST_F(StavesTest, PrepassReportsItsProgressInOrder) {
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    g_progress.clear();
    g_polls = 0;
    g_refuseAt = -1;
    ASSERT_EQ(RunPrepass(p, RecordProgress, CountingPoll), kPrepassFound);
    EXPECT_EQ(g_progress, (std::vector<int>{0, 10, 25, 50, 60, 65, 65, 70, 75, 90, 100}));
    EXPECT_GT(g_polls, 10);
}

TEST_F(StavesTest, APollThatRefusesStopsThePrepass) {
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    // The page's vertical runs were built when it was loaded, so the first poll comes after them.
    g_progress.clear();
    g_polls = 0;
    g_refuseAt = 1;
    EXPECT_EQ(RunPrepass(p, RecordProgress, CountingPoll), kPrepassStopped);
    EXPECT_EQ(g_progress, (std::vector<int>{0}));
    g_refuseAt = -1;
}

TEST_F(StavesTest, APageWithoutStaffLinesHasNoStaves) {
    TestPicture p(800, 400);
    DrawVertical(p, 100, 50, 300, 4);  // a bar line alone
    for (int x = 300; x < 340; ++x) {
        DrawVertical(p, x, 100, 140, 1);  // a blob
    }
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    EXPECT_EQ(Findstav_EstimateLines(nullptr), 0);
    // Nothing looks like a staff line: the line values that let the search run and find nothing.
    EXPECT_EQ(Findstav_PageThickness(), 1024);
    EXPECT_EQ(Findstav_PageSpread(), 512);
    EXPECT_EQ(Findstav_RunSlope(), 0);
    for (int n : {5, 6, 4, 3, 2, 1}) {
        Findstav_FindFamily(n);
        Findstav_BuildFamily(n);
        Findstav_RefineFamily(n);
        if (n == 6) {
            Findstav_SetFiveLineSpacing();
        }
    }
    EXPECT_EQ(Findstav_PageSpacingEstimate(), 25600);
    EXPECT_STREQ(Findstav_Finish(), "Xnostaves");
    EXPECT_EQ(Findstav_Count(), 0);
    // The pre-pass has completed all the same: an empty table is its answer.
    EngineFreeAll(true);
    EXPECT_EQ(RunPrepass(p), kPrepassFound);
    EXPECT_EQ(Findstav_Count(), 0);
}

TEST_F(StavesTest, ThreeLinesAtTenTwentyThirtyOneAreOneStave) {
    struct Case {
        int thirdFirstRow;  // the third line is two rows thick
        bool threeLineStave;
    };
    for (const Case& c : {Case{30, true}, Case{32, false}}) {
        TestPicture p(700, 60);
        for (int x = 20; x < 680; ++x) {
            for (int y : {9, 10, 19, 20, c.thirdFirstRow, c.thirdFirstRow + 1}) {
                p.Set(y, x);
            }
        }
        RunPrepass(p);
        bool found = false;
        for (int i = 0; i < Findstav_Count(); ++i) {
            found = found || Findstav_NumLines(i) == 3;
        }
        EXPECT_EQ(found, c.threeLineStave) << "third line from row " << c.thirdFirstRow << "\n"
                                           << DescribeStaves();
        EngineFreeAll(true);
    }
}

TEST_F(StavesTest, SeventyStavesKeepTheFirstSixtyFive) {
    // Staves must be 32 spacings long to be found. The quick pre-pass (five-line staves only) keeps the
    // test short.
    TestPicture p(355, 70 * 66 + 40);
    for (int i = 0; i < 70; ++i) {
        DrawStave(p, {10, 345, 30 + 66 * i, 5, 10, 2});
    }
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    g_progress.clear();
    ASSERT_EQ(EngineFindStavesQuick(nullptr, RecordProgress, nullptr), kPrepassFound);
    EXPECT_EQ(g_progress, (std::vector<int>{0, 10, 25, 75, 85, 100}));
    ASSERT_EQ(Findstav_Count(), 65) << DescribeStaves();
    EXPECT_NEAR(Findstav_TopLineY(0, 170), 30, 1);
    EXPECT_NEAR(Findstav_TopLineY(64, 170), 30 + 66 * 64, 1);
    EXPECT_EQ(Findstav_GroupCount(), 65);
}

TEST_F(StavesTest, AFullTableDropsAFurtherChain) {
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    ASSERT_EQ(Findstav_EstimateLines(nullptr), 0);
    while (Findstav_AppendStave(1) != nullptr) {
    }
    ASSERT_EQ(Findstav_Count(), 389);
    Findstav_FindFamily(5);
    Findstav_BuildFamily(5);
    EXPECT_EQ(Findstav_Count(), 389);
    for (int i = 0; i < Findstav_Count(); ++i) {
        ASSERT_EQ(Findstav_NumLines(i), 1);
    }
}

TEST_F(StavesTest, OneStaveGivesThePageSpacingFromTheWholeRange) {
    TestPicture p(3000, 1000);
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    EngineStave* s = Findstav_AppendStave(5);
    s->left = 0;
    s->right = 3000;
    s->spacing = 20480;
    // Its smoothed bin stays below the peak threshold; the estimate then looks at bins 4 to 69.
    EXPECT_EQ(Findstav_PageSpacingEstimate(), 20531);
}

TEST_F(StavesTest, LinesNearTheTopEdgeStayInsideTheImage) {
    // A stave rising to the right: its top line leaves the image at the top half-way along, while the
    // other lines carry the stave on.
    TestPicture p(2400, 200);
    for (int k = 0; k < 5; ++k) {
        for (int x = 100; x < 2300; ++x) {
            const int y = 20 + k * 20 - (x - 100) / 60;
            for (int t = 0; t < 3; ++t) {
                if (y + t >= 0) {
                    p.Set(y + t, x);
                }
            }
        }
    }
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    ASSERT_EQ(Findstav_Count(), 1) << DescribeStaves();
    EXPECT_GT(Findstav_Right(0), 1500) << DescribeStaves();
    const EngineStave& s = Findstav_Table().staves[0];
    for (int k = 0; k < s.lineCount; ++k) {
        for (int x = s.left; x < s.right; ++x) {
            ASSERT_GE(s.lineY[k][x], 0) << "line " << k << " column " << x;
            ASSERT_LE(s.lineY[k][x], 199 * 1024) << "line " << k << " column " << x;
        }
    }
}

TEST_F(StavesTest, TheFindersOwnEstimateNeverReachesBigStaves) {
    TestPicture p(3000, 1000);
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    for (int i = 0; i < 4; ++i) {
        EngineStave* s = Findstav_AppendStave(6);
        s->left = 0;
        s->right = 3000;
        s->spacing = 69 * 1024 + 400;
    }
    const int32_t estimate = Findstav_PageSpacingEstimate();
    EXPECT_LE(estimate, 71168);
    EXPECT_GT(estimate, 60 * 1024);
}

}  // namespace

namespace {

// A stave whose bottom line keeps ink over a share of its length only, in stretches of 100 columns:
// a thin line thresholded from a light print is lost wherever it lies across two rows. Five equally
// spaced lines are a stave with that line inked over half its length, or over a quarter when the other
// four are whole (a faint outer line once lost the stave and, lying on its four lines, the four-line
// stave they make as well); fewer need three quarters.
TEST_F(StavesTest, AFiveLineStaveKeepsALineBrokenOverLessThanHalfItsLength) {
    struct Case {
        int lines;
        int inked;  // columns of each hundred the bottom line keeps
        bool whole;
    };
    for (const Case& c : {Case{5, 100, true}, Case{5, 70, true}, Case{5, 55, true}, Case{5, 40, true},
                          Case{5, 30, true}, Case{5, 20, false}, Case{4, 100, true}, Case{4, 55, false}}) {
        TestPicture p(1400, 300);
        DrawStave(p, {100, 1300, 100, c.lines - 1, 20, 2});
        const int bottom = 100 + 20 * (c.lines - 1);
        for (int x = 100; x < 1300; ++x) {
            if ((x - 100) % 100 < c.inked) {
                p.Set(bottom, x);
                p.Set(bottom + 1, x);
            }
        }
        ASSERT_EQ(RunPrepass(p), kPrepassFound);
        bool whole = false;
        for (int i = 0; i < Findstav_Count(); ++i) {
            whole = whole || (Findstav_NumLines(i) == c.lines &&
                              std::abs(Findstav_BottomLineY(i, 700) - (bottom + 1)) <= 1);
        }
        EXPECT_EQ(whole, c.whole) << c.lines << " lines, the bottom one inked over " << c.inked
                                  << " of each 100 columns\n"
                                  << DescribeStaves();
        EngineFreeAll(true);
    }
}

}  // namespace
