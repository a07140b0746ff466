// Note records from hand-built engine descriptions and parser results: values from shapes, flags and
// beams, staff positions by line count, stems per corner, marks, placeholders on neighbouring staves and
// their hidden rests, and the array's limits.
#include <gtest/gtest.h>

#include <vector>

#include "assembly/note_makers.h"
#include "assembly/note_relations.h"
#include "shell/reading_settings.h"
#include "stages/symbol_arrays.h"
#include "stages/tests/engine_test_page.h"

namespace {

// Checks how note records are made from two sources: chords of a hand-built engine description,
// read by StaveItemsFromEngine, and the parser's stored bar results, read by NoteHeadsFromParser.
// Both append to one array behind a running count, so a test that reads again into the same place
// must set the count back first. A chord with no head on its own stave leaves a placeholder there,
// which NoteRest_ToSymbols later takes out of the notes and turns into a hidden rest.
// ReadingSettings and the bar results are global, and the fixture clears them before and after
// each test.
class NoteMakersTest : public EngineTestPage {
protected:
    void SetUp() override {
        ReadingSettings = ReadingSettingsRecord{};
        BarResults_Clear();
    }
    void TearDown() override {
        ReadingSettings = ReadingSettingsRecord{};
        BarResults_Clear();
        EngineTestPage::TearDown();
    }

    // A one-note chord whose head box is left..left + 20 on the given staff position (the head's own
    // object is a fixed-size symbol: only its box and cost are read). The chord's box reaches from the
    // head's left to its right and from the stem's upper to its lower end.
    static ScoreChord Chord(int left, int32_t p, int stemTop = 0, int stemBottom = 0) {
        ScoreChord c;
        Mscript_InitChord(c);
        // A staff position is half the gap of 20 and counts downwards: p 2 puts the head's middle
        // at y 120, p -3 at y 70.
        const int y = 100 + 10 * p;  // the middle line is at 100
        const ObjectRef head = Object(left, y - 10, left + 20, y + 10, kRestType, 300);
        c.notes[0].objtype = head.type;
        c.notes[0].objindex = head.index;
        c.notes[0].p = p;
        c.boxLeft = left, c.boxRight = left + 20;
        // A stem end of 0 stands for "not given" and falls back to the head's edge, so a chord
        // without stem ends has a box of exactly its head.
        c.boxTop = stemTop != 0 ? stemTop : y - 10;
        c.boxBottom = stemBottom != 0 ? stemBottom : y + 10;
        return c;
    }

    // A head of a chord of stave 0 drawn on stave 1 (gap 20, middle line at 230): its staff position p counts
    // from stave 1's middle line.
    static ScoreNote HeadOnStaveOne(int left, int32_t p) {
        ScoreNote n{};
        // Stave 1's top line is at 190 and its gap is 20, so p -2 lies at y 210 and p 1 at y 240.
        const int y = 230 + 10 * p;
        const ObjectRef head = Object(left, y - 10, left + 20, y + 10, kRestType, 300);
        n.objtype = head.type;
        n.objindex = head.index;
        n.p = p;
        n.shape = static_cast<uint8_t>(NoteShape::Solid);
        n.staveoffset = 1;
        return n;
    }

    // Puts the chords in one bar of stave 0 of system 0 and reads the stave.
    bool Read(std::vector<ScoreChord> chords, int stave = 0, int staveInSystem = 0) {
        // Each call adds a new bar, and count_ isn't set back here. A test that wants the same
        // chords read again calls StaveItemsFromEngine directly, since a second Read would add
        // them twice.
        Mscript_NewBar(0, staveInSystem);
        Mscript_AddChords(0, staveInSystem, chords.data(), static_cast<int32_t>(chords.size()));
        return StaveItemsFromEngine(staves_.data(), staveInSystem, StaveCount(), notes_.data(), &count_,
                                    staveInSystem, stave);
    }

    // The array keeps its records between reads; only count_ says how many of them are valid.
    std::vector<NoteRecord> notes_ = std::vector<NoteRecord>(kNotesAllocated);
    int32_t count_ = 0;
};

// A solid head starts at value 5 and loses one for each flag, or for each beam on the side that
// has more: beams 1 and 2 give 5 - 2 = 3. Flags come before beams, so one flag with three beams on
// each side gives 4 and not 2. Six flags would give -1 and stop at 0. An open head keeps its 6 in
// spite of a flag, unless another chord shares it, as the next test shows.
TEST_F(NoteMakersTest, ShapesFlagsAndBeamsGiveTheValue) {
    MakePage({0});
    struct Case {
        uint8_t shape;
        int flags, beamsLeft, beamsRight;
        int value, beamed, elementsRight;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 8, 0, 0}, {1, 0, 0, 0, 7, 0, 0}, {2, 1, 0, 0, 6, 0, 0}, {3, 0, 0, 0, 5, 0, 0},
        {3, 2, 0, 0, 3, 0, 1}, {3, 6, 0, 0, 0, 0, 1}, {3, 0, 1, 2, 3, 1, 1}, {3, 0, 1, 1, 4, 1, 0},
        {3, 0, 2, 0, 3, 1, 0}, {3, 1, 3, 3, 4, 0, 1},
    };
    std::vector<ScoreChord> chords;
    int x = 100;
    for (const Case& c : cases) {
        ScoreChord chord = Chord(x, 0);
        chord.notes[0].shape = c.shape;
        chord.nflags = c.flags;
        chord.beam.nofleft = c.beamsLeft;
        chord.beam.nofright = c.beamsRight;
        chords.push_back(chord);
        // Heads are 20 wide and 40 apart, so neighbouring chords don't overlap, and record i
        // belongs to case i.
        x += 40;
    }
    ASSERT_TRUE(Read(chords));
    ASSERT_EQ(count_, static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const NoteRecord& r = notes_[i];
        const Case& c = cases[i];
        EXPECT_EQ(r.value, c.value) << "shape " << int(c.shape) << ", " << c.flags << " flags, beams "
                                    << c.beamsLeft << "/" << c.beamsRight;
        // In these cases beamFlags[0] is set for a chord with beams and no flags, and beamFlags[1]
        // for two or more flags or two or more beams on the right. Beams 2 and 0 therefore give 1
        // and 0.
        EXPECT_EQ(r.beamFlags[0], c.beamed) << i;
        EXPECT_EQ(r.beamFlags[1], c.elementsRight) << i;
    }
}

