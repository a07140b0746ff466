// The chords of one bar built from objects put on a page by hand: beam groups and their beam counts, the
// tuplets found by beam runs and brackets, articulations counted once, grace chords, flags against beams,
// heads claimed by two stems, stemless chords, rests with their dots, and the attachments of accidentals
// and dots.
#include "engine/resolution/chord_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resolution/tests/bar_scene.h"

namespace {

using bar_scene::BarScene;
using bar_scene::Row;

// The chords are copied out of the engine's own array, because the next Barcalcs_AssembleChords
// writes its result to the same place. The copy stays good after a second call for another stave.
std::vector<ScoreChord> Assemble(int stave = 0) {
    const int32_t n = Barcalcs_AssembleChords(stave, bar_scene::WholeBar(stave));
    return std::vector<ScoreChord>(Barcalcs_Chords(), Barcalcs_Chords() + n);
}

// One line a chord, streamed into the expectations so that a failure shows the whole bar. The
// group reads id/size and the beams read left,right: the middle quaver of three under one beam
// prints "group 0/3 beams 1,1".
std::string Describe(const std::vector<ScoreChord>& chords) {
    std::string out;
    for (const ScoreChord& c : chords) {
        out += "chord stem " + std::to_string(Barcalcs_ChordStem(c)) + " notes " + std::to_string(c.nnotes) +
               " group " + std::to_string(c.beam.id) + "/" + std::to_string(c.beam.nofnodes) + " beams " +
               std::to_string(c.beam.nofleft) + "," + std::to_string(c.beam.nofright) + " flags " +
               std::to_string(c.nflags) + " up " + std::to_string(c.stemup) + "\n";
    }
    return out;
}

class ChordAssemblyTest : public BarScene {};

// Three up-stemmed quavers under one beam at row 220, with a tuplet number just over the beam.
TEST_F(ChordAssemblyTest, ThreeBeamedQuaversUnderAThreeAreATripletAndUnderAFourAreNot) {
    // The number's type, then the factor and tuplet id wanted of all three chords. A factor of 1/1
    // with id -1 is a chord in no tuplet; the first tuplet of a bar has id 0.
    struct Case {
        int numberType;
        int16_t num, den;
        int32_t id;
    };
    for (const Case c : {Case{353, 2, 3, 0}, Case{354, 1, 1, -1}}) {
        LoadStaves({0});
        int stems[3];
        for (int i = 0; i < 3; ++i) {
            // Stems at columns 300, 360 and 420, with their tops at row 222, two rows short of the
            // beam's row 220. The gap lets the boxTop check below show that the stem was moved to
            // the beam.
            UpNote(0, 1, 300 + 60 * i, 222, &stems[i]);
        }
        Beam(300, 220, 422, 220, {stems[0], stems[1], stems[2]});
        // The number spans columns 355 to 366, about the middle stem at 360, and ends at row 208,
        // 12 rows above the beam.
        Symbol(c.numberType, 355, 192, 366, 208);
        const std::vector<ScoreChord> chords = Assemble();
        ASSERT_EQ(chords.size(), 3u) << Describe(chords);
        // Beams to the left and right of each stem: the outer stems have none on their open side,
        // the middle one has one on both.
        const int beams[3][2] = {{0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 3; ++i) {
            // Chords come out from left to right, so chord i is matched to stem i without a
            // search.
            const ScoreChord& k = chords[i];
            EXPECT_EQ(Barcalcs_ChordStem(k), stems[i]);
            EXPECT_EQ(k.beam.id, 0);
            EXPECT_EQ(k.beam.nofnodes, 3);
            EXPECT_EQ(k.beam.nofleft, beams[i][0]) << Describe(chords);
            EXPECT_EQ(k.beam.nofright, beams[i][1]) << Describe(chords);
            EXPECT_EQ(k.nflags, 0);
            EXPECT_EQ(k.stemup, 1);
            // The stems of a group of three end on the beam's edge.
            EXPECT_EQ(k.boxTop, 217);
            // Three quavers make 3/8. Under a three they get 2/3, and under a four the beam group
            // stays whole but no factor is set, as Barcalcs_TupletTransform also gives none for 4
            // over 3/8.
            EXPECT_EQ(k.tupletNum, c.num) << c.numberType;
            EXPECT_EQ(k.tupletDen, c.den) << c.numberType;
            EXPECT_EQ(k.tupletID, c.id) << c.numberType;
        }
        // The objects of one case must go before the next LoadStaves, or the next bar would hold
        // six stems and the ids would no longer start at 0.
        EngineFreeAll(true);
    }
}

TEST_F(ChordAssemblyTest, CrotchetsUnderABracketOrItsTwoHalvesAreATriplet) {
    struct Case {
        const char* name;
        std::vector<TupletBracket> brackets;
        bool tuplet;
    };
    // The number stands at columns 355 to 366 and rows 192 to 208. The whole bracket runs through
    // its middle row, 200; the two halves leave the gap 345 to 376 for it. The bracket at row 120
    // is 80 pixels off, four spaces. The last case differs from the second just in the fifth field
    // of its right half, the side of the notes.
    const std::vector<Case> cases = {
        {"whole", {{200, 290, 200, 430, 0, 1, 1}}, true},
        {"broken by its number", {{200, 290, 200, 345, 0, 1, 0}, {200, 376, 200, 430, 0, 0, 1}}, true},
        {"too far from the number", {{120, 290, 120, 430, 0, 1, 1}}, false},
        {"halves on two sides of the notes",
         {{200, 290, 200, 345, 0, 1, 0}, {200, 376, 200, 430, 1, 0, 1}},
         false},
    };
    for (const Case& c : cases) {
        LoadStaves({0});
        // No beam is placed, so the bracket is what ties the three notes together: where it is
        // refused, the number alone makes no triplet.
        for (int i = 0; i < 3; ++i) {
            UpNote(0, 1, 300 + 60 * i, 222);
        }
        Symbol(353, 355, 192, 366, 208);
        for (const TupletBracket& b : c.brackets) {
            Findtupb_Add(b);
        }
        const std::vector<ScoreChord> chords = Assemble();
        ASSERT_EQ(chords.size(), 3u) << c.name;
        const bool tuplet = c.tuplet;
        for (const ScoreChord& k : chords) {
            EXPECT_EQ(k.tupletNum, tuplet ? 2 : 1) << c.name;
            EXPECT_EQ(k.tupletDen, tuplet ? 3 : 1) << c.name;
            EXPECT_EQ(k.tupletID, tuplet ? 0 : -1) << c.name;
        }
        EngineFreeAll(true);
    }
}

TEST_F(ChordAssemblyTest, TupletFactorsFollowTheNumberAndTheWrittenTotal) {
    LoadStaves({0});
    struct Case {
        int number;
        int32_t totalNum, totalDen;
        int32_t num, den;  // 0 0: none
    };
    // The factor turns the written total into the sounding one: a three over 3/8 gives 3/8 x 2/3 =
    // 1/4, a two over 1/4 gives 1/4 x 3/2 = 3/8, a five over 5/16 gives 1/4. A total that does not
    // fit the number, such as a three over 1/4, gives a null fraction.
    const Case cases[] = {
        {2, 1, 4, 3, 2}, {2, 3, 8, 0, 0}, {3, 3, 8, 2, 3},  {3, 6, 16, 2, 3}, {3, 1, 4, 0, 0},
        {4, 3, 8, 0, 0}, {4, 1, 2, 0, 0}, {5, 5, 16, 4, 5}, {5, 1, 4, 0, 0},  {6, 3, 8, 4, 6},
    };
    for (const Case& c : cases) {
        const Fraction t = Barcalcs_TupletTransform(c.number, Frac_Make(c.totalNum, c.totalDen));
        if (c.num == 0) {
            EXPECT_TRUE(Frac_IsNull(t)) << c.number << " over " << c.totalNum << "/" << c.totalDen;
        } else {
            // Numerator and denominator are compared apart because the factor is not reduced: a
            // six gives 4/6, which must not come back as 2/3. The total's own form does not
            // matter, since 6/16 does as well as 3/8 for a three.
            EXPECT_EQ(Frac_Num(t), c.num) << c.number << " over " << c.totalNum << "/" << c.totalDen;
            EXPECT_EQ(Frac_Den(t), c.den) << c.number << " over " << c.totalNum << "/" << c.totalDen;
        }
    }
}

// Chords at the columns given, of one note each; the space is 20 pixels.
TEST_F(ChordAssemblyTest, ChordsAreApartWhenTheirHeadsCannotTouch) {
    LoadStaves({0});
    struct Side {
        int group, column, position;
        bool up;
        NoteShape shape;
    };
    struct Case {
        const char* name;
        Side first, second;
        bool apart;
    };
    const NoteShape solid = NoteShape::Solid, whole = NoteShape::SBreve;
    // The beam group outranks the distance: two chords of group 0 in the same column are apart.
    // Otherwise columns count, 10 pixels being half a space and 40 two spaces, and then pitch: the
    // last two cases have the same columns, 300 and 305, and differ in that the heads lie ten
    // positions from each other.
    const Case cases[] = {
        {"one beam group", {0, 300, 1, true, solid}, {0, 300, 1, true, solid}, true},
        {"crotchets a half space apart", {0, 300, 1, true, solid}, {1, 310, 1, true, solid}, false},
        {"crotchets two spaces apart", {0, 300, 1, true, solid}, {1, 340, 1, true, solid}, true},
        {"stems back to back", {0, 300, 1, true, solid}, {1, 290, 1, false, solid}, false},
        {"semibreves just touching", {0, 300, 1, true, whole}, {1, 325, 1, true, whole}, false},
        {"semibreves two spaces apart", {0, 300, 1, true, whole}, {1, 340, 1, true, whole}, true},
        {"stems side by side, heads outward", {0, 300, 1, true, solid}, {1, 305, 1, false, solid}, false},
        {"the same, far apart in pitch", {0, 300, -6, true, solid}, {1, 305, 4, false, solid}, true},
    };
    // Builds a chord directly, with no page objects behind it. The box is one column wide, so the
    // distance between two chords is the difference of their columns.
    const auto make = [](const Side& s) {
        ScoreChord c = Barcalcs_NewChord();
        c.beam.id = s.group;
        c.boxLeft = c.boxRight = s.column;
        c.stemup = s.up ? 1 : 0;
        // A semibreve has no stem, so its chord is marked as having a virtual one, as assembly
        // itself marks it.
        c.virtualstem = s.shape == NoteShape::SBreve ? 1 : 0;
        c.nnotes = 1;
        c.notes[0].p = s.position;
        c.notes[0].shape = static_cast<uint8_t>(s.shape);
        return c;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Barcalcs_ChordsApart(make(c.first), make(c.second)), c.apart) << c.name;
    }
}

TEST_F(ChordAssemblyTest, AnArticulationOfOneKindCountsOnceInItsChord) {
    LoadStaves({0});
    int stem = -1;
    const int low = UpNote(0, 1, 500, 180, &stem);
    const int high = Head(0, -1, 500);
    // The last argument tells that the stem is at the head's right. Both heads now hang on one
    // stem and so make one chord of two notes.
    Join(high, stem, true);
    // A staccato on each head, and an accent that reaches the chord through its stem.
    LinkSymbol(Symbol(101, 480, 290, 486, 296), kMocgNotehead, low);
    LinkSymbol(Symbol(101, 480, 150, 486, 156), kMocgNotehead, high);
    LinkSymbol(Symbol(100, 490, 160, 500, 170), kMocgStem, stem);
    // Attaching comes before assembly, which reads the articulations already given to heads and
    // stems.
    Barcalcs_AttachArticulations();
    const std::vector<ScoreChord> chords = Assemble();
    ASSERT_EQ(chords.size(), 1u);
    const ScoreChord& c = chords[0];
    EXPECT_EQ(c.nnotes, 2);
    EXPECT_EQ(c.staccato, 1);
    EXPECT_EQ(c.accent, 1);
    EXPECT_EQ(c.tenuto + c.marcato + c.pause + c.trill, 0);
    ASSERT_EQ(Barcalcs_AttachedCount(c), 2);
    // The sum does not depend on the order of the two entries. 100 + 101 = 201 holds for one
    // accent and one staccato, while two staccatos would give 202.
    EXPECT_EQ(c.articulations[0].type + c.articulations[1].type, 201);
}

TEST_F(ChordAssemblyTest, AGraceChordKeepsItsLastNoteAndGetsAFlag) {
    LoadStaves({0});
    const int stem = Stem(500, 180, Row(0, 3));
    int heads[3];
    for (int i = 0; i < 3; ++i) {
        // Positions 3, 1 and -1, from the lowest head up, since positions grow downwards.
        // heads[2], the one kept, is both the last joined and the highest.
        heads[i] = Head(0, 3 - 2 * i, 500, kHeadGrace);
        Join(heads[i], stem, true);
    }
    const std::vector<ScoreChord> chords = Assemble();
    ASSERT_EQ(chords.size(), 1u);
    ASSERT_EQ(chords[0].nnotes, 1);
    EXPECT_EQ(chords[0].notes[0].objindex, heads[2]);
    EXPECT_EQ(chords[0].notes[0].shape, static_cast<uint8_t>(NoteShape::Grace));
    // No flag is on the page: assembly adds this one.
    EXPECT_EQ(chords[0].nflags, 1) << "a grace note alone is a quaver";
}

TEST_F(ChordAssemblyTest, BeamsTakeThePlaceOfFlags) {
    LoadStaves({0});
    // Two stems under one beam, the first also holding a flag: the flag goes.
    int a = -1, b = -1, lone = -1;
    UpNote(0, 1, 300, 215, &a);
    UpNote(0, 1, 360, 215, &b);
    Beam(300, 220, 362, 220, {a, b});
    // The flag is linked to the first stem itself, so it would count as nflags 1 if the beam did
    // not take its place.
    LinkSymbol(Symbol(61, 302, 224, 312, 250), kMocgStem, a);
    // A beam stub on one stem alone: its beam turns into a flag.
    UpNote(0, 1, 600, 215, &lone);
    // The beam is linked to one stem, so there is no second stem to make a group with.
    Beam(600, 220, 640, 220, {lone});
    const std::vector<ScoreChord> chords = Assemble();
    ASSERT_EQ(chords.size(), 3u) << Describe(chords);
    EXPECT_EQ(chords[0].nflags, 0) << Describe(chords);
    EXPECT_EQ(chords[0].beam.nofright, 1) << Describe(chords);
    // The stem top at 215 stays above the beam's row 220, whereas in a group of three the tops are
    // moved to the beam's edge.
    EXPECT_EQ(chords[0].boxTop, 215) << "a group of two keeps its stems as found";
    EXPECT_EQ(chords[1].beam.nofleft, 1) << Describe(chords);
    EXPECT_EQ(chords[2].nflags, 1) << Describe(chords);
    EXPECT_EQ(chords[2].beam.nofleft + chords[2].beam.nofright, 0) << Describe(chords);
    // The lone stem is left as a group of one, its beam counts cleared and turned into the flag
    // above.
    EXPECT_EQ(chords[2].beam.nofnodes, 1);
}

// Head H at position 1 sits on an up stem from its right and a down stem from its left.
TEST_F(ChordAssemblyTest, AHeadOfTwoStemsStaysWithOneWhereThePictureTellsWhich) {
    struct Case {
        const char* name;
        bool upHasSecondNote;
        int upNotes, downNotes;
    };
    const Case cases[] = {
        {"up chord of two, the head at its foot", true, 1, 1},
        {"two single notes", false, 1, 1},
    };
    for (const Case& c : cases) {
        LoadStaves({0});
        int up = -1;
        const int h = UpNote(0, 1, 600, 180, &up);
        int second = -1;
        if (c.upHasSecondNote) {
            second = Head(0, -1, 600);
            Join(second, up, true);
        }
        // The down stem stands 24 columns left of the up stem, at the head's left edge, and starts
        // at the head's own row.
        const int down = Stem(576, Row(0, 1), Row(0, 1) + 70);
        Join(h, down, false);
        const std::vector<ScoreChord> chords = Assemble();
        ASSERT_EQ(chords.size(), 2u) << c.name;
        // The two chords are told apart by their stem, so the check does not rest on which comes
        // first.
        const ScoreChord& u = Barcalcs_ChordStem(chords[0]) == up ? chords[0] : chords[1];
        const ScoreChord& d = Barcalcs_ChordStem(chords[0]) == up ? chords[1] : chords[0];
        EXPECT_EQ(u.stemup, 1) << c.name;
        EXPECT_EQ(d.stemup, 0) << c.name;
        // Both cases expect one note a chord, for different reasons. With a second note the up
        // chord gives up H and keeps the other; with H alone, taking it from either stem would
        // leave a chord without notes, so both keep it.
        EXPECT_EQ(u.nnotes, c.upNotes) << c.name;
        EXPECT_EQ(d.nnotes, c.downNotes) << c.name;
        EXPECT_EQ(d.notes[0].objindex, h) << c.name;
        EXPECT_EQ(d.notes[0].normalside, 1) << "left of a down stem is its normal side";
        EXPECT_EQ(u.notes[0].objindex, c.upHasSecondNote ? second : h) << c.name;
        EngineFreeAll(true);
    }
}

// Two up stems claim one head, one from its right (its normal side) and one from its left.
TEST_F(ChordAssemblyTest, AHeadOnTheWrongSideOfAStemGoesToTheOther) {
    LoadStaves({0});
    int right = -1;
    const int h = UpNote(0, 1, 600, 180, &right);
    // This stem also rises, from the head's row to 180, but from the head's left, which is the
    // normal side for a down stem.
    const int left = Stem(576, 180, Row(0, 1));
    Join(h, left, false);
    const std::vector<ScoreChord> chords = Assemble();
    // The stem that loses the head has no other note, and a stem without notes makes no chord.
    ASSERT_EQ(chords.size(), 1u) << Describe(chords);
    EXPECT_EQ(Barcalcs_ChordStem(chords[0]), right);
    EXPECT_EQ(chords[0].notes[0].objindex, h);
    EXPECT_EQ(chords[0].notes[0].normalside, 1);
}

TEST_F(ChordAssemblyTest, SemibrevesInOneColumnMakeOneChordWithoutAStem) {
    LoadStaves({0});
    // Columns 324 and 326 are close enough for one chord although they are not equal; the head at
    // 500 starts a chord of its own.
    const int a = Head(0, 3, 324, kHeadSemibreve);
    const int b = Head(0, 1, 326, kHeadSemibreve);
    const int apart = Head(0, 1, 500, kHeadSemibreve);
    const std::vector<ScoreChord> chords = Assemble();
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[0].nnotes, 2);
    EXPECT_EQ(chords[0].virtualstem, 1);
    // A chord without a stem counts as stem up, and its box spans the rows of its highest and
    // lowest heads.
    EXPECT_EQ(chords[0].stemup, 1);
    EXPECT_EQ(chords[0].boxTop, Row(0, 1));
    EXPECT_EQ(chords[0].boxBottom, Row(0, 3));
    EXPECT_EQ(chords[0].notes[0].objindex + chords[0].notes[1].objindex, a + b);
    EXPECT_EQ(chords[0].notes[0].shape, static_cast<uint8_t>(NoteShape::SBreve));
    EXPECT_EQ(Barcalcs_ChordStem(chords[0]), -1);
    EXPECT_EQ(chords[1].nnotes, 1);
    EXPECT_EQ(chords[1].notes[0].objindex, apart);
    EXPECT_NE(chords[0].beam.id, chords[1].beam.id);
}

