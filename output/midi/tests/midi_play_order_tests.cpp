// Play order through repeats, endings and jumps: each bar is one whole note of its own pitch (A = G4 ..
// E = D5), so the keys of the notes written spell the order in which the bars were played.
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

// Value 7 is 1024 ticks, exactly one 4/4 bar. Order() relies on that length and on the treble clef
// without a key signature, so a change to either needs a change there.
const output_test::Bytes A = Note(14, 7);
const output_test::Bytes B = Note(15, 7);
const output_test::Bytes C = Note(16, 7);
const output_test::Bytes D = Note(17, 7);
const output_test::Bytes E = Note(18, 7);

// Turns the note keys back into letters. Only the starts are checked, because performance gaps may
// shorten the notes. A G4 at 0 followed by an A4 at 2048 reads "AB!": the mark follows the note
// that came at the wrong time.
std::string Order(const MidiFile& f, size_t track = 1) {
    std::string order;
    long expected = 0;
    for (const MidiNote& n : f.Notes(track)) {
        switch (n.key) {
            case 67:
                order += 'A';
                break;
            case 69:
                order += 'B';
                break;
            case 71:
                order += 'C';
                break;
            case 72:
                order += 'D';
                break;
            case 74:
                order += 'E';
                break;
            default:
                // A key outside the five bars leaves a mark, so a wrong pitch fails the comparison
                // instead of vanishing from it.
                order += '?';
                break;
        }
        // Every bar follows the one before without a gap.
        if (n.on != expected) {
            order += '!';
        }
        // Counted from where this note really started, so one gap gives one mark and not a mark on
        // each later bar.
        expected = n.on + 1024;
    }
    return order;
}

output_test::Bytes Text(int subKind, const std::u16string& text) {
    return RelativeText(subKind, text);
}

// The items leave out clef, time signature and the closing marks, which the tests add around them.
// An empty order means that the case is checked for its length only.
struct OrderCase {
    const char* name;
    output_test::Bytes items;
    const char* order;
};

TEST_F(MidiTest, RepeatsEndingsAndJumpsSetThePlayOrder) {
    // Bar(2) opens a repeat and Bar(3) closes it; without an opening the repeat goes back to the
    // first bar. Ending takes its number and its length in bars. The first ending plays on pass
    // one and is skipped on pass two: A B, then A C D.
    const OrderCase cases[] = {
        {"repeat", Join({A, Bar(2), B, Bar(3), C, Bar()}), "ABBC"},
        {"repeat without a start", Join({A, Bar(), B, Bar(3), C, Bar()}), "ABABC"},
        {"first and second endings",
         Join({Bar(2), A, Bar(), Ending(1, 1), B, Bar(3), Ending(2, 1), C, Bar(), D, Bar()}), "ABACD"},
        {"D.S. al coda",
         Join({Text(kTextSegno, u""), A, Bar(), B, Text(kTextCoda, u"To Coda"), Bar(), C,
               Text(kTextSegno, u"D.S. al coda"), Bar(), D, Bar(), Text(kTextCoda, u"Coda"), E, Bar()}),
         "ABCABE"},
        {"To Coda inside a repeat",
         Join({Bar(2), A, Text(kTextCoda, u"To Coda"), Bar(), B, Bar(3), C, Bar(), Text(kTextCoda, u"Coda"),
               D, Bar()}),
         "ABAD"},
        {"D.C. al Fine",
         Join({Text(kTextSegno, u""), A, Bar(), B, Text(kTextSegno, u"Fine"), Bar(), C,
               Text(kTextSegno, u"D.C. al Fine"), Bar()}),
         "ABCAB"},
        {"D.S. without a sign", Join({A, Bar(), B, Text(kTextSegno, u"D.S. al coda"), Bar(), C, Bar()}),
         "ABC"},
    };
    // A To Coda is passed over at first and obeyed after the jump back: A B C, then A B and the
    // coda E. Inside a repeat it is obeyed on the second pass, giving A B A D. A D.S. that finds
    // no sign is ignored.
    for (const OrderCase& c : cases) {
        MakeStave(Join({Clef(1), Time(4, 5), c.items, kSystemEnd, kStreamEnd}));
        EXPECT_EQ(Order(Write()), c.order) << c.name;
        // Playback that ignores repeats reads straight through; an export with the performance option
        // still follows them.
        MidiWriterSettings.ignoreRepeats = true;
        // The performance option is still on from the defaults, so ignoreRepeats must not change
        // the export.
        EXPECT_EQ(Order(Write(false)), c.order) << c.name;
        // With that option off as well, an export has to read the bars in the same order as
        // playback.
        MidiWriterSettings.optimiseForPlayback = false;
        EXPECT_EQ(Order(Write(false)), Order(Write(true))) << c.name;
        // The settings are global and the fixture resets them between tests, not between cases.
        // Without this line the next case would start with repeats ignored.
        MidiWriterSettings = MidiWriterSettingsRecord();
    }
}