// Two voices on one note set at one column share one open head: the minim's, stemmed one way with neither
// flags nor beams, and the other voice's, whose flags or beams on the other stem give its value. An open
// head that is no other chord's, or whose other chord is also flagged or beamed, or stemmed the same way,
// stays a minim.
TEST_F(NoteMakersTest, AnOpenHeadSharedWithAMinimTakesItsOwnStemsValue) {
    struct Case {
        const char* what;
        bool shared;
        bool otherUp;
        int flags, beamsRight, otherFlags;
        int value, otherValue;
    };
    const Case cases[] = {
        {"a quaver beamed on the up stem", true, false, 0, 1, 0, 4, 6},
        {"a quaver flagged on the up stem", true, false, 1, 0, 0, 4, 6},
        {"a semiquaver beamed on the up stem", true, false, 0, 2, 0, 3, 6},
        {"a head of its own on the beamed stem", false, false, 0, 1, 0, 6, 6},
        {"the other chord flagged too", true, false, 0, 1, 1, 6, 6},
        {"the other chord stemmed the same way", true, true, 0, 1, 0, 6, 6},
    };
    for (const Case& c : cases) {
        MakePage({0});
        // Read appends, so the count must go back to 0 for the records to be found at 0 and 1
        // again.
        count_ = 0;
        ScoreChord beamed = Chord(100, 0, 20, 110);
        beamed.stemup = 1;
        beamed.notes[0].shape = static_cast<uint8_t>(NoteShape::Minim);
        beamed.nflags = c.flags;
        beamed.beam.nofright = c.beamsRight;
        ScoreChord minim = Chord(100, 0, 90, 171);
        minim.stemup = c.otherUp ? 1 : 0;
        minim.notes[0].shape = static_cast<uint8_t>(NoteShape::Minim);
        minim.nflags = c.otherFlags;
        // Sharing means the same engine object, by type and index. In the case of "a head of its
        // own" both heads have the same box but different objects, and the value stays 6.
        if (c.shared) {
            minim.notes[0].objtype = beamed.notes[0].objtype;
            minim.notes[0].objindex = beamed.notes[0].objindex;
        }
        // The minim goes in first, so record 0 is the minim and record 1 the chord with the flag
        // or beam. The shared head is then valued like a solid one: one beam gives 5 - 1 = 4, two
        // give 3.
        ASSERT_TRUE(Read({minim, beamed})) << c.what;
        ASSERT_EQ(count_, 2) << c.what;
        EXPECT_EQ(notes_[0].value, c.otherValue) << c.what;
        EXPECT_EQ(notes_[1].value, c.value) << c.what;
        // Frees the engine's page, so that the next case builds its own without the chords of this
        // one.
        EngineFreeAll(true);
    }

    // The lower voice's quaver on the upper voice's minim: the flag is on the down stem.
    MakePage({0});
    count_ = 0;
    ScoreChord up = Chord(100, 0, 20, 110);
    up.stemup = 1;
    up.notes[0].shape = static_cast<uint8_t>(NoteShape::Minim);
    ScoreChord down = Chord(100, 0, 90, 171);
    down.stemup = 0;
    // Copying the note copies its object's type and index, which makes the head a shared one.
    down.notes[0] = up.notes[0];
    down.nflags = 1;
    ASSERT_TRUE(Read({up, down}));
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(notes_[0].value, 6);
    EXPECT_EQ(notes_[1].value, 4);
    EXPECT_EQ(notes_[1].stemDown, 1);
}

TEST_F(NoteMakersTest, ARecordTakesTheHeadsBoxPlaceAndSource) {
    MakePage({0});
    // Position 2 puts the head's middle at y 120, hence the box from 110 to 130 and the record's
    // position 16 - 2 = 14.
    ScoreChord chord = Chord(100, 2);
    chord.naugdots = 2;
    ASSERT_TRUE(Read({chord}));
    ASSERT_EQ(count_, 1);
    const NoteRecord& r = notes_[0];
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.top, 110);
    EXPECT_EQ(r.bottom, 130);
    EXPECT_EQ(r.position, 14) << "a line below the middle line";
    EXPECT_EQ(r.dots, 2);
    EXPECT_EQ(r.support, 100);
    EXPECT_EQ(r.origin, 0);
    EXPECT_EQ(r.confidence, EngineConfidence(300));
    // The doubt is what the confidence lacks to 95, capped at 5; it goes below zero when the
    // confidence is above 95.
    EXPECT_EQ(r.doubt, std::min(5, 95 - r.confidence));
    EXPECT_EQ(r.topLineY, 60);
    EXPECT_EQ(r.space, 20);
    EXPECT_EQ(r.voice, 0);
    EXPECT_EQ(r.small, 0);
}

