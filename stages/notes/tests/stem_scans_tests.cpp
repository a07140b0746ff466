// Stem scans on drawn pages: where a stem ends, which runs of sideways ink are kept, and the limits of
// the run lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "recognition/reading/arcs_lines.h"
#include "stages/notes/stem_scans.h"
#include "stages/notes/tests/note_geometry_fixture.h"

namespace {

class StemScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitAngleTables();
        staves_[0] = TestStave();
        SetStaffScale(staves_, 0);
        ASSERT_EQ(ScaleUnit(), 3);
        ASSERT_EQ(HalfScaleUnit(), 2);
    }
    StemScanContext Context(const TestPage& page) const {
        StemScanContext c;
        c.page = page.View();
        c.staves = staves_;
        c.staveCount = 1;
        c.group = 0;
        return c;
    }
    // Scans one side of the down stem at x 120-121, from row 110 to 199, under a head at rows 100 to 120:
    // the scan starts at row 130.
    const StemScan& ScanTheDownStem(TestPage& page, int side) {
        page.Fill(120, 110, 121, 199);
        std::vector<NoteRecord> notes = {StemmedHead(100, 100, 16, true, 4)};
        int32_t count = 1;
        NoteValues_ScanStemDown(Context(page), notes.data(), &count, 0, 0, &scan_, side, 80, 120);
        return scan_;
    }
    // The flag runs left of one at offsets 30 to last (from row 160) right of the down stem at x 120-121,
    // the scan starting at row 130, once the strokes across the stem are dropped (lines 4 rows thick, the
    // head 27 pixels wide and full-sized unless small).
    static int FlagRunsKept(const TestPage& page, int32_t last, bool smallHead = false) {
        StemScan scan;
        scan.start = 130;
        scan.down = true;
        scan.flagRuns[1] = 1;
        scan.flagStart[1][0] = 30;
        scan.flagEnd[1][0] = static_cast<int16_t>(last);
        NoteValues_DropStrokesAcrossStem(page.View(), &scan, 1, 120, 27, 2, 69, 4, smallHead);
        return scan.flagRuns[1];
    }
    // The level solid runs left of one at offsets first to last right of the same down stem, once the
    // strokes across the stem are dropped (stave lines `line` rows thick).
    static int SolidRunsKept(const TestPage& page, int32_t first, int32_t last, int32_t line,
                             int32_t otherSideRoom = INT32_MAX) {
        StemScan scan;
        scan.start = 130;
        scan.down = true;
        scan.solidRuns[kLevelBeamAngle] = 1;
        scan.solidStart[kLevelBeamAngle][0] = static_cast<int16_t>(first);
        scan.solidEnd[kLevelBeamAngle][0] = static_cast<int16_t>(last);
        NoteValues_DropStrokesAcrossStem(page.View(), &scan, 1, 120, 27, 2, 69, line, false, otherSideRoom);
        return scan.solidRuns[kLevelBeamAngle];
    }
    StaveRecord staves_[1];
    inline static StemScan scan_;  // too large for the stack
};

TEST_F(StemScanTest, BeamSlopesRunFromMinus44To44Degrees) {
    EXPECT_EQ(BeamAngleSlope[0], -3955);
    EXPECT_EQ(BeamAngleSlope[kLevelBeamAngle], 0);
    EXPECT_EQ(BeamAngleSlope[kBeamAngles - 1], 3955);
    EXPECT_NEAR(FlagAngleSinNeg[2][6], -FlagAngleSin[2][6], 1e-12);
}

TEST_F(StemScanTest, StemEndsAtABreakLongerThanUnitPlusOne) {
    // Head top 100, h 10, stem length 60: the walk starts at row 170 and looks 20 rows on.
    struct Case {
        int gap;
        int end;
    };
    const Case cases[] = {{4, 190}, {5, 176}};  // U + 1 = 4 blank rows are bridged, 5 end the stem
    for (const Case& c : cases) {
        TestPage page(200, 300);
        page.Fill(50, 110, 51, 175);
        page.Fill(50, 176 + c.gap, 51, 189);
        EXPECT_EQ(NoteValues_StemEnd(page.View(), 100, 10.0, 60, 50, true), c.end) << "gap " << c.gap;
    }
    // Up: the walk starts at row 60 and looks at most 2h rows up, so ink above row 41 is not followed;
    // the end lies one row beyond the last inked row.
    TestPage page(200, 300);
    page.Fill(50, 20, 51, 190);
    EXPECT_EQ(NoteValues_StemEnd(page.View(), 200, 10.0, 150, 50, false), 40);
    TestPage broken(200, 300);
    broken.Fill(50, 20, 51, 45);
    broken.Fill(50, 51, 51, 190);  // 5 blank rows, 46 to 50
    EXPECT_EQ(NoteValues_StemEnd(broken.View(), 200, 10.0, 150, 50, false), 50);
    // A stem running off the page stops 4 rows short of the bottom.
    TestPage edge(100, 100);
    edge.Fill(50, 0, 51, 99);
    EXPECT_EQ(NoteValues_StemEnd(edge.View(), 20, 10.0, 70, 50, true), 96);
}

