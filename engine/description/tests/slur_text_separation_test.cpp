// Which stave takes a dynamic, a hairpin, a flow mark, an ending, a pedal mark, an ornament or a text,
// the merging of dynamic letters, the heads a slur's ends look for, and the curves inside beams that are no
// slurs. The staves lie at rows 60 to 140 (stave 0), 190 to 270 (stave 1) and 320 to 400 (stave 2), gap 20,
// columns 40 to 660.
#include "engine/description/slur_text_separation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/description/tests/description_test_support.h"
#include "engine/heads/head_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

using SlurTextTest = ScoreDescriptionTest;

constexpr int kBreveBox = 50;  // the head table's kind for a head added from a box

uint8_t T(DynamicType t) {
    return static_cast<uint8_t>(t);
}

TEST_F(SlurTextTest, SpacesAreHundredthsOfTheSpacingRoundedAtLeastOne) {
    LoadStaves({0});
    EXPECT_EQ(Slurtext_Spaces(100), 20);
    EXPECT_EQ(Slurtext_Spaces(1200), 240);
    EXPECT_EQ(Slurtext_Spaces(2), 1) << "0.4 pixel is still one";
    EXPECT_EQ(Slurtext_Spaces(0), 1);
    Scale_SetSpace(10240);
    EXPECT_EQ(Slurtext_Spaces(25), 3) << "2.5 rounds away from zero";
}

TEST_F(SlurTextTest, DynamicsPreferTheStaveAboveWithinASystem) {
    LoadStaves({0, 0, 1});
    struct Case {
        int y;
        int expected;
        const char* why;
    };
    const Case kCases[] = {
        {20, 0, "above the first stave: the first stave's top"},
        {160, 0, "between two staves of a system, nearer the upper"},
        {182, 1, "hanging from the lower stave of the system"},
        {175, 0, "nearer the lower but not three times nearer"},
        {300, 2, "above the first stave of the next system, nearer it"},
        {290, 1, "nearer the stave above than the next system"},
        {420, 2, "below the last stave"},
        {700, -1, "too far below everything"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Slurtext_DynamicStave(c.y, 300), c.expected) << c.why << " (row " << c.y << ")";
    }
}

TEST_F(SlurTextTest, FlowMarksPedalsAndOrnaments) {
    LoadStaves({0, 1});
    const int32_t coda = static_cast<int32_t>(FlowControlType::Coda);
    const int32_t ending = static_cast<int32_t>(FlowControlType::Ending1);
    EXPECT_EQ(Slurtext_FlowStave(30, 300, coda), 0);
    EXPECT_EQ(Slurtext_FlowStave(160, 300, coda), 1) << "the stave below";
    EXPECT_EQ(Slurtext_FlowStave(500, 300, coda), -1) << "past the last stave";
    EXPECT_EQ(Slurtext_FlowStave(30, 300, ending), 0);
    EXPECT_EQ(Slurtext_FlowStave(-30, 300, ending), -1) << "an ending sits within four spaces";
    EXPECT_EQ(Slurtext_FlowStave(30, 80, ending), -1) << "and not at the line's start";

    const int32_t pedal = static_cast<int32_t>(FloatingSymbolType::PedalEngage);
    const int32_t trill = static_cast<int32_t>(FloatingSymbolType::OrnamentTrill);
    EXPECT_EQ(Slurtext_FloatingStave(30, 300, pedal), -1) << "no stave above the page's first";
    EXPECT_EQ(Slurtext_FloatingStave(160, 300, pedal), 0);
    EXPECT_EQ(Slurtext_FloatingStave(141, 300, pedal), 0) << "just below the bottom line";
    EXPECT_EQ(Slurtext_FloatingStave(120, 300, pedal), -1) << "among the lines: no pedal mark";
    EXPECT_EQ(Slurtext_FloatingStave(230, 300, pedal), -1) << "among the next stave's lines";
    EXPECT_EQ(Slurtext_FloatingStave(160, 300, trill), 1);
    EXPECT_EQ(Slurtext_FloatingStave(300, 300, trill), -1) << "no stave below the page's last";
    EXPECT_EQ(Slurtext_FloatingStave(30, 300, trill), 0);
}