TEST_F(NoteMakersTest, PositionsFollowTheNumberOfLines) {
    struct Case {
        int16_t lines;
        int32_t p;
        int position;
    };
    // The record's position counts upwards while p counts downwards: it is a base for the number
    // of lines, less p. The base is 16 for five lines and for one, 17 for two and 14 for three, so
    // p -4 on five lines gives 16 + 4 = 20.
    for (const Case& c : {Case{5, 0, 16}, Case{2, 0, 17}, Case{3, 0, 14}, Case{5, -4, 20}, Case{1, 0, 16}}) {
        MakePage({0});
        staves_[0].lines = c.lines;
        count_ = 0;
        ASSERT_TRUE(Read({Chord(100, c.p)}));
        ASSERT_EQ(count_, 1);
        EXPECT_EQ(notes_[0].position, c.position) << c.lines << " lines, p " << c.p;
        EngineFreeAll(true);
    }
}

TEST_F(NoteMakersTest, GraceHeadsNeedTheSmallNotesSetting) {
    MakePage({0});
    ScoreChord grace = Chord(100, 0);
    grace.notes[0].shape = static_cast<uint8_t>(NoteShape::Grace);
    ReadingSettings.readSmallNotes = 0;
    // Leaving a grace head out isn't a failure: the stave is read, the answer is true and the
    // count stays 0.
    ASSERT_TRUE(Read({grace}));
    EXPECT_EQ(count_, 0);
    ReadingSettings.readSmallNotes = 1;
    // Reads the bar that is already there under the new setting, without adding the chord again.
    ASSERT_TRUE(StaveItemsFromEngine(staves_.data(), 0, StaveCount(), notes_.data(), &count_, 0, 0));
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(notes_[0].value, 5);
    EXPECT_EQ(notes_[0].small, 1);
    EXPECT_EQ(notes_[0].unbeamed, 1);
}

// A stem's length is measured from the head's near edge to the stem's end in stave spaces and
// rounded: (90 - 20) / 20 = 3.5 gives 4, and (171 - 110) / 20 = 3.05 gives 3. The offset counts
// from the head's side at that corner towards the inside of the head, plus 4 scale units. An up
// stem at x 120 on the left corner of a head starting at 100 gives 20 + 12 = 32. A virtual stem
// fills no corner but still sets the direction.
TEST_F(NoteMakersTest, TheStemGoesToItsCornerWithLengthAndOffset) {
    MakePage({0});
    RecogScale.ScaleUnit = 3;
    struct Case {
        bool up, usual, virtualStem;
        int corner;
        int length, offset;
    };
    // Head 90..110 at x 100..120; up stems end at 20 (3.5 spaces rounds to 4), down stems at 171 (3.05).
    const Case cases[] = {
        {true, true, false, kStemUpRight, 4, 12},  // stem at the box's right: offset 0 + 4U
        {true, false, false, kStemUpLeft, 4, 32},  // an up stem on the left still stands at the box's right
        {false, true, false, kStemDownLeft, 3, 12},
        {false, false, false, kStemDownRight, 3, 32},
        {true, true, true, -1, 0, 0},
    };
    std::vector<ScoreChord> chords;
    int x = 100;
    for (const Case& c : cases) {
        ScoreChord chord = Chord(x, 0, 20, 171);
        chord.stemup = c.up;
        chord.notes[0].normalside = c.usual;
        chord.virtualstem = c.virtualStem;
        chords.push_back(chord);
        x += 40;
    }
    ASSERT_TRUE(Read(chords));
    ASSERT_EQ(count_, static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const NoteRecord& r = notes_[i];
        const Case& c = cases[i];
        EXPECT_EQ(r.stemDown, c.up ? 0 : 1) << i;
        // The usual side is right for an up stem and left for a down stem, so the stem is on the
        // right when both are true or both false.
        EXPECT_EQ(r.stemRight, c.up == c.usual ? 1 : 0) << i;
        // The other three corners must stay 0 as well; for the virtual stem, whose corner is -1,
        // this checks all four.
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_EQ(r.stemLength[corner], corner == c.corner ? c.length : 0) << i << " corner " << corner;
            EXPECT_EQ(r.stemShape[corner], corner == c.corner ? c.offset : 0) << i << " corner " << corner;
        }
    }
}

TEST_F(NoteMakersTest, StemOffsetsStayWithinTheirByte) {
    MakePage({0});
    RecogScale.ScaleUnit = 3;
    ScoreChord far = Chord(100, 0, 30, 0);
    // The stem comes to lie at x -200, and 120 + 200 + 12 = 332 is more than a byte holds, so the
    // offset stops at 255.
    far.boxRight = 100 - 300;  // a damaged chord box: the stem 320 pixels left of the head's right side
    ScoreChord inside = Chord(200, 0, 30, 0);
    // The stem is 40 pixels outside the head's right side: -40 + 12 = -28, which is raised to 0.
    inside.boxRight = 200 + 20 + 40;
    ASSERT_TRUE(Read({far, inside}));
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(notes_[0].stemShape[kStemUpRight], 255);
    EXPECT_EQ(notes_[1].stemShape[kStemUpRight], 0);
}