// A beam that leaps across its stave sets a head's second beam beyond its first, on the far side from the
// head, and the stem runs on through the first to it: further than the half space past its length that
// the walk looks. Still in ink at the end of its look, the walk runs on as far again when a beam runs
// through the stem there (ink leaving the stem for one and a half spaces, 30 pixels here, and as thick as
// a beam a space out); anything else the stem runs into (a syllable under it) is not followed.
TEST_F(StemScanTest, AStemRunsOnThroughItsFirstBeamToASecondBeyondIt) {
    struct Case {
        const char* what;
        int beyondLeft;  // the left column of what lies at rows 198 to 205, beyond the walk's look
        int end;
    };
    const Case cases[] = {
        {"a second beam", 10, 206},
        {"a blot as wide as a letter", 40, 190},
    };
    for (const Case& c : cases) {
        // Head top 100, h 10, stem length 60: the walk starts at row 170 and looks 20 rows on.
        TestPage page(200, 300);
        page.Fill(50, 110, 51, 205);
        page.Fill(10, 176, 51, 183);  // the first beam, left of the stem
        page.Fill(c.beyondLeft, 198, 51, 205);
        EXPECT_EQ(NoteValues_StemEnd(page.View(), 100, 10.0, 60, 50, true), c.end) << c.what;
    }
    // Up, the same: the walk starts at row 60 and looks up to row 41, then on to row 21; the second beam
    // lies at rows 22 to 29, right of the stem. A line as long but thinner (a tuplet's bracket, rows 26 to
    // 29) is no beam.
    for (const int top : {22, 26}) {
        TestPage page(200, 300);
        page.Fill(50, top, 51, 190);
        page.Fill(50, 48, 90, 55);
        page.Fill(50, top, 90, 29);
        EXPECT_EQ(NoteValues_StemEnd(page.View(), 200, 10.0, 150, 50, false), top == 22 ? 21 : 40) << top;
    }
}

TEST_F(StemScanTest, ThinRunsGoAndThickerOnesStay) {
    int16_t starts[3] = {0, 10, 20};
    int16_t ends[3] = {2, 13, 21};
    int32_t lengths[3] = {50, 60, 70};
    int16_t runs = 3;
    NoteValues_DropThinRuns(starts, ends, lengths, &runs, 2);  // line thickness 2
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(starts[0], 10);
    EXPECT_EQ(lengths[0], 60);
}

TEST_F(StemScanTest, ShortRunsNeedAnotherStemLongOnesStayAlone) {
    // g = 20: level runs over 40 pixels and sloped runs over 60 stay without a partner stem.
    struct Case {
        int angle;
        int length;
        bool partner;
        bool stays;
    };
    const Case cases[] = {
        {kLevelBeamAngle, 41, false, true},
        {kLevelBeamAngle, 40, false, false},
        {12, 61, false, true},
        {12, 60, false, false},
        {12, 40, true, true},
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = {StemmedHead(100, 200, 14, false, 3)};
        if (c.partner) {
            notes.push_back(StemmedHead(120, 200, 14, false, 3));  // stem at x 140
        }
        TestPage page(400, 400);
        StemScan scan;
        scan.start = 190;
        scan.down = false;
        scan.beamRuns[c.angle] = 1;
        scan.beamStart[c.angle][0] = 40;
        scan.beamEnd[c.angle][0] = 50;
        scan.beamLength[c.angle][0] = c.length;
        NoteValues_KeepLinkedRuns(Context(page), notes.data(), int32_t(notes.size()), 0, 0, &scan, 1, 120);
        EXPECT_EQ(scan.beamRuns[c.angle], c.stays ? 1 : 0) << c.angle << " " << c.length;
        EXPECT_EQ(scan.crossMark[c.angle], 0);
    }
}

// A sloped run may stop short of the stem it reaches: walked along the nearest of the beam angles, a steep
// beam's ink gives out before its far end. The partner's stem may stand beyond the run's end by a quarter
// of the run's length, as its head may, and by half a space at least.
TEST_F(StemScanTest, ASlopedRunReachesAStemAQuarterOfItsLengthBeyondItsEnd) {
    // A run at angle 12 of length 56 from the stem at x 120 ends at x 175; a quarter of its length is 14.
    struct Case {
        int16_t partnerLeft;  // its up stem stands at its right edge, 20 further
        bool stays;
    } const cases[] = {{167, true}, {171, false}};
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = {StemmedHead(100, 200, 14, false, 3),
                                         StemmedHead(c.partnerLeft, 200, 14, false, 3)};
        TestPage page(400, 400);
        StemScan scan;
        scan.start = 190;
        scan.down = false;
        scan.beamRuns[12] = 1;
        scan.beamStart[12][0] = 40;
        scan.beamEnd[12][0] = 50;
        scan.beamLength[12][0] = 56;
        NoteValues_KeepLinkedRuns(Context(page), notes.data(), 2, 0, 0, &scan, 1, 120);
        EXPECT_EQ(scan.beamRuns[12], c.stays ? 1 : 0) << c.partnerLeft;
    }
}

