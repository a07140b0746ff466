// A synthetic 300 dpi page drawn here with exact geometry: staves of five lines 20 pixels apart, lines
// 3 pixels thick; also turned by half a degree and bent by a sine wave of 6 pixels over 4,000 columns (as
// a page scanned askew and not flat), and bent by 25 and 40 pixels over the page's width (a book's page
// curled towards the binding), without deskewing. The finder must follow every line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/staves/tests/staves_test_support.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 1600;
constexpr int kLeft = 150;
constexpr int kRight = 2330;
constexpr int kTops[] = {150, 420, 690, 960, 1230};

struct Shape {
    const char* name;
    double degrees;
    double waveAmplitude;
    double waveLength;
};

// First row of line k of stave s at column x.
int LineRow(const Shape& shape, int s, int k, int x) {
    const double turned = (x - kWidth / 2.0) * std::tan(shape.degrees * M_PI / 180.0);
    const double bent = shape.waveAmplitude * std::sin(2 * M_PI * x / shape.waveLength);
    return static_cast<int>(std::floor(kTops[s] + 20 * k + turned + bent));
}

TestPicture DrawPage(const Shape& shape) {
    TestPicture p(kWidth, kHeight);
    for (int s = 0; s < 5; ++s) {
        for (int k = 0; k < 5; ++k) {
            for (int x = kLeft; x < kRight; ++x) {
                const int y = LineRow(shape, s, k, x);
                for (int t = 0; t < 3; ++t) {
                    p.Set(y + t, x);
                }
            }
        }
        // A bar line at each end and one in the middle, as printed staves have.
        for (int x : {kLeft, (kLeft + kRight) / 2, kRight - 3}) {
            for (int y = LineRow(shape, s, 0, x); y < LineRow(shape, s, 4, x) + 3; ++y) {
                for (int t = 0; t < 3; ++t) {
                    p.Set(y, x + t);
                }
            }
        }
    }
    return p;
}

class SyntheticPageTest : public ::testing::TestWithParam<Shape> {
protected:
    void TearDown() override { EngineFreeAll(true); }
};

TEST_P(SyntheticPageTest, EveryLineIsFollowed) {
    const Shape& shape = GetParam();
    const TestPicture p = DrawPage(shape);
    ASSERT_EQ(RunPrepass(p), kPrepassFound) << shape.name;
    ASSERT_EQ(Findstav_Count(), 5) << shape.name << "\n" << DescribeStaves();
    EXPECT_EQ((Findstav_PageThickness() + 512) >> 10, 3) << shape.name;
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(Findstav_NumLines(s), 5);
        EXPECT_NEAR(Findstav_Spacing(s), 20480, 256) << shape.name << " stave " << s;
        int misses = 0;
        for (int x = kLeft + 10; x < kRight - 10 && misses < 5; x += 20) {
            for (int k = 0; k < 5; ++k) {
                const int drawn = LineRow(shape, s, k, x) + 1;  // the middle row of the three
                const int found = Findstav_LineY(s, k, x);
                if (std::abs(found - drawn) > 1) {
                    ADD_FAILURE() << shape.name << " stave " << s << " line " << k << " column " << x
                                  << ": drawn " << drawn << ", found " << found;
                    ++misses;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, SyntheticPageTest,
                         ::testing::Values(Shape{"Level", 0, 0, 4000}, Shape{"Turned", 0.5, 0, 4000},
                                           Shape{"TurnedAndBent", 0.5, 6, 4000},
                                           Shape{"BentAsACurledPage", 0, 25, 6000},
                                           Shape{"BentFurther", 0, 40, 6000}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