// Marks from articulations come first, in byte order, and the head's own mark last. Objects are
// handed out by counting marks made, not flags set: the tenuto makes no mark and uses up no
// object, so the down bow takes the second one.
TEST_F(NoteMakersTest, MarksComeFromArticulationsAndTheHeadsCode) {
    MakePage({0});
    ScoreChord chord = Chord(100, 0);
    chord.staccato = 1;  // byte 1: 149, the first articulation object
    chord.tenuto = 1;    // byte 4: no mark on notes, though it has the second object
    chord.downbow = 1;   // byte 7: 157, takes object number 1 (the k-th mark takes the k-th object)
    chord.articulations[0] = Object(104, 60, 110, 66, kArticulationType);
    chord.articulations[1] = Object(102, 40, 112, 48, kArticulationType);
    chord.notes[0].accid = 2;  // code 2: mark 130; the description keeps no accidental object
    ASSERT_TRUE(Read({chord}));
    ASSERT_EQ(count_, 1);
    const NoteRecord& r = notes_[0];
    ASSERT_EQ(r.markCount, 3);
    EXPECT_EQ(r.marks[0].code, 149);
    EXPECT_EQ(r.marks[0].top, 60);
    EXPECT_EQ(r.marks[1].code, 157);
    EXPECT_EQ(r.marks[1].top, 40);
    EXPECT_EQ(r.marks[2].code, 130);
    EXPECT_EQ(r.marks[2].left, r.left) << "on the head itself";
    EXPECT_EQ(r.marks[2].top, r.top);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.marks[k].confidence, 100);
        EXPECT_EQ(r.marks[k].staveInGroup, 0);
        EXPECT_EQ(r.marks[k].reference, 0);
    }

    ReadingSettings.readArticulation = 0;
    // The next read writes over record 0, so the mark count checked below is that of a fresh
    // record.
    count_ = 0;
    ASSERT_TRUE(StaveItemsFromEngine(staves_.data(), 0, StaveCount(), notes_.data(), &count_, 0, 0));
    ASSERT_EQ(notes_[0].markCount, 1) << "the head's own mark always";
    EXPECT_EQ(notes_[0].marks[0].code, 130);

    // Ten marks at most; kinds outside the head and articulation ranges are refused.
    NoteRecord& n = notes_[0];
    // A code outside the accepted ranges is refused while there is still room, so this failure
    // comes from the code itself and not from a full record.
    EXPECT_FALSE(AddEngineMark(160, notes_.data(), 0, chord, 0));
    while (n.markCount < kMaxMarks) {
        ASSERT_TRUE(AddEngineMark(144, notes_.data(), 0, chord, 0));
    }
    // The record is full now, and the engine's and the parser's way of adding both refuse a code
    // that was accepted a moment ago. The count must not move.
    EXPECT_FALSE(AddEngineMark(144, notes_.data(), 0, chord, 0));
    EXPECT_FALSE(AddParserMark(144, notes_.data(), 0, LongRect{}));
    EXPECT_EQ(n.markCount, kMaxMarks);
}

TEST_F(NoteMakersTest, AHeadIsMadeOnTheStaveItIsDrawnOn) {
    MakePage({0, 0, 1});
    // Chord A: all its heads on stave 1. Chord B: one head on each stave.
    ScoreChord across = Chord(100, 0);
    across.nnotes = 2;
    // Both heads leave stave 0, at p -2 and 2 of stave 1. Chord A therefore has nothing of its own
    // on the stave it belongs to.
    across.notes[0] = HeadOnStaveOne(100, -2);
    across.notes[1] = HeadOnStaveOne(100, 2);
    across.naugdots = 1;
    ScoreChord split = Chord(200, -3);
    split.nnotes = 2;
    split.notes[1] = HeadOnStaveOne(200, 1);
    Mscript_NewBar(0, 0);
    // Stave 1 gets a bar without chords, so the heads read for it can come only from the chords of
    // stave 0.
    std::vector<ScoreChord> chords{across, split};
    Mscript_AddChords(0, 0, chords.data(), 2);
    Mscript_NewBar(0, 1);

    // Stave 0 keeps B's own head and a placeholder for A, which has none here.
    ASSERT_TRUE(StaveItemsFromEngine(staves_.data(), 0, StaveCount(), notes_.data(), &count_, 0, 0));
    ASSERT_EQ(count_, 2);
    const NoteRecord& placeholder = notes_[0];
    EXPECT_EQ(placeholder.headStyle, kHeadPlaceholder);
    EXPECT_EQ(placeholder.staveInGroup, 0);
    EXPECT_EQ(placeholder.left, 100);
    // The chord has no head to take a height from on this stave, so the placeholder is centred on
    // the middle line, at y 100.
    EXPECT_EQ((placeholder.top + placeholder.bottom) / 2, 100) << "in the middle of its own stave";
    EXPECT_EQ(notes_[1].left, 200);
    // Chord B's own head is at p -3: 16 + 3 = 19. Its other head isn't counted as drawn across
    // here, because it is made when stave 1 is read.
    EXPECT_EQ(notes_[1].position, 19);
    EXPECT_EQ(notes_[1].crossStave, 0);

    // Stave 1 takes the three heads drawn on it, with its own line, space and positions.
    ASSERT_TRUE(StaveItemsFromEngine(staves_.data(), 1, StaveCount(), notes_.data(), &count_, 1, 1));
    // The second read appends three records to the two of stave 0, hence the offset 2 below.
    ASSERT_EQ(count_, 5);
    // Positions come from stave 1's own middle line: 16 + 2, 16 - 2 and 16 - 1, in the order of
    // the chords and of the heads in them.
    const int positions[] = {18, 14, 15};
    const int lefts[] = {100, 100, 200};
    for (int i = 0; i < 3; ++i) {
        const NoteRecord& r = notes_[2 + i];
        EXPECT_EQ(r.staveInGroup, 1) << i;
        EXPECT_EQ(r.crossStave, 0) << i;
        EXPECT_EQ(r.headStyle, 0) << i;
        EXPECT_EQ(r.position, positions[i]) << i;
        EXPECT_EQ(r.left, lefts[i]) << i;
        EXPECT_EQ(r.topLineY, 190) << i;
        EXPECT_EQ(r.space, 20) << i;
    }
    EXPECT_EQ(notes_[2].dots, 1) << "the chord's dots go with its heads";

    // The placeholder becomes a hidden rest on stave 0.
    std::vector<SymbolRecord> symbols(kSymbolsAllocated);
    int32_t symbolCount = 0;
    // This step shrinks the notes and grows the symbols, so both counts are passed by address.
    NoteRest_ToSymbols(staves_.data(), 0, StaveCount(), notes_.data(), &count_, symbols.data(), &symbolCount);
    ASSERT_EQ(count_, 4) << "the placeholder leaves the notes";
    ASSERT_EQ(symbolCount, 1);
    const SymbolRecord& rest = symbols[0];
    // The kind is 64 plus the placeholder's value, which is 5 because chord A has solid heads
    // without flags or beams.
    EXPECT_EQ(rest.kind, 64 + 5);
    EXPECT_EQ(rest.originFlag, 1);
    EXPECT_EQ(rest.value, 1);
    EXPECT_EQ(rest.staveInGroup, 0);
    EXPECT_EQ(rest.staveSpace, 20);
}

