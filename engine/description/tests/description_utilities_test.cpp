// The chord tests and note values, the order of a bar's elements, beam renumbering, the deskew of points
// and the records' initial values and release. These work on records alone, with no page loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/description/score_description.h"
#include "engine/heap_arena.h"
#include "engine/tests/engine_test_support.h"

namespace {

// Checks the score description's record functions on small hand-built records, comparing each
// result with values worked out beforehand. Three helpers supply the input: one builds a chord
// from a list of head shapes, one packs a fraction into the form the duration function returns,
// and one makes a bar element that reports a chosen column. The chord and bar tests change only
// the fields they need on top of those records. Only the release test takes memory from the engine
// heap, so it alone starts and resets that heap.
ScoreChord Chord(std::vector<NoteShape> shapes) {
    ScoreChord c;
    Mscript_InitChord(c);
    c.nnotes = static_cast<int32_t>(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        c.notes[i].shape = static_cast<uint8_t>(shapes[i]);
    }
    return c;
}

// The numerator sits in the low 16 bits and the denominator in the high 16, so 3/32 is 0x00200003.
// Fractions are compared as whole packed values, so an unreduced result must match exactly: 14/4
// and 7/2 are different here.
Fraction Packed(int num, int den) {
    return static_cast<Fraction>((static_cast<uint32_t>(den) << 16) | static_cast<uint32_t>(num));
}

// Each case sets only the fields that decide a duration. A lone chord (nofnodes 1) is shortened by
// its flags, a chord in a beam group by its beams, and dots are applied last.
TEST(DescriptionChordDuration, NoteValuesFromShapeFlagsBeamsAndDots) {
    struct Case {
        const char* name;
        std::vector<NoteShape> shapes;
        int nflags, nofnodes, nofleft, nofright, dots, mmrest;
        Fraction expected;
    };
    // A solid head with two flags is 1/4 halved twice, 1/16, and one dot makes it 3/32. In a beam
    // group the larger of the left and right beam counts decides: 1 and 2 give 1/4 halved twice,
    // 1/16, not three times. A breve with two dots is 2 times 7/4, kept as 14/4.
    const Case kCases[] = {
        {"flagged dotted crotchet head", {NoteShape::Solid}, 2, 1, 0, 0, 1, 0, Packed(3, 32)},
        {"beamed solid head", {NoteShape::Solid}, 0, 3, 1, 2, 0, 0, Packed(1, 16)},
        {"beamed minim head counts as a crotchet", {NoteShape::Minim}, 0, 3, 1, 2, 0, 0, Packed(1, 16)},
        {"flags ignored in a beam group", {NoteShape::Solid}, 3, 2, 0, 0, 0, 0, Packed(1, 4)},
        {"flags ignored on a minim", {NoteShape::Minim}, 2, 1, 0, 0, 0, 0, Packed(1, 2)},
        {"grace beside a real note", {NoteShape::Grace, NoteShape::Solid}, 0, 1, 0, 0, 0, 0, Packed(1, 4)},
        {"grace only", {NoteShape::Grace, NoteShape::Grace}, 0, 1, 0, 0, 0, 0, Packed(0, 1)},
        {"multi-bar rest", {NoteShape::MultiBarRest}, 0, 1, 0, 0, 0, 4, Packed(4, 1)},
        {"double-dotted breve", {NoteShape::Breve}, 0, 1, 0, 0, 2, 0, Packed(14, 4)},
        {"triple-dotted quaver rest", {NoteShape::QuaverRest}, 0, 1, 0, 0, 3, 0, Packed(15, 64)},
        {"four dots leave the value", {NoteShape::SBreveRest}, 0, 1, 0, 0, 4, 0, Packed(1, 1)},
    };
    for (const Case& c : kCases) {
        ScoreChord chord = Chord(c.shapes);
        chord.nflags = c.nflags;
        chord.beam.nofnodes = c.nofnodes;
        chord.beam.nofleft = c.nofleft;
        chord.beam.nofright = c.nofright;
        chord.naugdots = c.dots;
        chord.nofmmrestbars = c.mmrest;
        const Fraction f = Chord_Duration(chord);
        EXPECT_EQ(f, c.expected) << c.name << ": got " << (f & 0xFFFF) << "/" << ((f >> 16) & 0xFFFF);
    }
    // An invisible rest has no note value, so asking for one stops the engine instead of returning
    // zero, which is the answer for a chord of grace notes only.
    EXPECT_ENGINE_STOP(Chord_Duration(Chord({NoteShape::InvisibleRest})), kEngineTagBadArgument);
}

// A chord counts as grace only if no real note is in it, so a chord with no notes passes and one
// minim beside a grace note fails.
TEST(DescriptionChordTests, RestGraceHeadEndAndHeadColumn) {
    EXPECT_TRUE(Chord_IsRest(Chord({NoteShape::BreveRest})));
    EXPECT_TRUE(Chord_IsRest(Chord({NoteShape::MultiBarRest})));
    EXPECT_FALSE(Chord_IsRest(Chord({NoteShape::InvisibleRest})));
    EXPECT_FALSE(Chord_IsRest(Chord({NoteShape::Grace})));
    EXPECT_TRUE(Chord_IsGrace(Chord({})));
    EXPECT_FALSE(Chord_IsGrace(Chord({NoteShape::Grace, NoteShape::Minim})));

    // The heads are deliberately out of order, so the head end has to be found by comparing p,
    // which grows downwards: the largest for an up stem, the smallest for a down stem.
    ScoreChord c = Chord({NoteShape::Solid, NoteShape::Solid, NoteShape::Solid});
    c.notes[0].p = -2, c.notes[1].p = 3, c.notes[2].p = 1;
    c.stemup = 1;
    EXPECT_EQ(Chord_HeadEnd(c), 3) << "an up stem ends at its lowest head";
    c.stemup = 0;
    EXPECT_EQ(Chord_HeadEnd(c), -2);
    c.nnotes = 1;
    EXPECT_EQ(Chord_HeadEnd(c), -2);

    // The head centre lies 10 units from the stem, left of an up stem and right of a down stem. A
    // virtual stem gets no shift, so the column is the flag point's own.
    c.flagposn.column = 100;
    c.stemup = 1;
    EXPECT_EQ(Chord_HeadColumn(c), 90);
    c.stemup = 0;
    EXPECT_EQ(Chord_HeadColumn(c), 110);
    c.virtualstem = 1;
    EXPECT_EQ(Chord_HeadColumn(c), 100);

    // The count goes back to 3 first, because only the counted notes take part in the sort.
    c.nnotes = 3;
    Chord_SortNotes(c);
    EXPECT_EQ(c.notes[0].p, -2);
    EXPECT_EQ(c.notes[1].p, 1);
    EXPECT_EQ(c.notes[2].p, 3);
}

// Sets the one field from which the column of this kind is read, so that Mscript_ElementColumn
// gives back the column passed in.
ScoreElement Element(ElementKind kind, int32_t column) {
    ScoreElement e{};
    e.kind = kind;
    switch (kind) {
        case kElementChord:
            Mscript_InitChord(e.chord);
            e.chord.flagposn.column = column + 10;  // stem up: the head lies 10 units left of it
            break;
        case kElementClef:
            e.clef.centre.column = column;
            break;
        case kElementKeySig:
            e.keysig.centre.column = column;
            break;
        case kElementTimeSig:
            e.timesig.centre.column = column;
            break;
        case kElementBarline:
            e.barline.leftlinex = column;
            break;
    }
    return e;
}

// The bar line has the smallest column, 5, yet must come last; sorting by column alone would put
// it first.
TEST(DescriptionBarOrder, BarLinesLastTheRestByColumn) {
    ScoreElement elements[] = {Element(kElementClef, 10), Element(kElementChord, 30),
                               Element(kElementBarline, 5), Element(kElementKeySig, 20),
                               Element(kElementTimeSig, 25)};
    ScoreBar bar{5, 5, elements};
    Mscript_SortElements(bar);
    const ElementKind expected[] = {kElementClef, kElementKeySig, kElementTimeSig, kElementChord,
                                    kElementBarline};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(elements[i].kind, expected[i]) << "place " << i;
    }
    EXPECT_EQ(Mscript_ElementColumn(elements[3]), 30);