TEST_F(StemScanTest, APartnerStemReachesItsLengthFromTheEdgeOfItsHead) {
    // The partner's up stem at x 140 is 3 spaces long from its head's top at row 200: it ends at row 140,
    // where a beam meets it (measured from the head's middle it would end at row 150, and a beam at its
    // very end would be taken for a run that reaches no stem). The length is kept in whole spaces, so the
    // stem may reach half a space further, to row 130: a beam there meets it too; one beyond does not.
    struct Case {
        int32_t first, last;  // the run's rows
        bool stays;
    } const cases[] = {{148, 141, true}, {138, 131, true}, {128, 121, false}};
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = {StemmedHead(100, 200, 14, false, 3),
                                         StemmedHead(120, 200, 14, false, 3)};
        TestPage page(400, 400);
        StemScan scan;
        scan.start = 190;
        scan.down = false;
        scan.beamRuns[kLevelBeamAngle] = 1;
        scan.beamStart[kLevelBeamAngle][0] = static_cast<int16_t>(190 - c.first);
        scan.beamEnd[kLevelBeamAngle][0] = static_cast<int16_t>(190 - c.last);
        scan.beamLength[kLevelBeamAngle][0] = 40;
        NoteValues_KeepLinkedRuns(Context(page), notes.data(), 2, 0, 0, &scan, 1, 120);
        EXPECT_EQ(scan.beamRuns[kLevelBeamAngle], c.stays ? 1 : 0) << c.first << "-" << c.last;
    }
}

TEST_F(StemScanTest, ARunReachingOnlyANeighbourStavesStemIsMarked) {
    std::vector<NoteRecord> notes = {StemmedHead(100, 200, 14, false, 3),
                                     StemmedHead(120, 200, 14, false, 3)};
    notes[1].staveInGroup = 1;
    TestPage page(400, 400);
    StemScan scan;
    scan.start = 190;
    scan.beamRuns[12] = 1;
    scan.beamStart[12][0] = 40;
    scan.beamEnd[12][0] = 50;
    scan.beamLength[12][0] = 40;
    NoteValues_KeepLinkedRuns(Context(page), notes.data(), 2, 0, 0, &scan, 1, 120);
    EXPECT_EQ(scan.beamRuns[12], 1);
    EXPECT_EQ(scan.crossMark[12], 1);
}

TEST_F(StemScanTest, DownStemWithTwoBeamsGivesLevelRuns) {
    // Head at rows 100-120, stem at x 120 down to row 200, two level beams of 8 rows 6 apart to the right.
    TestPage page(400, 300);
    page.Fill(120, 178, 260, 185);
    page.Fill(120, 192, 260, 199);
    const StemScan& scan = ScanTheDownStem(page, 1);
    EXPECT_TRUE(scan.down);
    EXPECT_EQ(scan.start, 130);
    ASSERT_EQ(scan.beamRuns[kLevelBeamAngle], 2);
    EXPECT_GE(scan.beamLength[kLevelBeamAngle][0], 120);
    // The beams lie 48 and 62 rows below the start; no flags are taken from beams of a sloped reading.
    EXPECT_NEAR(scan.beamStart[kLevelBeamAngle][0], 48, 3);
    EXPECT_NEAR(scan.beamStart[kLevelBeamAngle][1], 62, 3);
    // The left side sees nothing.
    ScanTheDownStem(page, 0);
    for (int a = 0; a < kBeamAngles; ++a) {
        EXPECT_EQ(scan.beamRuns[a], 0);
    }
}

TEST_F(StemScanTest, StaveLinesCrossingTheStemAreNoBeamsWhateverTheSamplesHit) {
    // Lines 3 rows thick, sampled every 2 rows from row 130: the line at 150-152 is hit twice (a run of
    // thickness 4), the one at 171-173 once. Neither may stay as a beam; the beam of 8 rows below does.
    // The stave's thickness is its lines' mean, rounded, and may be a row less than a line measures
    // beside a stem: 2 for these lines too. The stave's lines lie at rows 111, 131, 151, 171 and 191.
    for (const int16_t thickness : {3, 2}) {
        staves_[0] = TestStave(111, thickness);
        TestPage page(400, 300);
        page.Fill(0, 150, 399, 152);
        page.Fill(0, 171, 399, 173);
        page.Fill(120, 186, 260, 193);
        for (int side : {0, 1}) {
            const StemScan& scan = ScanTheDownStem(page, side);
            ASSERT_EQ(scan.start, 130);
            ASSERT_EQ(scan.beamRuns[kLevelBeamAngle], side) << "thickness " << thickness << ", side " << side;
            if (side == 1) {
                EXPECT_NEAR(scan.beamStart[kLevelBeamAngle][0], 56, 2);
            }
        }
    }
}

TEST_F(StemScanTest, ARunAsThinAsALineStaysOffTheStaveLines) {
    // Lines of the stave at rows 111, 131, 151, 171 and 191, measured 2 rows thick. Beside the stem, the
    // line at 151 and a beam at 178 are both 4 rows: the line goes, the beam stays.
    staves_[0] = TestStave(111, 2);
    TestPage page(400, 300);
    page.Fill(0, 150, 399, 153);
    page.Fill(120, 178, 260, 181);
    const StemScan& scan = ScanTheDownStem(page, 1);
    ASSERT_EQ(scan.start, 130);
    ASSERT_EQ(scan.beamRuns[kLevelBeamAngle], 1);
    EXPECT_NEAR(scan.beamStart[kLevelBeamAngle][0], 48, 2);
}