TEST_F(SlurTextTest, DynamicLettersMerge) {
    LoadStaves({0});
    auto mark = [](int left, DynamicType t) { return SlurtextSymbol{left, 150, left + 12, 165, T(t), 0}; };
    SlurtextSymbol three[] = {mark(100, DynamicType::Dyn_p), mark(114, DynamicType::Dyn_p),
                              mark(128, DynamicType::Dyn_p)};
    for (int pass = 0; pass < 3; ++pass) {
        Slurtext_MergeDynamics(three, 3);
    }
    EXPECT_EQ(three[0].type, T(DynamicType::Dyn_ppp));
    EXPECT_EQ(three[0].right, 140);
    EXPECT_TRUE(three[1].done && three[2].done);

    SlurtextSymbol fp[] = {mark(100, DynamicType::Dyn_f), mark(114, DynamicType::Dyn_p)};
    Slurtext_MergeDynamics(fp, 2);
    EXPECT_EQ(fp[0].type, T(DynamicType::Dyn_fp));
    SlurtextSymbol pf[] = {mark(100, DynamicType::Dyn_p), mark(114, DynamicType::Dyn_f)};
    Slurtext_MergeDynamics(pf, 2);
    EXPECT_EQ(pf[0].type, T(DynamicType::Dyn_p)) << "p then f is no pair";
    EXPECT_FALSE(pf[1].done);
    SlurtextSymbol apart[] = {mark(100, DynamicType::Dyn_p), mark(140, DynamicType::Dyn_p)};
    Slurtext_MergeDynamics(apart, 2);
    EXPECT_FALSE(apart[1].done) << "more than a space apart";
}

TEST_F(SlurTextTest, SymbolStagesAddWhatAStaveTakes) {
    LoadStaves({0, 0});
    Build();
    Fixsym_Add(100, 150, 112, 165, 303, 100, 157);  // p
    Fixsym_Add(114, 150, 126, 165, 303, 100, 157);  // p
    Fixsym_Add(300, 600, 312, 615, 306, 100, 607);  // f far below: dropped
    Fixsym_Add(300, 20, 320, 40, 130, 100, 30);     // coda above stave 0
    Fixsym_Add(400, 20, 420, 40, 132, 100, 30);     // ending without a stroke: dropped
    Fixsym_Add(500, 20, 520, 40, 133, 100, 30);     // ending over a bar line
    Fixsym_Add(200, 160, 220, 175, 160, 100, 167);  // pedal under stave 0
    Fixsym_Add(250, 160, 270, 175, 170, 100, 167);  // trill over stave 1
    StemRecord stroke{};
    stroke.topRow = 10, stroke.topX = 495;
    stroke.bottomRow = 140, stroke.bottomX = 495;
    Findstem_Add(stroke);

    Slurtext_AddDynamics();
    Slurtext_AddFlowControls();
    Slurtext_AddFloatingSymbols();
    ASSERT_EQ(Mscript_NumDynamics(0, 0, 0), 1);
    const ScoreDynamic pp = Mscript_GetDynamic(0, 0, 0, 0);
    EXPECT_EQ(pp.type, T(DynamicType::Dyn_pp));
    EXPECT_EQ(pp.left, 100);
    EXPECT_EQ(pp.right, 126);
    EXPECT_EQ(Mscript_NumDynamics(0, 0, 1), 0);
    ASSERT_EQ(Mscript_NumFlowControls(0, 0, 0), 2);
    EXPECT_EQ(Mscript_GetFlowControl(0, 0, 0, 0).type, static_cast<uint8_t>(FlowControlType::Coda));
    EXPECT_EQ(Mscript_GetFlowControl(0, 0, 0, 1).type, static_cast<uint8_t>(FlowControlType::Ending2));
    ASSERT_EQ(Mscript_NumFloatingSymbols(0, 0, 0), 1);
    EXPECT_EQ(Mscript_GetFloatingSymbol(0, 0, 0, 0).type,
              static_cast<uint8_t>(FloatingSymbolType::PedalEngage));
    ASSERT_EQ(Mscript_NumFloatingSymbols(0, 0, 1), 1);
    EXPECT_EQ(Mscript_GetFloatingSymbol(0, 0, 1, 0).type,
              static_cast<uint8_t>(FloatingSymbolType::OrnamentTrill));
}

