// The stem choice and value passes on hand-made groups: values from beams and flags, the split of a head
// that carries two voices, chord values made one, open heads on stems, stems turned by their neighbours
// and crossing stems.
#include "stages/values/stem_choice.h"
#include "stages/values/tests/values_fixture.h"

namespace {

class StemChoiceTest : public NoteValuesFixture {
protected:
    void Settle() { SettleStemAndValue(staves_, 2, 0, notes_.get(), &count_, arrays_); }
};

TEST_F(StemChoiceTest, ValueFromTheChosenStem) {
    struct Element {
        int side;
        int count;
        bool beams;
        bool doubtful;
    };
    struct Case {
        const char* name;
        int32_t value;
        int corner;  // the one stem of the head
        std::vector<Element> elements;
        int32_t wantValue;
        uint8_t beamed, elementsRight, stemDown, stemRight;
        int16_t doubt;
    };
    const Case cases[] = {
        {"two beams right of an up-right stem", 5, kStemUpRight, {{1, 2, true, false}}, 3, 1, 1, 0, 1, -4096},
        {"one flag right", 5, kStemUpRight, {{1, 1, false, false}}, 4, 0, 1, 0, 1, 0},
        {"five beams", 5, kStemUpRight, {{1, 5, true, false}}, 0, 1, 1, 0, 1, -4096},
        {"one beam left of a down-left stem", 5, kStemDownLeft, {{0, 1, true, false}}, 4, 1, 0, 1, 0, -4096},
        {"doubtful beam is not settled", 5, kStemUpRight, {{1, 2, true, true}}, 3, 1, 1, 0, 1, 0},
        {"doubtful left half gives way to the right",
         5,
         kStemDownRight,
         {{0, 3, true, true}, {1, 1, false, false}},
         4,
         0,
         1,
         1,
         1,
         0},
        // Below a crotchet the maker's beam flags stand: the head is settled by them.
        {"a quaver goes down to 0", 4, kStemUpRight, {{1, 5, true, false}}, 0, 1, 1, 0, 1, -4096},
        {"a minim reads no beams", 6, kStemUpRight, {{1, 2, true, false}}, 6, 0, 0, 0, 1, 0},
        {"no stem drops the head", 5, -1, {}, 5, 0, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, 16, c.value);
        n.beamFlags[kBeamed] = 1;  // stale flags from the maker are read again
        n.beamFlags[kElementsRight] = 1;
        if (c.corner >= 0) {
            Stem(n, c.corner, 3);
            arrays_.corner[c.corner][0] = StemEvidence{};
            for (const Element& e : c.elements) {
                Elements(0, c.corner, e.side, e.count, e.beams, e.doubtful);
            }
        }
        Settle();
        ASSERT_EQ(count_, 1) << c.name;
        const NoteRecord& r = notes_[0];
        EXPECT_EQ(r.value, c.wantValue) << c.name;
        EXPECT_EQ(r.beamFlags[kBeamed], c.beamed) << c.name;
        EXPECT_EQ(r.beamFlags[kElementsRight], c.elementsRight) << c.name;
        EXPECT_EQ(r.stemDown, c.stemDown) << c.name;
        EXPECT_EQ(r.stemRight, c.stemRight) << c.name;
        EXPECT_EQ(r.voice, c.stemDown) << c.name;
        EXPECT_EQ(r.doubt, c.doubt) << c.name;
    }
}

// A semiquaver stemmed down between a quaver on its left and its partner semiquaver drawn on the other
// stave on its right: the beam that goes on through its stem and the shorter one to the other stave's head
// on the right met that stave's stem only, which makes the right side doubtful. Where those beams run on
// from the left side's beam on its rows and add one, they are the head's own; elsewhere the doubtful side
// gives way to the sure one, as before.
TEST_F(StemChoiceTest, ABeamToAHeadOnTheOtherStaveAddsItsSecondBeam) {
    struct Row {
        int16_t first, last;
    };
    const struct {
        const char* name;
        std::vector<Row> sure, doubtful;
        int32_t wantValue;
    } cases[] = {
        {"the beam through the stem and one more", {{771, 781}}, {{753, 763}, {771, 779}}, 3},
        {"beams on other rows than the sure side's", {{771, 781}}, {{733, 743}, {751, 759}}, 4},
        {"as many beams as the sure side", {{771, 781}}, {{771, 779}}, 4},
    };
    for (const auto& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, 16, 5);
        Stem(n, kStemDownRight, 3);
        arrays_.corner[kStemDownRight][0] = StemEvidence{};
        Elements(0, kStemDownRight, 0, static_cast<int>(c.sure.size()), true, false);
        Elements(0, kStemDownRight, 1, static_cast<int>(c.doubtful.size()), true, true);
        StemEvidence& e = arrays_.corner[kStemDownRight][0];
        for (size_t m = 0; m < c.sure.size(); ++m) {
            e.side[0].firstRow[m] = c.sure[m].first;
            e.side[0].lastRow[m] = c.sure[m].last;
        }
        for (size_t m = 0; m < c.doubtful.size(); ++m) {
            e.side[1].firstRow[m] = c.doubtful[m].first;
            e.side[1].lastRow[m] = c.doubtful[m].last;
        }
        Settle();
        ASSERT_EQ(count_, 1) << c.name;
        EXPECT_EQ(notes_[0].value, c.wantValue) << c.name;
    }
}

