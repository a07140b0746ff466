// Tempo, dynamics, accents, contour and swing: the conductor's FF 51 values and the velocities and times of
// the notes that texts and hairpins shape.
#include "output/midi/midi_walk.h"
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

// Reads the conductor track. FF 51 carries microseconds per quarter note in three bytes, high byte
// first: 07 A1 20 is 500000, or 120 quarters a minute.
std::vector<int> Tempos(const MidiFile& f) {
    std::vector<int> out;
    for (const MidiEvent& e : f.Meta(0, 0x51)) {
        out.push_back(e.data[0] << 16 | e.data[1] << 8 | e.data[2]);
    }
    return out;
}

// Velocities in the order of the note-ons, one for each sounded note; a tied pair or a dropped
// pitch would shift the places.
std::vector<int> Velocities(const MidiFile& f, size_t track = 1) {
    std::vector<int> out;
    for (const MidiNote& n : f.Notes(track)) {
        out.push_back(n.velocity);
    }
    return out;
}

TEST_F(MidiTest, TheDefaultTempoCountsBeatsOfTheTimeSignature) {
    struct Case {
        int numerator;
        int denominatorCode;
        int microseconds;
    };
    // The default is 100 beats a minute, and the signature sets the beat. In 6/8 it is a dotted
    // quarter, so 150 quarters a minute or 400000 microseconds; in 2/2 a half note, 200 quarters,
    // 300000; in 3/8 a single eighth, 50 quarters, 1200000. 4/4 and 3/4 count quarters and stay at
    // 600000.
    const Case cases[] = {{6, 4, 400000}, {2, 6, 300000}, {3, 4, 1200000}, {4, 5, 600000}, {3, 5, 600000}};
    for (const Case& c : cases) {
        const MidiFile f =
            WriteStave(Join({Clef(1), Time(c.numerator, c.denominatorCode), Note(14, 3), Bar()}));
        EXPECT_EQ(Tempos(f), std::vector<int>{c.microseconds}) << c.numerator << "/" << c.denominatorCode;
    }
    // The same conversion called directly: 100 * 1.5 for the dotted quarter of 6/8, 100 * 0.5 for
    // the eighth of 3/8.
    EXPECT_EQ(Tempo_QuarterFromBeat(100, 6, 4), 150.0f);
    EXPECT_EQ(Tempo_QuarterFromBeat(100, 3, 4), 50.0f);
}

TEST_F(MidiTest, TempoTextsChangeTheTempoInPlayOrder) {
    const MidiFile f = WriteStave(Join({Clef(1), Time(4, 5), Note(14, 7), Bar(), Note(15, 7),
                                        RelativeText(kTextMetronome, u"Più mosso"), Bar(), Note(16, 7),
                                        RelativeText(kTextMetronome, u"Allegro"), Bar()}));
    // In quarters a minute this is 100, then 110 (60000000 / 110 rounds to 545455), then 120.
    EXPECT_EQ(Tempos(f), (std::vector<int>{600000, 545455, 500000}));
    const std::vector<MidiEvent> tempos = f.Meta(0, 0x51);
    // Each text follows its bar's whole note in the stream but takes effect where that note
    // starts, at 1024 and 2048, not where it ends.
    EXPECT_EQ(tempos[1].tick, 1024);
    EXPECT_EQ(tempos[2].tick, 2048);
}

TEST_F(MidiTest, CompoundingSlowDownsNeverReachZero) {
    output_test::Bytes items = Join({Clef(1), Time(4, 5)});
    for (int i = 0; i < 12; ++i) {
        // Each bar slows the tempo that the bar before left behind, so the twelve changes build on
        // one another.
        items = Join({items, Note(14, 7), RelativeText(kTextMetronome, u"Molto allarg"), Bar()});
    }
    const MidiFile f = WriteStave(items);
    const std::vector<int> tempos = Tempos(f);
    // The first change stands at tick 0, so no start tempo comes before it.
    ASSERT_EQ(tempos.size(), 12u);
    // The first text brings 100 quarters a minute down to 70: 60000000 / 70 = 857143.
    EXPECT_EQ(tempos[0], 857143);
    for (int us : tempos) {
        EXPECT_GT(us, 0);
        EXPECT_LE(us, 15000000);
    }
    // 15000000 microseconds is 4 quarters a minute, the slowest tempo written. It still fits the
    // three bytes of FF 51, which end at 16777215; without a floor the value would outgrow them.
    EXPECT_EQ(tempos.back(), 15000000);
}

TEST_F(MidiTest, DynamicsHairpinsAndAccents) {
    MidiWriterSettings.optimiseForPlayback = false;
    // Eight quarters need the 8/4 signature to stay in one bar; in 4/4 the bar line would cut off
    // the second half.
    output_test::Bytes crescendo = Join({Clef(1), Time(8, 5), Note(14), Hairpin(kTextCrescendo)});
    for (int i = 0; i < 7; ++i) {
        crescendo = Join({crescendo, Note(14)});
    }
    // The hairpin follows the first note, which keeps the default 66. The velocity then climbs by
    // 5 a note and reaches 96, 30 above the start, on the seventh note; the eighth holds it.
    EXPECT_EQ(Velocities(WriteStave(Join({crescendo, Bar()}))),
              (std::vector<int>{66, 71, 76, 81, 86, 91, 96, 96}));
    // A dynamic written after a chord already counts for that chord, so both notes have 83. The sf
    // below adds 38 to its own chord and leaves the next one at 66.
    EXPECT_EQ(
        Velocities(WriteStave(Join({Clef(1), Note(14), RelativeText(kTextDynamic, u"mf"), Note(15), Bar()}))),
        (std::vector<int>{83, 83}));
    EXPECT_EQ(
        Velocities(WriteStave(Join({Clef(1), Note(14), RelativeText(kTextDynamic, u"sf"), Note(15), Bar()}))),
        (std::vector<int>{66 + 38, 66}));
}

