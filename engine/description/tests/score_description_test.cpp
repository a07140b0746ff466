// The score description built on drawn staves: the page with its systems and staves (joins settled and
// voted), the units of its places, the bar adders with their settling, slurs, lyrics, texts and marks,
// the accessors with their static arrays and their index checks, and the objects' boxes and costs.
#include "engine/description/score_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/description/tests/description_test_support.h"
#include "engine/engine_driver.h"
#include "engine/heap_arena.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/tests/engine_test_support.h"

namespace {

// The picture is loaded by hand because there are no staves to draw. The build must still give one
// page with its defaults filled in and a system count of 0, so callers can loop over systems
// without a special case.
TEST_F(ScoreDescriptionTest, APageWithoutStavesHasNoSystems) {
    TestPicture p(200, 100);
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    // The spacing is held in 1/1024 pixel, so 16384 is 16 pixels. At 16 units a space one pixel is
    // one unit, which is why the 200 by 100 picture keeps its numbers below.
    Scale_SetSpace(16384);
    Build();
    const ScoreDescription& d = Mscript_Description();
    EXPECT_EQ(d.npages, 1);
    EXPECT_EQ(d.preedit, 1);
    EXPECT_EQ(d.miditempo, 120);
    EXPECT_STREQ(d.title, "a page");
    EXPECT_EQ(Mscript_NumSystems(0), 0);
    EXPECT_EQ(d.pages[0].origwidth, 200);
    EXPECT_EQ(d.pages[0].width, 200) << "16 units a 16-pixel space";
    EXPECT_EQ(d.pages[0].height, 100);
    EXPECT_STREQ(d.pages[0].imagefpath, "unknown");
    // The description from Build() still stands here, and building on top of it stops the engine
    // instead of replacing it. The next line asks for system 0 of none: a count of 0 leaves no
    // index valid.
    EXPECT_ENGINE_STOP(Mscript_Build("unknown"), kEngineTagFatal);
    EXPECT_ENGINE_STOP(Mscript_GetSystem(0, 0), kEngineTagBadIndex);

    // Without staves nothing measured the spacing: still one empty page.
    Scale_SetSpace(0);
    Build();
    EXPECT_EQ(Mscript_Description().npages, 1);
    EXPECT_EQ(Mscript_NumSystems(0), 0);
    // With a spacing of 0 there is nothing to convert pixels by, so the width comes out as 0,
    // where the same 200-pixel picture gave 200 above.
    EXPECT_EQ(Mscript_Description().pages[0].width, 0);
}

// Units come out even. At one unit a pixel, 1 lies halfway between 0 and 2 and goes to 2, and -1
// goes to -2, so a distance and its negative stay mirror images.
TEST_F(ScoreDescriptionTest, UnitsAreSixteenToTheSpaceRoundedHalfAwayFromZero) {
    Scale_SetSpace(16384);
    EXPECT_EQ(Mscript_ToUnits(-1), -2);
    EXPECT_EQ(Mscript_ToUnits(1), 2);
    EXPECT_EQ(Mscript_ToUnits(0), 0);
    Scale_SetSpace(20480);
    EXPECT_EQ(Mscript_ToUnits(20), 16);
    EXPECT_EQ(Mscript_ToUnits(-20), -16);
    EXPECT_EQ(Mscript_ToUnits(3), 2) << "2.4 units to the nearer even value";
    // Heights come in 1/1024 pixel like the spacing itself, not in whole pixels as for
    // Mscript_ToUnits: 40960 is two spaces of 20480, hence 32 units.
    EXPECT_EQ(Mscript_HeightToUnits(20480 * 2), 32);
    EXPECT_EQ(Mscript_HeightToUnits(-20480), -16);
    // A distance this large stops the engine with a bad argument in either direction; no clamped
    // or wrapped value is returned.
    EXPECT_ENGINE_STOP(Mscript_ToUnits(131071), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Mscript_ToUnits(-131071), kEngineTagBadArgument);
}

TEST_F(ScoreDescriptionTest, SystemsAndStavesTakeTheirPlacesFromTheStaffTable) {
    // The list holds one entry for each stave, from the top down, and the entry is the stave's
    // system: two staves in system 0 and one in system 1.
    LoadStaves({0, 0, 1});
    Scale_SetSpace(Findstav_Spacing(0));
    Build();
    ASSERT_EQ(Mscript_NumSystems(0), 2);
    ASSERT_EQ(Mscript_NumStaves(0, 0), 2);
    ASSERT_EQ(Mscript_NumStaves(0, 1), 1);
    const ScoreSystem* s = Mscript_GetSystem(0, 0);
    const ScoreStave* upper = Mscript_GetStave(0, 0, 0);
    const ScoreStave* lower = Mscript_GetStave(0, 0, 1);
    // Four spaces of 16 units lie between the outer lines, so 64 means the stave's own spacing
    // equals the page's.
    EXPECT_EQ(upper->size, 64) << "a stave of the page's spacing";
    EXPECT_EQ(upper->stavelink, -1);
    EXPECT_EQ(upper->top, s->top);
    EXPECT_EQ(upper->left, s->left);
    EXPECT_EQ(upper->width, s->width);
    // The second stave is 130 pixels (6.5 spaces, 104 units) lower; the system reaches its bottom line.
    EXPECT_NEAR(lower->top - upper->top, 104, 2);
    // The height runs from the upper stave's top line to the lower stave's bottom line: 104 units
    // down to the second stave plus its own 64. The tolerance of 2 is one step of the even
    // rounding.
    EXPECT_NEAR(s->height, 104 + 64, 2);
    EXPECT_NEAR(s->left, kLeft * 16 / 20, 2);
    EXPECT_NEAR(s->width, (660 - kLeft) * 16 / 20, 4);
    // The third stave lies two stave distances below the first, 260 pixels, and 260 * 16 / 20 is
    // 208.
    EXPECT_NEAR(Mscript_GetSystem(0, 1)->top - s->top, 208, 2);
}

// Turning a page would push one of its edges to negative places, so an offset moves everything
// back. Which offset is used depends on the sign of the slope, so both signs are run.
TEST_F(ScoreDescriptionTest, ATurnedPageKeepsItsTurnAndEveryPointInside) {
    for (const int32_t slope : {-30, 30}) {
        LoadStaves({0, 0});
        Scale_SetSlope(slope);
        Build();
        const ScorePage& page = Mscript_Description().pages[0];
        EXPECT_EQ(page.skewangle, slope);
        // One offset is nonzero at a time. A slope of 30 gives a row offset of 30 times the
        // original width and no column offset; -30 gives a column offset of 30 times the original
        // height and no row offset. Neither is ever negative.
        EXPECT_EQ(page.rowoffset, slope > 0 ? slope * page.origwidth : 0);
        EXPECT_EQ(page.coloffset, slope > 0 ? 0 : -slope * page.origheight);
        // The page's size is the place of the original bottom right corner after the turn, so the
        // size and Mscript_PagePoint must keep using the same offsets.
        const ScorePoint corner = Mscript_PagePoint(page.origheight, page.origwidth);
        EXPECT_EQ(page.height, corner.row);
        EXPECT_EQ(page.width, corner.column);
        const ScoreSystem* s = Mscript_GetSystem(0, 0);
        EXPECT_GT(s->width, 0);
        EXPECT_GT(s->height, 0);
        // The loop loads a fresh picture for the other slope, so the page of this pass has to be
        // released first.
        EngineFreeAll(true);
    }
}

TEST_F(ScoreDescriptionTest, ARunOfJoinedStavesKeepsTheFlagOnItsLastOnly) {
    // A four-stave system alone in its vote, and a five-stave one that does not vote.
    LoadStaves({0, 0, 0, 0, 1, 1, 1, 1, 1});
    // The flags run through all nine staves without a gap between systems. In the first system
    // staves 0 to 2 form one run and only stave 2 keeps its flag. In the second the only flag is
    // on the fifth stave, which has no stave after it in its system, so it is cleared.
    SetJoins({1, 1, 1, 0, 0, 0, 0, 0, 1});
    Build();
    EXPECT_EQ(Joins(0), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(Joins(1), (std::vector<int>{0, 0, 0, 0, 0})) << "never on a system's last stave";
}

TEST_F(ScoreDescriptionTest, SystemsOfOneSizeVoteOnTheirJoins) {
    LoadStaves({0, 0, 0, 1, 1, 1, 2, 2});
    // Position 0 joined in one of the two three-stave systems: not more than half, cleared in both.
    // Position 1 joined in both: kept. The two-stave system does not vote and is left alone.
    SetJoins({1, 1, 0, 0, 1, 0, 1, 0});
    // The first system's flags 1, 1, 0 end as 0, 1, 0 by either rule: the vote clears position 0
    // with one of two, and the run of two keeps only its last flag.
    Build();
    EXPECT_EQ(Joins(0), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Joins(1), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Joins(2), (std::vector<int>{1, 0}));
}

// Rows down to the middle of the stave are measured from the top line and lower ones from the
// bottom line, which is fixed at 64. A bottom line drawn a pixel off therefore still gives exactly
// 64.
TEST_F(ScoreDescriptionTest, StaveRowsCountFromTheNearerOuterLine) {
    LoadStaves({0});
    Build();
    const int x = 300;
    const int t = Findstav_TopLineY(0, x);
    const int b = Findstav_BottomLineY(0, x);
    // The numbers below rest on a 20-pixel space, where a pixel is 0.8 unit: 20 pixels above the
    // top line is -16, 30 below the bottom line is 64 + 24 = 88, and 5 below the top line is 4.
    const int p = Scale_StavePercent(0, 100);
    ASSERT_EQ(p, 20);
    EXPECT_EQ(Mscript_StaveRow(t, 0, x), 0);
    EXPECT_EQ(Mscript_StaveRow(b, 0, x), 64);
    EXPECT_EQ(Mscript_StaveRow(t - 20, 0, x), -16);
    EXPECT_EQ(Mscript_StaveRow(b + 30, 0, x), 88);
    EXPECT_EQ(Mscript_StaveRow(t + 5, 0, x), 4);
    EXPECT_EQ(Mscript_StaveCol(0, Findstav_Left(0) - 50), 0) << "clamped at the stave's start";
    // The raw point keeps places left of the stave: -50 pixels times 0.8 is -40, where
    // Mscript_StaveCol gives 0.
    EXPECT_EQ(Mscript_StavePointRaw(0, t, Findstav_Left(0) - 50).column, -40) << "not clamped";
}

TEST_F(ScoreDescriptionTest, SlursAreMeasuredAgainstTheirSystem) {
    // Only the page's spacing is set to 16 pixels; the staves are still drawn with 20-pixel
    // spaces. Columns follow the page, so 30 pixels stay 30 units, while rows follow the stave: -5
    // becomes -4, and 8 becomes 6.4 and then the even 6.
    LoadStaves({0, 0}, 16384);  // one unit a pixel along the stave
    Build();
    const int left = Findstav_Left(1);
    const int t = Findstav_TopLineY(1, left + 100);
    // 10 units apart in row (-4 and 6) and 30 in column; radius 0 becomes -20.
    Mscript_AddSlur(1, t - 5, left + 100, t + 8, left + 130, 0);
    // 8 units long: no slur.
    Mscript_AddSlur(1, t, left + 200, t, left + 208, 50);
    ASSERT_EQ(Mscript_NumSlurs(0, 0), 1);
    const ScoreSlur slur = Mscript_GetSlur(0, 0, 0);
    // The least depth matches half of the row and column distances added together: (10 + 30) / 2 =
    // 20. A radius of 0 takes the negative side.
    EXPECT_EQ(slur.radius, -20);
    EXPECT_EQ(slur.rightpt.column - slur.leftpt.column, 30);
    EXPECT_EQ(slur.rightpt.row - slur.leftpt.row, 10);
    // The slur was added on the second stave, but its rows are kept from the first stave's top
    // line. The distance between the two top lines, converted with the page's spacing, is what has
    // to be added.
    const int staveOffset = Findstav_TopLineY(1, left) - Findstav_TopLineY(0, Findstav_Left(0));
    EXPECT_EQ(slur.leftpt.row, -4 + Mscript_ToUnits(staveOffset)) << "rows from the system's top line";
    EXPECT_EQ(slur.x1, left + 130);
    EXPECT_EQ(slur.attachIndex0, -1);
    const int left0 = Findstav_Left(0);
    Mscript_AddSlur(0, t, left0, t, left0 + 100, 80);
    // Half the span of 100 is 50, so a radius of 80 is left as it is. The flat slurs added below
    // it are raised to -50.
    EXPECT_EQ(Mscript_GetSlur(0, 0, 1).radius, 80) << "deeper than half its span already";
    // Twenty-one slurs: the array grows past its first block.
    for (int i = 0; i < 19; ++i) {
        Mscript_AddSlur(0, t, left0, t, left0 + 100, 0);
    }
    // One slur from the second stave, one of radius 80 and the nineteen of the loop. All of them
    // share the system's list, so the last valid index is 20 and 21 must stop.
    EXPECT_EQ(Mscript_NumSlurs(0, 0), 21);
    EXPECT_EQ(Mscript_GetSlur(0, 0, 20).radius, -50);
    EXPECT_ENGINE_STOP(Mscript_GetSlur(0, 0, 21), kEngineTagBadIndex);
}

// Makes a chord with a single note at stave position p. Mscript_InitChord has to run first, since
// only a few fields are set afterwards. The box is 20 pixels wide, so the chord's middle column is
// left + 10, which the flag checks rely on.
ScoreChord Note(int32_t p, int32_t left, int32_t top, int32_t beam) {
    ScoreChord c;
    Mscript_InitChord(c);
    c.notes[0].p = p;
    c.boxLeft = left, c.boxRight = left + 20, c.boxTop = top, c.boxBottom = top + 60;
    c.beam.id = beam;
    return c;
}

// Makes a bar line as a finder would hand it over: line places in pixels from the stave's left end
// and a row of -1. Adding it to a bar converts the places to units and fills in the row.
ScoreBarline Barline(BarlineType type, int x, bool invented = false) {
    ScoreBarline b{};
    b.type = static_cast<uint8_t>(type);
    b.origcentre = {-1, x};
    b.leftlinex = x - kLeft;
    b.rightlinex = x - kLeft + 3;
    b.invented = invented ? 1 : 0;
    return b;
}

ScoreKeySig KeySig(int x) {
    ScoreKeySig k{};
    k.key = -2;
    k.y = 100;
    k.x = x;
    k.objtype = 511;
    k.objindex = 0;
    return k;
}

TEST_F(ScoreDescriptionTest, ABarTakesItsElementsInOrderAndSettlesThem) {
    LoadStaves({0});
    Build();
    // The adders name no bar: whatever they add goes into the stave's newest one. So a bar is
    // opened first, then filled, and Mscript_FinishBar comes last because it orders and settles
    // what is there.
    Mscript_NewBar(0, 0);
    ScoreClef clef{};
    clef.shape = static_cast<int8_t>(ClefShape::Treble);
    clef.y = 100, clef.x = 60;
    clef.pitchposn = 2;
    Mscript_AddClef(0, 0, clef);
    // The columns 200, 150, 300 are out of order on purpose, and the time signature at 100 is
    // added after the chords, so the order checked below can only come from sorting.
    ScoreChord chords[3] = {Note(0, 200, 60, 4), Note(2, 150, 60, 4), Note(0, 300, 60, 9)};
    // A three-note chord given top last: its notes are sorted top to bottom.
    chords[2].nnotes = 3;
    chords[2].notes[1] = chords[2].notes[0];
    chords[2].notes[2] = chords[2].notes[0];
    chords[2].notes[0].p = 3, chords[2].notes[1].p = -1, chords[2].notes[2].p = 1;
    // The offset is set on the note at position 3, which is first now and last after sorting.
    // Finding it there as -20 * 0.8 = -16 shows that a note moves with all its fields.
    chords[2].notes[0].accid_dc = -20;
    Mscript_AddChords(0, 0, chords, 3);
    ScoreTimeSig time{};
    time.top = 3, time.bottom = 4, time.y = 100, time.x = 100;
    Mscript_AddTimeSig(0, 0, time);
    Mscript_AddBarline(0, 0, Barline(BarlineType::Single, 400), 398, 402);
    Mscript_FinishBar(0, 0);

    int32_t n = -1;
    const ScoreChord* got = Mscript_GetBarChords(0, 0, 0, 0, &n);
    ASSERT_EQ(n, 3);
    // By column: the chord at 150, then 200, then 300; beams 4 and 9 become 0 and 1.
    EXPECT_EQ(got[0].notes[0].p, 2);
    // Beam numbers are renewed from 0 within the bar, in column order. The left and right counts
    // are the other chords of the same beam on each side: the chord at 150 has none to its left
    // and one to its right.
    EXPECT_EQ(got[0].beam.id, 0);
    EXPECT_EQ(got[0].beam.nofleft, 0);
    EXPECT_EQ(got[0].beam.nofright, 1);
    EXPECT_EQ(got[1].beam.id, 0);
    EXPECT_EQ(got[1].beam.nofleft, 1);
    EXPECT_EQ(got[1].beam.nofright, 0);
    EXPECT_EQ(got[2].beam.id, 1);
    EXPECT_EQ(got[2].beam.nofleft, 0);
    EXPECT_EQ(got[2].beam.nofright, 0);
    EXPECT_EQ(got[2].notes[0].p, -1);
    EXPECT_EQ(got[2].notes[1].p, 1);
    EXPECT_EQ(got[2].notes[2].p, 3);
    EXPECT_EQ(got[2].notes[2].accid_dc, -16) << "pixels to units";
    EXPECT_EQ(got[2].headend, 3) << "an up stem's head end is its lowest note";
    // The flag sits at the middle of the chord's box, column 300 + 20 / 2 = 310.
    EXPECT_EQ(got[2].flagposn.column, Mscript_StaveCol(0, 310));
    EXPECT_EQ(got[2].flagposn.row, Mscript_StaveRow(60, 0, 310)) << "the box's top for an up stem";

    const ScoreBar* bar = Mscript_GetBar(0, 0, 0, 0);
    // One clef, one time signature, three chords and one bar line share a single list ordered by
    // column, so the chords take places 2 to 4.
    ASSERT_EQ(bar->nelements, 6);
    EXPECT_EQ(bar->elements[0].kind, kElementClef);
    EXPECT_EQ(bar->elements[1].kind, kElementTimeSig);
    EXPECT_EQ(bar->elements[5].kind, kElementBarline);
    int32_t found = -1;
    const ScoreTimeSig t = Mscript_GetBarTimeSig(0, 0, 0, 0, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(t.top, 3);
    EXPECT_EQ(t.centre.column, Mscript_StaveCol(0, 100));
    const ScoreBarline line = Mscript_GetBarBarline(0, 0, 0, 0, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(line.pixelleft, 398);
    EXPECT_EQ(line.pixelright, 402);
    EXPECT_EQ(line.leftlinex, Mscript_ToUnits(400 - kLeft));
    // The row was handed over as -1 and has become the middle of the stave at the bar line's
    // column.
    EXPECT_EQ(line.origcentre.row, Findstav_MidY(0, 400));
    const ScoreClef* clefs = Mscript_GetBarClefs(0, 0, 0, 0, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(clefs[0].pitchposn, 2);
    EXPECT_EQ(clefs[0].centre.row, Mscript_StaveRow(100, 0, 60));
}

TEST_F(ScoreDescriptionTest, AKeySignatureAmongNotesAfterASingleBarLineIsDropped) {
    struct Case {
        BarlineType before;
        bool clef;
        bool chord;
        int kept;
    };
    // A key signature is dropped only when three things meet: the bar before ends in a single
    // line, the bar has a chord, and it has no clef. The first case has all three, and each other
    // case changes just one of them.
    const Case kCases[] = {
        {BarlineType::Single, false, true, 0},
        {BarlineType::Double, false, true, 1},
        {BarlineType::Single, true, true, 1},
        {BarlineType::Single, false, false, 1},
    };
    for (const Case& c : kCases) {
        LoadStaves({0});
        Build();
        Mscript_NewBar(0, 0);
        Mscript_AddKeySig(0, 0, KeySig(80));
        Mscript_AddBarline(0, 0, Barline(c.before, 200), 199, 201);
        Mscript_FinishBar(0, 0);
        Mscript_NewBar(0, 0);
        Mscript_AddKeySig(0, 0, KeySig(250));
        // Two signatures are added so that the count tells a full drop from a partial one: 0 or 2
        // is expected, never 1.
        Mscript_AddKeySig(0, 0, KeySig(260));
        if (c.clef) {
            Mscript_AddClef(0, 0, ScoreClef{});
        }
        if (c.chord) {
            const ScoreChord chord = Note(0, 300, 60, 0);
            Mscript_AddChords(0, 0, &chord, 1);
        }
        Mscript_AddBarline(0, 0, Barline(BarlineType::Single, 400), 399, 401);
        Mscript_FinishBar(0, 0);
        int32_t n = -1;
        Mscript_GetBarKeySigs(0, 0, 0, 1, &n);
        EXPECT_EQ(n, c.kept * 2) << "bar line before " << int(c.before) << " clef " << c.clef;
        Mscript_GetBarKeySigs(0, 0, 0, 0, &n);
        EXPECT_EQ(n, 1) << "the first bar keeps its signature";
        EngineFreeAll(true);
    }
}

TEST_F(ScoreDescriptionTest, BarAccessorsCapTheirResultsAndSkipInventedBarLines) {
    LoadStaves({0});
    Build();
    Mscript_NewBar(0, 0);
    std::vector<ScoreChord> chords;
    // The chords run from column 50 to 497 in rising order and Mscript_FinishBar is not called, so
    // bar order is simply the order of adding, and the beam numbers are still those given here.
    for (int i = 0; i < 150; ++i) {
        chords.push_back(Note(0, 50 + 3 * i, 60, i));
    }
    Mscript_AddChords(0, 0, chords.data(), 150);
    for (int i = 0; i < 25; ++i) {
        ScoreClef clef{};
        clef.x = 50 + i;
        clef.y = 100;
        clef.pitchposn = i;
        Mscript_AddClef(0, 0, clef);
    }
    Mscript_AddBarline(0, 0, Barline(BarlineType::Single, 600, true), -999, -999);
    int32_t n = -1;
    const ScoreChord* got = Mscript_GetBarChords(0, 0, 0, 0, &n);
    // Only the result is capped: the bar holds all 150 chords, but the accessor returns 100 and
    // reports that count. Clefs are capped in the same way at 20 of 25.
    EXPECT_EQ(n, 100);
    EXPECT_EQ(got[99].beam.id, 99) << "the first hundred in bar order";
    const ScoreClef* clefs = Mscript_GetBarClefs(0, 0, 0, 0, &n);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(clefs[19].pitchposn, 19);
    int32_t found = -1;
    Mscript_GetBarBarline(0, 0, 0, 0, &found);
    EXPECT_EQ(found, 0) << "an invented bar line was not on the page";
    Mscript_GetBarTimeSig(0, 0, 0, 0, &found);
    EXPECT_EQ(found, 0);

    Mscript_NewBar(0, 0);
    Mscript_GetBarBarline(0, 0, 0, 1, &found);
    EXPECT_EQ(found, 0) << "an empty bar";
    EXPECT_EQ(Mscript_NumBars(0, 0, 0), 2);
    // With two bars the index 2 is one past the end. The next two calls fail on the stave and on
    // the page instead, so each level of the address is checked.
    EXPECT_ENGINE_STOP(Mscript_GetBar(0, 0, 0, 2), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Mscript_GetBarChords(0, 0, 1, 0, &n), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Mscript_GetBarClefs(1, 0, 0, 0, &n), kEngineTagBadIndex);
}

TEST_F(ScoreDescriptionTest, ABarMustFollowABarLine) {
    LoadStaves({0});
    Build();
    Mscript_NewBar(0, 0);
    const ScoreChord chord = Note(0, 100, 60, 0);
    Mscript_AddChords(0, 0, &chord, 1);
    Mscript_FinishBar(0, 0);
    Mscript_NewBar(0, 0);
    // The first bar was finished without a bar line at its end, which is allowed while it is the
    // last one. Finishing a second bar after it stops the engine.
    EXPECT_ENGINE_STOP(Mscript_FinishBar(0, 0), kEngineTagFatal);
    EXPECT_ENGINE_STOP(Mscript_NewBar(0, 1), kEngineTagBadIndex);
    ScoreStave& stave = Mscript_Description().pages[0].systems[0].staves[0];
    // The second bar was opened before the stop and still counts, while the call for a stave that
    // does not exist has added nothing.
    EXPECT_EQ(stave.nbars, 2);
}

TEST_F(ScoreDescriptionTest, LyricsTextsAndMarks) {
    LoadStaves({0, 0});
    Build();
    const int left = Findstav_Left(1);
    const int b = Findstav_BottomLineY(1, left + 200);
    EXPECT_EQ(Mscript_AddLyricLine(1, {b + 40, left + 100}, {b + 40, left + 300}, 20480, 4), 1);
    const int32_t box[4] = {1, 2, 3, 4};
    // A text has room for 31 characters. Thirty letters and a hyphen just fit, thirty-one leave no
    // room for the hyphen, and forty are cut to 31.
    const std::string thirty(30, 'a'), thirtyOne(31, 'b');
    Mscript_AddLyricElement(1, 0, false, left + 100, left + 140, thirty.c_str(), true, left + 120, box);
    Mscript_AddLyricElement(1, 0, false, left + 160, left + 200, thirtyOne.c_str(), true, left + 180, box);
    Mscript_AddLyricElement(1, 0, true, left + 200, left + 260, std::string(40, 'c').c_str(), false,
                            left + 230, box);
    ASSERT_EQ(Mscript_NumLyricLines(0, 0, 1), 1);
    ASSERT_EQ(Mscript_NumLyricElements(0, 0, 1, 0), 3);
    const ScoreLyricLine line = Mscript_GetLyricLine(0, 0, 1, 0);
    // The line's row is taken at the middle of its two ends, (100 + 300) / 2 = 200 columns from
    // the stave's left, so b was measured at that column too.
    EXPECT_EQ(line.abot, Mscript_StaveRow(b + 40, 1, left + 200));
    EXPECT_EQ(line.height, 16);
    EXPECT_EQ(Mscript_GetLyricElement(0, 0, 1, 0, 0).text, thirty + "-");
    EXPECT_EQ(Mscript_GetLyricElement(0, 0, 1, 0, 1).text, thirtyOne) << "no room for the hyphen";
    EXPECT_EQ(Mscript_GetLyricElement(0, 0, 1, 0, 2).text, std::string(31, 'c'));
    EXPECT_EQ(Mscript_GetLyricElement(0, 0, 1, 0, 0).midc, Mscript_ToUnits(120));
    EXPECT_EQ(Mscript_GetLyricElement(0, 0, 1, 0, 1).box[3], 4);
    EXPECT_ENGINE_STOP(Mscript_GetLyricElement(0, 0, 1, 0, 3), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Mscript_AddLyricElement(1, 1, false, 0, 0, "x", false, 0, box), kEngineTagBadIndex);

    const int left0 = Findstav_Left(0);
    // The height of 40960 is two 20-pixel spaces and becomes 32 units. The 120 letters are more
    // than a text holds and are cut to 100.
    Mscript_AddText(0, 40, left0 + 100, 60, left0 + 400, 40960, 7, 2, std::string(120, 'T').c_str());
    ASSERT_EQ(Mscript_NumTexts(0, 0, 0), 1);
    const ScoreText text = Mscript_GetText(0, 0, 0, 0);
    EXPECT_EQ(text.c0, Mscript_ToUnits(100));
    EXPECT_EQ(text.c1, text.c0) << "the right end is kept in pixels only";
    EXPECT_EQ(text.x1, left0 + 400);
    EXPECT_EQ(text.height, 32);
    EXPECT_EQ(text.style, 7);
    EXPECT_EQ(std::string(text.text).size(), 100u);

    Mscript_AddDynamic(0, static_cast<uint8_t>(DynamicType::Dyn_mf), left0 + 100, 200, left0 + 140, 220);
    Mscript_AddFlowControl(0, static_cast<uint8_t>(FlowControlType::Segno), left0 + 10, 20, left0 + 30, 40);
    Mscript_AddFloatingSymbol(0, static_cast<uint8_t>(FloatingSymbolType::OrnamentTrill), left0, 30,
                              left0 + 20, 50);
    ASSERT_EQ(Mscript_NumDynamics(0, 0, 0), 1);
    const ScoreDynamic dyn = Mscript_GetDynamic(0, 0, 0, 0);
    EXPECT_EQ(dyn.type, static_cast<uint8_t>(DynamicType::Dyn_mf));
    // Marks are kept by their middle as well as their ends: column (100 + 140) / 2 = 120 and row
    // (200 + 220) / 2 = 210.
    EXPECT_EQ(dyn.c, Mscript_ToUnits(120));
    EXPECT_EQ(dyn.c0, Mscript_ToUnits(100));
    EXPECT_EQ(dyn.c1, Mscript_ToUnits(140));
    EXPECT_EQ(dyn.r, Mscript_StaveRow(210, 0, left0 + 120));
    // A new mark is attached to nothing yet, and -1 says so; 0 would be a valid index.
    EXPECT_EQ(dyn.ref0.type, -1);
    EXPECT_EQ(dyn.bottom, 220);
    EXPECT_EQ(Mscript_GetFlowControl(0, 0, 0, 0).c1, Mscript_ToUnits(30));
    EXPECT_EQ(Mscript_GetFloatingSymbol(0, 0, 0, 0).c, Mscript_ToUnits(10));
    EXPECT_EQ(Mscript_GetFloatingSymbol(0, 0, 0, 0).ref.index, -1);
    EXPECT_EQ(Mscript_NumFloatingSymbols(0, 0, 1), 0);
    EXPECT_ENGINE_STOP(Mscript_GetDynamic(0, 0, 0, 1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Mscript_GetText(0, 0, 2, 0), kEngineTagBadIndex);
}

TEST_F(ScoreDescriptionTest, ObjectBoxesAndCosts) {
    LoadStaves({0});
    Build();
    const int32_t sharp = Fixsym_Add(100, 80, 110, 110, kFixtypeSharp, 300, 95);
    const int32_t flat = Fixsym_Add(120, 70, 128, 100, kFixtypeFlat, 500, 90);
    const int32_t clef = Fixsym_Add(45, 50, 70, 150, kFixtypeTrebleClef, 200, 100);

    EXPECT_TRUE(Mscript_IsFixedSizeType(kFixtypeSharp));
    EXPECT_TRUE(Mscript_IsFixedSizeType(1500));
    EXPECT_FALSE(Mscript_IsFixedSizeType(kObjectHead));
    EXPECT_FALSE(Mscript_IsFixedSizeType(508));
    const EngineBox box = Mscript_ObjectBox(kFixtypeTrebleClef, clef);
    EXPECT_EQ(box.left, 45);
    EXPECT_EQ(box.bottom, 150);
    EXPECT_EQ(Mscript_ObjectCost(kFixtypeTrebleClef, clef), 200);
    // A type without a box gives the empty box and a cost of 0 rather than a stop, so callers must
    // test for kEmptyBoxValue before using the edges.
    const EngineBox none = Mscript_ObjectBox(4, 0);
    EXPECT_EQ(none.left, kEmptyBoxValue);
    EXPECT_EQ(none.top, kEmptyBoxValue);
    EXPECT_EQ(none.right, kEmptyBoxValue);
    EXPECT_EQ(none.bottom, kEmptyBoxValue);
    EXPECT_EQ(Mscript_ObjectCost(4, 0), 0);

    const ObjectRef two[2] = {{kFixtypeSharp, sharp}, {kFixtypeFlat, flat}};
    // The union takes the outermost edge on each side: left and bottom come from the sharp, top
    // and right from the flat. The average cost is (300 + 500) / 2 = 400.
    const EngineBox both = Mscript_UnionBox(two, 2);
    EXPECT_EQ(both.left, 100);
    EXPECT_EQ(both.top, 70);
    EXPECT_EQ(both.right, 128);
    EXPECT_EQ(both.bottom, 110);
    EXPECT_EQ(Mscript_AverageCost(two, 2), 400);
    const ObjectRef three[3] = {two[0], two[1], two[0]};
    EXPECT_ENGINE_STOP(Mscript_UnionBox(three, 3), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Mscript_AverageCost(two, 0), kEngineTagBadArgument);
    // Three accidentals stop the engine, but three references led by a clef return the empty
    // result. The test for an accidental therefore comes before the limit on their number.
    const ObjectRef notAccidental[3] = {{kFixtypeTrebleClef, clef}, two[0], two[1]};
    EXPECT_EQ(Mscript_UnionBox(notAccidental, 3).left, kEmptyBoxValue);
    EXPECT_EQ(Mscript_AverageCost(notAccidental, 3), 0);
    const ObjectRef missing[1] = {kNoObject};
    EXPECT_EQ(Mscript_AverageCost(missing, 1), 0) << "a reference to nothing names no accidental";
}

TEST_F(ScoreDescriptionTest, FreeingThePageEmptiesTheDescription) {
    LoadStaves({0, 0});
    Build();
    // Bars, a chord and a text are added first so that freeing has nested lists to deal with, not
    // just an empty page.
    Mscript_NewBar(0, 1);
    const ScoreChord chord = Note(0, 100, 60, 0);
    Mscript_AddChords(0, 1, &chord, 1);
    Mscript_AddText(1, 40, 100, 60, 200, 20480, 5, 0, "text");
    EngineFreeAll(false);
    const ScoreDescription& d = Mscript_Description();
    // The description itself remains readable after the page is freed, but it is zeroed. With no
    // pages left, even page 0 is a bad index.
    EXPECT_EQ(d.npages, 0);
    EXPECT_EQ(d.pages, nullptr);
    EXPECT_EQ(d.miditempo, 0);
    EXPECT_ENGINE_STOP(Mscript_NumSystems(0), kEngineTagBadIndex);
}

}  // namespace