TEST_F(StemChoiceTest, SettledNotesAndLongValues) {
    // An engine quaver is read again from its stem; a small beamed one and a semibreve are not.
    NoteRecord& engine = Add(100, 16, 4);
    engine.support = kCertain;
    Stem(engine, kStemUpRight, 3);
    Elements(0, kStemUpRight, 1, 2, true);
    NoteRecord& grace = Add(200, 16, 3);
    grace.support = kCertain;
    grace.small = 1;
    grace.beamFlags[kBeamed] = 1;
    NoteRecord& whole = Add(300, 16, 7);
    whole.stemDown = whole.stemRight = 1;
    whole.beamFlags[kElementsRight] = 1;
    Stem(whole, kStemUpRight, 3);
    Settle();
    EXPECT_EQ(notes_[0].value, 3);
    EXPECT_EQ(notes_[1].value, 3);
    EXPECT_EQ(notes_[1].doubt, 0);
    EXPECT_EQ(notes_[2].stemDown + notes_[2].stemRight + notes_[2].beamFlags[kElementsRight], 0);
    EXPECT_EQ(notes_[2].doubt, 0);

    // On a stave of gap 11 or less an engine value below a crotchet stands as it was read.
    staves_[0].bottomY = static_cast<int16_t>(staves_[0].topY + 44);
    count_ = 0;
    NoteRecord& tight = Add(100, 16, 4);
    tight.support = kCertain;
    Stem(tight, kStemUpRight, 3);
    Settle();
    EXPECT_EQ(notes_[0].value, 4);
    EXPECT_EQ(notes_[0].stemRight, 0);
}

// A lone head with a supported up stem on the right and a down stem on the left carries two voices.
TEST_F(StemChoiceTest, LoneHeadWithTwoStemsIsSplit) {
    NoteRecord& n = Add(100, 16);
    Stem(n, kStemUpRight, 3);
    Stem(n, kStemDownLeft, 3);
    Elements(0, kStemUpRight, 1, 1, false);  // a flag on the up stem
    Elements(0, kStemDownLeft, 0, 2, true);  // two beams on the down stem
    NoteRecord& after = Add(300, 16);
    Stem(after, kStemUpLeft, 3);
    Elements(1, kStemUpLeft, 1, 3, true);
    Settle();
    ASSERT_EQ(count_, 3);
    const NoteRecord& down = notes_[0];
    const NoteRecord& up = notes_[1];
    EXPECT_EQ(down.stemDown, 1);
    EXPECT_EQ(down.voice, 1);
    EXPECT_EQ(down.stemRight, 0);
    EXPECT_EQ(down.value, 3);
    EXPECT_EQ(up.stemDown, 0);
    EXPECT_EQ(up.voice, 0);
    EXPECT_EQ(up.stemRight, 1);
    EXPECT_EQ(up.value, 4);
    EXPECT_EQ(up.left, down.left);
    EXPECT_EQ(up.top, down.top);
    // The next note's evidence moved up with it.
    EXPECT_EQ(notes_[2].value, 2);
    EXPECT_EQ(arrays_.corner[kStemUpLeft][2].side[1].count, 3);
}

