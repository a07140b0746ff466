// Beams, slurs and ties, and hairpins on drawn pages of staff space 20 (S = 20,480), and a beam cut from a
// scanned page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/heap_arena.h"
#include "engine/maths/bit_streams.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/hairpin_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

class BeamTest : public ObjectsTest {};

// One line a beam the finder kept: its ends, short or not, and cost.
std::string DescribeBeams() {
    std::string out;
    for (int i = 0; i < Findbeam_Count(); ++i) {
        out += "beam " + std::to_string(i) + ": " + std::to_string(Findbeam_Left(i).column) + "," +
               std::to_string(Findbeam_Left(i).row) + " to " + std::to_string(Findbeam_Right(i).column) +
               "," + std::to_string(Findbeam_Right(i).row) + " short " + std::to_string(Findbeam_IsShort(i)) +
               " cost " + std::to_string(Findbeam_Cost(i)) + "\n";
    }
    return out;
}

TEST_F(BeamTest, RunLimitsAndPieces) {
    TestPicture p(100, 100);
    LoadPlainPage(p);
    const BeamRunLimits l = Findbeam_RunLimits();
    EXPECT_EQ(l.maxLen, 18);
    EXPECT_EQ(l.minLen, 6);
    const struct {
        int len;
        bool lineRun, start, end;
        int pieces;
    } cases[] = {
        {18, true, false, false, 0},  {18, false, false, false, 1}, {6, false, false, false, 1},
        {5, false, false, false, 0},  {19, false, true, true, 0},   {19, false, true, false, 2},
        {36, false, false, false, 2}, {37, false, true, true, 3},   {54, true, true, true, 3},
        {55, false, false, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Findbeam_PiecesOfRun(100, 100 + c.len, c.lineRun, c.start, c.end), c.pieces) << c.len;
    }
}

TEST_F(BeamTest, AForty_ColumnBeamGivesAShortAndANormalRecord) {
    TestPicture p(400, 200);
    DrawBox(p, 100, 200, 110, 240);
    LoadPlainPage(p);
    Findbeam_Find();
    ASSERT_EQ(Findbeam_Count(), 2);
    EXPECT_EQ(Findbeam_IsShort(0), 1);
    EXPECT_EQ(Findbeam_IsShort(1), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_LT(Findbeam_Cost(i), 1200);
        EXPECT_EQ(Findbeam_Left(i).column, 200);
        EXPECT_EQ(Findbeam_Right(i).column, 240);
        EXPECT_NEAR(Findbeam_Left(i).row, 104, 1);
        EXPECT_NEAR(Findbeam_Thickness(i), 10 * 1024, 1024);
    }
    int* found = nullptr;
    EXPECT_EQ(Lnheadpt_Query(0, 0, 0, 400, 200, &found), 2);
    Heap_Free(reinterpret_cast<void**>(&found));
    Findbeam_Delete(0);
    EXPECT_EQ(Lnheadpt_Query(1, 0, 0, 400, 200, &found), 1);
    Heap_Free(reinterpret_cast<void**>(&found));
    Findbeam_Erase(1);
    EXPECT_EQ(Onebpp_RowCountArea(100, 200, 110, 240), 0);
    EXPECT_ENGINE_STOP(Findbeam_Cost(2), kEngineTagBadIndex);
}

TEST_F(BeamTest, ASlantedBeamCrossedByAStemIsOneBeam) {
    TestPicture p(400, 200);
    for (int x = 100; x < 260; ++x) {
        const int top = 100 - (x - 100) / 8;
        DrawBox(p, top, x, top + 10, x + 1);
    }
    DrawBox(p, 40, 170, 180, 172);  // a stem through it breaks its runs
    LoadPlainPage(p);
    Findbeam_Find();
    ASSERT_GE(Findbeam_Count(), 1);
    const int last = Findbeam_Count() - 1;
    EXPECT_EQ(Findbeam_IsShort(last), 0);
    EXPECT_LE(Findbeam_Left(last).column, 101);
    EXPECT_GE(Findbeam_Right(last).column, 259);
    EXPECT_GT(Findbeam_Left(last).row, Findbeam_Right(last).row);
}

