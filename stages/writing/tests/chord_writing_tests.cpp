// Chords gathered from note records: the packed chord bytes, which heads are kept, the attachments written
// before the chord (spans, hairpins, tuplets, marks, fingerings), beam-group tuplets inserted before
// their group, and a run of held-back chords that writes far more than one reservation.
#include <gtest/gtest.h>

#include "score/streams/score_items.h"
#include "stages/writing/chord_writing.h"
#include "stages/writing/tests/writing_fixture.h"

namespace {

class ChordWritingTest : public WritingTest {
protected:
    GroupWriter Ready() {
        GroupWriter w = Writer();
        w.placeholdersPending = false;
        return w;
    }
};

TEST_F(ChordWritingTest, DuplicatePositionsKeepTwoHeadsOnlyInAndBesideTheStave) {
    struct Case {
        int16_t position;
        int heads;
    };
    for (const Case c : {Case{10, 1}, Case{11, 2}, Case{16, 2}, Case{21, 2}, Case{22, 1}}) {
        ClearStreams();
        arrays_.noteCount = 0;
        AddNote(420, c.position);
        AddNote(420, c.position);
        AddNote(420, c.position);
        GroupWriter w = Ready();
        ASSERT_TRUE(WriteChordRun(w, 0));
        const ByteList stream = Stream(1);
        ASSERT_FALSE(stream.empty());
        EXPECT_EQ(stream[0] >> 3, c.heads) << c.position;
        // Every note joined, head kept or not.
        EXPECT_EQ(notes_[2].doubt, kDoubtWritten) << c.position;
    }
}

TEST_F(ChordWritingTest, ChordBytesFromTheNotes) {
    NoteRecord& n = AddNote(420, 16, 5);
    n.dots = 1;
    n.voice = 2;
    n.small = 1;
    n.crossStave = 1;
    n.headStyle = 1;
    n.itemTag = 77;
    n.marks[n.markCount++] = NoteMark{430, 440, 600, 610, 146, 0, 0, -1, 0};  // articulation group 2
    n.marks[n.markCount++] = NoteMark{430, 470, 590, 700, 155, 0, 0, -1, 0};  // mark flag 0x04
    n.marks[n.markCount++] = NoteMark{400, 410, 620, 640, 131, 0, 0, -1, 0};  // accidental 4
    NoteRecord& m = AddNote(420, 12, 4);
    m.small = 1;
    m.crossStave = 1;
    m.support = 100;
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteChordRun(w, 0));
    // Heads sorted by position: 12, then 16 with accidental 4; value 4 from the shorter note.
    const ByteList expected = {0x14, 0x40 | (4 << 2) | 0x02, 0x50, 0x84, 0x01 | 0x10, 12, 0x80 | 16};
    EXPECT_EQ(Stream(1), expected);
    // Widened by the marks of accidentals and articulations; tagged by the last joining note.
    EXPECT_EQ(Rect(0), (PageItemRect{420, 470, 590, 700}));
}

// A fermata under its head is written as the inverted one (byte 2 bit 0), whichever of the two templates
// matched it; a fermata over it, or a staccato under it, leaves the bit clear.
TEST_F(ChordWritingTest, FermataUnderItsHeadIsMarkedInverted) {
    struct Case {
        int16_t code;
        int below;  // the mark's top against the head's
        uint8_t byte2;
    };
    const Case cases[] = {
        {144, -40, 0x20}, {144, 40, 0x21}, {145, -40, 0x21}, {148, 40, 0x81}, {149, 40, 0xA0},
    };
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.noteCount = 0;
        NoteRecord& n = AddNote(420, 16, 5);
        const int16_t top = static_cast<int16_t>(n.top + c.below);
        n.marks[n.markCount++] = NoteMark{420, 450, top, static_cast<int16_t>(top + 15), c.code, 0, 0, -1, 0};
        GroupWriter w = Ready();
        ASSERT_TRUE(WriteChordRun(w, 0));
        const ByteList stream = Stream(1);
        ASSERT_GE(stream.size(), 5u);
        EXPECT_EQ(stream[2], c.byte2) << c.code << " " << c.below;
    }
}