// A slur lying along a stave line where it crosses the stem joins the line into one run, thicker than the
// line by the slur's own thickness, and the stem runs on past it. The stave's lines lie at rows 111, 131,
// 151, 171 and 191, 2 rows thick, half a gap 10 rows; the slur lies on the line at 171 (rows 170 to 174).
// It goes when it is the stem's last run and the stem runs on past it by more than half a gap; it stays as
// a beam at the stem's end (or a few rows short of it, as a slanting beam leaves the stem), with a beam
// beyond it, or as thick as a beam.
TEST_F(StemScanTest, ASlurAlongAStaveLineAcrossTheStemIsNoBeam) {
    struct Case {
        const char* what;
        int16_t bottom;   // the run's last row
        int16_t stemEnd;  // the stem's last row
        bool beamBeyond;  // a beam at rows 186 to 193
        int expectedRuns;
    };
    const Case cases[] = {
        {"the stem runs on past the slur", 174, 199, false, 0},
        {"the run is the stem's end", 174, 175, false, 1},
        {"the stem a few rows past the run", 174, 180, false, 1},
        {"a beam beyond it", 174, 199, true, 2},
        {"as thick as a beam", 178, 199, false, 1},
    };
    for (const Case& c : cases) {
        staves_[0] = TestStave(111, 2);
        TestPage page(400, 300);
        page.Fill(0, 170, 399, c.bottom);
        if (c.beamBeyond) {
            page.Fill(120, 186, 260, 193);
        }
        page.Fill(120, 110, 121, c.stemEnd);
        std::vector<NoteRecord> notes = {StemmedHead(100, 100, 16, true, 4)};
        int32_t count = 1;
        NoteValues_ScanStemDown(Context(page), notes.data(), &count, 0, 0, &scan_, 1, c.stemEnd - 119, 120);
        ASSERT_EQ(scan_.start, 130) << c.what;
        EXPECT_EQ(scan_.beamRuns[kLevelBeamAngle], c.expectedRuns) << c.what;
    }
}

// The ledger line of a head beside the stem, drawn thicker than the stave's lines, reaching the stem. The
// stave's lines lie at rows 111 to 191, 2 rows thick, a gap 20 rows; the first ledger line under it at row
// 211, 4 rows thick. A run on that row no more than two rows thicker than a line goes when a head within its
// columns, clear of the note's own, has that ledger line for its outermost one; it stays as a beam otherwise.
TEST_F(StemScanTest, ALedgerLineReachingTheStemIsNoBeam) {
    struct Case {
        const char* what;
        int16_t top, bottom;         // the run's rows, from the stem to x 180
        int16_t headLeft, headStep;  // the other head; no head when its step is 0
        int expectedRuns;
    };
    const Case cases[] = {
        {"a head on the ledger line", 210, 213, 130, 21, 0},
        {"a head in the space under it", 210, 213, 130, 22, 0},
        {"a head on the ledger line under it", 210, 213, 130, 23, 1},
        {"a head two ledger lines under it", 210, 213, 130, 24, 1},
        {"no head", 210, 213, 0, 0, 1},
        {"a head over the note's own columns", 210, 213, 100, 21, 1},
        {"a head outside the run's columns", 210, 213, 200, 21, 1},
        {"thicker than a line by three rows", 208, 213, 130, 21, 1},
        {"off the ledger line's row", 196, 200, 130, 21, 1},
    };
    for (const Case& c : cases) {
        staves_[0] = TestStave(111, 2);
        TestPage page(400, 300);
        page.Fill(120, c.top, 180, c.bottom);
        page.Fill(120, 110, 121, 229);
        std::vector<NoteRecord> notes = {StemmedHead(100, 100, 16, true, 4)};
        if (c.headStep != 0) {
            NoteRecord head = StemmedHead(c.headLeft, 200, static_cast<int16_t>(31 - c.headStep), false, 3);
            notes.push_back(head);
        }
        int32_t count = static_cast<int32_t>(notes.size());
        NoteValues_ScanStemDown(Context(page), notes.data(), &count, 0, 0, &scan_, 1, 229 - 119, 120);
        ASSERT_EQ(scan_.start, 130) << c.what;
        EXPECT_EQ(scan_.beamRuns[kLevelBeamAngle], c.expectedRuns) << c.what;
    }
}