// A quaver pair's beam cut from a grey scan of a 16-point page (space 16.5 pixels; see the make script):
// eight rows thick, rising 12 rows over 83 columns from the foot of one stem-down note to the next, from
// the stave's bottom line to the line above it, merged with each where it crosses it. Each stem's run is
// cut in pieces, and the piece at the beam's end stands alone as a strip one column wide whose middle lies
// off the beam's. Measured from those pieces, the beam's two halves were not collinear enough to join: it
// was found as two overlapping halves, neither reaching both stems.
TEST_F(BeamTest, ABeamMergedWithStaveLinesJoinsTheStemsItHangsFrom) {
    constexpr int kLeftStem = 21, kRightStem = 104;  // the stems' outer columns
    constexpr int kLeftMiddle = 84, kRightMiddle = 71;
    TestPicture p(0, 0);
    ASSERT_TRUE(LoadTiffPage(
        std::string(TESSARELLE_SOURCE_DIR) + "/engine/objects/tests/data/grey-scan-steep-quaver-beam.tif",
        &p));
    LoadPlainPage(p, 16896);
    Findbeam_Find();
    int spanning = 0;
    for (int i = 0; i < Findbeam_Count(); ++i) {
        if (Findbeam_IsShort(i) == 0 && std::abs(Findbeam_Left(i).column - kLeftStem) <= 2 &&
            std::abs(Findbeam_Right(i).column - kRightStem) <= 2) {
            ++spanning;
            EXPECT_LT(Findbeam_Cost(i), 600);
            EXPECT_NEAR(Findbeam_Left(i).row, kLeftMiddle, 2);
            EXPECT_NEAR(Findbeam_Right(i).row, kRightMiddle, 2);
        }
    }
    EXPECT_EQ(spanning, 1) << DescribeBeams();
}

TEST_F(BeamTest, ABeamReachingTheRightEdgeIsDropped) {
    TestPicture p(400, 200);
    DrawBox(p, 100, 360, 110, 400);
    LoadPlainPage(p);
    Findbeam_Find();
    EXPECT_EQ(Findbeam_Count(), 0);
}

// Before the stave finder has set the page's staff space, every length the finder measures in spaces is
// 1 pixel and the fit's unit is zero: it must find nothing rather than score lines with a meaningless cost.
TEST_F(BeamTest, APageWithoutAStaffSpaceHasNoBeams) {
    TestPicture p(600, 300);
    for (int row = 100; row <= 180; row += 20) {
        DrawBox(p, row, 20, row + 3, 580);
    }
    DrawBox(p, 50, 300, 60, 420);
    LoadPlainPage(p, 0);
    Findbeam_Find();
    for (int i = 0; i < Findbeam_Count(); ++i) {
        ADD_FAILURE() << "beam " << i << " cost " << Findbeam_Cost(i);
    }
    EXPECT_EQ(Findbeam_Count(), 0);
}

class SlurTest : public ObjectsTest {};

// An arc of the given thickness over the columns [left, left + width), sagging by up to width² / 80 rows.
void DrawArc(TestPicture& p, int left, int width, int baseRow, bool up, int thickness = 3) {
    const double middle = (width - 1) / 2.0;
    const double bend = 1.0 / (2.0 * width);
    for (int i = 0; i < width; ++i) {
        const int d = static_cast<int>(std::lround((i - middle) * (i - middle) * bend));
        const int row = up ? baseRow + d : baseRow - d;
        DrawBox(p, row, left + i, row + thickness, left + i + 1);
    }
}

TEST_F(SlurTest, TwentyRunsAreNotTracedTwentyOneAre) {
    for (const int width : {20, 21}) {
        TestPicture p(200, 200);
        DrawArc(p, 50, width, 100, true);
        LoadPlainPage(p);
        Findslur_Find();
        EXPECT_EQ(Findslur_Count(), width == 20 ? 0 : 1) << width;
        if (Findslur_Count() == 1) {
            EXPECT_EQ(Findslur_Cost(0), 1023) << "a curve of at most 1.5 spaces";
            EXPECT_EQ(Findslur_Start(0).column, 50);
            EXPECT_EQ(Findslur_End(0).column, 70);
            EXPECT_EQ(Findslur_BulgesUp(0), 1);
            EXPECT_EQ(Findslur_RowAt(0, 60), 101);
            EXPECT_ENGINE_STOP(Findslur_RowAt(0, 71), kEngineTagBadIndex);
        }
        EngineFreeAll(true);
    }
}