TEST_F(ChordWritingTest, HeadCountStopsAt31AndEveryNoteStillJoins) {
    for (int16_t p = 1; p <= 31; ++p) {
        AddNote(420, p);
    }
    for (int16_t p = 11; p < 20; ++p) {
        AddNote(420, p);
    }
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteChordRun(w, 0));
    const ByteList stream = Stream(1);
    ASSERT_EQ(stream.size(), 5u + 31u);
    EXPECT_EQ(stream[0], 0xFC);
    EXPECT_EQ(ScoreStream_Check(stream.data(), static_cast<int32_t>(stream.size()), nullptr), nullptr);
    for (int32_t i = 0; i < arrays_.noteCount; ++i) {
        EXPECT_EQ(notes_[i].doubt, kDoubtWritten) << i;
    }
}

TEST_F(ChordWritingTest, FingeringsSortedLowestFirst) {
    NoteRecord& n = AddNote(420, 14);
    Attach(n, 16, AddText(u"1", 16, 425, 500, 435, 515));
    Attach(n, 16, AddText(u"3", 16, 425, 520, 435, 535));
    Attach(n, 16, AddText(u"5", 16, 425, 540, 435, 555));
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteChordRun(w, 0));
    const ByteList stream = Stream(1);
    ASSERT_GE(stream.size(), 8u);
    EXPECT_EQ(ByteList(stream.begin(), stream.begin() + 8),
              (ByteList{0x7F, 0x05, 0x00, 0x35, 0x01, 0, 0, 0}));
    EXPECT_EQ(Rect(0), (PageItemRect{425, 435, 500, 555}));
    EXPECT_EQ(texts_[1].kind, kTextWritten);
}

TEST_F(ChordWritingTest, BeamGroupWithMatchingTupletTextGetsATupletBeforeIt) {
    struct Case {
        char16_t digit;
        bool tuplet;
    };
    for (const Case c : {Case{u'3', true}, Case{u'4', false}}) {
        ClearStreams();
        arrays_.noteCount = 0;
        arrays_.textCount = 0;
        RecogPageBuffer.itemCount = 0;
        for (int i = 0; i < 3; ++i) {
            NoteRecord& n = AddNote(static_cast<int16_t>(420 + 60 * i), 16, 4);
            n.beamFlags[0] = 1;
            n.beamFlags[1] = i == 0 ? 1 : 0;
        }
        Attach(notes_[1], 17, AddText(std::u16string(1, c.digit), 11, 480, 540, 490, 560));
        GroupWriter w = Ready();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(WriteChordRun(w, i));
        }
        const int32_t entries = PageItems_Count();
        ASSERT_TRUE(BeamGroup_CloseTuplet(w, 0));
        const ByteList stream = Stream(1);
        const ByteList chord = {0x0C, 0x10, 0x00, 0x00, 0x40, 16};
        if (c.tuplet) {
            EXPECT_EQ(
                stream,
                Concat({{0x86, 0x30, 0x00, 0x03, 0x02}, {0x0C, 0x10, 0x00, 0x00, 0xC0, 16}, chord, chord}));
            EXPECT_EQ(PageItems_Count(), entries + 1);
            EXPECT_EQ(Rect(0), (PageItemRect{480, 490, 540, 560}));
        } else {
            EXPECT_EQ(stream.size(), 18u);
            EXPECT_EQ(PageItems_Count(), entries);
        }
        EXPECT_EQ(w.tupletText[0], -1);
        EXPECT_EQ(w.groups[0].start, -1);
    }
}

TEST_F(ChordWritingTest, ALongNoteClosesTheGroupAnUnbeamedQuaverDoesNot) {
    for (int i = 0; i < 3; ++i) {
        NoteRecord& n = AddNote(static_cast<int16_t>(420 + 60 * i), 16, 4);
        n.beamFlags[0] = 1;
        n.beamFlags[1] = i == 0 ? 1 : 0;
    }
    Attach(notes_[2], 17, AddText(u"3", 11, 540, 540, 550, 560));
    AddNote(600, 16, 4);  // unbeamed quaver: leaves the group open
    AddNote(660, 16, 5);  // crotchet: closes it
    GroupWriter w = Ready();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(WriteChordRun(w, i));
    }
    EXPECT_EQ(w.groups[0].count, 3);
    EXPECT_EQ(Stream(1).front(), 0x0C);
    ASSERT_TRUE(WriteChordRun(w, 4));
    EXPECT_EQ(w.groups[0].start, -1);
    const ByteList stream = Stream(1);
    EXPECT_EQ(ByteList(stream.begin(), stream.begin() + 5), (ByteList{0x86, 0x30, 0x00, 0x03, 0x02}));
}