TEST_F(ChordAssemblyTest, RestsBelongToTheirNearestStaveAndTakeTheirDots) {
    LoadStaves({0, 0});
    // A crotchet rest on stave 0 with a dot, a quaver rest closer to stave 1 than to stave 0.
    const int rest = Symbol(43, 700, Row(0, -3), 712, Row(0, 3));
    // The dot is linked to the rest under the rest's type, 43, as its kind. The link has to be
    // made before Barcalcs_AttachDots, which changes that type to 703.
    LinkSymbol(Symbol(150, 716, Row(0, 1) - 2, 720, Row(0, 1) + 2), 43, rest);
    // This rest lies above stave 1, within the page both staves share. It must be missing from
    // stave 0's chords and turn up in stave 1's, so that it is counted once.
    Symbol(44, 800, Row(1, -8), 812, Row(1, -6));
    Barcalcs_AttachDots();
    EXPECT_EQ(Fixsym_Type(rest), 703);
    const std::vector<ScoreChord> chords = Assemble();
    ASSERT_EQ(chords.size(), 1u);
    const ScoreChord& c = chords[0];
    EXPECT_EQ(c.virtualstem, 1);
    EXPECT_EQ(c.naugdots, 1);
    EXPECT_EQ(c.notes[0].shape, static_cast<uint8_t>(NoteShape::CrotchetRest));
    EXPECT_EQ(c.notes[0].objtype, 703);
    EXPECT_EQ(c.notes[0].objindex, rest);
    // The rest runs from position -3 to 3, so its middle is position 0.
    EXPECT_EQ(c.notes[0].p, 0);
    const int32_t n = Barcalcs_AssembleChords(1, bar_scene::WholeBar(1));
    ASSERT_EQ(n, 1) << "the quaver rest is stave 1's";
    EXPECT_EQ(Barcalcs_Chords()[0].notes[0].shape, static_cast<uint8_t>(NoteShape::QuaverRest));
}