TEST_F(StemChoiceTest, NoSplitWhenTheArrayIsNearlyFull) {
    for (int32_t i = 0; i < kMaxNotes - 2; ++i) {
        Add(static_cast<int16_t>(500 + i % 100), 16).doubt = 100;
    }
    NoteRecord& n = Add(100, 16);
    Stem(n, kStemUpRight, 3);
    Stem(n, kStemDownLeft, 3);
    ASSERT_EQ(count_, kMaxNotes - 1);
    Settle();
    EXPECT_EQ(count_, kMaxNotes - 1);
    EXPECT_EQ(notes_[kMaxNotes - 2].stemDown, 0);

    // With 4,094 the split still fits.
    count_ = kMaxNotes - 3;
    NoteRecord& m = Add(100, 16);
    Stem(m, kStemUpRight, 3);
    Stem(m, kStemDownLeft, 3);
    Settle();
    EXPECT_EQ(count_, kMaxNotes - 1);
    EXPECT_EQ(notes_[kMaxNotes - 3].stemDown, 1);
    EXPECT_EQ(notes_[kMaxNotes - 2].stemDown, 0);
}

// In a chord the top head keeps the up stem and the bottom head the down stem.
TEST_F(StemChoiceTest, ChordHeadsKeepTheirOuterStem) {
    NoteRecord& low = Add(100, 14);
    Stem(low, kStemUpRight, 3);
    Stem(low, kStemDownLeft, 3);
    NoteRecord& high = Add(100, 18);
    Stem(high, kStemUpRight, 3);
    Stem(high, kStemDownLeft, 3);
    Settle();
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(notes_[0].stemDown, 1);
    EXPECT_EQ(notes_[0].stemLength[kStemUpRight], 0);
    EXPECT_EQ(notes_[1].stemDown, 0);
    EXPECT_EQ(notes_[1].stemLength[kStemDownLeft], 0);
}

// A run beside the stem within the chord's own heads (a slur ending at the far head) is no beam; one beyond
// the chord's far head is. The chord's heads are those the stem joins: a head of another voice in the
// column (its stem the other way), or one beyond the stem's reach, leaves a beam between it and the stemmed
// head a beam.
TEST_F(StemChoiceTest, RunsWithinTheChordAreNoBeams) {
    struct Case {
        const char* name;
        int corner;
        int16_t stemmed, other;  // positions: the head whose stem is read and the other head of the column
        int otherCorner;         // the other head's stem
        int16_t stemSpaces;      // the stemmed head's stem
        int16_t runTop, runBottom;
        int32_t wantValue;
        uint8_t wantBeamed;
    };
    // Head tops: position 18 at 110, 14 at 150, 10 at 190; heads are 20 high.
    const Case cases[] = {
        {"up stem, run at the upper head", kStemUpRight, 14, 18, kStemUpRight, 4, 115, 119, 5, 0},
        {"up stem, run above the chord", kStemUpRight, 14, 18, kStemUpRight, 4, 60, 64, 4, 1},
        {"down stem, run at the lower head", kStemDownLeft, 14, 10, kStemDownLeft, 4, 195, 199, 5, 0},
        {"down stem, run below the chord", kStemDownLeft, 14, 10, kStemDownLeft, 4, 250, 254, 4, 1},
        {"up stem, beam below another voice's head", kStemUpRight, 14, 18, kStemDownLeft, 4, 135, 139, 4, 1},
        {"down stem, beam above another voice's head", kStemDownLeft, 14, 10, kStemUpRight, 4, 175, 179, 4,
         1},
        {"up stem, beam short of a head beyond its reach", kStemUpRight, 14, 18, kStemUpRight, 1, 135, 139, 4,
         1},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, c.stemmed);
        Stem(n, c.corner, c.stemSpaces);
        NoteRecord& far = Add(100, c.other);
        Stem(far, c.otherCorner, 3);
        for (int k = 0; k < 4; ++k) {
            arrays_.corner[k][0] = StemEvidence{};
            arrays_.corner[k][1] = StemEvidence{};
        }
        const int side = c.corner == kStemUpRight ? 0 : 1;
        Elements(0, c.corner, side, 1, true);
        arrays_.corner[c.corner][0].side[side].firstRow[0] = c.runTop;
        arrays_.corner[c.corner][0].side[side].lastRow[0] = c.runBottom;
        Settle();
        ASSERT_EQ(count_, 2) << c.name;
        EXPECT_EQ(notes_[0].value, c.wantValue) << c.name;
        EXPECT_EQ(notes_[0].beamFlags[kBeamed], c.wantBeamed) << c.name;
        EXPECT_EQ(notes_[1].value, 5) << c.name;
    }
    // A lone head keeps its run wherever it lies.
    count_ = 0;
    NoteRecord& lone = Add(100, 14);
    Stem(lone, kStemUpRight, 4);
    arrays_.corner[kStemUpRight][0] = StemEvidence{};
    Elements(0, kStemUpRight, 0, 1, true);
    arrays_.corner[kStemUpRight][0].side[0].firstRow[0] = 115;
    arrays_.corner[kStemUpRight][0].side[0].lastRow[0] = 119;
    Settle();
    EXPECT_EQ(notes_[0].value, 4);
}

