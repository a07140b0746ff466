// Streams from damaged documents: every mutation of a stave that holds a bit of everything is written
// without reading outside its items (the sanitizers watch), and either succeeds with a file that mido
// accepts or fails with the damaged-stream key.
#include <random>

#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

// Feeds the MIDI writer altered and overfull item streams and checks that it either reports an
// error or writes a sound file. This function builds the valid stream, with chords, grace notes,
// tuplets, texts, repeats and system and page ends, that the first test then changes at random.
// That test puts one changed stream at a time into a three-stave score and exports it to memory.
// The second test builds its own stream, a bar crowded with texts, and exports it to a file.
output_test::Bytes Everything() {
    ChordSpec chord;
    chord.positions = {10, 14, 31, 0};
    chord.accidentals = {2, 3, 4, 7};
    chord.value = 4;
    chord.markByte3 = 0x7F;
    ChordSpec grace = chord;
    grace.grace = true;
    return Join({Clef(1, 2),
                 Key(-3),
                 Time(6, 4),
                 Chord(grace),
                 Chord(chord),
                 Tuplet(3, 15, 32),
                 Note(12, 4),
                 Slur(40),
                 Note(13, 4),
                 TieMark(),
                 Note(13, 4),
                 RelativeText(kTextDynamic, u"ff"),
                 RelativeText(kTextLyric, u"la"),
                 RelativeText(kTextDynamic, u"pizz"),
                 Hairpin(kTextCrescendo),
                 Bar(2),
                 MultiRest(2),
                 Bar(),
                 Ending(1, 1),
                 RestItem(5, 1),
                 Note(16, 6, 1),
                 Bar(3),
                 RelativeText(kTextSegno, u""),
                 RelativeText(kTextCoda, u"To Coda"),
                 Note(20, 7),
                 Bar(4),
                 kSystemEnd,
                 RelativeText(kTextMetronome, u"Molto allarg"),
                 RelativeText(kTextSegno, u"D.S. al coda"),
                 Note(18, 7),
                 Bar(9),
                 kPageEnd,
                 RelativeText(kTextCoda, u"Coda"),
                 Note(19, 7),
                 Bar(),
                 kSystemEnd,
                 kStreamEnd});
}

TEST_F(MidiTest, MutatedStreamsNeverReadBeyondTheirItems) {
    const output_test::Bytes good = Everything();
    MakeScore({StaveSpec{good}, StaveSpec{good, u"Triangle", 1}, StaveSpec{good, u"Guitar", 6, true}});
    // The unchanged score must export with at least one instrument track, or later failures would
    // say nothing about the changes.
    ASSERT_TRUE(ParseMidi(Bytes()).tracks > 1);
    // The fixed seed gives the same sequence on every run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 random(7);
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        output_test::Bytes bytes = good;
        // Each round overwrites one to four bytes. Positions may repeat and a new byte may equal
        // the old one.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
        // Every tenth round also cuts the stream to a random shorter length, which can be zero.
        if (round % 10 == 0) {
            bytes.resize(random() % bytes.size());
        }
        // The rounds take staves 1, 2 and 3 in turn: round 0 changes stave 1, round 4 changes
        // stave 2.
        score_document_test::SetStream(1 + round % 3, bytes);
        std::vector<uint8_t> out;
        if (!WriteScoreMidiToBytes(&out, nullptr, nullptr, nullptr, round % 2 == 0, nullptr)) {
            EXPECT_STREQ(LastMidiExportError(), "ER_streamtrunc") << round;
            ++failures;
            continue;
        }
        // Whatever was written is a well-formed file: data bytes below 128, every track length right.
        const MidiFile f = ParseMidi(out);
        EXPECT_EQ(f.format, 1) << round;
        EXPECT_EQ(static_cast<int>(f.track.size()), f.tracks) << round;
        for (size_t t = 1; t < f.track.size(); ++t) {
            for (const MidiEvent& e : f.track[t]) {
                // Meta and system exclusive events are left out because their contents, such as
                // text or tempo bytes, are not bound to the seven-bit limit of channel messages.
                if (e.status != 0xFF && e.status != 0xF0) {
                    for (uint8_t d : e.data) {
                        ASSERT_LT(d, 128) << round;
                    }
                }
            }
        }
        score_document_test::SetStream(1 + round % 3, good);
    }
    // At least one round must fail, otherwise the error branch above was not exercised.
    EXPECT_GT(failures, 0);
}

TEST_F(MidiTest, ABarFullOfTextsDropsWhatDoesNotFit) {
    output_test::Bytes items = Join({Clef(1), Time(4, 5), Note(14, 7)});
    const output_test::Bytes pair =
        Join({RelativeText(kTextLyric, u"a"), RelativeText(kTextDynamic, u"pizz")});
    // This puts 3400 texts between a single note and the bar line, so all of them fall into one
    // bar.
    for (int i = 0; i < 1700; ++i) {
        items.insert(items.end(), pair.begin(), pair.end());
    }
    MakeStave(Join({items, Bar(), kStreamEnd}));
    const std::string path = TempPath("texts.mid");
    ASSERT_TRUE(WriteScoreMidiFile(U16(path).c_str(), nullptr, nullptr, nullptr, false, nullptr));
    int status = 0;
    const std::string summary = MidoCheck(path, &status);
    EXPECT_EQ(status, 0) << summary;
}

}  // namespace
}  // namespace midi_test
