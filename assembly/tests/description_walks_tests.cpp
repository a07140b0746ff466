// The walks of the engine's score description on hand-built bars: which objects of a stave a box hits
// and which page columns they occupy, with the kinds the flags leave out, notes drawn across to the
// neighbouring staves, grace stems, and objects outside the page or without a box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/description_walks.h"
#include "stages/tests/engine_test_page.h"

namespace {

// Checks two walks over one stave of a hand-built score description: MscriptWalkSymbols, which
// answers with the right edge of the first object that a box hits, and MscriptWalkStave, which
// marks the page columns that objects occupy in a byte mask. The tests make a page, then a bar,
// then its objects, and ask through the fixture's Hit and Mask; Runs turns a mask into text, so a
// failed comparison shows columns. The page, its description and RecogScale are shared state that
// the fixture resets around each test. From Hit, -1 means that the stave was walked and nothing
// was hit.
constexpr int kPageWidth = 700;

class DescriptionWalksTest : public EngineTestPage {
protected:
    void SetUp() override {
        // RecogScale is global, so it starts from its defaults before the handwriting pass is
        // switched on; a value left by another test could otherwise change the page width or the
        // scale.
        RecogScale = RecognitionScaleSettings{};
        // The walks take the page's width from the active page context.
        RecogScale.HandwritingPass = true;
        RecogScale.handwriting.width = kPageWidth;
    }
    void TearDown() override {
        // The handwriting pass set for these tests must not stay on for the tests that run after
        // them.
        RecogScale = RecognitionScaleSettings{};
        EngineTestPage::TearDown();
    }

    // A chord of one head (left..left + 20 at row y) whose stem runs from stemTop to stemBottom.
    static ScoreChord HeadChord(int left, int y, int stemTop, int stemBottom, int32_t staveOffset = 0) {
        ScoreChord c;
        Mscript_InitChord(c);
        const ObjectRef head = Object(left, y - 10, left + 20, y + 10, kRestType);
        c.notes[0].objtype = head.type;
        c.notes[0].objindex = head.index;
        c.notes[0].staveoffset = staveOffset;
        // The box has the head's width but the stem's height, so a chord's extent can be hit far
        // from its head. With y 100, stemTop 40 and stemBottom 110 it covers rows 40 to 110, while
        // the head covers 90 to 110.
        c.boxLeft = left, c.boxRight = left + 20, c.boxTop = stemTop, c.boxBottom = stemBottom;
        return c;
    }

    std::vector<uint8_t> Mask(int stave, uint32_t flags, int32_t margin = 0) {
        // The 16 extra columns past the page's width are there to catch writes beyond it: the walk
        // has to leave them 0.
        std::vector<uint8_t> mask(kPageWidth + 16, 0);
        MscriptWalkStave(mask.data(), staves_.data(), StaveCount(), stave, flags, margin);
        return mask;
    }

    // The mask as the runs of marked columns, "a-b" for columns a to b included.
    static std::string Runs(const std::vector<uint8_t>& mask) {
        std::string out;
        for (size_t x = 0; x < mask.size(); ++x) {
            // A run starts at a marked column whose left neighbour is clear. The outer loop still
            // visits the rest of the run, but those columns have a marked neighbour and start
            // nothing. Marks in 20 to 34 and in 40 give "20-34 40-40".
            if (mask[x] != 0 && (x == 0 || mask[x - 1] == 0)) {
                size_t end = x;
                while (end + 1 < mask.size() && mask[end + 1] != 0) {
                    ++end;
                }
                out += (out.empty() ? "" : " ") + std::to_string(x) + "-" + std::to_string(end);
            }
        }
        return out;
    }

    int32_t Hit(int stave, int left, int top, int right, int bottom, uint32_t flags = 0, int32_t margin = 0) {
        // A hit gives the right edge of the object and no hit gives -1. An answer of 0 has two
        // sources: a stave that isn't in the description, and a hit whose right edge lies left of
        // the page.
        return MscriptWalkSymbols(staves_.data(), StaveCount(), stave, left, top, right, bottom, flags,
                                  margin);
    }

