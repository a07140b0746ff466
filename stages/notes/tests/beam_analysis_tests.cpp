// Beam and flag counts from scanned runs: the thickness table, the caps of each phase, flags, and the
// cross-check that keeps a short beam only when a neighbour's beam meets it.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "stages/notes/beam_analysis.h"
#include "stages/notes/tests/note_geometry_fixture.h"
#include "stages/tests/recording_display_port.h"

namespace {

class BeamAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitAngleTables();
        staves_[0] = TestStave();
        SetStaffScale(staves_, 0);
        scan_ = StemScan();
        scan_.start = 130;
        scan_.down = true;
    }
    void AddLong(int angle, int first, int last, int length) {
        const int k = scan_.beamRuns[angle]++;
        scan_.beamStart[angle][k] = int16_t(first);
        scan_.beamEnd[angle][k] = int16_t(last);
        scan_.beamLength[angle][k] = length;
    }
    void AddSolid(int angle, int first, int last) {
        const int k = scan_.solidRuns[angle]++;
        scan_.solidStart[angle][k] = int16_t(first);
        scan_.solidEnd[angle][k] = int16_t(last);
    }
    void AddFlag(int angle, int first, int last) {
        const int k = scan_.flagRuns[angle]++;
        scan_.flagStart[angle][k] = int16_t(first);
        scan_.flagEnd[angle][k] = int16_t(last);
    }
    StaveRecord staves_[1];
    StemScan scan_;
};

TEST_F(BeamAnalysisTest, ThicknessGivesBeamCount) {
    struct Case {
        int thickness;
        bool small;
        int beams;
    };
    const Case cases[] = {
        {0, false, 0},  {1, false, 1},  {25, false, 1}, {26, false, 2}, {50, false, 2}, {51, false, 3},
        {60, false, 3}, {70, false, 4}, {15, true, 1},  {16, true, 2},  {30, true, 2},  {36, true, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BeamCountForThickness(c.thickness, 10.0, c.small), c.beams)
            << c.thickness << (c.small ? " small" : "");
    }
}

TEST_F(BeamAnalysisTest, LongRunsGiveBeamsCappedAtFive) {
    struct Case {
        std::vector<std::pair<int, int>> runs;
        int beams;
    };
    const Case cases[] = {
        {{{40, 48}}, 1},
        {{{40, 48}, {54, 62}}, 2},
        {{{40, 100}}, 3},
        {{{40, 100}, {104, 164}}, 5},  // 3 + 3 beams, no more than 5 counted
    };
    for (const Case& c : cases) {
        scan_ = StemScan();
        scan_.start = 130;
        scan_.down = true;
        for (auto [first, last] : c.runs) {
            AddLong(kLevelBeamAngle, first, last, 100);
        }
        StemCorner corner;
        NoteRecord note = StemmedHead(100, 100, 16, true, 4);
        NoteValues_AnalyseStemSide(scan_, 1, &corner, 10.0, &note);
        EXPECT_EQ(corner.side[1].count, c.beams);
        EXPECT_EQ(corner.side[1].longCount, c.beams);
        EXPECT_TRUE(corner.flags & kCornerBeams1);
        EXPECT_EQ(corner.side[1].firstRow[0], 130 + c.runs.front().first);
        EXPECT_EQ(note.extentTop, 130 + c.runs.front().first - 10);
        EXPECT_EQ(note.extentBottom, 130 + c.runs.back().second + 10);
    }
}

// A long run thinner than a beam ever measures, under half of half a gap, is a slur or a tie
// crossing the stem (a long slur, flat and thick in its middle, across a crotchet's stem) and no beam; a
// small note's beams are thinner, and its floor with them.
TEST_F(BeamAnalysisTest, AThinLongRunIsASlurAcrossTheStem) {
    struct Case {
        const char* what;
        int first, last;
        bool small;
        int beams;
    };
    const Case cases[] = {
        {"a slur's middle, four rows", 40, 44, false, 0},
        {"a thin beam, six rows", 40, 46, false, 1},
        {"a small note's thin beam, four rows", 40, 44, true, 1},
        {"across a small note's stem, two rows", 40, 42, true, 0},
    };
    for (const Case& c : cases) {
        scan_ = StemScan();
        scan_.start = 130;
        scan_.down = true;
        AddLong(kLevelBeamAngle, c.first, c.last, 100);
        StemCorner corner;
        NoteRecord note = StemmedHead(100, 100, 16, true, 4);
        note.small = c.small ? 1 : 0;
        NoteValues_AnalyseStemSide(scan_, 1, &corner, 10.0, &note);
        EXPECT_EQ(corner.side[1].longCount, c.beams) << c.what;
    }
}