TEST_F(NoteMakersTest, AHeadBeyondTheGroupStaysOnItsChordsStave) {
    // The next stave of the table lies in another system: the head stays, marked as drawn across.
    MakePage({0, 1});
    ScoreChord chord = Chord(100, 0);
    // The offset points to the next table entry, but a head moves to a neighbour only within its
    // own system. No placeholder is made either, since the head itself stays.
    chord.notes[0].staveoffset = 1;
    ASSERT_TRUE(Read({chord}));
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(notes_[0].staveInGroup, 0);
    EXPECT_EQ(notes_[0].crossStave, 1);
    EXPECT_EQ(notes_[0].headStyle, 0);
}

TEST_F(NoteMakersTest, AHeadTwoChordsClaimIsMadeOnce) {
    // The engine gave the head on stave 1 to a chord of stave 1 and, through a beam, to one of stave 0.
    MakePage({0, 0});
    // This chord belongs to stave 0 and reaches down, while the next one holds nearly the same
    // head as its own. The two heads are different objects one pixel apart, so they are matched by
    // place and not by object.
    ScoreChord across = Chord(100, 0);
    across.notes[0] = HeadOnStaveOne(100, 2);
    ScoreChord own = Chord(100, 2);
    own.notes[0] = HeadOnStaveOne(101, 2);
    // The head lies on stave 1 and so does its chord, so the offset is 0 although the helper sets
    // 1.
    own.notes[0].staveoffset = 0;
    ScoreChord other = own;
    other.notes[0] = HeadOnStaveOne(101, 0);
    other.notes[0].staveoffset = 0;
    Mscript_NewBar(0, 0);
    Mscript_AddChords(0, 0, &across, 1);
    Mscript_NewBar(0, 1);
    std::vector<ScoreChord> ownChords{own, other};
    Mscript_AddChords(0, 1, ownChords.data(), 2);
    ASSERT_TRUE(StaveItemsFromEngine(staves_.data(), 1, StaveCount(), notes_.data(), &count_, 1, 1));
    // Without the check there would be three records. The remaining left edge of 101, not 100,
    // shows that the copy reached from stave 0 is the one left out.
    ASSERT_EQ(count_, 2) << "the stave's own chords' heads only";
    EXPECT_EQ(notes_[0].left, 101);
    EXPECT_EQ(notes_[1].position, 16);
}

// A searched head, here with origin 1 and support 0, goes when an engine head has the same stave
// and position and overlaps it: 105 to 125 meets 100 to 120. A head from 120 to 140 only touches
// it and stays.
TEST_F(NoteMakersTest, SearchedHeadsOnAnEngineHeadGo) {
    struct Case {
        const char* what;
        int16_t origin, support, stave, position, left;
        bool dropped;
    };
    const Case cases[] = {
        {"twin of the engine head", 1, 0, 0, 14, 105, true}, {"another position", 1, 0, 0, 16, 105, false},
        {"another stave", 1, 0, 1, 14, 105, false},          {"beside it", 1, 0, 0, 14, 120, false},
        {"the engine's own", 0, 100, 0, 14, 105, false},
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes(2);
        notes[0].left = 100, notes[0].right = 120, notes[0].position = 14, notes[0].support = 100;
        notes[1].left = c.left, notes[1].right = static_cast<int16_t>(c.left + 20);
        notes[1].origin = c.origin, notes[1].support = c.support;
        notes[1].staveInGroup = c.stave, notes[1].position = c.position;
        int32_t count = 2;
        Notes_DropSearchedTwins(notes.data(), &count);
        EXPECT_EQ(count, c.dropped ? 1 : 2) << c.what;
        EXPECT_EQ(notes[0].origin, 0) << c.what;
    }
}