// A flag hangs from the stem's end, well beyond the chord's last head. Strokes that a stem's scan finds
// within the chord or within half a space of its last head (the other head of a second set beside the
// stem, run into by a grey scan's blur) are no flag; strokes from farther out are, and so are strokes
// beside another voice's head in the column.
TEST_F(StemChoiceTest, FlagStrokesWithinTheChordAreNoFlag) {
    struct Case {
        const char* name;
        int corner;
        int16_t stemmed, other;  // positions: the head whose stem is read and the other head of the column
        int otherCorner;
        int16_t strokeTop, strokeBottom;  // the stroke's rows: flagTop and flagBottom
        int32_t wantValue;
    };
    // Head tops: position 18 at 110, 14 at 150, 10 at 190; heads are 20 high.
    const Case cases[] = {
        {"up stem, stroke at the upper head", kStemUpRight, 14, 18, kStemUpRight, 118, 140, 5},
        {"up stem, stroke above the chord", kStemUpRight, 14, 18, kStemUpRight, 60, 90, 4},
        {"up stem, stroke just above the upper head", kStemUpRight, 14, 18, kStemUpRight, 104, 114, 5},
        {"up stem, stroke from a space above the chord into it", kStemUpRight, 14, 18, kStemUpRight, 90, 125,
         4},
        {"down stem, stroke at the lower head", kStemDownLeft, 14, 10, kStemDownLeft, 180, 205, 5},
        {"down stem, stroke just below the lower head", kStemDownLeft, 14, 10, kStemDownLeft, 204, 216, 5},
        {"down stem, stroke below the chord", kStemDownLeft, 14, 10, kStemDownLeft, 240, 262, 4},
        {"up stem, stroke beside another voice's head", kStemUpRight, 14, 18, kStemDownLeft, 118, 140, 4},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, c.stemmed);
        Stem(n, c.corner, 4);
        NoteRecord& far = Add(100, c.other);
        Stem(far, c.otherCorner, 3);
        for (int k = 0; k < 4; ++k) {
            arrays_.corner[k][0] = StemEvidence{};
            arrays_.corner[k][1] = StemEvidence{};
        }
        const int side = c.corner == kStemUpRight ? 1 : 0;
        Elements(0, c.corner, side, 1, false);
        StemCornerSide& stroke = arrays_.corner[c.corner][0].side[side];
        stroke.flagTop = c.strokeTop;
        stroke.flagBottom = c.strokeBottom;
        stroke.firstRow[0] = c.strokeTop;
        stroke.lastRow[0] = c.strokeBottom;
        Settle();
        ASSERT_EQ(count_, 2) << c.name;
        EXPECT_EQ(notes_[0].value, c.wantValue) << c.name;
        EXPECT_EQ(notes_[0].beamFlags[kBeamed], 0) << c.name;
    }
}