    ScoreElement bad{};
    bad.kind = 5;
    EXPECT_ENGINE_STOP(Mscript_ElementColumn(bad), kEngineTagBadArgument);
}

// Ids 7, 7, 3, 9, 3 become 0, 0, 1, 2, 1, and the return value is the number of distinct beams.
TEST(DescriptionBarOrder, BeamsRenumberedInOrderOfFirstAppearance) {
    std::vector<ScoreElement> elements;
    for (int id : {7, 7, 3, 9, 3}) {
        elements.push_back(Element(kElementChord, 0));
        elements.back().chord.beam.id = id;
    }
    // A clef between the chords shows that other elements are passed over and use up no number.
    elements.insert(elements.begin() + 2, Element(kElementClef, 0));
    ScoreBar bar{static_cast<int32_t>(elements.size()), 0, elements.data()};
    EXPECT_EQ(Mscript_RenumberBeams(bar), 3);
    std::vector<int> ids;
    for (const ScoreElement& e : elements) {
        if (e.kind == kElementChord) {
            ids.push_back(e.chord.beam.id);
        }
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 0, 1, 2, 1}));
}

// Old ids start at 1000, clear of the new range 0 to 99, so an id left alone can't be mistaken for
// a renumbered one.
TEST(DescriptionBarOrder, OnlyAHundredIdsAreRenumbered) {
    std::vector<ScoreElement> elements;
    for (int id = 0; id < 102; ++id) {
        elements.push_back(Element(kElementChord, 0));
        elements.back().chord.beam.id = 1000 + id;
    }
    ScoreBar bar{static_cast<int32_t>(elements.size()), 0, elements.data()};
    EXPECT_EQ(Mscript_RenumberBeams(bar), 100);
    EXPECT_EQ(elements[99].chord.beam.id, 99);
    EXPECT_EQ(elements[100].chord.beam.id, 1100) << "ids beyond the list stay as they were";
}