TEST_F(NoteMakersTest, PlaceholdersMeetingAFullSymbolArrayAreDropped) {
    MakePage({0, 0});
    std::vector<NoteRecord> notes(3);
    notes[0].headStyle = kHeadPlaceholder;
    notes[0].value = 5;
    notes[1].headStyle = kHeadPlaceholder;
    notes[1].value = 9;  // no rest of that value
    notes[2].value = 5;
    int32_t noteCount = 3;
    std::vector<SymbolRecord> symbols(kSymbolsAllocated);
    // There is no room for a symbol. The placeholders must leave the notes all the same, because
    // later steps would take them for heads; only the plain note remains.
    int32_t symbolCount = kMaxSymbols;
    NoteRest_ToSymbols(staves_.data(), 0, StaveCount(), notes.data(), &noteCount, symbols.data(),
                       &symbolCount);
    EXPECT_EQ(noteCount, 1);
    EXPECT_EQ(symbolCount, kMaxSymbols);
    // Now there is room, but a value of 9 has no rest, so the placeholder goes and no symbol is
    // added.
    symbolCount = 0;
    noteCount = 2;
    notes[0].headStyle = kHeadPlaceholder;
    notes[0].value = 9;
    NoteRest_ToSymbols(staves_.data(), 0, StaveCount(), notes.data(), &noteCount, symbols.data(),
                       &symbolCount);
    EXPECT_EQ(noteCount, 1);
    EXPECT_EQ(symbolCount, 0);
}

// The first chord's head is drawn on stave 1 and gives a placeholder, the second gives a note, so
// a full read needs two slots. Reaching the limit of 4,096 isn't a failure: the answer stays true
// and the rest is left out.
TEST_F(NoteMakersTest, TheMakerStopsAtTheArrayLimit) {
    MakePage({0, 0});
    struct Case {
        int32_t before, after;
    };
    // 4,094: the placeholder and the note; 4,095: the placeholder; 4,096: nothing.
    for (const Case& c : {Case{4094, 4096}, Case{4095, 4096}, Case{4096, 4096}}) {
        // Each case needs a page of its own, as the chords of the last one would otherwise be read
        // again and fill the array sooner.
        EngineFreeAll(true);
        MakePage({0, 0});
        ScoreChord chord = Chord(100, 0);
        chord.notes[0].staveoffset = 1;
        const ScoreChord second = Chord(200, 0);
        count_ = c.before;
        ASSERT_TRUE(Read({chord, second}));
        EXPECT_EQ(count_, c.after) << "from " << c.before;
    }
    // The first case left a note in this slot and the second wrote its placeholder over it. The
    // third began at 4,096 and must not have touched it.
    EXPECT_EQ(notes_[4095].headStyle, kHeadPlaceholder) << "from 4,095";
}

// Three ways to miss a stave: place 2 in a system without such a place, a table entry whose system
// 5 isn't described, and index 3 in a table of three. None of them may add a record.
TEST_F(NoteMakersTest, StavesOutsideTheDescriptionGiveFalse) {
    MakePage({0, 0, 1});
    Mscript_NewBar(0, 0);
    EXPECT_FALSE(StaveItemsFromEngine(staves_.data(), 2, StaveCount(), notes_.data(), &count_, 0, 0));
    staves_[2].system = 5;
    EXPECT_FALSE(StaveItemsFromEngine(staves_.data(), 0, StaveCount(), notes_.data(), &count_, 0, 2));
    EXPECT_FALSE(StaveItemsFromEngine(staves_.data(), 0, StaveCount(), notes_.data(), &count_, 0, 3));
    EXPECT_EQ(count_, 0);
}

// Declared here because the next test uses it before its definition further down.
ParserChord ParserNote(int stemLeft, int step, int value, bool up, uint8_t side);

TEST_F(NoteMakersTest, DamagedChordsStayInsideTheirTables) {
    MakePage({0, 0});
    // The description's adders refuse such values: they are put into the built bar afterwards.
    ScoreChord built[2] = {Chord(100, 0), Chord(300, 0)};
    Mscript_NewBar(0, 0);
    Mscript_AddChords(0, 0, built, 2);
    ScoreBar& bar = Mscript_Description().pages[0].systems[0].staves[0].bars[0];
    ScoreChord& wild = bar.elements[0].chord;
    wild.nnotes = 1000;  // more notes than a chord holds
    // Fills each slot with a usable head first, so that the count below depends only on the damage
    // done to single slots.
    for (ScoreNote& n : wild.notes) {
        n = wild.notes[0];
    }
    wild.notes[0].p = INT32_MIN;
    wild.notes[0].staveoffset = INT32_MAX;
    wild.notes[1].staveoffset = INT32_MIN;
    wild.notes[2].accid = 200;
    wild.notes[3].shape = 250;
    wild.naugdots = INT32_MAX;
    wild.nflags = INT32_MIN;
    wild.boxTop = INT32_MIN;
    wild.boxRight = INT32_MAX;
    bar.elements[1].chord.nnotes = -4;
    ASSERT_TRUE(StaveItemsFromEngine(staves_.data(), 0, StaveCount(), notes_.data(), &count_, 0, 0));
    // The count of 1000 is cut to the slots a chord has, and the unknown shape in slot 3 makes no
    // record. The second chord, with a count of -4, adds nothing.
    EXPECT_EQ(count_, kChordNotes - 1) << "every slot of the chord but the unknown shape";
    for (int32_t i = 0; i < count_; ++i) {
        EXPECT_EQ(notes_[i].headStyle, 0) << "no neighbour that far away";
        EXPECT_LE(notes_[i].markCount, kMaxMarks);
    }
    // 16 less INT32_MIN doesn't fit the record's field, so the position is held at the largest
    // 16-bit value.
    EXPECT_EQ(notes_[0].position, INT16_MAX);
    // The chord box ends at INT32_MAX, far right of the head, so the offset is hugely negative and
    // stops at 0.
    EXPECT_EQ(notes_[0].stemShape[kStemUpRight], 0);

    // The parser's side: head counts beyond the chord's room, wild steps and offsets.
    ParserChord parsed = ParserNote(100, 16, 5, true, 3);
    // The head count of one stem and the number of stems both exceed the parser chord's room; the
    // reader has to stop at the room, whichever count it follows.
    parsed.stems[0].headCount = 255;
    parsed.stemCount = 1000;
    parsed.heads[0].staffStep = 255;
    parsed.heads[0].staveOffset = -128;
    BarResults_SetStave(0, {parsed}, {});
    count_ = 0;
    ASSERT_TRUE(NoteHeadsFromParser(staves_.data(), 0, 0, StaveCount(), notes_.data(), &count_, 0, 0));
    EXPECT_EQ(count_, kParserChordHeads);
    // A staff step is stored 16 too high, so 255 would be position 239; it is held at 31.
    EXPECT_EQ(notes_[0].position, 31);
}