TEST_F(StemChoiceTest, ChordTakesOneValue) {
    struct Case {
        std::vector<int32_t> values;
        std::vector<uint8_t> beamed;
        int32_t want;
        uint8_t wantBeamed;
    };
    const Case cases[] = {
        {{4, 4, 3}, {0, 0, 0}, 4, 0},
        {{3, 4}, {0, 0}, 3, 0},  // a tie keeps the smaller value
        {{4, 4}, {0, 1}, 4, 1},  // and the beamed counter
        {{4, 3, 3}, {1, 0, 0}, 3, 0},
    };
    for (const Case& c : cases) {
        count_ = 0;
        for (size_t k = 0; k < c.values.size(); ++k) {
            NoteRecord& n = Add(100, static_cast<int16_t>(12 + 2 * k), c.values[k]);
            n.beamFlags[kBeamed] = c.beamed[k];
            n.doubt = static_cast<int16_t>(3 - k);
        }
        UnifyChordValues(staves_, 2, 0, notes_.get(), &count_);
        for (int32_t k = 0; k < count_; ++k) {
            EXPECT_EQ(notes_[k].value, c.want) << c.values.size() << " heads, head " << k;
            EXPECT_EQ(notes_[k].beamFlags[kBeamed], c.wantBeamed) << k;
            EXPECT_EQ(notes_[k].doubt, 4 - count_) << k;  // levelled to the surest
        }
    }
    // An engine head keeps its value but takes the beam; a head in the other direction does not vote.
    count_ = 0;
    Add(100, 12, 3).support = kCertain;
    Add(100, 14, 4).beamFlags[kBeamed] = 1;
    Add(100, 16, 4).beamFlags[kBeamed] = 1;
    NoteRecord& other = Add(100, 18, 2);
    other.stemDown = 1;
    UnifyChordValues(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[0].value, 3);
    EXPECT_EQ(notes_[0].beamFlags[kBeamed], 1);
    EXPECT_EQ(notes_[1].value, 4);
    EXPECT_EQ(notes_[3].value, 2);
    // A sure head's vote weighs four: the engine's quaver, its beam found at the end of its stem, against
    // the two heads above it on the same stem, whose short stems to it reach no beam. Counted one each,
    // the two won and the chord was left a quaver and two crotchets, none beamed.
    count_ = 0;
    NoteRecord& sure = Add(100, 10, 4);
    sure.support = kCertain;
    sure.confidence = 100;
    sure.beamFlags[kBeamed] = 1;
    for (const int16_t position : {13, 15}) {
        Add(100, position, 5).confidence = 96;
    }
    for (int32_t k = 0; k < count_; ++k) {
        notes_[k].stemDown = 1;
    }
    UnifyChordValues(staves_, 2, 0, notes_.get(), &count_);
    for (int32_t k = 0; k < count_; ++k) {
        EXPECT_EQ(notes_[k].value, 4) << k;
        EXPECT_EQ(notes_[k].beamFlags[kBeamed], 1) << k;
    }
}

// An open head on a crotchet's stem is a misread; a small beamed note removes a normal minim only
// without protection.
TEST_F(StemChoiceTest, OpenHeadsOnStemsAreRemoved) {
    struct Case {
        int32_t value;
        uint8_t smallStemmed;
        bool protectSmall;
        bool removed;
    };
    const Case cases[] = {
        {6, 0, true, true}, {7, 0, true, true}, {6, 1, true, false}, {6, 1, false, true}, {5, 0, true, false},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& q = Add(100, 12);
        Stem(q, kStemUpRight, 3);
        q.stemRight = 1;
        q.small = c.smallStemmed;
        q.beamFlags[kBeamed] = 1;
        Add(112, 17, c.value);  // on the stem, two spaces above the head
        NoteRecord& tail = Add(400, 16);
        Elements(2, kStemUpLeft, 1, 4, true);
        tail.value = 1;
        RemoveOpenHeadsOnStems(staves_, 2, 0, notes_.get(), &count_, arrays_, c.protectSmall);
        EXPECT_EQ(count_, c.removed ? 2 : 3) << c.value << " " << int(c.smallStemmed) << c.protectSmall;
        // The evidence of the notes after a removed head moves with them.
        EXPECT_EQ(arrays_.corner[kStemUpLeft][count_ - 1].side[1].count, 4);
        arrays_.corner[kStemUpLeft][1] = arrays_.corner[kStemUpLeft][2] = StemEvidence{};
    }
}

