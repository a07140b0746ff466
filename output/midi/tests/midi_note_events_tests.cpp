// Note events of the stave walk: lengths, tuplets, grace notes, pitches and accidentals, ties, swing,
// articulation gaps, and the notes that cannot be played.
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

// One sounded note cut down to its absolute start and end ticks and its key, for tests where
// channel and velocity play no part.
struct Timed {
    long on;
    long off;
    int key;
};

// Keeps the order of the note-ons in the file, so t[0] is the first note to start. Track 0 holds
// the conductor's events; the first stave's notes are in track 1.
std::vector<Timed> Times(const MidiFile& f, size_t track = 1) {
    std::vector<Timed> out;
    for (const MidiNote& n : f.Notes(track)) {
        out.push_back({n.on, n.off, n.key});
    }
    return out;
}

// Positions count staff steps, 12 being the bottom line and 16 the middle one. The default value 5
// is a quarter note of 256 ticks.
ChordSpec Spec(std::vector<int> positions, int value = 5) {
    ChordSpec c;
    c.positions = std::move(positions);
    c.value = value;
    return c;
}

class MidiNotesTest : public MidiTest {
protected:
    void SetUp() override {
        // The base call puts the settings back to their defaults, so the switch below has to come
        // after it. Tests here that need gaps or swing turn it on again themselves.
        MidiTest::SetUp();
        // Without the performance touches a note sounds its whole written length.
        MidiWriterSettings.optimiseForPlayback = false;
    }
};

TEST_F(MidiNotesTest, ValuesAndDotsLastTheirTicks) {
    struct Case {
        int value;
        int dots;
        long ticks;
    };
    // A value code v lasts 8 << v ticks: 5 gives 256, 8 gives 2048 and 0 gives 8. Dots add a half,
    // a quarter, an eighth: code 6 with one dot is 512 + 256 = 768, code 5 with three is 256 + 128
    // + 64 + 32 = 480.
    const Case cases[] = {{5, 0, 256}, {6, 1, 768}, {5, 3, 480}, {8, 0, 2048}, {4, 0, 128}, {0, 0, 8}};
    for (const Case& c : cases) {
        ChordSpec spec = Spec({14}, c.value);
        spec.dots = c.dots;
        // The 12/4 bar of 3072 ticks leaves room for the longest case, 2048 ticks, and the quarter
        // behind it; in 4/4 the bar line would cut the note short. The quarter's start shows that
        // the walk moved on by the same length as the note sounded.
        const MidiFile f = WriteStave(Join({Clef(1), Time(12, 5), Chord(spec), Note(15), Bar()}));
        const std::vector<Timed> t = Times(f);
        ASSERT_EQ(t.size(), 2u) << c.value;
        EXPECT_EQ(t[0].off - t[0].on, c.ticks) << c.value << "/" << c.dots;
        EXPECT_EQ(t[1].on, c.ticks) << c.value << "/" << c.dots;
    }
}

TEST_F(MidiNotesTest, TripletEighthsEndOnTheRoundedRunningEnds) {
    // The tuplet item comes after the first chord of its group, yet that chord belongs to the
    // triplet. The whole note behind it shows where the group ends.
    const MidiFile f = WriteStave(Join(
        {Clef(1), Time(4, 5), Note(14, 4), Tuplet(3, 15, 32), Note(15, 4), Note(16, 4), Note(17, 7), Bar()}));
    const std::vector<Timed> t = Times(f);
    ASSERT_EQ(t.size(), 4u);
    // Three eighths share 256 ticks, so the exact ends are 85.33, 170.67 and 256, rounded to 85,
    // 171 and 256. Rounding each length by itself would give 3 * 85 = 255 and let later notes
    // drift off the beat.
    EXPECT_EQ(t[0].off, 85);
    EXPECT_EQ(t[1].on, 85);
    EXPECT_EQ(t[1].off, 171);
    EXPECT_EQ(t[2].off, 256);
    EXPECT_EQ(t[3].on, 256);
}

TEST_F(MidiNotesTest, GraceNotesTakeTheirTimeFromTheNoteAfterThem) {
    MidiWriterSettings.optimiseForPlayback = true;
    ChordSpec grace = Spec({16}, 4);
    grace.grace = true;
    const MidiFile f =
        WriteStave(Join({Clef(1), Time(4, 5), Chord(grace), Chord(grace), Note(14, 6), Bar()}));
    const std::vector<Timed> t = Times(f);
    ASSERT_EQ(t.size(), 3u);
    // Both grace notes of code 4 get their full 128 ticks, so the half note starts at 256 instead
    // of 0 but still has to end inside its written 512. The bounds leave the exact size of its
    // closing gap open.
    EXPECT_EQ(t[0].on, 0);
    EXPECT_EQ(t[1].on, 128);
    EXPECT_EQ(t[2].on, 256);
    EXPECT_LT(t[2].off, 512);
    EXPECT_GT(t[2].off, 400);
}

