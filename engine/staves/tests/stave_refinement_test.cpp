// Straightening, cleaning and the import's reuse of the page's line values, on made staves.
#include <gtest/gtest.h>

#include <vector>

#include "engine/page/vertical_segments.h"
#include "engine/staves/staff_finder.h"
#include "engine/staves/staff_finder_steps.h"
#include "engine/staves/tests/staves_test_support.h"

namespace {

class MadeStavesTest : public StavesTest {
protected:
    void SetUp() override {
        EngineInit();
        picture_ = TestPicture(1000, 300);
        ASSERT_EQ(EngineLoadPageImage(picture_.bytes.data(), picture_.width, picture_.height, 0), nullptr);
    }
    // Lines gap pixels apart from row top over [left, right); zigzag moves every other column down.
    static EngineStave& Add(int top, int gap, int left, int right, int zigzag = 0) {
        EngineStave* s = Findstav_AppendStave(5);
        s->left = left;
        s->right = right;
        s->spacing = gap * 1024;
        s->thickness = 3072;
        s->thicknessSpread = 1024;
        for (int k = 0; k < 5; ++k) {
            for (int x = left; x < right; ++x) {
                s->lineY[k][x] = (top + k * gap + (x % 2) * zigzag) * 1024;
            }
        }
        return *s;
    }
    TestPicture picture_{1, 1};
};

TEST_F(MadeStavesTest, StraighteningRewritesStavesOfSmallSpacingAlways) {
    struct Case {
        int gap;
        int zigzag;
        bool rewritten;
    };
    for (const Case& c : {Case{10, 0, true}, Case{10, 4, true}, Case{20, 0, true}, Case{20, 6, false}}) {
        EngineStave& s = Add(50, c.gap, 100, 900, c.zigzag);
        Findstav_Straighten(s, 1, 0.5);
        // Without extension (flag 1) each of the two trims takes one column at each end.
        EXPECT_EQ(s.left, c.rewritten ? 102 : 100) << "gap " << c.gap << " zigzag " << c.zigzag;
        EXPECT_EQ(s.right, c.rewritten ? 898 : 900) << "gap " << c.gap << " zigzag " << c.zigzag;
        EXPECT_EQ(s.slope, 0);
        if (c.rewritten) {
            EXPECT_EQ(s.lineY[0][400], s.lineY[0][401]) << "gap " << c.gap << " zigzag " << c.zigzag;
        }
        Findstav_DeleteStave(0);
    }
}

TEST_F(MadeStavesTest, CleaningDeletesTheUpperOfTwoEqualOverlappingStavesAndNarrowOnes) {
    Add(60, 10, 100, 900);
    Add(50, 10, 100, 900);
    Add(200, 10, 100, 250);  // 150 columns: narrower than 16 spacings
    Add(250, 10, 500, 700);  // 200 columns: a five-line stave of one short bar stays
    Findstav_SortAndClean();
    ASSERT_EQ(Findstav_Count(), 2);
    EXPECT_EQ(Findstav_TopLineY(0, 500), 60);
    EXPECT_EQ(Findstav_TopLineY(1, 600), 250);
}

TEST_F(StavesTest, ImportKeepsTheLineValuesOfTheStaffSearch) {
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    const int32_t thickness = Findstav_PageThickness();
    ASSERT_GT(thickness, 0);
    // The runs are gone; with the thickness in place the import does not build them again.
    Vertsegs_Free();
    ImportFlatStave(100, 1300, 101, 20, 0);
    EXPECT_EQ(Vertsegs_Count(), 0);
    EXPECT_EQ(Findstav_PageThickness(), thickness);
    ASSERT_EQ(Findstav_Count(), 1);
    EXPECT_NEAR(Findstav_BottomLineY(0, 700), 181, 1);
}

// A one-line stave on a straightened page runs straight, or bows a little where the page curled; a slur
// taken for one bows by more than a spacing's two thirds between its ends. Only lines alone are judged.
TEST(OneLineStaves, ALineThatBowsLikeASlurIsNoStave) {
    struct Case {
        const char* what;
        int lines;
        int length;
        double tilt;  // rows the right end lies below the left
        double sag;   // rows the middle lies above the straight line between the ends
        bool curve;
    };
    const Case cases[] = {
        {"straight", 1, 1600, 0, 0, false},
        {"tilted", 1, 1600, 40, 0, false},
        {"bowed with the page", 1, 2000, 0, 12, false},
        {"a slur", 1, 1640, -40, 28, true},
        {"a shallow slur, long", 1, 2000, 0, 18, false},
        {"five lines bowed", 5, 1600, 0, 28, false},
    };
    for (const Case& c : cases) {
        EngineStave s{};
        s.lineCount = c.lines;
        s.left = 100;
        s.right = 100 + c.length;
        s.spacing = 20 * 1024;
        std::vector<std::vector<int32_t>> rows(size_t(c.lines), std::vector<int32_t>(size_t(s.right), -1));
        for (int k = 0; k < c.lines; ++k) {
            for (int x = s.left; x < s.right; ++x) {
                const double u = double(x - s.left) / (c.length - 1);
                const double y = 300 + 20 * k + c.tilt * u - c.sag * 4 * u * (1 - u);
                rows[size_t(k)][size_t(x)] = static_cast<int32_t>(y * 1024);
            }
            s.lineY[k] = rows[size_t(k)].data();
        }
        EXPECT_EQ(Findstav_BowsLikeACurve(s), c.curve) << c.what;
    }
}

}  // namespace