// Two voices on one note, a minim and a crotchet: the minim is set beside the crotchet on its stem side,
// its own stem turned the other way against the crotchet's, though the stem choice gave it the crotchet's.
// It stays; without a stem of its own, a step off the note or on the head's other side it is a ring on the
// stem and goes.
TEST_F(StemChoiceTest, AMinimBesideACrotchetOnItsNoteStays) {
    struct Case {
        const char* what;
        int16_t left;
        int16_t position;
        bool ownStem;
        bool stays;
    };
    const Case cases[] = {
        {"beside the stem, its stem down against it", 120, 12, true, true},
        {"no stem of its own", 120, 12, false, false},
        {"a step above the note", 120, 13, true, false},
        {"on the head's other side", 80, 12, true, false},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& q = Add(100, 12);
        Stem(q, kStemUpRight, 3);
        q.stemRight = 1;
        NoteRecord& n = Add(c.left, c.position, 6);
        Stem(n, kStemUpLeft, 3);  // the crotchet's stem, as chosen
        if (c.ownStem) {
            Stem(n, c.left > 100 ? kStemDownLeft : kStemDownRight, 3);
        }
        RemoveOpenHeadsOnStems(staves_, 2, 0, notes_.get(), &count_, arrays_, true);
        EXPECT_EQ(count_, c.stays ? 2 : 1) << c.what;
    }
}

TEST_F(StemChoiceTest, StemsTurnedByHeadsOnTheirLine) {
    for (int others : {1, 2}) {
        count_ = 0;
        NoteRecord& n = Add(100, 12);
        Stem(n, kStemUpRight, 3);
        n.stemRight = 1;  // up stem spans positions 14..16
        for (int k = 0; k < others; ++k) {
            NoteRecord& o = Add(105, static_cast<int16_t>(14 + k));
            o.stemDown = 1;
            o.beamFlags[kElementsRight] = 1;
        }
        FlipStemsByNeighbours(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].stemDown, others > 1 ? 1 : 0) << others;
        EXPECT_EQ(notes_[0].stemRight, others > 1 ? 0 : 1) << others;
        EXPECT_EQ(notes_[0].beamFlags[kElementsRight], others > 1 ? 1 : 0) << others;
    }
}

// A minim chord a third wide whose upper head carries the stem down on the left, the engine having settled
// the lower head on a space of that head's outline read as a stem up on the right: the stub turns to the
// chord's stem, and the two heads stay one chord instead of both being taken for crossing stems.
TEST_F(StemChoiceTest, AStubStemBesideAChordHeadTurnsToTheChordsStem) {
    struct Case {
        const char* what;
        int16_t stubSpaces;   // the lower head's up stem
        int16_t upperSpaces;  // the upper head's down stem
        int16_t upperLeft;
        bool settled;  // the engine settled the lower head
        bool turned;
    };
    const Case cases[] = {
        {"a settled stub under a head whose stem runs down past it", 1, 4, 100, true, true},
        {"a full stem under that head", 3, 4, 100, true, false},
        {"a stub under a head with no stem of its own", 1, 0, 100, true, false},
        {"a stub under a head with a stub of its own", 1, 1, 100, true, false},
        {"a stub under a head a space to the right", 1, 4, 120, true, false},
        {"a stub this stage traced", 1, 4, 100, false, false},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& lower = Add(100, 21, 6);
        Stem(lower, kStemUpRight, c.stubSpaces);
        lower.stemRight = 1;
        lower.support = c.settled ? kCertain : 6;
        NoteRecord& upper = Add(c.upperLeft, 23, 6);
        if (c.upperSpaces > 0) {
            Stem(upper, kStemDownLeft, c.upperSpaces);
        }
        upper.stemDown = 1;
        upper.support = 6;
        FlipStemsByNeighbours(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].stemDown, c.turned ? 1 : 0) << c.what;
        EXPECT_EQ(notes_[0].stemRight, c.turned ? 0 : 1) << c.what;
        EXPECT_EQ(notes_[1].stemDown, 1) << c.what;
        if (c.turned) {
            RejectCrossingStems(staves_, 2, 0, notes_.get(), &count_);
            EXPECT_NE(notes_[0].doubt, kDoubtCrossingStems) << c.what;
            EXPECT_NE(notes_[1].doubt, kDoubtCrossingStems) << c.what;
        }
    }
}