TEST_F(ChordAssemblyTest, AccidentalsAndDotsGoToTheirHeads) {
    LoadStaves({0});
    const int h = UpNote(0, 1, 500, 180);
    LinkSymbol(Symbol(90, 450, Row(0, 1) - 15, 462, Row(0, 1) + 15), kMocgNotehead, h);
    LinkSymbol(Symbol(150, 506, Row(0, 1) - 8, 510, Row(0, 1) - 4), kMocgNotehead, h);
    Barcalcs_AttachAccidentals();
    Barcalcs_AttachDots();
    // Assembly uses up the heads it takes, so it can be run once for a bar: the second call at the
    // end finds no chord.
    const std::vector<ScoreChord> chords = Assemble();
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0].notes[0].accid, static_cast<uint8_t>(Accidental::Sharp));
    // The offset runs from column 476, 24 left of the stem at 500, to the middle of the sign, (450
    // + 462) / 2 = 456: it is -20, negative for a sign on the left.
    EXPECT_EQ(chords[0].notes[0].accid_dc, 456 - 476);
    EXPECT_EQ(chords[0].naugdots, 1);
    // A head is taken by one bar only.
    EXPECT_EQ(Barcalcs_AssembleChords(0, bar_scene::WholeBar()), 0);
}

// A natural sharp or flat sets its natural first. A sharp or flat linked to the head left of its natural (a
// key's flat after a bar line, the head's own natural set between it and the head) is none of the head's
// accidental, whichever of the two was found first; a natural left of the flat makes the two one sign.
TEST_F(ChordAssemblyTest, ASignLeftOfTheHeadsNaturalIsNoneOfItsAccidental) {
    // Left and right are places on the page, and rightFirst sets the order of linking. Types 90,
    // 91 and 92 are the sharp, the flat and the natural.
    struct Case {
        const char* what;
        int leftType, rightType;
        bool rightFirst;
        Accidental accid;
    } const cases[] = {
        {"a flat, then the natural", 91, 92, false, Accidental::Natural},
        {"a flat, then the natural, the natural found first", 91, 92, true, Accidental::Natural},
        {"a sharp, then the natural", 90, 92, false, Accidental::Natural},
        {"the natural, then a flat", 92, 91, false, Accidental::NaturalFlat},
        {"the natural, then a flat, the flat found first", 92, 91, true, Accidental::NaturalFlat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadStaves({0});
        const int h = UpNote(0, 1, 500, 180);
        const auto sign = [&](int type, int left) {
            LinkSymbol(Symbol(type, left, Row(0, 1) - 15, left + 12, Row(0, 1) + 15), kMocgNotehead, h);
        };
        // The columns stay the same, 440 for the left sign and 476 for the right, and just the
        // order of linking changes. The result must follow the columns: a flat left of the natural
        // is dropped, a flat right of it joins it.
        if (c.rightFirst) {
            sign(c.rightType, 476);
            sign(c.leftType, 440);
        } else {
            sign(c.leftType, 440);
            sign(c.rightType, 476);
        }
        Barcalcs_AttachAccidentals();
        const std::vector<ScoreChord> chords = Assemble();
        ASSERT_EQ(chords.size(), 1u);
        EXPECT_EQ(chords[0].notes[0].accid, static_cast<uint8_t>(c.accid));
        EngineFreeAll(true);
    }
}

}  // namespace