// The white inside a chord's head on a ledger line, between the heads above and below it, matches a pedal
// mark: between two heads over its columns, within a space and a half each way, a pedal mark is their ink.
TEST_F(SlurTextTest, APedalMarkBetweenTwoHeadsIsTheirInk) {
    LoadStaves({0});
    Build();
    Findhead_AddFromBox(kBreveBox, {200, 110, 220, 130}, 100);  // on the fourth line
    Findhead_AddFromBox(kBreveBox, {200, 140, 220, 160}, 100);  // in the space below the stave
    Findhead_AddFromBox(kBreveBox, {400, 110, 420, 130}, 100);
    ASSERT_EQ(Findhead_Count(), 3);
    struct Case {
        const char* name;
        SlurtextSymbol mark;
        bool between;
    };
    const Case cases[] = {
        {"between the two heads", {204, 130, 216, 140, 0, 0}, true},
        {"overlapping their columns at one side", {216, 130, 228, 140, 0, 0}, true},
        {"under one head only", {404, 130, 416, 140, 0, 0}, false},
        {"beside the heads' columns", {224, 130, 236, 140, 0, 0}, false},
        {"two spaces below the lower head", {204, 185, 216, 195, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Slurtext_BetweenHeads(c.mark), c.between) << c.name;
    }
}

TEST_F(SlurTextTest, TextsAndSlurEndsLookForHeads) {
    LoadStaves({0, 0});
    Build();
    // Row 165: 25 rows below stave 0 and 25 above stave 1: a tie goes to the stave above.
    EXPECT_EQ(Slurtext_TextStave(165, 100, 165, 300, 0, 0), 0);
    EXPECT_TRUE(Slurtext_SpansStave(100, 300, 0));
    EXPECT_FALSE(Slurtext_SpansStave(700, 900, 0)) << "right of the stave";
    EXPECT_FALSE(Slurtext_SpansStave(0, 900, 0)) << "overhanging by more than ten spaces";
    EXPECT_EQ(Slurtext_TextStave(165, 800, 165, 900, 0, 0), -1);

    // Row 162 is nearer stave 0 (22 rows) than stave 1 (28), until a head of stave 1 in the space above
    // its top line (row 180) comes within 18 rows.
    EXPECT_EQ(Slurtext_TextStave(162, 150, 162, 250, 0, 0), 0);
    Findhead_AddFromBox(kBreveBox, {190, 170, 210, 190}, 100);
    ASSERT_EQ(Findhead_Count(), 1);
    ASSERT_EQ(Findhead_Place(0).stave, 1);
    EXPECT_EQ(Slurtext_TextStave(162, 150, 162, 250, 0, 0), 1);

    EXPECT_EQ(Slurtext_NearestHead(150, 215, false, true), 0) << "a right end finds the head left of it";
    EXPECT_EQ(Slurtext_NearestHead(150, 215, true, true), 0) << "so does a left end within a space";
    EXPECT_EQ(Slurtext_NearestHead(150, 100, true, true), -1) << "a left end looks to its right only a space";
    EXPECT_EQ(Slurtext_NearestHead(150, 215, false, false), -1) << "heads above only";

    const EngineBox box = Mscript_ObjectBox(kObjectHead, 0);
    EXPECT_EQ(box.left, 190);
    EXPECT_EQ(box.right, 210);
    EXPECT_EQ(box.top, 180 - 10);
    EXPECT_EQ(box.bottom, 180 + 10);
}

// An arc over columns [left, left + 100) whose ends lie 12 rows below its middle, registered as the
// finder registers its curves.
void Arc(int left) {
    SlurColumn* table = Findslur_ColumnTable();
    for (int i = 0; i < 100; ++i) {
        const double u = i - 49.5;
        const int d = static_cast<int>(std::lround(u * u / 200.0));
        table[left + i] = {100 + d, 103 + d, 0};
    }
    ASSERT_TRUE(Findslur_MakeRecord(left, left + 100));
    const int c = Findslur_Count() - 1;
    Lnheadpt_Add(10, c, Findslur_Start(c).row, Findslur_Start(c).column);
}

// A flat curve over columns [left, left + 40) falling from row 100 to row 94, its middle a row above the
// straight line between its ends, registered as the finder registers its curves.
void FlatArc(int left) {
    SlurColumn* table = Findslur_ColumnTable();
    for (int i = 0; i < 40; ++i) {
        const double u = i - 19.5;
        const int lift = u * u < 100 ? 1 : 0;
        const int row = 100 - (6 * i) / 39 - lift;
        table[left + i] = {row - 1, row + 2, 0};
    }
    ASSERT_TRUE(Findslur_MakeRecord(left, left + 40));
    const int c = Findslur_Count() - 1;
    Lnheadpt_Add(10, c, Findslur_Start(c).row, Findslur_Start(c).column);
}

TEST_F(SlurTextTest, ACurveInsideABeamIsNoSlur) {
    // Each curve has heads of stave 0 under both its ends; the beams are 9 rows thick.
    struct Case {
        const char* what;
        bool flat;             // a flat curve, else one bulging 12 rows
        int beamFrom, beamTo;  // the beam's columns, relative to the curve's first
        int beamShift;         // rows the beam's centre line lies below the curve's chord
        bool slur;
    };
    const Case cases[] = {
        {"a flat curve inside a beam", true, -5, 50, 0, false},
        {"a flat curve inside a beam a row below its ends", true, -5, 50, 1, false},
        {"a flat curve beside a beam", true, -5, 50, 7, true},
        {"a flat curve beyond the beam's end", true, 10, 60, 0, true},
        {"a bulging curve whose ends lie in a beam", false, -5, 105, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LoadStaves({0, 0});
        Build();
        Findslur_Prepare();
        Findslur_SetChain(100, 300);
        const int left = 200;
        if (k.flat) {
            FlatArc(left);
        } else {
            Arc(left);
        }
        ASSERT_EQ(Findslur_Count(), 1);
        const int width = k.flat ? 40 : 100;
        Findhead_AddFromBox(kBreveBox, {left - 5, 120, left + 15, 140}, 100);
        Findhead_AddFromBox(kBreveBox, {left + width - 15, 120, left + width + 5, 140}, 100);
        // The beam's centre line runs through the curve's ends (shifted), and on beyond them.
        const ObjectPoint start = Findslur_Start(0);
        const ObjectPoint end = Findslur_End(0);
        const double slope = double(end.row - start.row) / (end.column - start.column);
        const auto rowAt = [&](int column) {
            return static_cast<int32_t>(std::lround(start.row + slope * (column - start.column))) +
                   k.beamShift;
        };
        const int beamLeft = left + k.beamFrom;
        const int beamRight = left + k.beamTo;
        Findbeam_Add({beamLeft, beamRight, rowAt(beamLeft), rowAt(beamRight), 9 * 1024, 100, 1});
        Slurtext_AddSlurs();
        EXPECT_EQ(Mscript_NumSlurs(0, 0), k.slur ? 1 : 0);
        EngineFreeAll(true);
    }
}

TEST_F(SlurTextTest, ASlurGoesToTheStaveOfTheHeadsAtItsEnds) {
    LoadStaves({0, 0});
    Build();
    Findslur_Prepare();
    Findslur_SetChain(100, 300);
    Arc(100);  // heads of stave 0 under both ends
    Arc(300);  // a head of stave 0 under its start, of stave 1 under its end: dropped
    Arc(500);  // a head of stave 1 under its start only
    ASSERT_EQ(Findslur_Count(), 3);
    ASSERT_EQ(Findslur_BulgesUp(0), 1);
    Findhead_AddFromBox(kBreveBox, {95, 120, 115, 140}, 100);
    Findhead_AddFromBox(kBreveBox, {185, 120, 205, 140}, 100);
    Findhead_AddFromBox(kBreveBox, {295, 120, 315, 140}, 100);
    Findhead_AddFromBox(kBreveBox, {385, 190, 405, 210}, 100);
    Findhead_AddFromBox(kBreveBox, {495, 190, 515, 210}, 100);
    ASSERT_EQ(Findhead_Count(), 5);

    Slurtext_AddSlurs();
    ASSERT_EQ(Mscript_NumSlurs(0, 0), 2);
    const ScoreSlur first = Mscript_GetSlur(0, 0, 0);
    EXPECT_EQ(first.x0, 100);
    EXPECT_LT(first.radius, 0) << "a curve over its heads bends to the negative side";
    EXPECT_EQ(first.pixelradius, -Findslur_Radius(0));
    EXPECT_EQ(Mscript_GetSlur(0, 0, 1).x0, 500);
}

}  // namespace