TEST(DescriptionPoints, DeskewAndReskewAndStaveOffsets) {
    // A page turned by 1/64 radian: the offsets keep every point of a 640 x 480 image non-negative.
    const int32_t s = 16;
    // Slope and offsets are in 1/1024 units, so ro is 10240, or 10 rows: just the rise of the
    // slope over 640 columns.
    const int32_t ro = s * 640, co = 0;
    // Adding 512 before the shift rounds to the nearest pixel. The row gains (10240 - 5120 + 512)
    // >> 10 = 5 and the column (1600 + 512) >> 10 = 2, giving 105 and 322.
    const ScorePoint p = Mscript_DeskewPoint(100, 320, s, ro, co);
    EXPECT_EQ(p.row, 100 + ((ro - 320 * s + 512) >> 10));
    EXPECT_EQ(p.column, 320 + ((100 * s + co + 512) >> 10));
    const ScorePoint back = Mscript_ReskewPoint(p.row, p.column, s, ro, co);
    EXPECT_NEAR(back.row, 100, 1);
    EXPECT_NEAR(back.column, 320, 1);
    EXPECT_EQ(Mscript_ReskewPoint(0, 0, s, ro, co).row, 0) << "clamped at 0";
    // Without the row offset this point would land at row -31. Deskewing stops the engine on a
    // negative place, while reskewing clamps it to 0.
    EXPECT_ENGINE_STOP(Mscript_DeskewPoint(0, 2000, s, 0, 0), kEngineTagBadArgument);

    // Row 32 is offset 0 and each step is 8 rows, positive downwards, so offsets -4 and 4 are rows
    // 0 and 64.
    EXPECT_EQ(Mscript_RowToOffset(32), 0);
    EXPECT_EQ(Mscript_RowToOffset(40), 1);
    EXPECT_EQ(Mscript_RowToOffset(24), -1);
    EXPECT_EQ(Mscript_OffsetToRow(4), 64);
    EXPECT_EQ(Mscript_OffsetToRow(-4), 0);
}

