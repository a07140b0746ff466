// The staff table's accessors on made tables: staff positions, clamping of columns, the nearest stave,
// systems; and the page scale's percentages.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/staves/staff_finder_steps.h"
#include "engine/staves/tests/staves_test_support.h"

namespace {

// The finder's rounding answers what std::lround answers: halves away from zero, the largest double below
// a half staying down, and the library's own answer where the fraction is no longer exact.
TEST(FinderRounding, RoundsAsTheLibraryDoes) {
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            1.5,
                            -2.5,
                            0.49999999999999994,
                            -0.49999999999999994,
                            2.4999999999999996,
                            1024.0 * 37.499999,
                            -7.0000000000000009,
                            4503599627370495.5,
                            -4503599627370495.5,
                            4503599627370496.0,
                            9007199254740993.0,
                            -1e17,
                            123456.789};
    for (double v : cases) {
        EXPECT_EQ(Findstav_RoundHalfAway(v), std::lround(v)) << v;
    }
    for (int i = -20000; i <= 20000; ++i) {
        const double v = i / 16.0 + 1e-9 * (i % 3);
        ASSERT_EQ(Findstav_RoundHalfAway(v), std::lround(v)) << v;
    }
}

class StaffTableTest : public StavesTest {
protected:
    void SetUp() override {
        EngineInit();
        picture_ = TestPicture(400, 400);
        ASSERT_EQ(EngineLoadPageImage(picture_.bytes.data(), picture_.width, picture_.height, 0), nullptr);
    }
    // A level stave whose top line lies at row top, lines gap pixels apart, over [left, right).
    static EngineStave& Add(int lines, int top, int gap, int left = 50, int right = 350, int group = 0) {
        EngineStave* s = Findstav_AppendStave(lines);
        s->left = left;
        s->right = right;
        s->spacing = gap * 1024;
        s->group = group;
        for (int k = 0; k < lines; ++k) {
            for (int x = left; x < right; ++x) {
                s->lineY[k][x] = (top + k * gap) * 1024;
            }
        }
        return *s;
    }
    TestPicture picture_{1, 1};
};

TEST_F(StaffTableTest, PositionsCountHalfSpacesFromTheLines) {
    Add(5, 100, 20);
    Add(3, 250, 20);
    struct Case {
        int stave;
        int position;
        int y;
    };
    const Case cases[] = {
        {0, -4, 100}, {0, 0, 140}, {0, 4, 180}, {0, -5, 90}, {0, -6, 80},  {0, 5, 190},
        {0, -3, 110}, {1, 0, 250}, {1, 4, 290}, {1, 1, 260}, {1, -1, 240},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Findstav_PosnY(c.stave, c.position, 200), c.y * 1024)
            << "stave " << c.stave << " position " << c.position;
        EXPECT_EQ(Findstav_PositionAt(c.y, 200, c.stave), c.position) << "stave " << c.stave << " y " << c.y;
    }
    EXPECT_EQ(Findstav_TopPosn(5), -4);
    EXPECT_EQ(Findstav_BottomPosn(3), 4);
    EXPECT_EQ(Findstav_MinPosn(5), -15);
    EXPECT_EQ(Findstav_MaxPosn(3), 5);
    EXPECT_EQ(Findstav_SpaceAbovePosn(5), -5);
    EXPECT_EQ(Findstav_SpaceBelowPosn(2), 3);
    const StaffLocation at = Findstav_Locate(103, 200, 0);
    EXPECT_EQ(at.position, -4);
    EXPECT_EQ(at.remainder, 3);
}

TEST_F(StaffTableTest, LineYClampsTheColumnToTheStave) {
    EngineStave& s = Add(5, 100, 20);
    s.lineY[0][50] = 95 * 1024;
    s.lineY[0][349] = 105 * 1024;
    EXPECT_EQ(Findstav_LineY(0, 0, 0), 95);
    EXPECT_EQ(Findstav_LineY(0, 0, 49), 95);
    EXPECT_EQ(Findstav_LineY(0, 0, 350), 105);
    EXPECT_EQ(Findstav_LineY(0, 0, 399), 105);
    EXPECT_EQ(Findstav_MidY(0, 200), 140);
    EXPECT_ENGINE_STOP(Findstav_LineY(0, 5, 200), "Xbadindex");
    EXPECT_ENGINE_STOP(Findstav_LineY(1, 0, 200), "Xbadindex");
    EXPECT_ENGINE_STOP(Findstav_Spacing(-1), "Xbadindex");
}