TEST_F(ChordWritingTest, TupletInsertionMovesStoredPositions) {
    for (int i = 0; i < 2; ++i) {
        NoteRecord& n = AddNote(static_cast<int16_t>(420 + 60 * i), 16, 4);
        n.beamFlags[0] = 1;
        n.beamFlags[1] = i == 0 ? 1 : 0;
    }
    Attach(notes_[0], 17, AddText(u"2", 11, 420, 540, 430, 560));
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteChordRun(w, 0));
    ASSERT_TRUE(WriteChordRun(w, 1));
    w.spans[0] = OpenSpan{6, 0, 1};
    w.groups[1] = BeamGroupSlot{6, 1, 1, 16};
    w.barStart = 0;
    ASSERT_TRUE(BeamGroup_CloseTuplet(w, 0));
    EXPECT_EQ(w.spans[0].position, 11);
    EXPECT_EQ(w.groups[1].start, 11);
    EXPECT_EQ(w.groups[1].startEntry, 2);
    EXPECT_EQ(w.barStart, 0);
}

TEST_F(ChordWritingTest, SpansHairpinsTupletsAndMarksComeBeforeTheChord) {
    arcs_[0] = ArcRecord{425, 620, 700, 620, 40, 0x85};
    arcs_[1] = ArcRecord{425, 620, 703, 625, 40, 0x85};  // ends with curve 0: one span
    arrays_.arcCount = 2;
    lines_[0] = LineRecord{400, 700, 700, 690, 640, 6, kLineUsed};
    arrays_.lineCount = 1;
    NoteRecord& a = AddNote(420, 16);
    Attach(a, kEntrySlurStart, 0);
    Attach(a, kEntrySlurStart, 1);
    Attach(a, kEntryCrescendo, 0);
    Attach(a, 192, (1 << 16) | (3 << 8) | 16);
    Attach(a, 209, -1);
    NoteRecord& b = AddNote(700, 16);
    Attach(b, kEntrySlurEnd, 0);
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteChordRun(w, 0));
    ASSERT_TRUE(WriteChordRun(w, 1));
    const ByteList expected = Concat({
        {0x8E, 0x00, 0x00, 40, 0x85},                         // slur near the head, closed one chord later
        {0x97, 7, 0, 0x03, 0x80, 0x0A, 0x32, 0x00, 0x08, 1},  // hairpin
        {0x86, 0x20, 0x00, 0x83, 0x01},                       // recognised tuplet, bracketed
        {0xD6, 0x00, 0x00, 0x01, 0x00},                       // mark 209
        {0x0C, 0x14, 0x00, 0x00, 0x00, 16},
        {0x0C, 0x14, 0x00, 0x00, 0x00, 16},
    });
    EXPECT_EQ(Stream(1), expected);
}

TEST_F(ChordWritingTest, SlurStartingAndEndingOnOneChordStaysOpen) {
    arcs_[0] = ArcRecord{425, 620, 440, 620, 40, 0x85};
    arrays_.arcCount = 1;
    NoteRecord& a = AddNote(420, 16);
    Attach(a, kEntrySlurStart, 0);
    Attach(a, kEntrySlurEnd, 0);
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteChordRun(w, 0));
    const ByteList stream = Stream(1);
    EXPECT_EQ(ByteList(stream.begin(), stream.begin() + 3), (ByteList{0x8E, 0xFF, 0xFF}));
}