TEST(DescriptionRecords, InitialValues) {
    ScoreChord c;
    // The filler makes any field the initialiser forgets show up as a wrong value, even one that
    // should be zero, such as the second note's shape.
    std::memset(&c, 0x5A, sizeof c);
    Mscript_InitChord(c);
    EXPECT_EQ(c.tupletNum, 1);
    EXPECT_EQ(c.tupletDen, 1);
    EXPECT_EQ(c.tupletID, -1);
    EXPECT_EQ(c.nnotes, 1);
    EXPECT_EQ(c.notes[0].shape, static_cast<uint8_t>(NoteShape::Solid));
    EXPECT_EQ(c.notes[0].normalside, 1);
    EXPECT_EQ(c.notes[1].shape, 0);
    EXPECT_EQ(c.beam.nofnodes, 1);
    EXPECT_EQ(c.stemup, 1);
    EXPECT_EQ(c.workIndex0, -1);
    EXPECT_EQ(c.naugdots, 0);

    ScoreStave stave;
    Mscript_InitStaveRecord(stave);
    EXPECT_EQ(stave.stavelink, -1);
    EXPECT_EQ(stave.size, 64);
    ScoreLyricLine line;
    Mscript_InitLyricLine(line);
    EXPECT_EQ(line.height, 60);
    EXPECT_EQ(line.style, 4);
    ScoreText text;
    Mscript_InitText(text);
    EXPECT_EQ(text.style, 5);
    ScoreSlur slur;
    Mscript_InitSlur(slur);
    EXPECT_EQ(slur.attachIndex0, -1);
    EXPECT_EQ(slur.attachIndex3, -1);
    EXPECT_EQ(slur.attachFlag, 0);
    ScoreDynamic dynamic;
    Mscript_InitDynamic(dynamic);
    EXPECT_EQ(dynamic.type, static_cast<uint8_t>(DynamicType::Dyn_f));
    EXPECT_EQ(dynamic.ref1.index, -1);
    ScoreFloatingSymbol floating;
    Mscript_InitFloatingSymbol(floating);
    EXPECT_EQ(floating.ref.type, -1);
}

// A syllable sorts by midc, an extender by the middle of c0 and c1. The extender's midc of 999 is
// a decoy: if it were used, the extender would end up last instead of between 10 and 50.
TEST(DescriptionRecords, SyllablesSortByMiddleOrExtenderSpan) {
    ScoreLyricElement e[3]{};
    e[0].midc = 50;
    e[1].extender = 1, e[1].c0 = 0, e[1].c1 = 40, e[1].midc = 999;  // key 20
    e[2].midc = 10;
    ScoreLyricLine line{};
    line.nelements = 3;
    line.elements = e;
    Mscript_SortSyllables(line);
    EXPECT_EQ(e[0].midc, 10);
    EXPECT_EQ(e[1].extender, 1);
    EXPECT_EQ(e[2].midc, 50);
}

TEST(DescriptionRecords, FreeingReleasesTheTreeAndClearsTheRecord) {
    ASSERT_TRUE(Heap_Init());
    ScoreDescription d;
    // Clearing sets working defaults, tempo 120 and velocity 64, whereas freeing at the end leaves
    // the tempo at 0.
    Mscript_ClearScore(d);
    EXPECT_EQ(d.miditempo, 120);
    EXPECT_EQ(d.midivelocity, 64);
    ASSERT_TRUE(Heap_AllocZeroOf(d.pages, sizeof(ScorePage)));
    d.npages = 1;
    ScorePage& page = d.pages[0];
    page.nsystems = 2;
    ASSERT_TRUE(Heap_AllocZeroOf(page.systems, 2 * sizeof(ScoreSystem)));
    for (int g = 0; g < 2; ++g) {
        page.systems[g].nstaves = 1;
        ASSERT_TRUE(Heap_AllocZeroOf(page.systems[g].staves, sizeof(ScoreStave)));
        // The differing tops tell the two systems apart once one has been deleted.
        page.systems[g].top = 100 * g;
        ScoreStave& stave = page.systems[g].staves[0];
        stave.nbars = stave.barcapacity = 1;
        ASSERT_TRUE(Heap_AllocZeroOf(stave.bars, sizeof(ScoreBar)));
        // Big enough to come from the general heap, so a leak shows under the sanitizers.
        stave.bars[0].elementcapacity = 8;
        ASSERT_TRUE(Heap_AllocZeroOf(stave.bars[0].elements, 8 * sizeof(ScoreElement)));
    }
    Mscript_DeleteSystem(d, 0, 0);
    ASSERT_EQ(d.pages[0].nsystems, 1);
    EXPECT_EQ(d.pages[0].systems[0].top, 100) << "the later system moves down";
    Mscript_DeleteSystem(d, 0, 0);
    EXPECT_EQ(d.pages[0].nsystems, 1) << "the only system of the only page stays";

    // The release has to reach every level built above: pages, systems, staves, bars and elements.
    // It also nulls the page pointer and count, which is what makes the second call harmless.
    Mscript_FreeScoreIfAny(d);
    EXPECT_EQ(d.pages, nullptr);
    EXPECT_EQ(d.npages, 0);
    EXPECT_EQ(d.miditempo, 0);
    Mscript_FreeScoreIfAny(d);  // nothing left: nothing happens
    Heap_Reset(true);
}

}  // namespace