TEST_F(MidiTest, MarksThatCouldLoopEndWithinFourTimesTheStraightLength) {
    // Each case has three bars and marks that could send the walk round without end. The exact
    // order is left open; the test asks that the walk stops and that something sounds.
    const OrderCase cases[] = {
        {"coda before its To Coda",
         Join({Bar(2), Text(kTextCoda, u"Coda"), A, Bar(), B, Text(kTextCoda, u"To Coda"), Bar(3), C, Bar()}),
         ""},
        {"ending of 0 bars", Join({Bar(2), A, Bar(), Ending(1, 0), B, Bar(3), Ending(2, 0), C, Bar()}), ""},
        {"two D.S. and a sign after them",
         Join({A, Text(kTextSegno, u"D.S."), Bar(), B, Text(kTextSegno, u"D.S. al fine"), Bar(),
               Text(kTextSegno, u""), C, Bar(3)}),
         ""},
    };
    for (const OrderCase& c : cases) {
        MakeStave(Join({Clef(1), Time(4, 5), c.items, kSystemEnd, kStreamEnd}));
        const MidiFile f = Write();
        const std::vector<MidiNote> notes = f.Notes(1);
        ASSERT_FALSE(notes.empty()) << c.name;
        // Four times the three straight bars plus eight bars of slack: 12 + 8 = 20 bars, or 20480
        // ticks and at most 20 notes.
        EXPECT_LE(notes.back().off, 4 * 3 * 1024 + 8 * 1024) << c.name;
        EXPECT_LE(notes.size(), 4u * 3u + 8u) << c.name;
    }
}

TEST_F(MidiTest, AStaveLeftOutOfASystemIsSilentForItsLength) {
    // The second stave has nothing between two system ends where the first plays two bars. That
    // empty system must still take 2 * 1024 ticks, or E would sound together with the first B
    // instead of with C.
    MakeScore({StaveSpec{Join({Clef(1), Time(4, 5), A, Bar(), kSystemEnd, B, Bar(), B, Bar(), kSystemEnd, C,
                               Bar(), kSystemEnd, kStreamEnd})},
               StaveSpec{Join({Clef(1), Time(4, 5), D, Bar(), kSystemEnd, kSystemEnd, E, Bar(), kSystemEnd,
                               kStreamEnd})}});
    const MidiFile f = Write();
    // The conductor track plus one track for each of the two staves.
    ASSERT_EQ(f.tracks, 3);
    const std::vector<MidiNote> second = f.Notes(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].on, 0);
    EXPECT_EQ(second[1].on, 3 * 1024);
    // C in the upper stave and E in the lower both start the last system, so they have to share
    // this tick.
    EXPECT_EQ(f.Notes(1).back().on, 3 * 1024);
}

TEST_F(MidiTest, EveryTrackFollowsTheSameOrder) {
    const output_test::Bytes upper =
        Join({Clef(1), Time(4, 5), A, Bar(2), B, Bar(3), C, Bar(), kSystemEnd, kStreamEnd});
    const output_test::Bytes lower =
        Join({Clef(1), Time(4, 5), D, Bar(2), E, Bar(3), D, Bar(), kSystemEnd, kStreamEnd});
    MakeScore({StaveSpec{upper}, StaveSpec{lower}});
    const MidiFile f = Write();
    // Order() marks late or early starts too, so equal patterns without marks show that the staves
    // stay in step through the repeat. The lower one uses D for both its first and last bar.
    EXPECT_EQ(Order(f, 1), "ABBC");
    EXPECT_EQ(Order(f, 2), "DEED");
}

}  // namespace
}  // namespace midi_test