TEST_F(ChordWritingTest, SortCharsByKeyMovesTheEditorsTableOnlyWhenGiven) {
    uint8_t chord[8] = {0x1C, 0, 0, 0, 0, 0x12, 0x2E, 0x0E};
    uint8_t selection[3] = {1, 0, 0};
    SortCharsByKey(chord, 5, 7, 0, selection);
    EXPECT_EQ(ByteList(chord + 5, chord + 8), (ByteList{0x2E, 0x0E, 0x12}));
    EXPECT_EQ(ByteList(selection, selection + 3), (ByteList{0, 0, 1}));
    SortCharsByKey(chord, 5, 7, 1, nullptr);
    EXPECT_EQ(ByteList(chord + 5, chord + 8), (ByteList{0x0E, 0x12, 0x2E}));
    SortCharsByKey(chord, 5, 7, 3, nullptr);
    EXPECT_EQ(ByteList(chord + 5, chord + 8), (ByteList{0x0E, 0x12, 0x2E}));
}

TEST_F(ChordWritingTest, Durations) {
    struct Case {
        int32_t value, dots, units;
    };
    for (const Case c : {Case{5, 0, 32}, Case{5, 1, 48}, Case{4, 2, 28}, Case{15, 0, 1}, Case{6, -1, 0}}) {
        EXPECT_EQ(NoteDurationUnits(c.value, c.dots), c.units) << c.value << "/" << c.dots;
    }
    EXPECT_EQ(ScaledDottedLength(5, 1, 40), 60);
    EXPECT_EQ(ScaledDottedLength(3, 0, 40), 10);
    EXPECT_EQ(ScaledDottedLength(7, 0, 40), 160);
    EXPECT_EQ(ScaledDottedLength(7, -1, 40), 0);
}

TEST_F(ChordWritingTest, OverlapTestRefusals) {
    // Two black heads at the same x on opposite stems: overlapping.
    AddNote(420, 14);
    NoteRecord& b = AddNote(430, 15);
    b.stemDown = 1;
    GroupWriter w = Ready();
    EXPECT_EQ(Notes_OverlapTest(w, 0, 1, 3, 0, kStaveOrdinary), 2);
    // A small note takes no tolerance: touching edges are only near.
    NoteRecord& c = AddNote(440, 14);
    c.small = 1;
    w = Ready();
    EXPECT_EQ(Notes_OverlapTest(w, 0, 2, 3, 0, kStaveOrdinary), 0);
    // Far apart on the same stem side: nothing.
    AddNote(600, 14);
    w = Ready();
    EXPECT_EQ(Notes_OverlapTest(w, 0, 3, 3, 0, kStaveOrdinary), 0);
}

// Heads that meet edge to edge on opposite stems: a second between two voices is set side by side and
// sounds together (2), as a third so set does by its stems meeting; two heads of one stem side only come
// near (1).
TEST_F(ChordWritingTest, HeadsASecondApartOnOppositeStemsSoundTogether) {
    struct Case {
        const char* what;
        int16_t lowerPosition;
        bool lowerStemDown;
        int expected;
    };
    const Case cases[] = {
        {"a second, stems apart", 14, true, 2},
        {"a third, stems apart", 13, true, 2},
        {"a second, one stem side", 14, false, 1},
    };
    for (const Case& c : cases) {
        arrays_.noteCount = 0;
        AddNote(420, 15);  // stem up, on the right
        NoteRecord& b = AddNote(440, c.lowerPosition, 4);
        b.stemDown = c.lowerStemDown ? 1 : 0;
        b.stemRight = c.lowerStemDown ? 0 : 1;
        GroupWriter w = Ready();
        EXPECT_EQ(Notes_OverlapTest(w, 0, 1, 3, 1, kStaveOrdinary), c.expected) << c.what;
    }
}