// Beside long beams a run much thinner than the thickest is no beam (a stave line, a stroke); but the
// scan stops where the stem ends, and the beam the stem ends in is cut there: it measures thinner than
// it is and still counts, unless it is thinner than half the thickest.
TEST_F(BeamAnalysisTest, ABeamCutByTheStemsEndStillCounts) {
    struct Case {
        int secondLast;  // the second run is 58..secondLast
        int endOffset;   // where the stem ends (-1 unknown)
        int beams;
    };
    const Case cases[] = {
        {64, 64, 2},                // the stem ends in the second beam
        {64, 67, 2},                // within half a space of its end
        {64, 100, 1},               // a thin run well inside the stem
        {64, -1, 1},  {62, 62, 1},  // thinner than half the first beam even so
        {66, 100, 2},               // thick enough anywhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "58.." << c.secondLast << " end " << c.endOffset);
        scan_ = StemScan();
        scan_.start = 130;
        scan_.down = true;
        scan_.endOffset = c.endOffset;
        AddLong(kLevelBeamAngle, 40, 50, 100);
        AddLong(kLevelBeamAngle, 58, c.secondLast, 100);
        StemCorner corner;
        NoteRecord note = StemmedHead(100, 100, 16, true, 4);
        NoteValues_AnalyseStemSide(scan_, 1, &corner, 10.0, &note);
        EXPECT_EQ(corner.side[1].count, c.beams);
    }
}

TEST_F(BeamAnalysisTest, SolidRunsCountAtMostTen) {
    AddLong(kLevelBeamAngle, 300, 308, 100);
    AddSolid(kLevelBeamAngle, 10, 210);  // 200 rows: 10 beams of thickness 20
    AddSolid(kLevelBeamAngle, 220, 260);
    StemCorner corner;
    NoteRecord note = StemmedHead(100, 100, 16, true, 4);
    NoteValues_AnalyseStemSide(scan_, 0, &corner, 10.0, &note);
    EXPECT_EQ(corner.side[0].solidCount, 10);
    EXPECT_EQ(corner.side[0].solidFirstRow[0], 140);
}

TEST_F(BeamAnalysisTest, SolidRunNextToTheBeamsAddsABeam) {
    // One long beam at 60..68; a solid run at 46..54 (6 rows before it, within 1.5h) adds one beam.
    AddLong(kLevelBeamAngle, 60, 68, 100);
    AddSolid(kLevelBeamAngle, 46, 54);
    StemCorner corner;
    NoteRecord note = StemmedHead(100, 100, 16, true, 4);
    NoteValues_AnalyseStemSide(scan_, 1, &corner, 10.0, &note);
    EXPECT_EQ(corner.side[1].longCount, 1);
    EXPECT_EQ(corner.side[1].count, 2);
    // Solid runs far from the beams (over 1.5h before them) add nothing.
    scan_.solidRuns[kLevelBeamAngle] = 0;
    AddSolid(kLevelBeamAngle, 20, 30);
    NoteValues_AnalyseStemSide(scan_, 1, &corner, 10.0, &note);
    EXPECT_EQ(corner.side[1].count, 1);
}

TEST_F(BeamAnalysisTest, FlagStrokesWithoutBeams) {
    // Two strokes of a quaver-and-semiquaver flag at one angle, 12 rows apart.
    AddFlag(1, 40, 46);
    AddFlag(1, 52, 58);
    StemCorner corner;
    NoteRecord note = StemmedHead(100, 100, 16, true, 4);
    NoteValues_AnalyseStemSide(scan_, 1, &corner, 10.0, &note);
    const StemCornerSide& s = corner.side[1];
    EXPECT_EQ(s.count, 2);
    EXPECT_FALSE(corner.flags & kCornerBeams1);
    EXPECT_EQ(s.beamLength[0], 7 * ScaleUnit());
    // Down stem: the head lies above, so the flag's smaller row is extended by 3h and flagTop by h.
    EXPECT_EQ(s.firstRow[0], 170 - 30);
    EXPECT_EQ(s.lastRow[0], 188);
    EXPECT_EQ(s.flagTop, 160);
    EXPECT_EQ(s.flagBottom, 188);
}