// Parser chords for the stand-in results.
ParserChord ParserNote(int stemLeft, int step, int value, bool up, uint8_t side) {
    ParserChord c;
    c.kind = 1;
    c.valueCode = value;
    c.confidence = 100;
    c.stemCount = 1;
    c.stems[0].direction = up ? 1 : 0;
    c.stems[0].headCount = 1;
    // The rectangle is given as top, left, bottom, right: a stem from row 30 to 171, two pixels
    // wide.
    c.stem = LongRect{30, stemLeft, 171, stemLeft + 2};
    ParserHead& h = c.heads[0];
    // The parser's step carries an offset of 16, which the reader takes off again, so the step
    // given here is the position expected in the record.
    h.staffStep = static_cast<uint8_t>(step + 16);
    h.side = side;
    // Side 3 puts the head left of the stem, ending at the stem's left edge; any other side puts
    // it right of the stem, starting at its right edge. A stem at 100 gives heads 80 to 100 or 102
    // to 122.
    const int headLeft = side == 3 ? stemLeft - 20 : stemLeft + 2;
    h.box = LongRect{90, headLeft, 110, headLeft + 20};
    return c;
}

// The same fixture for the parser's side: tests store chords with BarResults_SetStave and
// ReadParser reads them. Like the engine's reader it appends to notes_ behind count_.
class ParserNotesTest : public NoteMakersTest {
protected:
    bool ReadParser(int32_t stave = 0, int32_t staveInGroup = 0) {
        return NoteHeadsFromParser(staves_.data(), 0, stave, StaveCount(), notes_.data(), &count_,
                                   staveInGroup, stave);
    }
};

TEST_F(ParserNotesTest, ParserChordsBecomeRecordsInStemOrder) {
    MakePage({0});
    RecogScale.ScaleUnit = 3;
    ParserChord a = ParserNote(300, 16, 5, true, 3);
    a.articulation = 5;
    a.stems[0].code = 2;
    a.heads[0].subObject = {2, LongRect{92, 270, 108, 278}};
    ParserChord b = ParserNote(100, 18, 7, false, 2);
    b.kind = 19;
    // The chords are stored right to left on purpose; the records must come out by the stem's left
    // edge, 100 before 300.
    BarResults_SetStave(0, {a, b}, {});
    ASSERT_TRUE(ReadParser());
    ASSERT_EQ(count_, 2);
    const NoteRecord& first = notes_[0];  // b: its stem lies left
    EXPECT_EQ(first.value, 7);
    EXPECT_EQ(first.position, 18);
    EXPECT_EQ(first.chordGroup, 0) << "a value of 7 or more has no chord group";
    EXPECT_EQ(first.headStyle, 1);
    EXPECT_EQ(first.small, 1);
    EXPECT_EQ(first.stemDown, 1);
    EXPECT_EQ(first.stemRight, 0);
    EXPECT_EQ(first.stemLength[kStemDownLeft], 3) << "(171 - 110) / 20 rounded";
    // The offset is measured as for engine stems, here from the stem's own box: its left edge 100
    // against the head's left 102, plus 4 units of 3, gives 10.
    EXPECT_EQ(first.stemShape[kStemDownLeft], 12 + 100 - 102);

    const NoteRecord& second = notes_[1];
    EXPECT_EQ(second.value, 5);
    EXPECT_EQ(second.position, 16);
    EXPECT_EQ(second.chordGroup, 2);
    EXPECT_EQ(second.stemRight, 1);
    EXPECT_EQ(second.stemLength[kStemUpRight], 3) << "(90 - 30) / 20";
    EXPECT_EQ(second.stemShape[kStemUpRight], 300 + 12 - 302);
    EXPECT_EQ(second.topLineY, 60);
    EXPECT_EQ(second.space, 20);
    // 95 less the parser's confidence of 100.
    EXPECT_EQ(second.doubt, -5);
    // The articulation value 5 gives two marks, 149 and 153, which both come before the mark of
    // the head's own object. Type 2 of that object gives 127 + 2 = 129, and it keeps its own box,
    // while the articulation marks use the stem's.
    ASSERT_EQ(second.markCount, 3);
    EXPECT_EQ(second.marks[0].code, 149);
    EXPECT_EQ(second.marks[0].left, 300) << "with the stem's box";
    EXPECT_EQ(second.marks[0].doubt, -5);
    EXPECT_EQ(second.marks[1].code, 153);
    EXPECT_EQ(second.marks[2].code, 129);
    EXPECT_EQ(second.marks[2].left, 270);
}