TEST_F(SlurTest, ALongSlurIsTracedAcrossAStem) {
    TestPicture p(600, 300);
    DrawArc(p, 100, 300, 100, true);
    DrawBox(p, 40, 250, 200, 252);  // a stem crossing it
    LoadPlainPage(p);
    Findslur_Find();
    ASSERT_EQ(Findslur_Count(), 1);
    EXPECT_LE(Findslur_Start(0).column, 102);
    EXPECT_GE(Findslur_End(0).column, 397);
    EXPECT_LT(Findslur_Cost(0), 1024);
    EXPECT_GT(Findslur_Radius(0), 0);
    int* found = nullptr;
    EXPECT_EQ(Lnheadpt_Query(10, 0, 0, 600, 300, &found), 1);
    Heap_Free(reinterpret_cast<void**>(&found));
    EraseShape shape;
    Findslur_EraseShape(0, &shape);
    EXPECT_GT(shape.runCount, 290);
    Pixerase_EraseShape(shape.runCount, shape.runs, 0, nullptr);
    Pixerase_FreeShape(&shape);
    EXPECT_EQ(Onebpp_RowCount(101, 120, 240), 0);
    Findslur_Delete(0);
    EXPECT_EQ(Lnheadpt_Query(11, 0, 0, 600, 300, &found), 0);
    Heap_Free(reinterpret_cast<void**>(&found));
}

// Where the curve crosses an upright stroke its rows there are left, so the stroke stays whole. A stroke
// that only reaches the curve from one side (the stem of a sign set against a slur) does not go on through
// it: the curve's rows there are erased, and the stroke keeps its own length, no longer by the curve's
// thickness.
TEST_F(SlurTest, ACurveIsLeftOnlyWhereAStrokeGoesOnThroughIt) {
    struct Case {
        const char* stroke;
        int top, bottom;  // the stroke's rows at columns 250..252; the curve's are 100..102
        int curveInkLeft;
    };
    const Case cases[] = {
        {"through the curve", 40, 200, 9},
        {"hanging from the curve", 100, 200, 0},
        {"standing on the curve", 40, 103, 0},
    };
    for (const Case& c : cases) {
        TestPicture p(600, 300);
        DrawArc(p, 100, 300, 100, true);
        DrawBox(p, c.top, 250, c.bottom, 253);
        LoadPlainPage(p);
        Findslur_Find();
        ASSERT_EQ(Findslur_Count(), 1) << c.stroke;
        EraseShape shape;
        Findslur_EraseShape(0, &shape);
        Pixerase_EraseShape(shape.runCount, shape.runs, 0, nullptr);
        Pixerase_FreeShape(&shape);
        int left = 0;
        for (int y = 100; y < 103; ++y) {
            left += Onebpp_RowCount(y, 250, 253);
        }
        EXPECT_EQ(left, c.curveInkLeft) << c.stroke;
        const int ownRow = c.top < 100 ? 90 : 110;
        EXPECT_EQ(Onebpp_RowCount(ownRow, 250, 253), 3) << c.stroke << ": the stroke's own rows stay";
        EXPECT_EQ(Onebpp_RowCount(101, 120, 240), 0) << c.stroke;
        EngineFreeAll(true);
    }
}