// A semiquaver's two flags on a stem shortened inside the stave, as a scan of a one-bit page at 20 points
// found them: both strokes, as thick, at the second and third angles; at the steepest the lower stroke
// follows the flag's tail and thickens while the upper one thins, so that only one counts there. Of the
// angles that count the strokes alike the thicker is the one to beat, and the steep angle's single stroke
// is not thicker enough than it to take its place: two flags, not one.
TEST_F(BeamAnalysisTest, AThickerAngleWithFewerStrokesBeatsOnlyTheThickestOfTheRest) {
    scan_.down = false;
    AddFlag(0, 16, 20);
    AddFlag(0, 34, 36);
    AddFlag(1, 16, 22);
    AddFlag(1, 34, 40);
    AddFlag(2, 18, 26);
    AddFlag(2, 36, 44);
    AddFlag(3, 24, 30);
    AddFlag(3, 38, 48);
    StemCorner corner;
    NoteRecord note = StemmedHead(100, 100, 16, false, 4);
    NoteValues_AnalyseStemSide(scan_, 1, &corner, 10.4, &note);
    EXPECT_EQ(corner.side[1].count, 2);
}

// A demisemiquaver's three flags on a stem down through the stave, as scans of grey pages at 16 points
// found them, each flag meeting the stem on a stave line. One angle finds a flag a run too thin beside its
// thickest stroke, where the line swallowed the flag's root, while a neighbouring angle finds all three
// about as thick: three flags, whichever of the two angles measures the thicker. A stroke the first angle
// never saw, or strokes less than half as thick as its own, do not count.
TEST_F(BeamAnalysisTest, AFlagOneAngleFindsTooThinCountsWhereAnotherFindsItAsThick) {
    using Runs = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        Runs angles[kFlagAngles];
        int strokes;
    };
    const Case cases[] = {
        {"the thicker angle drops the third flag",
         {{{12, 18}, {26, 33}, {41, 44}}, {{15, 19}, {29, 34}, {43, 47}}, {{32, 36}, {45, 50}}, {}},
         3},
        {"the first angle counts three, a thicker one drops the first",
         {{{13, 17}, {27, 32}, {41, 46}},
          {{16, 20}, {29, 36}, {43, 49}},
          {{19, 23}, {31, 38}, {47, 51}},
          {{36, 40}, {49, 52}}},
         3},
        {"a third stroke the thicker angle never saw",
         {{{12, 18}, {26, 33}}, {{15, 19}, {29, 34}, {43, 47}}},
         2},
        {"strokes less than half as thick",
         {{{12, 20}, {26, 34}, {41, 44}}, {{15, 18}, {29, 32}, {43, 46}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan_ = StemScan();
        scan_.start = 130;
        scan_.down = true;
        for (int a = 0; a < kFlagAngles; ++a) {
            for (auto [first, last] : c.angles[a]) {
                AddFlag(a, first, last);
            }
        }
        StemCorner corner;
        NoteRecord note = StemmedHead(100, 100, 16, true, 4);
        NoteValues_AnalyseStemSide(scan_, 1, &corner, 8.25, &note);
        EXPECT_EQ(corner.side[1].count, c.strokes);
        EXPECT_FALSE(corner.flags & kCornerBeams1);
    }
}

TEST_F(BeamAnalysisTest, EmptyScanClearsTheSide) {
    StemCorner corner;
    corner.flags = kCornerBeams0 | kCornerCross0 | kCornerBeams1;
    corner.side[0].count = 3;
    NoteRecord note = StemmedHead(100, 100, 16, true, 4);
    note.extentTop = 5;
    note.extentBottom = 9;
    NoteValues_AnalyseStemSide(scan_, 0, &corner, 10.0, &note);
    EXPECT_EQ(corner.side[0].count, 0);
    EXPECT_EQ(corner.flags, kCornerBeams1);
    EXPECT_EQ(note.extentTop, 0);
    EXPECT_EQ(note.extentBottom, 0);
}

class CrossCheckTest : public BeamAnalysisTest {
protected:
    // Two heads with down stems at their right edges (x 120 and 200), each with a beam of `length` on
    // the given side at rows 180..188.
    void Beam(int i, int side, int length, int row = 180) {
        StemCorner& c = corners_[kStemDownRight][i];
        c.flags |= side == 0 ? kCornerBeams0 : kCornerBeams1;
        c.side[side].count = 1;
        c.side[side].longCount = 1;
        c.side[side].firstRow[0] = int16_t(row);
        c.side[side].lastRow[0] = int16_t(row + 8);
        c.side[side].beamLength[0] = int16_t(length);
    }
    void Check() {
        int32_t count = int32_t(notes_.size());
        NoteValues_CrossCheckBeams(staves_, 1, 0, notes_.data(), &count, corners_[0].data(),
                                   corners_[1].data(), corners_[2].data(), corners_[3].data());
    }
    std::vector<NoteRecord> notes_ = {StemmedHead(100, 100, 16, true, 4), StemmedHead(180, 100, 16, true, 4)};
    std::vector<StemCorner> corners_[4] = {std::vector<StemCorner>(2), std::vector<StemCorner>(2),
                                           std::vector<StemCorner>(2), std::vector<StemCorner>(2)};
};

TEST_F(CrossCheckTest, ShortFragmentNeedsAMatchingNeighbourBeam) {
    Beam(0, 1, 30);
    Check();
    EXPECT_EQ(corners_[kStemDownRight][0].side[1].count, 0) << "alone";

    Beam(0, 1, 30);
    Beam(1, 0, 30);
    Check();
    EXPECT_EQ(corners_[kStemDownRight][0].side[1].count, 1) << "met by the neighbour";
    EXPECT_EQ(corners_[kStemDownRight][1].side[0].count, 1);

    Beam(0, 1, 30);
    Beam(1, 0, 30, 240);  // three gaps lower: no match
    Check();
    EXPECT_EQ(corners_[kStemDownRight][0].side[1].count, 0) << "neighbour beam elsewhere";
}

// On a beam that leaps across the stave a high head's stem stands on its left and the low head's next to it
// on its right, and the two heads may overlap: the short beam between the stems is met from the other
// head all the same. Two overlapping heads whose stems go the same way are a chord's, and meet no beam.
TEST_F(CrossCheckTest, HeadsOverlappingOnABeamLeapingAcrossTheStaveMeetEachOthersBeam) {
    for (const bool secondUp : {true, false}) {
        // The high head at x 100 to 120, stem down at x 100; the low one at x 114 to 134, stem at x 134.
        notes_ = {StemmedHead(100, 60, 22, true, 3), StemmedHead(114, 160, 12, !secondUp, 3)};
        for (auto& a : corners_) {
            a.assign(2, StemCorner{});
        }
        notes_[0].stemLength[kStemDownRight] = 0;
        notes_[0].stemLength[kStemDownLeft] = 3;
        notes_[0].stemShape[kStemDownLeft] = 12;
        const int second = secondUp ? kStemUpRight : kStemDownRight;
        for (const auto& [i, corner, side] :
             {std::tuple{0, int(kStemDownLeft), 1}, std::tuple{1, second, 0}}) {
            StemCorner& c = corners_[corner][i];
            c.flags |= side == 0 ? kCornerBeams0 : kCornerBeams1;
            c.side[side].count = 1;
            c.side[side].longCount = 1;
            c.side[side].firstRow[0] = 130;
            c.side[side].lastRow[0] = 138;
            c.side[side].beamLength[0] = 34;
        }
        Check();
        EXPECT_EQ(corners_[kStemDownLeft][0].side[1].count, secondUp ? 1 : 0) << secondUp;
        EXPECT_EQ(corners_[second][1].side[0].count, secondUp ? 1 : 0) << secondUp;
    }
}

TEST_F(CrossCheckTest, BeamTwiceTheHeadWidthSurvivesAlone) {
    Beam(0, 1, 40);  // head width 20
    Check();
    EXPECT_EQ(corners_[kStemDownRight][0].side[1].count, 1);
}

TEST_F(CrossCheckTest, RemoveNoteTakesItsCornersAlong) {
    Beam(1, 0, 30);
    int32_t count = 2;
    NoteValues_RemoveNote(notes_.data(), &count, corners_[0].data(), corners_[1].data(), corners_[2].data(),
                          corners_[3].data(), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(notes_[0].left, 180);
    EXPECT_TRUE(corners_[kStemDownRight][0].flags & kCornerBeams0);
}

TEST_F(CrossCheckTest, BeamOverAnotherHead) {
    // From x 120 to 220 at rows 95..103: over the head at 180..200, top 100. Down-right stems are
    // tried with the parity flipped, so parity 0 looks at their side 1.
    Beam(0, 1, 100, 95);
    int32_t side = -1;
    int32_t thickness = -1;
    EXPECT_TRUE(NoteValues_BeamOverHead(staves_, 1, notes_.data(), corners_[0].data(), corners_[1].data(),
                                        corners_[2].data(), corners_[3].data(), 0, &side, &thickness, 0, 1,
                                        0));
    EXPECT_EQ(side, 1);
    EXPECT_EQ(thickness, 8);
    EXPECT_FALSE(NoteValues_BeamOverHead(staves_, 1, notes_.data(), corners_[0].data(), corners_[1].data(),
                                         corners_[2].data(), corners_[3].data(), 0, &side, &thickness, 0, 0,
                                         0));
    EXPECT_EQ(NoteValues_CornerArray(corners_[0].data(), corners_[1].data(), corners_[2].data(),
                                     corners_[3].data(), 5),
              nullptr);
}

TEST_F(CrossCheckTest, TheShownVariantPaintsOnlyTheBeamsThatStayAlongTheirSlope) {
    RecordingDisplayPort port;
    auto checkShown = [&]() {
        int32_t count = int32_t(notes_.size());
        NoteValues_CrossCheckBeamsShown(staves_, 1, 0, notes_.data(), &count, corners_[0].data(),
                                        corners_[1].data(), corners_[2].data(), corners_[3].data());
    };
    {
        DisplayOn on(&port);
        // A lone fragment goes and nothing is painted.
        Beam(0, 1, 30);
        checkShown();
        EXPECT_EQ(corners_[kStemDownRight][0].side[1].count, 0);
        EXPECT_TRUE(port.rects.empty());

        // Two fragments that meet stay: each painted from its stem in strips a unit (3) wide.
        Beam(0, 1, 30);
        Beam(1, 0, 30);
        checkShown();
        ASSERT_EQ(port.rects.size(), 20u);
        const DrawnRect& first = port.rects.front();
        EXPECT_TRUE(first.filled);
        EXPECT_EQ(first.colour, kDisplayHighlightColour);
        EXPECT_EQ(first.x, 120);
        EXPECT_EQ(first.y, -180);
        EXPECT_EQ(first.width, 3);
        EXPECT_EQ(first.height, -9);
        EXPECT_EQ(port.rects[10].x, 170);  // the neighbour's beam, left of its stem at x 200

        // A sloped beam long enough to stay alone falls half a row a column away from its stem.
        port.rects.clear();
        corners_[kStemDownRight][1] = StemCorner{};
        Beam(0, 1, 40);
        corners_[kStemDownRight][0].side[1].slope = 2048;
        checkShown();
        ASSERT_EQ(port.rects.size(), 14u);
        EXPECT_EQ(port.rects[10].x, 150);
        EXPECT_EQ(port.rects[10].y, -(180 + 15));
    }
    // Off, the variant checks as the plain one does and draws nothing.
    port.rects.clear();
    Beam(0, 1, 30);
    checkShown();
    EXPECT_EQ(corners_[kStemDownRight][0].side[1].count, 0);
    EXPECT_TRUE(port.rects.empty());
}

}  // namespace

namespace {

TEST_F(BeamAnalysisTest, DrawnStemsGiveOneOrTwoBeams) {
    struct Case {
        std::vector<std::pair<int, int>> beams;  // rows of level beams right of the stem
        int count;
    };
    const Case cases[] = {{{{190, 199}}, 1}, {{{176, 184}, {191, 199}}, 2}};
    for (const Case& c : cases) {
        TestPage page(400, 300);
        page.Fill(120, 110, 121, 199);
        for (auto [y0, y1] : c.beams) {
            page.Fill(120, y0, 260, y1);
        }
        StemScanContext context;
        context.page = page.View();
        context.staves = staves_;
        context.staveCount = 1;
        std::vector<NoteRecord> notes = {StemmedHead(100, 100, 16, true, 4)};
        int32_t count = 1;
        static StemScan scan;
        StemCorner corner;
        NoteValues_ScanStemDown(context, notes.data(), &count, 0, 0, &scan, 1, 80, 120);
        NoteValues_AnalyseStemSide(scan, 1, &corner, 10.0, &notes[0]);
        EXPECT_TRUE(corner.flags & kCornerBeams1);
        EXPECT_EQ(corner.side[1].count, c.count) << c.beams.size() << " beams";
        EXPECT_EQ(corner.side[1].slope, 0);
    }
}

}  // namespace
