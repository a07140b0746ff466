// The read-ahead questions: tuplet notes, beam groups, the next chord's beam, the next note's length.
#include "output/readers/read_ahead.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

// Asks the look-ahead questions at chosen items of a stave. ItemAt turns an item number into an
// address by adding up item lengths from the stream start, with the opening clef as item 0. It has
// no end check, so the number must lie within the stream.
class ReadAheadTest : public OutputTest {
protected:
    const ScoreItem* ItemAt(int n) {
        int32_t pos = 0;
        for (int i = 0; i < n; ++i) {
            pos += itemLength(ScoreStreamTable.base[1] + pos);
        }
        return ScoreStreamTable.base[1] + pos;
    }
};

// Beam 2 starts a group and beam 1 continues one; the default value 4 is an eighth.
ChordSpec Beamed(int beam, int value = 4, int voice = 0) {
    ChordSpec c;
    c.positions = {16};
    c.value = value;
    c.beam = beam;
    c.voice = voice;
    return c;
}

TEST_F(ReadAheadTest, TupletNotesAreCounted) {
    MakeStave(Join({Clef(1), Tuplet(3, 15, 32), Note(16, 4), Note(16, 4), Note(16, 4), Note(16, 4),
                    Note(16, 4), Bar(0), Tuplet(3, 15, 32), kSystemEnd, kStreamEnd}));
    CTSReader asker;
    asker.Begin({});
    asker.SetStream(ScoreStreamTable.base[1], 1);
    // Five eighths follow the tuplet, but three already fill it. The second tuplet meets the end
    // of the system before any note and counts 0.
    EXPECT_EQ(asker.ReadTuplet(ItemAt(1), 1), 3);
    EXPECT_EQ(asker.ReadTuplet(ItemAt(8), 1), 0);
}

TEST_F(ReadAheadTest, BeamGroupsAreCounted) {
    MakeStave(Join({Clef(1), Chord(Beamed(2)), Chord(Beamed(1)), Chord(Beamed(1)), Chord(Beamed(1)), Bar(0),
                    Chord(Beamed(2)), Chord(Beamed(1)), Chord(Beamed(2)), Chord(Beamed(1)), Bar(0),
                    Chord(Beamed(2)), Note(16, 4), kSystemEnd, kStreamEnd}));
    CTSReader asker;
    asker.Begin({});
    asker.SetStream(ScoreStreamTable.base[1], 1);
    EXPECT_EQ(asker.ReadBeam(ItemAt(1), 1, 0), 4);
    // The chord at item 8 starts a group of its own, so this one ends after two. At item 11 the
    // next chord carries no beam, which leaves a group of one.
    EXPECT_EQ(asker.ReadBeam(ItemAt(6), 1, 0), 2);
    EXPECT_EQ(asker.ReadBeam(ItemAt(11), 1, 0), 1);
}

TEST_F(ReadAheadTest, NextChordContinuesTheBeam) {
    MakeStave(Join({Clef(1), Chord(Beamed(2)), Note(16, 4), Chord(Beamed(2)), Chord(Beamed(1, 4, 1)),
                    Chord(Beamed(2)), kSystemEnd, kStreamEnd}));
    CTSReaderNextBeam plain;
    // The reader is placed on the chord in question and looks at what follows it; here that is an
    // unbeamed eighth.
    plain.SetStream(ItemAt(1), 1);
    EXPECT_FALSE(plain.ContinuesBeam(0));
    // Voice 1's beamed chord is passed over; voice 0's next chord starts a new group.
    CTSReaderNextBeam other;
    other.SetStream(ItemAt(3), 1);
    EXPECT_FALSE(other.ContinuesBeam(0));
}

TEST_F(ReadAheadTest, NextNoteLength) {
    ChordSpec dotted;
    dotted.positions = {16};
    dotted.value = 5;
    dotted.dots = 1;
    ChordSpec grace;
    grace.positions = {16};
    grace.grace = true;
    MakeStave(
        Join({Clef(1), Slur(64), Chord(dotted), Slur(64), Chord(grace), Note(16), kSystemEnd, kStreamEnd}));
    CTSReader asker;
    asker.Begin({});
    asker.SetStream(ScoreStreamTable.base[1], 1);
    // The dotted quarter lasts 1/4 + 1/8 = 3/8. After the second slur the next chord is a grace
    // chord, which answers zero instead of being skipped in favour of the quarter.
    EXPECT_TRUE(CBeatCounter::IsEqual(asker.NextNoteLength(ItemAt(1), 1), CBeatCounter(3, 8)));
    EXPECT_FALSE(asker.NextNoteLength(ItemAt(3), 1).IsNonZero());
    // The question takes a staff step, not a written position: heads at position 16 are found
    // under step 4.
    EXPECT_TRUE(asker.FindTieEnd(ItemAt(2), 1, 4, 0));
}

}  // namespace
}  // namespace output_test