TEST_F(StaffTableTest, NearestStaveAndSystems) {
    Add(5, 40, 10, 50, 350, 0);                // middle 60
    Add(5, 120, 10, 50, 350, 0);               // middle 140
    Add(5, 250, 10, 50, 350, 1);               // middle 270
    EXPECT_EQ(Findstav_Nearest(100, 200), 1);  // halfway between 60 and 140: the lower stave
    EXPECT_EQ(Findstav_Nearest(99, 200), 0);
    EXPECT_EQ(Findstav_Nearest(10, 200), 0);
    EXPECT_EQ(Findstav_Nearest(390, 200), 2);
    EXPECT_EQ(Findstav_FindAbove(60, 200), -1);
    EXPECT_EQ(Findstav_FindAbove(61, 200), 0);
    EXPECT_EQ(Findstav_GroupCount(), 2);
    EXPECT_EQ(Findstav_GroupSize(0), 2);
    EXPECT_EQ(Findstav_GroupSize(1), 1);
    EXPECT_EQ(Findstav_GroupMember(1, 0), 2);
    EXPECT_EQ(Findstav_IndexInGroup(1), 1);
    int32_t box[8];
    Findstav_GroupBox(0, box);
    EXPECT_EQ(box[0], 40);
    EXPECT_EQ(box[1], 50);
    EXPECT_EQ(box[2], 160);
    EXPECT_EQ(box[5], 350);
    EXPECT_ENGINE_STOP(Findstav_GroupSize(2), "Xbadindex");
}

TEST(StaffScaleTest, PercentagesOfASpace) {
    Scale_SetSpace(20480);
    struct Case {
        int percent;
        int pixels;
    };
    for (const Case& c : {Case{50, 10}, Case{1, 1}, Case{0, 1}, Case{-30, -6}, Case{-1, -1}, Case{100, 20}}) {
        EXPECT_EQ(Scale_SpacePercent(c.percent), c.pixels) << c.percent << " %";
    }
    EXPECT_EQ(Scale_PercentOf(25000, 20480), 5000);
    EXPECT_EQ(Scale_PercentOf(-25000, 20480), -5000);
    EXPECT_EQ(Scale_SpacePercentFine(50), 10240);
    EXPECT_DOUBLE_EQ(Scale_SpacePercentPixels(25), 5.0);
    EXPECT_ENGINE_STOP(Scale_SpacePercentFine(-1), "Xbadarg");
    Scale_SetSpace(0);
}

TEST_F(StaffTableTest, SlopeAndPerspective) {
    EXPECT_EQ((Scale_MeasureSlope(), Scale_Slope()), 0);  // no staves: level
    Scale_SetSpace(20480);
    EngineStave& a = Add(5, 40, 10, 50, 350);
    a.slope = 10;
    EngineStave& b = Add(5, 120, 10, 50, 150);
    b.slope = 40;
    Scale_MeasureSlope();
    EXPECT_EQ(Scale_Slope(), (300 * 10 + 100 * 40 + 200) / 400);
    // Each stave wider than the one above at one end by more than a quarter space: widening.
    b.left = 40;
    b.right = 360;
    EXPECT_EQ(Scale_MeasurePerspective(), 1);
    EXPECT_EQ(Scale_PerspectiveLeft(), 40);
    EXPECT_EQ(Scale_PerspectiveRight(), 360);
    // Shifted by a few pixels at both ends: no perspective.
    b.left = 53;
    b.right = 353;
    EXPECT_EQ(Scale_MeasurePerspective(), 0);
    Scale_SetSlope(0);
    Scale_SetSpace(0);
}

}  // namespace

namespace {

// The line cost tests three rows from each window's first row, rows outside the page counting as white:
// windows at every row of a small page, partly and wholly outside at both edges, against a count of the
// ink rows each one covers.
TEST_F(StavesTest, LineCostWindowsCoverThreeRowsClippedToThePage) {
    EngineInit();
    TestPicture picture(40, 12);
    const int kInkRows[] = {0, 5, 11};
    for (int y : kInkRows) {
        picture.Set(y, 37);
    }
    ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), picture.width, picture.height, 0), nullptr);
    const auto covered = [&](int first) {
        for (int y : kInkRows) {
            if (y >= first && y <= first + 2) {
                return true;
            }
        }
        return false;
    };
    for (int first = -5; first <= picture.height + 2; ++first) {
        SCOPED_TRACE(first);
        const int32_t one[1] = {first};
        EXPECT_EQ(Findstav_LineCost(37, one, 1), covered(first) ? 15 : 200);
        EXPECT_EQ(Findstav_LineCost(36, one, 1), 200);  // a column without ink
        // Three windows: the first as above, one wholly below the page, one on the middle ink.
        const int32_t three[3] = {first, picture.height + 1, 4};
        EXPECT_EQ(Findstav_LineCost(37, three, 3), covered(first) ? 38 : 99);
    }
    EXPECT_EQ(Findstav_LineCost(40, std::vector<int32_t>{5}.data(), 1), 200);  // beyond the last column
}