// Heads of two voices side by side on one note or a second apart, by which comes first and where the stems
// stand. A note of the up-stem voice on the left of the down-stem one's sounds with it; so does a down-stem
// note touching an up-stem note a second off on its right (engravers set seconds either way), but one a
// little clear of it comes next. On one note, two voices sound together with their stems against each
// other, or touching with their stems outside (a minim beside a dotted crotchet): a down-stem minim with
// the up-stem voice's next crotchet a little clear after it on its line comes next.
TEST_F(ChordWritingTest, HeadsSideBySideInTwoVoices) {
    struct Case {
        const char* what;
        bool firstUp;  // the left note's stem
        int16_t secondLeft;
        int16_t secondPosition;
        int expected;
    };
    const Case cases[] = {
        {"on one note, up stem against down stem", true, 440, 15, 2},
        {"on one note, down stem then up stem, touching", false, 440, 15, 2},
        {"on one note, down stem then up stem, a little clear", false, 446, 15, 1},
        {"a second, down stem then up stem, touching", false, 440, 16, 2},
        {"a second, down stem then up stem, a little clear", false, 446, 16, 1},
        {"a second, up stem then down stem, a little clear", true, 443, 14, 2},
    };
    for (const Case& c : cases) {
        arrays_.noteCount = 0;
        NoteRecord& a = AddNote(420, 15);  // stem up on the right
        NoteRecord& b = AddNote(c.secondLeft, c.secondPosition);
        for (NoteRecord* n : {&a, &b}) {
            const bool up = n == &a ? c.firstUp : !c.firstUp;
            n->stemLength[kStemUpRight] = 0;
            n->stemDown = up ? 0 : 1;
            n->stemRight = up ? 1 : 0;
            const int corner = up ? kStemUpRight : kStemDownLeft;
            n->stemLength[corner] = 3;
            n->stemShape[corner] = 12;
        }
        GroupWriter w = Ready();
        EXPECT_EQ(Notes_OverlapTest(w, 0, 1, 3, 1, kStaveOrdinary), c.expected) << c.what;
    }
}

// A down-stem note a second off an up-stem chord's head or lone note, on its right: heads of a second between
// voices are set touching or nearly so, and the two sound together (2), but one clear of it by more than a
// sixth of a head is its next note (1): the next semiquaver of a run whose stems turn, or a violin's minim
// a second over the semiquaver that ends a beam. Beside an up-stem note whose column already holds the other
// voice's head, a down-stem head a little further off still sounds with it.
TEST_F(ChordWritingTest, ADownStemNoteClearAfterAnUpStemChordComesNext) {
    enum class Up { Note, Chord, WithTheOtherVoice };
    struct Case {
        const char* what;
        Up up;
        int16_t secondLeft;
        int expected;
    };
    const Case cases[] = {
        {"chord, touching", Up::Chord, 440, 2},
        {"chord, a little clear", Up::Chord, 443, 2},
        {"chord, clear by a fifth of a head", Up::Chord, 444, 1},
        {"chord, clear by a quarter of a head", Up::Chord, 445, 1},
        {"chord, clear by three tenths of a head", Up::Chord, 446, 1},
        {"chord, clear by two fifths of a head", Up::Chord, 448, 1},
        {"single note, a little clear", Up::Note, 443, 2},
        {"single note, clear by a fifth of a head", Up::Note, 444, 1},
        {"single note, clear by a quarter of a head", Up::Note, 445, 1},
        {"single note, clear by three tenths of a head", Up::Note, 446, 1},
        {"single note, clear by two fifths of a head", Up::Note, 448, 1},
        {"the other voice's head in its column, clear by two fifths of a head", Up::WithTheOtherVoice, 448,
         2},
    };
    for (const Case& c : cases) {
        arrays_.noteCount = 0;
        AddNote(420, 15, 4);  // stem up on the right
        if (c.up == Up::Chord) {
            AddNote(420, 13, 4);
        } else if (c.up == Up::WithTheOtherVoice) {
            NoteRecord& other = AddNote(421, 13, 5);  // a crotchet stemmed down, a third under it
            other.stemLength[kStemUpRight] = 0;
            other.stemDown = 1;
            other.stemRight = 0;
            other.stemLength[kStemDownLeft] = 3;
            other.stemShape[kStemDownLeft] = 12;
        }
        NoteRecord& b = AddNote(c.secondLeft, 14, 4);
        b.stemLength[kStemUpRight] = 0;
        b.stemDown = 1;
        b.stemRight = 0;
        b.stemLength[kStemDownLeft] = 3;
        b.stemShape[kStemDownLeft] = 12;
        GroupWriter w = Ready();
        EXPECT_EQ(Notes_OverlapTest(w, 0, arrays_.noteCount - 1, 3, 0, kStaveOrdinary), c.expected) << c.what;
    }
}