    // One bar of stave 0 holding one of every kind of object the walks know.
    void FullBar() {
        // The objects lie in separate columns, so each run in a mask can be traced to one object
        // and a kind left out by a flag shows as a missing run. The exceptions are the head and
        // the rest, which lie inside their chords' extents.
        MakePage({0});
        Mscript_NewBar(0, 0);
        ScoreClef clef{};
        clef.x = 25, clef.y = 100;
        const ObjectRef c = Object(20, 50, 35, 150, kClefType);
        clef.objtype = c.type, clef.objindex = c.index;
        Mscript_AddClef(0, 0, clef);
        ScoreKeySig key{};
        key.x = 45, key.y = 100;
        const ObjectRef k = Object(40, 60, 50, 120, 511);
        key.objtype = k.type, key.objindex = k.index;
        Mscript_AddKeySig(0, 0, key);
        ScoreTimeSig time{};
        time.x = 65, time.y = 100, time.top = 3, time.bottom = 4;
        const ObjectRef t = Object(60, 60, 70, 140, kTimeType);
        time.objtype = t.type, time.objindex = t.index;
        Mscript_AddTimeSig(0, 0, time);
        ScoreChord chords[2] = {HeadChord(100, 100, 40, 110),
                                RestChord(NoteShape::CrotchetRest, Object(200, 80, 210, 120, kRestType))};
        chords[0].staccato = 1;
        chords[0].articulations[0] = Object(130, 70, 140, 80, kArticulationType);
        Mscript_AddChords(0, 0, chords, 2);
        Mscript_AddBarline(0, 0, ScoreBarline{}, 300, 303);
        // Both dynamics are added to the same stave, but only the first, in rows 130 to 150, lies
        // in its band. The mask leaves the second out, while a box can still hit it.
        Mscript_AddDynamic(0, static_cast<uint8_t>(DynamicType::Dyn_f), 400, 130, 420, 150);
        Mscript_AddDynamic(0, static_cast<uint8_t>(DynamicType::Dyn_p), 430, 160, 440,
                           170);  // under the stave
        Mscript_AddFlowControl(0, 0, 500, 50, 510, 65);
        Mscript_AddFloatingSymbol(0, 3, 520, 138, 530, 160);
    }
};

// Heads and rests mark their right edge too: the head's box 100 to 120 gives 100-120. The other
// objects stop one column short, so the clef's box 20 to 35 gives 20-34. A chord's extent is
// widened by 3 columns on each side, which turns 100 to 120 into 97-122.
TEST_F(DescriptionWalksTest, FlagsLeaveKindsOutOfTheMask) {
    FullBar();
    struct Case {
        uint32_t flags;
        std::string runs;
    };
    // Clef 20-34, key 40-49, time 60-69, extent 97-122 (head 100-120 inside it), articulation 130-139,
    // the rest's chord 197-212 (the rest 200-210 inside it), bar line 300-302, the dynamic in the stave's
    // band 400-419, flow 500-509, floating 520-529; the dynamic under the stave is out of the band.
    const std::vector<Case> cases = {
        {0, "20-34 40-49 60-69 97-122 130-139 197-212 300-302 400-419 500-509 520-529"},
        {kWalkNoDynamics, "20-34 40-49 60-69 97-122 130-139 197-212 300-302 500-509 520-529"},
        {0x0851, "20-34 40-49 60-69 130-139 200-210 500-509 520-529"},
        {kWalkNoChordExtents, "20-34 40-49 60-69 100-120 130-139 200-210 300-302 400-419 500-509 520-529"},
        {kWalkNoClefs | kWalkNoKeys | kWalkNoTimeSignature | kWalkNoRests | kWalkNoArticulations |
             kWalkNoFlowControls | kWalkNoFloatingSymbols,
         "97-122 197-212 300-302 400-419"},
        {0x0080, "20-34 40-49 60-69 97-122 130-139 197-212 300-302 400-419 500-509 520-529"},
    };
    // A head or rest shows by its own columns only when extents are left out, because the extent
    // covers it. In reverse, kWalkNoRests drops the rest's own box but keeps its chord's extent
    // 197-212. The flags 0x0851 together remove extents, heads, the bar line and the dynamic, and
    // so leave the rest as 200-210. For this bar 0x0080 gives the same runs as 0.
    for (const Case& c : cases) {
        EXPECT_EQ(Runs(Mask(0, c.flags)), c.runs) << "flags " << std::hex << c.flags;
    }
    EXPECT_EQ(ScaleUnit(), 3) << "the walk leaves the stave's scale set";
}

// The answer is the object's own right edge, without the widening seen in the mask: the extent
// answers 120, not 123. Edges are compared strictly, so a box that merely touches an object
// doesn't hit it.
TEST_F(DescriptionWalksTest, ABoxHitsTheFirstObjectInWalkOrder) {
    FullBar();
    struct Case {
        int left, top, right, bottom;
        uint32_t flags;
        int32_t result;
    };
    const Case cases[] = {
        {25, 100, 26, 101, 0, 35},                       // the clef: its right edge
        {110, 100, 111, 101, 0, 120},                    // the chord extent's larger x
        {110, 100, 111, 101, kWalkNoChordExtents, 120},  // then the head
        {98, 100, 99, 101, kWalkNoChordExtents, -1},     // the head starts at 100
        {301, 0, 302, 1, 0, 303},                        // bar lines are hit at any height
        {301, 0, 302, 1, kWalkNoBarline, -1},
        {405, 140, 406, 141, 0, 420},  // the dynamic
        {435, 165, 436, 166, 0, 440},  // the dynamic under the stave is hit all the same
        {600, 0, 650, 500, 0, -1},
        {20, 150, 34, 160, 0, -1},  // touching the clef's bottom edge: B > top fails
        {35, 100, 39, 110, 0, -1},  // touching its right edge: R > left fails
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hit(0, c.left, c.top, c.right, c.bottom, c.flags), c.result)
            << c.left << "," << c.top << ".." << c.right << "," << c.bottom << " flags " << c.flags;
    }
}