TEST_F(StemScanTest, StrokesAcrossTheStemAreDroppedFlagsAndBeamsStay) {
    // A down stem at x 120-121 from row 110 to 199, the scan starting at row 130; a flag run and a solid
    // run on the right side at rows 160-167 (offsets 30-37). What lies there decides whether they stay.
    struct Case {
        const char* name;
        int32_t left, right, top, bottom;  // the ink drawn at the run's rows
        bool dropped;
    } const cases[] = {
        {"stroke across the stem", 108, 133, 160, 167, true},
        {"slanting stroke, the left end lower", 108, 133, 162, 169, true},
        {"flag right of the stem only", 120, 140, 160, 167, false},
        {"beam going on through the stem", 20, 260, 160, 167, false},
        {"stave line's stubs left by the line removal", 108, 133, 160, 161, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage page(400, 300);
        page.Fill(120, 110, 121, 199);
        page.Fill(c.left, c.top, 121, c.bottom);
        page.Fill(120, 160, c.right, 167);
        StemScan scan;
        scan.start = 130;
        scan.down = true;
        scan.flagRuns[1] = 1;
        scan.flagStart[1][0] = 30;
        scan.flagEnd[1][0] = 37;
        scan.solidRuns[kLevelBeamAngle] = 1;
        scan.solidStart[kLevelBeamAngle][0] = 30;
        scan.solidEnd[kLevelBeamAngle][0] = 37;
        NoteValues_DropStrokesAcrossStem(page.View(), &scan, 1, 120, 27, 2, 69, 2);
        EXPECT_EQ(scan.flagRuns[1], c.dropped ? 0 : 1);
        EXPECT_EQ(scan.solidRuns[kLevelBeamAngle], c.dropped ? 0 : 1);
    }
    // A beamlet right of the stem where a beam comes in from the left is a beam's piece, not a stroke.
    TestPage page(400, 300);
    page.Fill(120, 110, 121, 199);
    page.Fill(20, 160, 121, 167);
    page.Fill(120, 160, 140, 167);
    EXPECT_EQ(SolidRunsKept(page, 30, 37, 2), 1);
}

TEST_F(StemScanTest, ADigitBesideAFlaggedStemIsNoStrokeAcrossIt) {
    // A down stem at x 120-121 from row 110 to its end at 199, the scan starting at row 130; a flag right of
    // the stem on eight rows from offset `from` (row 130 + from). Left of the stem, ink beside the flag's
    // rows: a stroke across the stem when it stops there, and the foot of a fingering digit set against the
    // stem's end when it goes on past the end; a digit standing a pixel off the stem, which a stroke across
    // it never does, wherever it ends, even where a stave line through the stem beside the flag's rows
    // joins it on both sides. At the stem's very end the flag is the outermost, and no stroke stands there.
    struct Case {
        const char* name;
        int32_t from;    // the flag run's first offset
        int32_t right;   // the left ink's last column beside the flag's rows
        int32_t bottom;  // its last row, beyond the stem's end from 200 on
        bool line;       // a stave line across the page just below the flag's rows
        bool dropped;
    } const cases[] = {
        {"stroke across the stem", 50, 119, 187, false, true},
        {"digit touching the stem, going on past its end", 50, 119, 210, false, false},
        {"digit touching the stem, going on a little past its end", 50, 119, 205, false, false},
        {"stroke with ink a few rows past the end", 50, 119, 203, false, true},
        {"digit a pixel off the stem, within the stem's length", 50, 118, 187, false, false},
        {"digit a pixel off the stem, a stave line through the stem", 50, 118, 187, true, false},
        {"ink across the stem beside the flag at the stem's end", 62, 119, 199, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t top = 130 + c.from;
        TestPage page(400, 300);
        page.Fill(120, 110, 121, 199);
        page.Fill(108, top, c.right, top + 7);
        page.Fill(108, top, 112, std::max(c.bottom, top + 7));
        page.Fill(120, top, 134, top + 7);
        if (c.line) {
            page.Fill(20, top + 8, 260, top + 9);
        }
        StemScan scan;
        scan.start = 130;
        scan.down = true;
        scan.flagRuns[1] = 1;
        scan.flagStart[1][0] = static_cast<int16_t>(c.from);
        scan.flagEnd[1][0] = static_cast<int16_t>(c.from + 7);
        NoteValues_DropStrokesAcrossStem(page.View(), &scan, 1, 120, 27, 2, 69, 2);
        EXPECT_EQ(scan.flagRuns[1], c.dropped ? 0 : 1);
    }
}

TEST_F(StemScanTest, AStaveLineThroughAHookIsNoStrokeAcrossTheStem) {
    // A sixteenth's hook right of the down stem at rows 159-168 lies on a stave line (rows 162-164, across
    // the page, lines 3 rows thick) whose ragged edge rows reach a little way left of the stem: beyond the
    // line's rows they stand beside part of the run only, and the hook stays. A stroke beside the whole run
    // goes.
    for (const bool stroke : {false, true}) {
        TestPage page(400, 300);
        page.Fill(120, 110, 121, 199);
        page.Fill(20, 162, 260, 164);
        page.Fill(108, 161, 121, 161);
        page.Fill(108, 165, 121, 165);
        if (stroke) {
            page.Fill(108, 159, 121, 168);
        }
        page.Fill(120, 159, 140, 168);
        EXPECT_EQ(SolidRunsKept(page, 29, 38, 3), stroke ? 0 : 1) << (stroke ? "stroke" : "line");
    }
}

TEST_F(StemScanTest, AStaveLineEndingAtTheStavesEndIsNoStrokeAcrossTheStem) {
    // The same hook on a line that stops 20 pixels left of the stem, where the stave ends (a note right at
    // the start or, mirrored, the end of a line): short of a beam's reach beyond the stem, yet it runs to the
    // stave's end, and the hook stays. Where the stave goes on, ink stopping there is a stroke.
    TestPage page(400, 300);
    page.Fill(120, 110, 121, 199);
    page.Fill(100, 162, 260, 164);
    page.Fill(108, 161, 121, 161);
    page.Fill(108, 165, 121, 165);
    page.Fill(120, 159, 140, 168);
    EXPECT_EQ(SolidRunsKept(page, 29, 38, 3, 20), 1);
    EXPECT_EQ(SolidRunsKept(page, 29, 38, 3, 100), 0);
}

TEST_F(StemScanTest, AFlagThatMeetsTheStemOnAStaveLineIsNoStrokeAcrossIt) {
    // A sixteenth's second flag right of a down stem four pixels wide (columns 118-121) meets the stem on
    // a stave line (rows 165-167). Left of the stem the rows beside the line hold nothing but the stem,
    // though a slope from them runs into the line and on along it: the flag's run (offsets 30-36, rows
    // 160-166) stays. A stroke beside the whole run, the line through it, goes.
    for (const bool stroke : {false, true}) {
        TestPage page(400, 300);
        page.Fill(118, 110, 121, 199);
        page.Fill(20, 165, 260, 167);
        if (stroke) {
            page.Fill(106, 159, 121, 170);
        }
        page.Fill(121, 160, 130, 166);
        EXPECT_EQ(FlagRunsKept(page, 36), stroke ? 0 : 1) << (stroke ? "stroke" : "flag");
    }
}

TEST_F(StemScanTest, AFlagRunThinnerThanALineWithInkAcrossTheStemIsTheLinesStub) {
    // The same down stem; a flag run at offsets 30-31 (rows 160-161), lines 4 rows thick.
    struct Case {
        const char* name;
        int32_t left;  // the ink left of the stem at rows 160-161 starts here
        int32_t last;  // the flag run's last offset
        bool dropped;
    } const cases[] = {
        {"a stub on both sides", 113, 31, true},
        {"ink right of the stem only", 120, 31, false},
        {"a flag as thick as a line", 113, 34, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage page(400, 300);
        page.Fill(120, 110, 121, 199);
        page.Fill(c.left, 160, 121, 161);
        page.Fill(120, 160, 128, 130 + c.last);
        EXPECT_EQ(FlagRunsKept(page, c.last), c.dropped ? 0 : 1);
    }
}

TEST_F(StemScanTest, AFlagRunWithNothingBesideTheStemIsAReadingThatFellOntoAStroke) {
    // The same down stem; a flag run at offsets 30-37 (rows 160-167) right of the stem, where the ink
    // beside the stem lies at the rows given.
    struct Case {
        const char* name;
        int32_t top, bottom;
        bool dropped;
    } const cases[] = {
        {"a flag against the stem", 160, 167, false},
        {"a flag whose rows begin against the stem", 166, 175, false},
        {"nothing beside the stem at the run's rows, a stroke further down", 172, 179, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage page(400, 300);
        page.Fill(120, 110, 121, 199);
        page.Fill(120, c.top, 134, c.bottom);
        EXPECT_EQ(FlagRunsKept(page, 37), c.dropped ? 0 : 1);
    }
}

TEST_F(StemScanTest, AStrokeSlantingPastTheRunIsMeasuredWholeBesideAFullSizedHead) {
    // The same down stem and flag run (rows 160-167); beyond the stem, from column 108, ten rows of a
    // stroke's far part. From row 169 only its upper rows lie beside the run, too few there to be more
    // than a line's stub: measured whole it is a stroke, beside a full-sized head. Beside a small head,
    // whose slash crosses the stem by its flags, only the rows beside the run count, and the flag stays.
    // From row 170 it lies past the run altogether.
    struct Case {
        int top;
        bool small;
        int kept;
    };
    for (const Case& c : {Case{169, false, 0}, Case{169, true, 1}, Case{170, false, 1}}) {
        SCOPED_TRACE(testing::Message() << "from row " << c.top << (c.small ? ", small head" : ""));
        TestPage page(400, 300);
        page.Fill(120, 110, 121, 199);
        page.Fill(120, 160, 134, 167);
        page.Fill(108, c.top, 121, c.top + 9);
        EXPECT_EQ(FlagRunsKept(page, 37, c.small), c.kept);
    }
}

TEST_F(StemScanTest, AFlagRunWhoseSlopeEndsOnInkApartFromTheStemGoes) {
    // The down stem at x 120-121; a run at each flag angle from offset 40 (row 170). Its sloped segment
    // ends on a fingering's stroke beside the stem's end, set a column or two of paper from the stem, or
    // on a flag's ink, which meets it.
    struct Case {
        const char* name;
        int32_t from;  // the stroke's first column
        bool kept;
    } const cases[] = {
        {"a stroke a column from the stem", 123, false},
        {"a stroke two columns from the stem", 124, false},
        {"a flag meeting the stem", 122, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t a = 0; a < kFlagAngles; ++a) {
            TestPage page(400, 300);
            page.Fill(120, 110, 121, 199);
            const int32_t x = 120 + RoundHalfAway(FlagAngleCos[a][kFlagAngleSteps - 1] * 3);
            const int32_t row = 170 + RoundHalfAway(FlagAngleSinNeg[a][kFlagAngleSteps - 1] * 3);
            page.Fill(c.from, row - 2, x + 4, row + 2);
            StemScan scan;
            scan.start = 130;
            scan.down = true;
            scan.flagRuns[a] = 1;
            scan.flagStart[a][0] = 40;
            scan.flagEnd[a][0] = 46;
            NoteValues_DropDetachedFlagRuns(page.View(), &scan, 120, 20);
            EXPECT_EQ(scan.flagRuns[a] == 1, c.kept) << "angle " << a;
        }
    }
}

TEST_F(StemScanTest, FlagRunsGoWhenNoneIsThickerThanAPensStroke) {
    // Runs per angle as {start, end} offsets; none more than 2 rows thick, or one thicker at some angle.
    struct Case {
        const char* name;
        int16_t ends[kFlagAngles];  // each angle's one run starts at offset 30
        int32_t kept;
    } const cases[] = {
        {"every run two rows thick", {32, 32, 31, 32}, 0},
        {"one run three rows thick", {32, 33, 31, 32}, 4},
        {"a flag's wedge", {40, 42, 38, 36}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StemScan scan;
        for (int32_t a = 0; a < kFlagAngles; ++a) {
            scan.flagRuns[a] = 1;
            scan.flagStart[a][0] = 30;
            scan.flagEnd[a][0] = c.ends[a];
        }
        NoteValues_DropHairlineFlagRuns(&scan, 2);
        int32_t kept = 0;
        for (int32_t a = 0; a < kFlagAngles; ++a) {
            kept += scan.flagRuns[a];
        }
        EXPECT_EQ(kept, c.kept);
    }
    NoteValues_DropHairlineFlagRuns(nullptr, 2);
}

TEST_F(StemScanTest, InkReachesTheStemOnlyAsOnePieceWithItNearby) {
    // The stem at x 120-121 (its column 120, the fill's edge 121).
    TestPage page(400, 300);
    page.Fill(120, 100, 121, 199);
    page.Fill(122, 150, 140, 152);  // a stroke leaving the stem
    page.Fill(123, 170, 140, 172);  // one a column apart
    page.Fill(150, 150, 160, 152);  // ink beyond the stroke, apart from it
    EXPECT_TRUE(NoteValues_InkReachesStem(page.View(), 140, 151, 120, 20));
    EXPECT_FALSE(NoteValues_InkReachesStem(page.View(), 140, 171, 120, 20));
    EXPECT_FALSE(NoteValues_InkReachesStem(page.View(), 155, 151, 120, 20));
    EXPECT_FALSE(NoteValues_InkReachesStem(page.View(), 141, 151, 120, 20)) << "a point on paper";
    EXPECT_FALSE(NoteValues_InkReachesStem(page.View(), 399, 299, 120, 20)) << "the page's corner";
}

TEST_F(StemScanTest, ScanThatCannotRunLeavesEverythingCleared) {
    TestPage page(200, 200);
    std::vector<NoteRecord> notes = {StemmedHead(100, 0, 16, false, 4)};
    int32_t count = 1;
    static StemScan scan;
    scan.beamRuns[3] = 7;
    scan.crossMark[3] = 1;
    scan.down = true;
    // An up stem from a head at the top of the page: the start lies above the image.
    NoteValues_ScanStemUp(Context(page), notes.data(), &count, 0, 0, &scan, 1, 80, 120);
    EXPECT_EQ(scan.beamRuns[3], 0);
    EXPECT_EQ(scan.crossMark[3], 0);
    EXPECT_TRUE(scan.down);
}

TEST_F(StemScanTest, RunListsStopRecordingAt255) {
    // A 1,700-row stem with a short level stroke every 6 rows gives more runs than a list holds.
    staves_[0].valueB = 0;
    TestPage page(200, 1800);
    page.Fill(50, 30, 51, 1760);
    for (int y = 40; y < 1760; y += 6) {
        page.Fill(50, y, 130, y + 2);
    }
    std::vector<NoteRecord> notes = {StemmedHead(30, 10, 16, true, 80)};
    int32_t count = 1;
    static StemScan scan;
    NoteValues_ScanStemDown(Context(page), notes.data(), &count, 0, 0, &scan, 1, 1740, 50);
    EXPECT_EQ(scan.beamRuns[kLevelBeamAngle], kMaxStemRuns);
}

TEST_F(StemScanTest, ARunOfMoreThan254RowsEndsTheSide) {
    // Solid ink beside a 700-row stem: the first angle's run grows past 254 rows (step 2) and the scan
    // of the side stops there, leaving no runs of any kind.
    TestPage page(200, 800);
    page.Fill(50, 20, 51, 760);
    page.Fill(50, 40, 150, 740);
    std::vector<NoteRecord> notes = {StemmedHead(30, 10, 16, true, 36)};
    int32_t count = 1;
    static StemScan scan;
    NoteValues_ScanStemDown(Context(page), notes.data(), &count, 0, 0, &scan, 1, 720, 50);
    for (int a = 0; a < kBeamAngles; ++a) {
        EXPECT_EQ(scan.beamRuns[a], 0);
        EXPECT_EQ(scan.solidRuns[a], 0);
    }
    for (int a = 0; a < kFlagAngles; ++a) {
        EXPECT_EQ(scan.flagRuns[a], 0);
    }
}

TEST_F(StemScanTest, ImpossibleIndicesScanNothing) {
    TestPage page(200, 200);
    page.Fill(120, 0, 121, 199);
    page.Fill(120, 150, 199, 160);
    std::vector<NoteRecord> notes = {StemmedHead(100, 50, 16, true, 4)};
    static StemScan scan;
    struct Case {
        int32_t count, i, stave;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{1, -1, 0}, Case{0, 0, 0}, Case{1, 0, 1}, Case{1, 0, -1}}) {
        int32_t count = c.count;
        scan.beamRuns[kLevelBeamAngle] = 9;
        NoteValues_ScanStemDown(Context(page), notes.data(), &count, c.i, c.stave, &scan, 1, 80, 120);
        EXPECT_EQ(scan.beamRuns[kLevelBeamAngle], 0) << c.count << " " << c.i << " " << c.stave;
    }
}

TEST_F(StemScanTest, PointTestsReadPaperOutsideThePage) {
    TestPage page(40, 40);
    page.Fill(0, 0, 39, 39);
    // Ink right to the page edge: the level length stops at the border instead of reading past it.
    EXPECT_EQ(NoteValues_SlopedInkLength(page.View(), 10, 20, 3, kLevelBeamAngle), 29 / 3);
    EXPECT_EQ(NoteValues_SegmentCoverage(page.View(), 38, 20, 3, kLevelBeamAngle), 100);
    EXPECT_EQ(NoteValues_SegmentSolid(page.View(), 38, 38, 3, 0, false), 100);
    EXPECT_EQ(NoteValues_SlopedInkLength(page.View(), -50, -50, -3, 0), 0);
}

TEST_F(StemScanTest, LongRunsUnderATextGoOthersStay) {
    // A down stem at x 120 scanned on its right: level runs at rows 150-158 and 180-188, each 60 wide,
    // and one run to the left of the stem on the other side of the scan.
    auto scanWithRuns = [](StemScan* scan) {
        *scan = StemScan{};
        scan->start = 100;
        scan->down = true;
        scan->beamRuns[kLevelBeamAngle] = 2;
        scan->beamStart[kLevelBeamAngle][0] = 50;
        scan->beamEnd[kLevelBeamAngle][0] = 58;
        scan->beamLength[kLevelBeamAngle][0] = 60;
        scan->beamStart[kLevelBeamAngle][1] = 80;
        scan->beamEnd[kLevelBeamAngle][1] = 88;
        scan->beamLength[kLevelBeamAngle][1] = 60;
    };
    struct Case {
        const char* what;
        int16_t left, top, right, bottom;
        int side;
        int stays;
        int16_t firstStart;  // of the run that stays first
    };
    const Case cases[] = {
        {"a word over the first run", 140, 140, 200, 160, 1, 1, 80},
        {"a word over both", 130, 130, 170, 200, 1, 0, 0},
        {"a word beyond the run's length", 185, 140, 240, 160, 1, 2, 50},
        // 20 high: it must reach more than 5 rows into the run's rows.
        {"a word grazing the run from above", 140, 130, 200, 155, 1, 2, 50},
        {"a word on the other side of the stem", 40, 140, 110, 160, 1, 2, 50},
        {"the same word seen from the left side", 40, 140, 110, 160, 0, 1, 80},
    };
    for (const Case& c : cases) {
        static StemScan scan;
        scanWithRuns(&scan);
        TextItem item;
        item.text[0] = u'p';
        item.left = c.left;
        item.top = c.top;
        item.right = c.right;
        item.bottom = c.bottom;
        NoteValues_DropRunsUnderText(&scan, c.side, 120, &item, 1, nullptr, 0);
        EXPECT_EQ(scan.beamRuns[kLevelBeamAngle], c.stays) << c.what;
        if (c.stays > 0) {
            EXPECT_EQ(scan.beamStart[kLevelBeamAngle][0], c.firstStart) << c.what;
            EXPECT_EQ(scan.beamLength[kLevelBeamAngle][0], 60) << c.what;
        }
    }
    // Text lines count as items do; with no texts at all nothing goes.
    static StemScan scan;
    scanWithRuns(&scan);
    TextLine line;
    line.left = 100;
    line.top = 170;
    line.right = 300;
    line.bottom = 195;
    NoteValues_DropRunsUnderText(&scan, 1, 120, nullptr, 0, &line, 1);
    ASSERT_EQ(scan.beamRuns[kLevelBeamAngle], 1);
    EXPECT_EQ(scan.beamStart[kLevelBeamAngle][0], 50);
    NoteValues_DropRunsUnderText(&scan, 1, 120, nullptr, 0, nullptr, 0);
    EXPECT_EQ(scan.beamRuns[kLevelBeamAngle], 1);
}

TEST_F(StemScanTest, ALongRunGoesOnlyUnderASlurThatCrossesItNearTheStem) {
    // A down stem at x 120 scanned on its right: a level run at rows 150-158, 60 wide (three spaces of
    // the stave, whose gap is 20). Slurs nearly straight (radius 2000), bulging up.
    static std::vector<ScriptSlur> slurs;
    ArcServices = ArcServiceHooks{};
    ArcServices.numSlurs = [](int32_t, int32_t) { return static_cast<int32_t>(slurs.size()); };
    ArcServices.getSlur = [](int32_t, int32_t, int32_t i) { return slurs[static_cast<size_t>(i)]; };
    struct Case {
        const char* what;
        ScriptSlur slur;
        int stays;
    };
    const Case cases[] = {
        {"a slur through the stem at the run's rows", {60, 154, 220, 154, -2000}, 0},
        {"a slur ending at the stem on the run's rows", {20, 150, 122, 154, -2000}, 0},
        // Along a beam: the slur starts on it at the next stem, two spaces out, and rises away.
        {"a slur starting on the run two spaces out", {160, 154, 300, 152, -2000}, 1},
        {"a slur over the stem above the run", {60, 130, 220, 130, -2000}, 1},
    };
    for (const Case& c : cases) {
        static StemScan scan;
        scan = StemScan{};
        scan.start = 100;
        scan.down = true;
        scan.beamRuns[kLevelBeamAngle] = 1;
        scan.beamStart[kLevelBeamAngle][0] = 50;
        scan.beamEnd[kLevelBeamAngle][0] = 58;
        scan.beamLength[kLevelBeamAngle][0] = 60;
        slurs = {c.slur};
        StemScanContext context;
        context.staves = staves_;
        context.staveCount = 1;
        NoteValues_DropRunsUnderSlurs(context, 0, &scan, 1, 120);
        EXPECT_EQ(scan.beamRuns[kLevelBeamAngle], c.stays) << c.what;
    }
    ArcServices = ArcServiceHooks{};
}

}  // namespace