// A thin curve that turns where an upright stroke crosses it (a slur's end through a sign's stem) lies a
// row off the row the walk predicted across the stroke's columns. The walk takes the curve's run a row off
// there and follows the curve to its end; the stroke is left whole and the curve beside it is erased.
TEST_F(SlurTest, AThinCurveTurningAtAStrokeIsFollowedPastIt) {
    struct Case {
        int width, thickness, stroke;  // the arc's columns from 100, sagging down; the stroke's first column
    };
    const Case cases[] = {{50, 3, 140}, {60, 3, 140}, {60, 3, 130}, {70, 3, 146}};
    constexpr int kStrokeWidth = 4, kStrokeTop = 100, kStrokeBottom = 160;
    for (const Case& c : cases) {
        TestPicture p(400, 300);
        DrawArc(p, 100, c.width, 150, false, c.thickness);
        DrawBox(p, kStrokeTop, c.stroke, kStrokeBottom, c.stroke + kStrokeWidth);
        LoadPlainPage(p);
        Findslur_Find();
        ASSERT_EQ(Findslur_Count(), 1) << c.width << " " << c.stroke;
        EXPECT_GE(Findslur_End(0).column, 100 + c.width - 2) << c.width << " " << c.stroke;
        EraseShape shape;
        Findslur_EraseShape(0, &shape);
        Pixerase_EraseShape(shape.runCount, shape.runs, 0, nullptr);
        Pixerase_FreeShape(&shape);
        for (int x = c.stroke; x < c.stroke + kStrokeWidth; ++x) {
            EXPECT_EQ(Onebpp_ColumnCount(x, kStrokeTop, kStrokeBottom), kStrokeBottom - kStrokeTop)
                << c.width << " " << c.stroke << ": the stroke stays whole at column " << x;
        }
        EXPECT_EQ(Onebpp_ColumnCount(c.stroke + kStrokeWidth, kStrokeTop, kStrokeBottom), 0)
            << c.width << " " << c.stroke << ": the curve beside the stroke is erased, not left joined to it";
        EngineFreeAll(true);
    }
}

TEST_F(SlurTest, AStraightStrokeAndAnSShapeCostMore) {
    TestPicture p(10, 10);
    LoadPlainPage(p);
    std::vector<SlurColumn> flat(60, SlurColumn{100, 103, 0});
    EXPECT_EQ(Findslur_ScoreColumns(flat.data(), 60, 60, 180), 3000);
    std::vector<SlurColumn> arc(100), wave(100);
    for (int i = 0; i < 100; ++i) {
        const int d = static_cast<int>(std::lround((i - 49.5) * (i - 49.5) / 200.0));
        arc[i] = {100 + d, 103 + d, 0};
        const int w = static_cast<int>(std::lround(8 * std::sin(i * 2 * M_PI / 100)));
        wave[i] = {100 + w + d, 103 + w + d, 0};
    }
    const int32_t smooth = Findslur_ScoreColumns(arc.data(), 100, 100, 300);
    const int32_t s = Findslur_ScoreColumns(wave.data(), 100, 100, 300);
    EXPECT_LT(smooth, 1024);
    EXPECT_GT(s, smooth);
    EXPECT_EQ(Findslur_ScoreColumns(arc.data(), 0, 1, 3), 3000);
}

// A slur is drawn thinner than a beam. A chain whose runs are as thick as most of a beam (a beam, which the
// walk would carry across a stem onto a rest's hook beyond it) is no slur, however it bends.
TEST_F(SlurTest, ACurveAsThickAsABeamIsNoSlur) {
    struct Case {
        int thickness;  // rows, at a space of 20
        int slurs;
    };
    const Case cases[] = {{3, 1}, {6, 1}, {8, 1}, {9, 0}, {10, 0}};
    for (const Case& c : cases) {
        TestPicture p(400, 300);
        DrawArc(p, 100, 120, 150, true, c.thickness);
        LoadPlainPage(p);
        Findslur_Find();
        EXPECT_EQ(Findslur_Count(), c.slurs) << c.thickness << " rows thick";
        EngineFreeAll(true);
    }
}

class HairpinTest : public ObjectsTest {};

// A wedge w wide and h high opening to the right, arms of thickness 2, as a component record.
struct Wedge {
    std::vector<uint32_t> bits;
    ConcompRecord record{};
    Wedge(int w, int h, int upperEnd, int lowerEnd, bool mirrored = false) : bits((w * h + 31) / 32 + 1, 0) {
        record = {0, 0, h, w, bits.data(), -1, 0};
        const double tip = (h - 1) / 2.0;
        for (int x = 0; x < w; ++x) {
            const int column = mirrored ? w - 1 - x : x;
            for (const int end : {upperEnd, lowerEnd}) {
                const int y = static_cast<int>(std::lround(tip + (end - tip) * x / (w - 1)));
                for (int t = 0; t < 2; ++t) {
                    const int row = std::min(h - 1, std::max(0, y + (end < tip ? t : -t)));
                    Set(row, column);
                }
            }
        }
    }
    void Set(int row, int column) { Bits_SetRange(bits.data(), int64_t{row} * record.width + column, 1); }
};