// A stave carries line arrays for its own lines only: each page-wide, lines unknown (-1) and runs clear,
// and none for the lines beyond its count.
TEST_F(StaffTableTest, AStaveHasArraysForItsOwnLinesOnly) {
    for (int lines = 1; lines <= kStaveMaxLines; ++lines) {
        SCOPED_TRACE(lines);
        const EngineStave& s = *Findstav_AppendStave(lines);
        EXPECT_EQ(s.lineCount, lines);
        for (int k = 0; k < kStaveMaxLines; ++k) {
            ASSERT_EQ(s.lineY[k] != nullptr, k < lines) << "line " << k;
            ASSERT_EQ(s.lineRuns[k] != nullptr, k < lines) << "line " << k;
            if (k < lines) {
                for (const int x : {0, 200, 399}) {
                    EXPECT_EQ(s.lineY[k][x], -1);
                    EXPECT_EQ(s.lineRuns[k][x].first, 0);
                    EXPECT_EQ(s.lineRuns[k][x].end, 0);
                }
            }
        }
    }
    // Deleting one moves the later ones' arrays with them and clears the freed slot.
    Findstav_DeleteStave(0);
    EXPECT_EQ(Findstav_Count(), kStaveMaxLines - 1);
    EXPECT_EQ(Findstav_Table().staves[0].lineCount, 2);
    EXPECT_EQ(Findstav_Table().staves[0].lineY[2], nullptr);
    EXPECT_EQ(Findstav_Table().staves[kStaveMaxLines - 1].lineY[0], nullptr);
}

// The box ink test against the pixels: one dot a row at the edges of the page's words and at the last
// column of a page whose width is no multiple of 32, every box of columns around it, boxes clipped at
// every side and boxes of several rows.
TEST_F(StavesTest, BoxInkSeesExactlyTheBoxsColumnsAcrossWordEdges) {
    EngineInit();
    TestPicture picture(150, 20);
    const int kDots[] = {0, 31, 32, 63, 64, 95, 149};  // the dot of row 2i
    for (int i = 0; i < 7; ++i) {
        picture.Set(2 * i, kDots[i]);
    }
    ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), picture.width, picture.height, 0), nullptr);
    for (int i = 0; i < 7; ++i) {
        const int dot = kDots[i];
        for (int x0 = -2; x0 <= picture.width + 2; ++x0) {
            for (int x1 = x0 - 1; x1 <= picture.width + 2; ++x1) {
                const bool inside = x0 <= dot && dot < x1;
                ASSERT_EQ(Findstav_BoxInk(2 * i, x0, 2 * i + 1, x1), inside)
                    << "dot " << dot << " columns " << x0 << " to " << x1;
                ASSERT_FALSE(Findstav_BoxInk(2 * i + 1, x0, 2 * i + 2, x1)) << "a row without ink";
            }
        }
    }
    struct Box {
        int y0, x0, y1, x1;
        bool ink;
    };
    const Box boxes[] = {
        {-5, -5, 1, 1, true},      // clipped above and left, the dot at (0, 0)
        {-5, 1, 2, 150, false},    // rows 0 and 1 right of that dot
        {3, 0, 8, 40, true},       // rows 3 to 7 hold the dots at 32 and 63
        {3, 33, 6, 63, false},     // rows 3 to 5 between their dots
        {11, 100, 40, 200, true},  // clipped below and right, the last column's dot
        {13, 0, 40, 150, false},   // below every dot
        {5, 10, 5, 60, false},     // no rows
        {0, 64, 20, 64, false},    // no columns
    };
    for (const Box& b : boxes) {
        EXPECT_EQ(Findstav_BoxInk(b.y0, b.x0, b.y1, b.x1), b.ink)
            << b.y0 << " " << b.x0 << " " << b.y1 << " " << b.x1;
    }
}

}  // namespace