// A semibreve a second from another voice's stemmed note is set touching it, on either side, and sounds
// with it (2); one clear of it is a note of its own (1).
TEST_F(ChordWritingTest, ASemibreveTouchingAnotherVoicesNoteASecondOffSoundsWithIt) {
    struct Case {
        const char* what;
        bool semibreveFirst;
        int16_t secondLeft;  // the later note's left edge; the earlier one ends at 440
        int16_t semibrevePosition;
        int expected;
    };
    const Case cases[] = {
        {"right of an up-stem crotchet, a second under it, touching", false, 440, 14, 2},
        {"right of an up-stem crotchet, a second under it, clear", false, 444, 14, 1},
        {"left of a down-stem minim, a second over it, touching", true, 440, 14, 2},
        {"left of a down-stem minim, a second over it, clear", true, 446, 14, 1},
    };
    for (const Case& c : cases) {
        arrays_.noteCount = 0;
        const auto semibreve = [&](int16_t left) {
            NoteRecord& n = AddNote(left, c.semibrevePosition, 7);
            n.right = static_cast<int16_t>(left + 30);
            n.stemLength[kStemUpRight] = 0;
            n.stemShape[kStemUpRight] = 0;
        };
        if (c.semibreveFirst) {
            semibreve(410);
            NoteRecord& minim = AddNote(c.secondLeft, 13, 6);
            minim.stemLength[kStemUpRight] = 0;
            minim.stemDown = 1;
            minim.stemRight = 0;
            minim.stemLength[kStemDownLeft] = 3;
            minim.stemShape[kStemDownLeft] = 12;
        } else {
            AddNote(420, 15, 5);  // stem up on the right
            semibreve(c.secondLeft);
        }
        GroupWriter w = Ready();
        EXPECT_EQ(Notes_OverlapTest(w, 0, 1, 3, 0, kStaveOrdinary), c.expected) << c.what;
    }
}

// A chord with a second stemmed down sets its lower head left of its stem, and that head may reach back over
// the note before it: stems more than a head and a half apart make two notes (1), where heads of one chord
// share a stem (2). A second between two voices sounds together when their stems meet, not when the other
// voice's head stands on the far side of its chord's stem.
TEST_F(ChordWritingTest, AChordsHeadOnTheFarSideOfItsStemIsNotInTheNoteBefore) {
    struct Case {
        const char* what;
        bool firstUp;
        int16_t secondLeft;
        int16_t secondPosition;
        bool secondStemRight;
        int expected;
    };
    const Case cases[] = {
        {"stems down, the chord's head of a second over the note before", false, 433, 19, true, 1},
        {"stems down, that head's stem a head and two fifths from the note's", false, 428, 19, true, 1},
        {"stems down, one stem", false, 420, 19, false, 2},
        {"a second, up stem then the chord's head beyond its down stem", true, 448, 14, true, 1},
        {"a second, up stem then down stem, stems meeting", true, 443, 14, false, 2},
    };
    for (const Case& c : cases) {
        arrays_.noteCount = 0;
        NoteRecord& a = AddNote(420, 24, 3);
        NoteRecord& b = AddNote(c.secondLeft, c.secondPosition);
        if (c.firstUp) {
            a.position = 15;
        }
        for (NoteRecord* n : {&a, &b}) {
            const bool up = n == &a ? c.firstUp : false;
            const bool right = n == &a ? c.firstUp : c.secondStemRight;
            n->stemLength[kStemUpRight] = 0;
            n->stemDown = up ? 0 : 1;
            n->stemRight = right ? 1 : 0;
            const int corner = (up ? kStemUpLeft : kStemDownLeft) + (right ? 1 : 0);
            n->stemLength[corner] = 3;
            n->stemShape[corner] = 12;
        }
        GroupWriter w = Ready();
        EXPECT_EQ(Notes_OverlapTest(w, 0, 1, 3, 0, kStaveOrdinary), c.expected) << c.what;
    }
}