TEST_F(MidiNotesTest, PitchesFollowClefVariantKeyAndAccidentals) {
    // Middle C on the treble clef (one ledger line below) and an octave lower with variant 1.
    EXPECT_EQ(Times(WriteStave(Join({Clef(1), Note(10), Bar()})))[0].key, 60);
    // Variant 1 lowers the same head by twelve semitones, from 60 to 48. The next two lines fix
    // the other clefs by one line each: clef 7 has key 43 on the bottom line, clef 4 has middle C
    // on the middle line.
    EXPECT_EQ(Times(WriteStave(Join({Clef(1, 1), Note(10), Bar()})))[0].key, 48);
    EXPECT_EQ(Times(WriteStave(Join({Clef(7), Note(12), Bar()})))[0].key, 43);
    EXPECT_EQ(Times(WriteStave(Join({Clef(4), Note(16), Bar()})))[0].key, 60);
    // G major: the first space sounds F sharp, a natural holds to the bar line, the top line stays sharp.
    ChordSpec natural = Spec({13});
    // Code 1 is the natural and code 3, used below, the flat. The natural is tied to its own staff
    // position: it changes the later F at 13 but not the F an octave higher at 20.
    natural.accidentals = {1};
    const MidiFile f = WriteStave(Join({Clef(1), Key(1), Time(4, 5), Note(13), Chord(natural), Note(13),
                                        Note(20), Bar(), Note(13), Chord([] {
                                            ChordSpec flat;
                                            flat.positions = {14};
                                            flat.accidentals = {3};
                                            return flat;
                                        }()),
                                        Note(14), Note(14, 5), Bar()}));
    std::vector<int> keys;
    for (const Timed& t : Times(f)) {
        keys.push_back(t.key);
    }
    // First bar: 66 from the key signature, 65 for the natural, 65 as it still holds, 78 for the
    // high F sharp. Second bar: 66 because the bar line ended the natural, then G flat, also 66,
    // three times, since the flat holds for the two plain G's behind it.
    EXPECT_EQ(keys, (std::vector<int>{66, 65, 65, 78, 66, 66, 66, 66}));
}

TEST_F(MidiNotesTest, ATiedPairSoundsAsOneNote) {
    // The tie mark comes after the chord it starts from. The two half notes, 512 + 512 ticks, must
    // give a single note-on at 0 and a single note-off at 1024; a second note-on would raise the
    // count to three.
    const MidiFile f = WriteStave(
        Join({Clef(1), Time(4, 5), Note(14, 6), TieMark(), Note(14, 6), Bar(), Note(15, 7), Bar()}));
    const std::vector<Timed> t = Times(f);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].on, 0);
    EXPECT_EQ(t[0].off, 1024);
    EXPECT_EQ(t[1].key, 69);
}

TEST_F(MidiNotesTest, ANoteOverTheBarLineIsCutThere) {
    // A 2/4 bar has 512 ticks and the whole note asks for 1024. The bar line wins, so the next bar
    // starts on time at 512 and the overhang is dropped, not carried over.
    const MidiFile f = WriteStave(Join({Clef(1), Time(2, 5), Note(14, 7), Bar(), Note(15, 6), Bar()}));
    const std::vector<Timed> t = Times(f);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].off, 512);
    EXPECT_EQ(t[1].on, 512);
}

TEST_F(MidiNotesTest, SwingTwoDelaysTheOffBeatEighth) {
    MidiWriterSettings.optimiseForPlayback = true;
    // The text comes after the first eighth in the stream, but the swing already counts for the
    // pair that this eighth opens.
    const MidiFile f =
        WriteStave(Join({Clef(1), Time(4, 5), Note(14, 4), RelativeText(kTextDynamic, u"Swing"), Note(15, 4),
                         Note(16, 6), Note(17, 5), Bar()}));
    const std::vector<Timed> t = Times(f);
    ASSERT_EQ(t.size(), 4u);
    // The second eighth moves from 128 to 154, a delay of 26 ticks or about a fifth of an eighth.
    // Its end does not move, so the pair still fills 256 ticks.
    EXPECT_EQ(t[1].on, 154);
    EXPECT_EQ(t[1].off, 256 - 12);  // ends where it would have, less its gap (128 / 10)
    EXPECT_EQ(t[0].off, 154 - 12);  // the first eighth lasts longer by the offset, less its gap
}