TEST_F(ParserNotesTest, ARepeatedChordIsReadOnce) {
    MakePage({0});
    const ParserChord a = ParserNote(100, 16, 5, true, 3);
    ParserChord again = a;
    // The head's left edge moves by 5, less than a third of its width of 20, so the chord counts
    // as the same one.
    again.heads[0].box.left += 5;  // within a third of the head's width
    ParserChord moved = a;
    moved.heads[0].box.left += 12;  // a third of the width past the second's head
    // The stem one pixel further right sorts this chord last, so it is compared with the second
    // chord, whose head starts 7 pixels before its own.
    moved.stem.left += 1;
    BarResults_SetStave(0, {a, again, moved}, {});
    ASSERT_TRUE(ReadParser());
    EXPECT_EQ(count_, 2) << "the second repeats the first; the third starts too far right of it";
}

TEST_F(ParserNotesTest, SmallNotesFollowTheSetting) {
    MakePage({0});
    ParserChord grace = ParserNote(100, 16, 5, true, 3);
    grace.kind = 17;
    BarResults_SetStave(0, {grace}, {});
    ReadingSettings.readSmallNotes = 0;
    ASSERT_TRUE(ReadParser());
    EXPECT_EQ(count_, 0);
    ReadingSettings.readSmallNotes = 1;
    ASSERT_TRUE(ReadParser());
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(notes_[0].small, 1);
}

TEST_F(ParserNotesTest, AOneLineStaveMeasuresStemsInThePagesGap) {
    MakePage({0, 0});
    staves_[1].lines = 1;
    staves_[1].kind = kStaveFewLines;
    // With its top and bottom line in one place the stave has no gap to measure in, so the space
    // must come from elsewhere: (180 - 120) / 20 = 3 for the stem.
    staves_[1].bottomY = staves_[1].topY;
    ParserChord c = ParserNote(100, 16, 5, true, 3);
    c.heads[0].box = LongRect{180, 80, 200, 100};
    c.stem = LongRect{120, 100, 200, 102};
    BarResults_SetStave(1, {c}, {});
    ASSERT_TRUE(ReadParser(1, 1));
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(notes_[0].space, 20) << "borrowed from the five-line stave";
    EXPECT_EQ(notes_[0].stemLength[kStemUpRight], 3);
}

TEST_F(ParserNotesTest, BeamedChordsReachingAcrossLeaveAPlaceholder) {
    MakePage({0, 0});
    // A beamed group of down-stem chords: the first has its head on the stave below.
    ParserChord across = ParserNote(100, 16, 4, false, 2);
    across.stems[0].beam = 1;
    across.heads[0].staveOffset = 1;
    ParserChord here = ParserNote(160, 16, 4, false, 2);
    here.stems[0].beam = 1;
    ParserChord unbeamed = ParserNote(220, 16, 4, false, 2);
    BarResults_SetStave(0, {across, here, unbeamed}, {});
    ASSERT_TRUE(ReadParser());
    // Three heads and two placeholders. Here the head stays among its own stave's records, marked
    // as drawn across, and the placeholder follows it for the other stave; in the engine's reading
    // the head moves and the placeholder stays.
    ASSERT_EQ(count_, 5);
    EXPECT_EQ(notes_[0].crossStave, 1);
    EXPECT_EQ(notes_[1].headStyle, kHeadPlaceholder) << "the head's own offset";
    EXPECT_EQ(notes_[1].staveInGroup, 1);
    EXPECT_EQ(notes_[2].headStyle, 0);
    // This chord's own head is at home. It gets a placeholder because the beam joins it to the
    // earlier chord that reaches down; the third chord has the same stem direction but no beam,
    // and gets none.
    EXPECT_EQ(notes_[3].headStyle, kHeadPlaceholder) << "found back along the beam";
    EXPECT_EQ(notes_[3].staveInGroup, 1);
    EXPECT_EQ(notes_[3].left, notes_[2].left);
    EXPECT_EQ(notes_[4].headStyle, 0) << "unbeamed";
}

TEST_F(ParserNotesTest, HeadMarksTakeTypesOneToSeven) {
    MakePage({0});
    notes_[0] = NoteRecord{};
    // A type of 1 to 7 becomes the mark code 127 + type, so 1 gives 128 and 7 gives 134. Types 0
    // and 8 are refused and leave the mark count as it was.
    for (const auto& [type, ok] : {std::pair{0, false}, {1, true}, {7, true}, {8, false}}) {
        const ParserHeadObject object{static_cast<uint8_t>(type), LongRect{1, 2, 3, 4}};
        EXPECT_EQ(AddParserHeadMark(object, notes_.data(), 0), ok) << type;
    }
    ASSERT_EQ(notes_[0].markCount, 2);
    EXPECT_EQ(notes_[0].marks[0].code, 128);
    EXPECT_EQ(notes_[0].marks[1].code, 134);
    EXPECT_EQ(notes_[0].marks[1].top, 1);
    EXPECT_EQ(notes_[0].marks[1].left, 2);
    EXPECT_EQ(notes_[0].marks[1].bottom, 3);
    EXPECT_EQ(notes_[0].marks[1].right, 4);
    // With a count of 0 the null array is accepted and the answer is true.
    EXPECT_TRUE(CountHandwrittenNotes(nullptr, 0));
}

}  // namespace