// A semiquaver stemmed down on its left, then a chord stemmed down whose head of a second stands left of
// its stem, reaching back over the semiquaver's right half. That head is on the chord's stem, about a head
// and two fifths from the semiquaver's, and goes with the chord, which follows the semiquaver only near it;
// a head on the semiquaver's own stem, or on a stem read just beside it, is the semiquaver's.
TEST_F(ChordWritingTest, AHeadReachingBackOverTheNoteBeforeOnItsOwnStemGoesWithItsChord) {
    struct Case {
        const char* what;
        int16_t headLeft;  // the head of a second
        bool headStemRight;
        int semiquaverHeads;
    };
    const Case cases[] = {
        {"the chord's stem a head and two fifths away", 428, true, 1},
        {"the chord's stem a head and two thirds away", 433, true, 1},
        {"a stem read a little right of the semiquaver's", 428, false, 2},
    };
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.noteCount = 0;
        NoteRecord& q = AddNote(420, 28, 3);
        q.beamFlags[0] = 1;
        AddNote(c.headLeft, 15);
        for (const int16_t position : {14, 16, 18}) {
            AddNote(448, position);
        }
        for (int32_t i = 0; i < arrays_.noteCount; ++i) {
            NoteRecord& n = notes_[i];
            const bool right = i == 1 && c.headStemRight;
            n.stemLength[kStemUpRight] = 0;
            n.stemDown = 1;
            n.stemRight = right ? 1 : 0;
            n.stemLength[kStemDownLeft + (right ? 1 : 0)] = 3;
            n.stemShape[kStemDownLeft + (right ? 1 : 0)] = 12;
        }
        GroupWriter w = Ready();
        ASSERT_TRUE(WriteChordRun(w, 0)) << c.what;
        const ByteList stream = Stream(1);
        ASSERT_GE(stream.size(), 6u) << c.what;
        const int heads = stream[0] >> 3;
        EXPECT_EQ(heads, c.semiquaverHeads) << c.what;
        const size_t next = 5 + heads;
        ASSERT_GE(stream.size(), next + 5) << c.what;
        EXPECT_EQ(stream[next] >> 3, 5 - c.semiquaverHeads) << c.what;
        EXPECT_EQ(stream[next + 1] & 1, 1) << c.what;
        EXPECT_NE(stream[next + 2] & 4, 0) << c.what;
    }
}

// A beam that leaps across its stave stems its high heads down on their left and its low heads up on their
// right, so a high head's next note on the beam may overlap it: that note comes next (0), as a second voice
// does not. Heads one over the other, an unbeamed note, or a note close by in position still sound with it.
TEST_F(ChordWritingTest, TheNextHeadOfABeamLeapingAcrossTheStaveComesNext) {
    struct Case {
        const char* what;
        int16_t secondLeft;
        int16_t secondPosition;
        bool secondBeamed;
        int expected;
    };
    const Case cases[] = {
        {"a leap down, the low head overlapping on the right", 433, 12, true, 0},
        {"the low head under the high one", 420, 12, true, 2},
        {"the low head not beamed", 433, 12, false, 2},
        {"a third down", 433, 20, true, 2},
    };
    for (const Case& c : cases) {
        arrays_.noteCount = 0;
        NoteRecord& a = AddNote(420, 22, 4);
        NoteRecord& b = AddNote(c.secondLeft, c.secondPosition, 4);
        a.stemLength[kStemUpRight] = 0;
        a.stemDown = 1;
        a.stemRight = 0;
        a.stemLength[kStemDownLeft] = 3;
        a.stemShape[kStemDownLeft] = 12;
        a.beamFlags[0] = 1;
        a.beamFlags[1] = 1;
        b.beamFlags[0] = c.secondBeamed ? 1 : 0;
        b.value = c.secondBeamed ? 4 : 5;
        GroupWriter w = Ready();
        EXPECT_EQ(Notes_OverlapTest(w, 0, 1, 3, 0, kStaveOrdinary), c.expected) << c.what;
    }
}