// A chord of minims hanging from the ledger lines below the stave, its stem up on the right from the
// lowest head: the top head read the outline of the head under it as a stub of stem down on its left, the
// middle one no stem at all. Over the same columns, each head on the other's stem, they are one chord and
// none is taken for a crossing stem; the same top head set three quarters of a space to the right still
// crosses.
TEST_F(StemChoiceTest, AChordsHeadWithAStubIntoTheChordIsNoCrossingStem) {
    for (const int16_t shift : {0, 15}) {
        count_ = 0;
        NoteRecord& top = Add(static_cast<int16_t>(100 + shift), 11, 6);
        Stem(top, kStemDownLeft, 2);
        top.stemDown = 1;
        NoteRecord& middle = Add(100, 9, 6);
        middle.stemRight = 1;
        NoteRecord& bottom = Add(100, 7, 6);
        Stem(bottom, kStemUpRight, 5);
        bottom.stemRight = 1;
        RejectCrossingStems(staves_, 2, 0, notes_.get(), &count_);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(notes_[i].doubt == kDoubtCrossingStems, shift != 0)
                << "shift " << shift << ", head " << i;
        }
    }
}

// The two columns of a chord holding a second, a head's width apart: stems read on their far sides, back
// to back, cross nothing; nor does a stem on the side they share that runs past the other head. A shared
// stem that stops short of it, beside the other head's stem on its far side, still crosses.
TEST_F(StemChoiceTest, TheColumnsOfAChordWithASecondDoNotCross) {
    struct Case {
        const char* what;
        int16_t leftCorner, rightCorner;  // stem corners of the left and right heads
        int16_t leftSpaces, rightSpaces;
        bool rejected;
    };
    const Case cases[] = {
        {"back to back", kStemUpLeft, kStemDownRight, 3, 3, false},
        {"the right head's stem between them, up past the left head", kStemDownLeft, kStemUpLeft, 2, 4,
         false},
        {"the left head's stem between them, down past the right head", kStemDownRight, kStemUpRight, 4, 2,
         false},
        {"the right head's stem between them stopping short of the left head", kStemUpLeft, kStemDownLeft, 3,
         1, true},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& left = Add(100, 14, 6);
        Stem(left, c.leftCorner, c.leftSpaces);
        left.stemDown = c.leftCorner == kStemDownLeft || c.leftCorner == kStemDownRight ? 1 : 0;
        left.stemRight = c.leftCorner == kStemUpRight || c.leftCorner == kStemDownRight ? 1 : 0;
        NoteRecord& right = Add(120, 17, 6);
        Stem(right, c.rightCorner, c.rightSpaces);
        right.stemDown = c.rightCorner == kStemDownLeft || c.rightCorner == kStemDownRight ? 1 : 0;
        right.stemRight = c.rightCorner == kStemUpRight || c.rightCorner == kStemDownRight ? 1 : 0;
        RejectCrossingStems(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].doubt == kDoubtCrossingStems, c.rejected) << c.what;
        EXPECT_EQ(notes_[1].doubt == kDoubtCrossingStems, c.rejected) << c.what;
    }
}

TEST_F(StemChoiceTest, CrossingStemsAreRejected) {
    struct Case {
        int16_t dx;  // how far right the down-stem head lies
        bool rejected;
    };
    // An up stem on the right and a down stem on the left of the head beside it: they cross unless the
    // heads stand a space or more apart, when the stems face each other.
    const Case cases[] = {{15, true}, {20, false}, {25, false}};
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& up = Add(100, 14);
        Stem(up, kStemUpRight, 3);
        up.stemRight = 1;
        NoteRecord& down = Add(static_cast<int16_t>(100 + c.dx), 17);
        Stem(down, kStemDownLeft, 3);
        down.stemDown = 1;
        NoteRecord& far = Add(400, 14);
        RejectCrossingStems(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].doubt == kDoubtCrossingStems, c.rejected) << c.dx;
        EXPECT_EQ(notes_[1].doubt == kDoubtCrossingStems, c.rejected) << c.dx;
        EXPECT_EQ(far.doubt, 0);
    }
}

}  // namespace