TEST_F(MidiNotesTest, ArticulationGaps) {
    MidiWriterSettings.optimiseForPlayback = true;
    ChordSpec staccato = Spec({14});
    staccato.markByte2 = 5;
    // The slur item follows the chord it begins on, so the third note is the first one under it.
    const MidiFile f = WriteStave(
        Join({Clef(1), Time(4, 5), Chord(staccato), Note(15), Note(16), Slur(64), Note(17), Bar()}));
    const std::vector<Timed> t = Times(f);
    ASSERT_EQ(t.size(), 4u);
    // Three touches on a quarter of 256 ticks: staccato halves it to 128, a plain note gives up a
    // tenth (256 / 10 = 25, leaving 231), and a slurred note gives up just 2 ticks, leaving 254.
    EXPECT_EQ(t[0].off - t[0].on, 128);
    EXPECT_EQ(t[1].off - t[1].on, 231);
    EXPECT_EQ(t[2].off - t[2].on, 254);
}

// Worked for the upper stave: position 28 is G6, key 91, and 24 for the clef variant and 24 for
// the instrument make 139, above 127. Position 14 gives 67 + 48 = 115 and stays. On the lower
// stave position 0 is the head that drops out at the bottom of the range.
TEST_F(MidiNotesTest, PitchesOutsideTheMidiRangeAreLeftOut) {
    // A +24 instrument on a treble stave with the 15ma variant: its high heads land above 127.
    MakeScore(
        {StaveSpec{Join({Clef(1, 4), Time(4, 5), Note(28), Note(14), Note(14, 6), Bar()}), u"Glockenspiel"},
         StaveSpec{Join({Clef(7, 3), Time(4, 5), Note(0), Note(14), Note(14, 6), Bar()}), u"Bass"}});
    const MidiFile f = Write();
    for (size_t track = 1; track < f.track.size(); ++track) {
        for (const MidiEvent& e : f.track[track]) {
            for (uint8_t d : e.data) {
                // A data byte of 128 or more in a channel message would be read as a new status
                // byte. Meta and F0 payloads carry their own length and may hold such bytes, so
                // they are exempt.
                if (e.status != 0xFF && e.status != 0xF0) {
                    EXPECT_LT(d, 128) << "track " << track;
                }
            }
        }
        EXPECT_EQ(f.Notes(track).size(), 2u) << "track " << track;
        for (const MidiNote& n : f.Notes(track)) {
            // Notes() leaves off at -1 until a matching note-off turns up, so this shows that the
            // dropped heads left no note-on hanging.
            EXPECT_GE(n.off, 0);
        }
    }
}

TEST_F(MidiNotesTest, PercussionTakesItsKeysFromTheInstrumentAndSkipsPositionsWithout) {
    MakeScore({StaveSpec{Join({Clef(10), Time(4, 5), Note(12), Note(31), Note(0), Note(12), Bar()}),
                         u"Triangle", 1}});
    const MidiFile f = Write();
    const std::vector<MidiNote> notes = f.Notes(1);
    // Position 12 is played twice; whether 31 and 0 have a key depends on the instrument, so the
    // count is a lower bound.
    ASSERT_GE(notes.size(), 2u);
    for (const MidiNote& n : notes) {
        // Channels are counted from 1 here, so 10 is the low nibble 9 of the status byte, the
        // percussion channel of General MIDI.
        EXPECT_EQ(n.channel, 10);
        EXPECT_GT(n.key, 0);
    }
}

// One multi-bar rest item followed by one bar line stands for the whole rest. A count of 3 puts
// the next note at 3 * 1024 = 3072; a count of 0 must still move time on by one bar, to 1024.
TEST_F(MidiNotesTest, AMultiBarRestOfCountZeroCountsAsOneBar) {
    const MidiFile f = WriteStave(Join({Clef(1), Time(4, 5), MultiRest(0), Bar(), Note(14, 7), Bar()}));
    ASSERT_EQ(Times(f).size(), 1u);
    EXPECT_EQ(Times(f)[0].on, 1024);
    const MidiFile g = WriteStave(Join({Clef(1), Time(4, 5), MultiRest(3), Bar(), Note(14, 7), Bar()}));
    EXPECT_EQ(Times(g)[0].on, 3072);
}

}  // namespace
}  // namespace midi_test