TEST_F(HairpinTest, SizeShapeAndDirection) {
    TestPicture p(10, 10);
    LoadPlainPage(p);
    Wedge w(100, 20, 0, 19);
    EXPECT_EQ(Findhpin_Classify(&w.record), 1);
    Wedge narrow(99, 20, 0, 19);
    EXPECT_EQ(Findhpin_Classify(&narrow.record), 0);
    Wedge low(100, 19, 0, 18);
    EXPECT_EQ(Findhpin_Classify(&low.record), 0);
    Wedge mirrored(100, 20, 0, 19, true);
    EXPECT_EQ(Findhpin_Classify(&mirrored.record), -1);
    // Arms open by 7 of 20 rows: a tick at the tip makes the box 20 high.
    Wedge closed(100, 20, 6, 13);
    for (int y = 0; y < 20; ++y) {
        closed.Set(y, 0);
    }
    EXPECT_EQ(Findhpin_Classify(&closed.record), 0);
}

TEST_F(HairpinTest, MoreThanThreeRunsAColumnIsRefused) {
    TestPicture p(10, 10);
    LoadPlainPage(p);
    for (const int dotted : {30, 95}) {
        Wedge w(100, 40, 0, 39);
        for (int x = 2; x < 2 + dotted; ++x) {
            // Two dots a column away from the arms.
            w.Set(19 - 8, x);
            w.Set(19 + 8, x);
        }
        // The dots would cross the arms near the tip; only columns where they fall between count.
        EXPECT_EQ(Findhpin_Classify(&w.record) == 0, dotted == 95) << dotted;
    }
}

TEST_F(HairpinTest, TheFinderKeepsTheBoxOfEitherWedge) {
    for (const bool mirrored : {false, true}) {
        TestPicture p(400, 200);
        const Wedge w(133, 30, 0, 29, mirrored);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 133; ++x) {
                if (Bits_Get(&w.record, y, x)) {
                    p.Set(80 + y, 150 + x);
                }
            }
        }
        LoadPlainPage(p);
        Concomp_Init();
        Concomp_Label(5000, 500, 500);
        Findhpin_Find();
        ASSERT_EQ(Findhpin_Count(), 1) << mirrored;
        EXPECT_EQ(Findhpin_Direction(0), mirrored ? -1 : 1);
        EXPECT_EQ(Findhpin_Left(0), 150);
        EXPECT_EQ(Findhpin_Right(0), 283);
        EXPECT_EQ(Findhpin_Top(0), 80);
        EXPECT_EQ(Findhpin_Bottom(0), 110);
        EXPECT_ENGINE_STOP(Findhpin_Top(1), kEngineTagBadIndex);
        EngineFreeAll(true);
    }
}

}  // namespace

namespace {

TEST_F(SlurTest, AnExtensionStopsAtThePageEdges) {
    TestPicture p(160, 200);
    DrawArc(p, 0, 160, 100, true);  // from the left edge to the right edge
    LoadPlainPage(p);
    Findslur_Find();
    ASSERT_EQ(Findslur_Count(), 1);
    EXPECT_EQ(Findslur_Start(0).column, 0);
    EXPECT_EQ(Findslur_End(0).column, 159);
}

// A tie whose end touches a time signature's figure: over the figure the curve's runs run on into the
// figure's ink and are passed over, and past it the curve's last stretch, too short to be traced on its
// own, lies a row off the row the walk predicts from before the figure. A run one row beside the
// prediction is still the curve's (the whole tie is found); a stroke further off is not.
TEST_F(SlurTest, PastAFigureTouchingItTheWalkTakesTheRunBesideItsPrediction) {
    struct Case {
        int shift;     // rows the curve lies lower past the figure
        int lastSeen;  // the last column the curve reaches
    };
    constexpr int kLeft = 100, kWidth = 400, kFigureLeft = 300, kFigureRight = 312, kTail = 18;
    const Case cases[] = {
        {0, kFigureRight + kTail - 1},
        {1, kFigureRight + kTail - 1},
        {6, kFigureLeft - 1},
    };
    for (const Case& c : cases) {
        TestPicture p(600, 300);
        const double middle = (kWidth - 1) / 2.0;
        for (int x = kLeft; x < kFigureRight + kTail; ++x) {
            const double u = x - kLeft - middle;
            const int row = 100 + static_cast<int>(std::lround(u * u / (2.0 * kWidth)));
            const int shift = x >= kFigureRight ? c.shift : 0;
            DrawBox(p, row + shift, x, row + shift + 3, x + 1);
        }
        DrawBox(p, 100, kFigureLeft, 160, kFigureRight);  // the figure, its top joined to the curve
        LoadPlainPage(p);
        Findslur_Find();
        ASSERT_EQ(Findslur_Count(), 1) << "shift " << c.shift;
        EXPECT_EQ(Findslur_Start(0).column, kLeft) << "shift " << c.shift;
        EXPECT_EQ(Findslur_End(0).column, c.lastSeen) << "shift " << c.shift;
        EngineFreeAll(true);
    }
}

}  // namespace