TEST_F(DescriptionWalksTest, StavesOutsideTheDescriptionGiveZeroAndMarkNothing) {
    MakePage({0, 1});
    Mscript_NewBar(0, 0);
    Mscript_AddBarline(0, 0, ScoreBarline{}, 300, 303);
    // The table now names a system that the description doesn't hold. Stave 5, further down, fails
    // earlier, as the table has two entries. Both give 0, unlike the -1 of stave 0, which is
    // walked without a hit.
    staves_[1].system = 4;
    EXPECT_EQ(Hit(1, 0, 0, 700, 700), 0);
    EXPECT_EQ(Runs(Mask(1, 0)), "");
    EXPECT_EQ(Hit(5, 0, 0, 700, 700), 0);
    EXPECT_EQ(Hit(0, 0, 0, 10, 10), -1);
    EXPECT_EQ(Hit(0, 0, 0, 700, 700), 303);
    // With the description gone, the same call that has just answered 303 gives 0.
    Mscript_Free();
    EXPECT_EQ(Hit(0, 0, 0, 700, 700), 0);
    EXPECT_EQ(Runs(Mask(0, 0)), "");
}

TEST_F(DescriptionWalksTest, NotesDrawnAcrossCountForTheStaveTheyAreDrawnOn) {
    MakePage({0, 0});
    // Stave 0: one chord with a head at home (340) and one drawn on stave 1 (300); a chord whose only
    // head is drawn on stave 1 (500).
    Mscript_NewBar(0, 0);
    ScoreChord split = HeadChord(340, 100, 40, 230);
    split.nnotes = 2;
    const ObjectRef across = Object(300, 220, 320, 240, kRestType);
    // The copy brings over the first note's fields; the object, stave offset and position are then
    // replaced for the head drawn on stave 1.
    split.notes[1] = split.notes[0];
    split.notes[1].objtype = across.type, split.notes[1].objindex = across.index;
    split.notes[1].staveoffset = 1;
    split.notes[1].p = 20;
    // The box spans both heads, 300 to 360, so the chord's single extent covers columns of the
    // head at home and of the head drawn across.
    split.boxLeft = 300, split.boxRight = 360;
    split.staccato = 1;
    split.articulations[0] = Object(380, 120, 390, 130, kArticulationType);
    ScoreChord away = HeadChord(500, 230, 150, 240, 1);
    ScoreChord chords[2] = {split, away};
    Mscript_AddChords(0, 0, chords, 2);
    Mscript_NewBar(0, 1);

    EXPECT_EQ(Runs(Mask(0, kWalkNoChordExtents)), "340-360 380-389");
    EXPECT_EQ(Runs(Mask(1, kWalkNoChordExtents)), "300-320 500-520")
        << "the articulation lies outside stave 1's band";
    // A chord's extent counts for each stave that has one of its heads. The split chord therefore
    // marks 297-362 on both staves, while the chord whose only head is on stave 1 marks 497-522
    // there and nothing on its own stave 0.
    EXPECT_EQ(Runs(Mask(0, 0)), "297-362 380-389");
    EXPECT_EQ(Runs(Mask(1, 0)), "297-362 497-522");
    EXPECT_EQ(Hit(1, 345, 100, 346, 101, kWalkNoChordExtents), -1) << "the home head is not stave 1's";
    EXPECT_EQ(Hit(1, 305, 225, 306, 226, kWalkNoChordExtents), 320);
    EXPECT_EQ(Hit(0, 505, 225, 506, 226, kWalkNoChordExtents), -1);
}

