// The staff pre-pass on drawn pages: staves found where they were drawn, their spacing, systems and the
// page values; the failures (no staves, big staves) and the progress and poll sequence.
#include "engine/staves/staff_finder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/staff_space_scale.h"
#include "engine/staves/tests/staves_test_support.h"
#include "engine/vertical_segments.h"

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
