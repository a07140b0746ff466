// The small stream questions beside the walk, and the programme names of the instruments dialog.
#include "output/midi/midi_walk.h"
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

TEST(MidiStreamQuestions, CountsPlacesChordLengthsAndVoices) {
    ChordSpec grace;
    grace.positions = {14};
    grace.value = 4;
    grace.voice = 1;
    grace.grace = true;
    const output_test::Bytes items = Join({Clef(1), Note(14, 5, 1), Chord(grace), Note(15, 6, 1), Bar(),
                                           kSystemEnd, kPageEnd, Note(16, 5, 2), kStreamEnd});
    const ScoreItem* s = items.data();
    const int32_t used = static_cast<int32_t>(items.size());
    int32_t bars = 0, system = 0, page = 0;
    ASSERT_TRUE(Stream_CountBarItems(s, used, 0, used, &bars, &system, &page));
    EXPECT_EQ(bars, 1);
    // Counted back from the end: the stream end is 1 byte, the last note 6, the page end 1 and the
    // system end 1. This is the offset of the system end itself and shifts if the items behind it
    // change.
    const int32_t systemEnd = used - 1 - 6 - 1 - 1;
    ASSERT_TRUE(Stream_CountBarItems(s, used, systemEnd, used, &bars, &system, &page));
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(system, 1);
    // One byte further on, the system end is behind the start, and system falls from 1 to 0. The
    // counters are set anew by a call, not added to.
    ASSERT_TRUE(Stream_CountBarItems(s, used, systemEnd + 1, used, &bars, &system, &page));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(system, 0);
    // This range covers the last note alone, with no bar line, system end or page end in it, and
    // the answer is false.
    EXPECT_FALSE(Stream_CountBarItems(s, used, used - 7, used - 1, &bars, &system, &page));
    // From the first chord: the grace note is passed over, the half note halves to 256.
    EXPECT_EQ(NextChordHalfLength(s, used, 2, 1), 256);
    // No chord belongs to voice 0, so the length is 0.
    EXPECT_EQ(NextChordHalfLength(s, used, 2, 0), 0);
    EXPECT_EQ(Stream_FirstChordVoice(s, used, 0, used), 1);
    EXPECT_EQ(Stream_FirstChordVoice(s, used, systemEnd, used), 2);
    // The first two bytes are the clef, so the range holds no chord and the answer is -1, which
    // cannot be mistaken for a voice.
    EXPECT_EQ(Stream_FirstChordVoice(s, used, 0, 2), -1);
}

TEST_F(MidiTest, StaveStateAtReadsTheCountersAndState) {
    MakeStave(
        Join({Clef(7), Key(-2), Time(3, 4), Note(12), Bar(), kSystemEnd, Clef(4), Note(12), kStreamEnd}));
    WalkState state;
    // The last note takes 6 bytes and the stream end 1, so this offset is the start of the note
    // after the second clef.
    ASSERT_TRUE(StaveStateAt(ScoreStreamTable, 1, ScoreStreamTable.used[1] - 7, &state));
    EXPECT_EQ(state.key.system, 1);
    // Bar lines are counted within the system: the one in the first system no longer shows. Clef 4
    // has replaced clef 7, while the two flats and the 3/8 signature carry over the system end.
    EXPECT_EQ(state.key.barLines, 0);
    EXPECT_EQ(state.stave.clef, 4);
    EXPECT_EQ(state.stave.keyCount, 2);
    EXPECT_FALSE(state.stave.keySharps);
    EXPECT_EQ(state.stave.BarLength(), 3 * 128);
    // An offset far past the end of the stream is refused.
    EXPECT_FALSE(StaveStateAt(ScoreStreamTable, 1, 100000, &state));
}

TEST_F(MidiTest, ProgrammeNamesComeFromTheInstrumentTable) {
    // Programmes are numbered from 1 to 128 here, so 0 and 129 lie just outside at both ends. In
    // the same count 57 is the trumpet of General MIDI.
    EXPECT_EQ(std::u16string(ProgramNameFromTable(0)), u"Unknown");
    EXPECT_EQ(std::u16string(ProgramNameFromTable(129)), u"Unknown");
    EXPECT_NE(std::u16string(ProgramNameFromTable(1)), u"Unknown");
    EXPECT_EQ(std::u16string(ProgramNameFromTable(57)), u"Trumpet");
}

}  // namespace
}  // namespace midi_test