TEST_F(MidiTest, MelodicContourShapesTheVelocities) {
    // The contour remembers the notes it has been given, so these calls depend on their order.
    // Rising steps raise the factor from 115 to 134 and 137, -1 in place of a key repeats the last
    // factor, and the drop to 40 brings it back to 115.
    MelodicContour contour;
    EXPECT_EQ(contour.Next(60), 115);
    EXPECT_EQ(contour.Next(62), 134);
    EXPECT_EQ(contour.Next(64), 137);
    EXPECT_EQ(contour.Next(-1), 137);
    EXPECT_EQ(contour.Next(40), 115);
    // C4 D4 E4 after a rest, with the random spread fixed at 0 and no downbeat lift.
    const MidiFile f =
        WriteStave(Join({Clef(1), Time(4, 5), RestItem(5), Note(10), Note(11), Note(12), Bar()}));
    // The default velocity 66 scaled by the factors above over 128 and cut to a whole number: 66 *
    // 115 / 128 = 59, 66 * 134 / 128 = 69, 66 * 137 / 128 = 70.
    EXPECT_EQ(Velocities(f), (std::vector<int>{59, 69, 70}));
}

TEST_F(MidiTest, SwingOnTheTopStaveDelaysEveryTrack) {
    // The swing text is on the first stave alone. If the second stave did not take over the delay,
    // its off-beat would sound 26 ticks ahead of the first one's.
    MakeScore({StaveSpec{Join({Clef(1), Time(4, 5), Note(14, 4), RelativeText(kTextDynamic, u"Swing"),
                               Note(15, 4), Note(16, 6), Bar()})},
               StaveSpec{Join({Clef(1), Time(4, 5), Note(14, 4), Note(15, 4), Note(16, 6), Bar()})}});
    const MidiFile f = Write();
    ASSERT_EQ(f.Notes(2).size(), 3u);
    EXPECT_EQ(f.Notes(1)[1].on, 128 + 26);
    EXPECT_EQ(f.Notes(2)[1].on, 128 + 26);
}

TEST_F(MidiTest, TextsBecomeMarkersAndLyrics) {
    // Lyrics go out as FF 05 and other texts as FF 06, both in the stave's own track. The marker's
    // text follows the second quarter and gets the tick where that note starts, 256.
    const MidiFile f = WriteStave(Join({Clef(1), Note(14), RelativeText(kTextLyric, u"la"), Note(15),
                                        RelativeText(kTextMisc, u"rit."), Bar()}));
    const std::vector<MidiEvent> lyrics = f.Meta(1, 0x05);
    ASSERT_EQ(lyrics.size(), 1u);
    EXPECT_EQ(std::string(lyrics[0].data.begin(), lyrics[0].data.end()), "la");
    ASSERT_EQ(f.Meta(1, 0x06).size(), 1u);
    EXPECT_EQ(f.Meta(1, 0x06)[0].tick, 256);
}

TEST(MidiTexts, NoteSymbolsAndControlCharacters) {
    // In a metronome text the character 3 is a note symbol and becomes the word "eighth", while
    // the control character 0F at the end drops out. The whole item is passed in, header included,
    // not just its text.
    const output_test::Bytes item = RelativeText(kTextMetronome, std::u16string(u"\x03 = 60\x0F"));
    const std::u16string text = StreamTextToWide(item.data(), static_cast<int32_t>(item.size()), true);
    EXPECT_EQ(text, u"eighth = 60");
}

}  // namespace
}  // namespace midi_test

namespace midi_test {
namespace {

TEST_F(MidiTest, APickupBarHoldsItsTempoBackAndTheTempoIsStatedAgainAfterIt) {
    // A 2/4 pickup (its signature flagged as the pickup's) before 4/4 and 3/4; "Allegro" on the pickup's
    // second beat waits for the first full bar; without it the tempo in force is stated again there.
    const output_test::Bytes pickup = {0x03 | (2 << 3), 0x05 | 0x08};
    struct Case {
        output_test::Bytes text;
        std::vector<std::pair<long, int>> events;  // tick, tempo in microseconds or minus the numerator
    };
    // The pickup lasts 512 ticks and the 4/4 bar 1024, so the signatures fall at 0, 512 and 1536.
    // The order within tick 512 counts too: the held-back Allegro comes before the new signature,
    // the restated tempo after it.
    const Case cases[] = {
        {RelativeText(kTextMetronome, u"Allegro"),
         {{0, 600000}, {0, -2}, {512, 500000}, {512, -4}, {1536, -3}}},
        {{}, {{0, 600000}, {0, -2}, {512, -4}, {512, 600000}, {1536, -3}}},
    };
    for (const Case& c : cases) {
        const MidiFile f =
            WriteStave(Join({Clef(1), pickup, Note(14, 5), Note(14, 5), c.text, Bar(), Time(4, 5),
                             Note(15, 7), Bar(), Time(3, 5), Note(16, 6), Note(16, 5), Bar()}));
        std::vector<std::pair<long, int>> events;
        for (const MidiEvent& e : f.track[0]) {
            if (e.status == 0xFF && (e.meta == 0x51 || e.meta == 0x58)) {
                // Both kinds of event share one list so that their order can be compared. The sign
                // tells them apart: a tempo is positive, and the numerator of an FF 58 is stored
                // negated.
                events.push_back(
                    {e.tick, e.meta == 0x51 ? (e.data[0] << 16 | e.data[1] << 8 | e.data[2]) : -e.data[0]});
            }
        }
        EXPECT_EQ(events, c.events);
    }
}

}  // namespace
}  // namespace midi_test