// A chord that continues a run is marked as only coming near the chord before (byte 2 bit 2) when one of
// its own notes only came near it, whatever the last note held back answered. The upper voice's crotchet
// over the lower voice's first head sounds with it (2), though the lower voice's next crotchet, held back
// after it, only comes near (1): marked as near, the upper crotchet was timed after the lower one, and
// the bar lost notes. A chord close behind another of its voice, one head over the other's and one only
// near, follows it.
TEST_F(ChordWritingTest, AContinuedChordIsNearWhenOneOfItsNotesCameNear) {
    struct Case {
        const char* what;
        bool twoVoices;
        int secondHead;  // the position of the continued chord's first head
        bool near;
    };
    const Case cases[] = {{"the upper voice over the lower voice's head", true, 20, false},
                          {"the next chord of the voice, close behind", false, 16, true}};
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.noteCount = 0;
        if (c.twoVoices) {
            // The lower voice's crotchets, stems down at their left, and the upper voice's over the first.
            for (const int16_t left : {420, 445}) {
                NoteRecord& n = AddNote(left, left == 420 ? 13 : 14);
                n.stemDown = 1;
                n.stemRight = 0;
                n.stemLength[kStemUpRight] = 0;
                n.stemLength[kStemDownLeft] = 3;
                n.stemShape[kStemDownLeft] = 12;
            }
            AddNote(420, 20);
            AddNote(470, 21);
        } else {
            // A crotchet, then a chord of two close behind it: one head over the first note's, one near it.
            AddNote(420, 13);
            AddNote(436, 16);
            AddNote(445, 18);
        }
        GroupWriter w = Ready();
        ASSERT_TRUE(WriteChordRun(w, 0)) << c.what;
        const ByteList stream = Stream(1);
        ASSERT_GE(stream.size(), 12u) << c.what;
        EXPECT_EQ(stream[6 + 5], c.secondHead) << c.what;
        EXPECT_EQ(stream[6 + 1] & 1, 1) << c.what;
        EXPECT_EQ((stream[6 + 2] & 4) != 0, c.near) << c.what;
    }
}

// A run takes on the chord that comes next close after the one it wrote, but not over a clef that waits to
// be written between them: the clef spells the second chord (an octave line's clef at its first note).
TEST_F(ChordWritingTest, ARunStopsBeforeAClefWaitingBeforeTheNextChord) {
    struct Case {
        const char* what;
        int16_t clefAt;  // -1: no clef
        bool clefWritten;
        bool secondWritten;
    };
    const Case cases[] = {
        {"no clef", -1, false, true},
        {"a clef between the two", 438, false, false},
        {"a clef after the second", 470, false, true},
        {"a clef between, already written", 438, true, true},
    };
    for (const Case& c : cases) {
        arrays_.noteCount = 0;
        arrays_.symbolCount = 0;
        AddNote(420, 15);
        NoteRecord& b = AddNote(440, 14, 4);
        b.stemRight = 1;
        if (c.clefAt >= 0) {
            AddSymbol(2, c.clefAt, c.clefAt, 2, 17).doubt = c.clefWritten ? kDoubtWritten : 0;
        }
        GroupWriter w = Ready();
        ASSERT_EQ(Notes_OverlapTest(w, 0, 1, 3, 1, kStaveOrdinary), 1) << c.what;
        ASSERT_TRUE(WriteChordRun(w, 0)) << c.what;
        EXPECT_EQ(notes_[0].doubt, kDoubtWritten) << c.what;
        EXPECT_EQ(notes_[1].doubt == kDoubtWritten, c.secondWritten) << c.what;
    }
}

TEST_F(ChordWritingTest, LongRunOfHeldBackChordsGrowsTheStreamAsItGoes) {
    // 500 overlapping notes, each of its own chord group: every chord holds its neighbours back, so one
    // run writes 500 chords, 250 of them with a long text, far beyond one reservation of the group.
    for (int i = 0; i < 500; ++i) {
        NoteRecord& n = AddNote(static_cast<int16_t>(420 + 4 * i), static_cast<int16_t>(12 + i % 8));
        n.chordGroup = static_cast<int16_t>(i + 1);
        if (i < 250) {
            Attach(n, 19, AddTextLine(std::u16string(255, u'w'), 13, 420, 560));
        }
    }
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteChordRun(w, 0));
    const ByteList stream = Stream(1);
    EXPECT_EQ(stream.size(), 500u * 6u + 250u * (5u + 510u));
    EXPECT_EQ(ScoreStream_Check(stream.data(), static_cast<int32_t>(stream.size()), nullptr), nullptr);
    // The second chord says it continues a held-back run.
    EXPECT_EQ(stream[521 + 1] & 1, 1);
    for (int32_t i = 0; i < arrays_.noteCount; ++i) {
        ASSERT_EQ(notes_[i].doubt, kDoubtWritten) << i;
    }
}

}  // namespace