TEST_F(DescriptionWalksTest, RestShapesAndBoxlessObjects) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreChord chords[4] = {
        RestChord(NoteShape::BreveRest, Object(100, 80, 110, 100, kRestType)),
        RestChord(NoteShape::InvisibleRest, Object(150, 80, 160, 100, kRestType)),
        RestChord(NoteShape::MultiBarRest, Object(200, 80, 260, 100, kRestType)),
        RestChord(NoteShape::CrotchetRest, ObjectRef{0, 0}),  // a type with no box
    };
    chords[1].staccato = 1;
    chords[1].articulations[0] = Object(150, 70, 160, 75, kArticulationType);
    chords[2].staccato = 1;
    chords[2].articulations[0] = Object(220, 70, 230, 75, kArticulationType);
    // The extent is given a place although the rest's object has no box. Hits in this area could
    // then come only from the extent, which the flag below leaves out.
    chords[3].boxLeft = chords[3].boxRight = 400;
    chords[3].boxTop = 80, chords[3].boxBottom = 100;
    Mscript_AddChords(0, 0, chords, 4);
    EXPECT_EQ(Runs(Mask(0, kWalkNoChordExtents)), "220-229")
        << "nothing of a breve or invisible rest; of a multi-bar rest only its marks";
    // The box covers the whole page, yet the answer is the right edge of the multi-bar rest's
    // mark. The breve rest (110) and the invisible rest's mark (160) come earlier and are passed
    // over.
    EXPECT_EQ(Hit(0, 0, 0, 700, 700, kWalkNoChordExtents), 230);
    EXPECT_EQ(Hit(0, 390, 0, 700, 700, kWalkNoChordExtents), -1) << "the boxless rest";
}

TEST_F(DescriptionWalksTest, ColumnsAreClippedToThePage) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreChord chords[3] = {HeadChord(690, 100, 90, 110), HeadChord(-50, 100, 90, 110),
                            HeadChord(kPageWidth, 100, 90, 110)};
    chords[1].boxRight = -30, chords[1].boxLeft = -50;
    Mscript_AddChords(0, 0, chords, 3);
    EXPECT_EQ(Runs(Mask(0, kWalkNoChordExtents)), "690-699");
    // The head's right edge is -30, and the answer is raised to 0. The box, rows 95 to 96, does
    // hit the head, so this 0 doesn't stand for a stave that could not be walked.
    EXPECT_EQ(Hit(0, -100, 95, -40, 96, kWalkNoChordExtents), 0) << "a hit left of the page answers 0";
    std::vector<uint8_t> guard(kPageWidth + 16, 0);
    MscriptWalkStave(guard.data(), staves_.data(), StaveCount(), 0, 0, 0);
    for (size_t x = kPageWidth; x < guard.size(); ++x) {
        ASSERT_EQ(guard[x], 0) << "column " << x << " lies beyond the page";
    }
}