namespace {

// Writes an arc into the finder's column table over [left, left + width), shifted down by the offset.
void TableArc(int left, int width, int offset) {
    SlurColumn* table = Findslur_ColumnTable();
    for (int i = 0; i < width; ++i) {
        const double u = i - (width - 1) / 2.0;
        const int d = static_cast<int>(std::lround(u * u / (2.0 * width)));
        table[left + i] = {100 + d + offset, 103 + d + offset, 0};
    }
}

TEST_F(SlurTest, OfTwoOverlappingCurvesOfEqualLengthTheEarlierGoes) {
    TestPicture p(400, 300);
    LoadPlainPage(p);
    Findslur_Prepare();
    Findslur_SetChain(100, 300);
    TableArc(100, 100, 0);
    ASSERT_TRUE(Findslur_MakeRecord(100, 200));
    TableArc(100, 100, 1);  // one row lower: the rows overlap
    ASSERT_TRUE(Findslur_MakeRecord(100, 200));
    TableArc(250, 100, 0);  // apart from both
    ASSERT_TRUE(Findslur_MakeRecord(250, 350));
    TableArc(120, 60, 20);  // shorter and below them: no overlap of rows
    Findslur_SetChain(60, 180);
    ASSERT_TRUE(Findslur_MakeRecord(120, 180));
    ASSERT_EQ(Findslur_Count(), 4);
    EXPECT_TRUE(Findslur_Overlap(0, 1));
    EXPECT_FALSE(Findslur_Overlap(0, 2));
    EXPECT_FALSE(Findslur_Overlap(0, 3));
    Findslur_RemoveOverlaps();
    ASSERT_EQ(Findslur_Count(), 3);
    EXPECT_EQ(Findslur_Record(0).top, 101) << "the later, lower curve stays";
    EXPECT_EQ(Findslur_Start(1).column, 250);
    EXPECT_EQ(Findslur_Start(2).column, 120);
    EXPECT_ENGINE_STOP(Findslur_MakeRecord(350, 500), kEngineTagBadArgument);
}

}  // namespace

namespace {

TEST_F(SlurTest, TheEraseShapeCoversTheGapsWhereTheCurveCrossesAStaffLine) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});  // top line at row 101
    LoadStavePage(p);
    Findslur_Prepare();
    Findslur_SetChain(100, 300);
    TableArc(300, 100, -2);  // rows [98 + d, 101 + d): the middle columns reach the top line
    SlurColumn* table = Findslur_ColumnTable();
    for (int x = 340; x < 360; ++x) {
        table[x].interpolated = 1;  // filled in where the curve crossed the line
    }
    for (int x = 300; x < 310; ++x) {
        table[x].interpolated = 1;  // filled in well above the line
    }
    ASSERT_TRUE(Findslur_MakeRecord(300, 400));
    EraseShape shape;
    Findslur_EraseShape(0, &shape);
    int onLine = 0, above = 0;
    for (int i = 0; i < shape.runCount; ++i) {
        const int x = shape.runs[i].column;
        onLine += x >= 340 && x < 360 ? 1 : 0;
        above += x >= 300 && x < 310 ? 1 : 0;
    }
    EXPECT_EQ(onLine, 20);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(shape.runCount, 100 - 10);
    Pixerase_FreeShape(&shape);
}

}  // namespace