TEST_F(DescriptionWalksTest, DamagedValuesNeitherOverflowNorReachOutsideTheMask) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreChord chords[2] = {HeadChord(100, 100, 90, 110), HeadChord(200, 100, 90, 110)};
    Mscript_AddChords(0, 0, chords, 2);
    Mscript_AddBarline(0, 0, ScoreBarline{}, 300, 303);
    Mscript_AddDynamic(0, 5, 400, 130, 420, 150);
    // Values the adders would refuse, put into the built description.
    ScoreStave& stave = Mscript_Description().pages[0].systems[0].staves[0];
    ScoreBar& bar = stave.bars[0];
    ScoreChord& wide = bar.elements[0].chord;
    // The count is far above the slots a chord has. The loop below fills each real slot with a
    // grace head, so the walk meets a stem to take in whichever slot it reads.
    wide.nnotes = 1000;
    for (ScoreNote& n : wide.notes) {
        n = wide.notes[0];
        n.shape = static_cast<uint8_t>(NoteShape::Grace);
    }
    // Coordinates at the ends of the integer range make sums and differences overflow unless the
    // walk guards them; the margin INT32_MAX, passed below, adds to that.
    wide.boxLeft = INT32_MIN + 1, wide.boxRight = INT32_MAX;
    wide.boxTop = INT32_MIN + 1, wide.boxBottom = INT32_MAX;
    wide.beam.nofleft = wide.beam.nofright = 1;
    wide.staccato = wide.accent = 1;
    wide.articulations[0] = {INT32_MAX, INT32_MAX};
    bar.elements[1].chord.nnotes = -3;
    bar.elements[2].barline.pixelleft = INT32_MIN;
    bar.elements[2].barline.pixelright = INT32_MAX;
    stave.dynamics[0].left = INT32_MAX - 1;
    stave.dynamics[0].right = INT32_MAX;
    stave.dynamics[0].top = INT32_MIN + 1;
    stave.dynamics[0].bottom = INT32_MAX;
    std::vector<uint8_t> mask = Mask(0, kWalkTakeGraceStems, INT32_MAX);
    EXPECT_EQ(Runs(mask), "0-699") << "clipped to the page";
    for (size_t x = kPageWidth; x < mask.size(); ++x) {
        ASSERT_EQ(mask[x], 0) << x;
    }
    EXPECT_EQ(Hit(0, 0, 0, 10, 10, kWalkTakeGraceStems, INT32_MAX), INT32_MAX);
    // With extents, heads and the bar line left out, the grace stem is what could still be hit.
    // Its upper end INT32_MIN + 1 plus the margin INT32_MAX is exactly 0, the box's top, and the
    // strict comparison fails.
    EXPECT_EQ(Hit(0, 0, 0, 10, 10, kWalkTakeGraceStems | kWalkNoChordExtents | kWalkNoHeads | kWalkNoBarline,
                  INT32_MAX),
              -1)
        << "the stem's upper end and the margin meet at the box's top without reaching into it";
}

TEST_F(DescriptionWalksTest, GraceStemsAreTakenOnlyWhenAsked) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreChord grace = HeadChord(100, 100, 50, 110);  // up stem at x 120, upper end 50
    grace.notes[0].shape = static_cast<uint8_t>(NoteShape::Grace);
    grace.beam.nofright = 1;
    Mscript_AddChords(0, 0, &grace, 1);
    // Extents and heads would cover the stem's column, so they are left out and the stem alone can
    // mark or be hit.
    const uint32_t only = kWalkNoChordExtents | kWalkNoHeads;
    EXPECT_EQ(Runs(Mask(0, only | kWalkTakeGraceStems, 0)), "") << "margin 0 marks no column";
    // The stem marks as many columns as the margin, starting at its x: 120 with margin 4 gives
    // 120-123.
    EXPECT_EQ(Runs(Mask(0, only | kWalkTakeGraceStems, 4)), "120-123");
    struct Case {
        int left, top, right, bottom;
        int32_t result;
    };
    const Case cases[] = {
        {119, 49, 120, 50, 120}, {120, 49, 121, 50, -1}, {119, 50, 120, 60, -1}, {119, 40, 120, 49, -1}};
    // At margin 0 the stem counts as the point (120, 50). The box must start left of and above it,
    // and its right and bottom must reach it: 119,49..120,50 does. Starting at x 120 or row 50, or
    // ending at row 49, misses.
    for (const Case& c : cases) {
        EXPECT_EQ(Hit(0, c.left, c.top, c.right, c.bottom, only | kWalkTakeGraceStems, 0), c.result)
            << c.left << "," << c.top << ".." << c.right << "," << c.bottom;
        EXPECT_EQ(Hit(0, c.left, c.top, c.right, c.bottom, only, 0), -1);
    }
}

}  // namespace
