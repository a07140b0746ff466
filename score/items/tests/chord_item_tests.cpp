// The packed chord: head fields, notehead and mark decoding, beam and tie look-ahead through the reader,
// tablature heads and frets, the rewrite of a tablature chord in its stream, and decoders fed truncated
// and mutated chords (the sanitizers catch any read past the bytes given).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "score/items/chord_item.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"
#include "view/niff_writer_error.h"

namespace {

// Answers the look-ahead questions of the chord decoders from values set by the test, and records
// what was asked. A test sets tied or beamSize before decoding, then checks the question counts
// and the last stave and voice. The other three overrides give empty answers.
class FakeReader : public ScoreReadAhead {
public:
    int ReadTuplet(const ScoreItem*, int) override { return 0; }
    CBeatCounter NextNoteLength(const ScoreItem*, int) override { return CBeatCounter(); }
    CBeatCounter ReadSlur(const ScoreItem*, int) override { return CBeatCounter(); }
    // Only the staff step decides the answer, so a test marks a head as tied by putting its
    // decoded position, not its packed code, into tied.
    bool FindTieEnd(const ScoreItem*, int stave, int staffStep, int voice) override {
        tieQuestions.push_back(staffStep);
        lastStave = stave;
        lastVoice = voice;
        return tied.count(staffStep) != 0;
    }
    int ReadBeam(const ScoreItem*, int stave, int voice) override {
        ++beamQuestions;
        lastStave = stave;
        lastVoice = voice;
        return beamSize;
    }

    // Staff steps that count as tied. A chord with codes 10, 20 and 14 has steps -2, 8 and 2, so
    // {2} ties just the last one.
    std::set<int> tied;
    std::vector<int> tieQuestions;
    int beamSize = 0;
    int beamQuestions = 0;
    // The start value -1 is no slot used here, so a reader that was never asked cannot pass for
    // one asked with the right stave.
    int lastStave = -1;
    int lastVoice = -1;
};

// Builds a packed chord: byte 0 has the item type in bits 0-2 and the head count above it, byte 1
// the value from bit 2, byte 4 the voice from bit 3, and one byte per head follows the five fixed
// ones. Chord({12}) is thus 6 bytes long, an eighth without dots in voice 0. At most 31 heads fit
// into the count.
std::vector<uint8_t> Chord(std::vector<uint8_t> heads, int value = 4, int voice = 0, uint8_t byte4 = 0) {
    std::vector<uint8_t> chord = {uint8_t(kItemChord | (heads.size() << 3)), uint8_t(value << 2), 0, 0,
                                  uint8_t(byte4 | (voice << 3))};
    chord.insert(chord.end(), heads.begin(), heads.end());
    return chord;
}

int32_t Size(const std::vector<uint8_t>& bytes) {
    return int32_t(bytes.size());
}

// The first field is the stream slot, the second tells tablature from normal notation, and the
// last is the string count on a tablature stave. The slots differ, so that a wrong stave passed on
// to the reader shows up.
const ChordStave kNormal{3, false, 5};
const ChordStave kSixStrings{4, true, 6};
const ChordStave kFourStrings{5, true, 4};

TEST(ChordItem, DecodeReadsEveryHeadField) {
    // Two heads, quarter with one dot, shares its column, small, diamond heads, grace, voice 2, stem down.
    std::vector<uint8_t> chord = {uint8_t(kItemChord | (2 << 3)),
                                  uint8_t(0x01 | (5 << 2) | (1 << 6)),
                                  0,
                                  0x80,
                                  uint8_t(2 | 0x04 | (2 << 3) | 0x20),
                                  12,
                                  16};
    int voice, shape, value, dots, heads;
    bool shares, stemDown, small, noTime;
    CBeatCounter length;
    ASSERT_TRUE(ChordItem_Decode(chord.data(), Size(chord), kNormal, &voice, &length, &shape, &value, &dots,
                                 &heads, &shares, &stemDown, &small, &noTime));
    EXPECT_EQ(voice, 2);
    // Value 5 is a quarter, and one dot adds half of it: 1/4 + 1/8 = 3/8. The grace bit 0x04 does
    // not shorten this length; it is reported separately through noTime.
    EXPECT_EQ(length.Numerator(), 3);
    EXPECT_EQ(length.Denominator(), 8);
    // Shape 6 comes from diamond style 2 and value 5, the same pair that the head shape table
    // lists.
    EXPECT_EQ(shape, 6);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(dots, 1);
    EXPECT_EQ(heads, 2);
    EXPECT_TRUE(shares);
    EXPECT_TRUE(stemDown);
    EXPECT_TRUE(small);
    EXPECT_TRUE(noTime);
}

TEST(ChordItem, UnexportableValuesFailTheExportCheck) {
    int voice, shape, value, dots, heads;
    bool shares, stemDown, small, noTime;
    CBeatCounter length;
    // Value 9 is one past the breve (8), the longest value that has a notehead shape.
    std::vector<uint8_t> tooLong = Chord({12}, 9);
    EXPECT_THROW(ChordItem_Decode(tooLong.data(), Size(tooLong), kNormal, &voice, &length, &shape, &value,
                                  &dots, &heads, &shares, &stemDown, &small, &noTime),
                 CNiffWriterError);
    // Style 3 sets both style bits of byte 4. The field can hold it, but only styles 0 to 2 are
    // defined.
    std::vector<uint8_t> badStyle = Chord({12}, 4, 0, 3);
    EXPECT_THROW(ChordItem_Decode(badStyle.data(), Size(badStyle), kNormal, &voice, &length, &shape, &value,
                                  &dots, &heads, &shares, &stemDown, &small, &noTime),
                 CNiffWriterError);
    // The shape lookup makes its own style check, so a caller that skips the chord decoder gets
    // the same exception.
    EXPECT_THROW(ChordItem_HeadShape(5, 3), CNiffWriterError);
}

// Values 0 to 5 share one shape within a style. From the half note (6) on, the normal style has a
// separate shape for each value, while cross and diamond each use a single one.
TEST(ChordItem, HeadShapeTable) {
    // Rows: styles 0 normal, 1 cross, 2 diamond; columns: values 0 (1/128) to 8 (breve).
    constexpr int kShapes[3][9] = {
        {4, 4, 4, 4, 4, 4, 3, 2, 1}, {7, 7, 7, 7, 7, 7, 8, 8, 8}, {6, 6, 6, 6, 6, 6, 5, 5, 5}};
    for (int style = 0; style < 3; ++style) {
        for (int value = 0; value <= 8; ++value) {
            EXPECT_EQ(ChordItem_HeadShape(value, style), kShapes[style][value]) << style << " " << value;
        }
    }
}

// The top three bits of byte 2 form one number, not three flags: 0x20 (1) and 0x80 (4) each mean a
// fermata, yet 0xA0 (5) is a staccato and no fermata, and 0xE0 (7) is no mark at all. The low
// seven bits of byte 3 are independent flags that can be combined.
TEST(ChordItem, MarkFlags) {
    struct Case {
        uint8_t byte2, byte3;
        int32_t flags;
    } const kCases[] = {
        {0x20, 0, kMarkFermata},
        {0x80, 0, kMarkFermata},
        {0xA0, 0, kMarkStaccato},
        {0xC0, 0, kMarkStaccatissimo},
        {0xE0, 0, 0},
        {0, 0x01, kMarkAccent},
        {0, 0x02, kMarkStrongAccent},
        {0, 0x04, kMarkTenuto},
        {0, 0x08, kMarkUpBow},
        {0, 0x10, kMarkDownBow},
        {0, 0x20, kMarkOpenString},
        {0, 0x40, kMarkStopped},
        {0x18, 0x80, 0},  // cross-stave bits and the small flag are no marks
        {0xA0, 0x7F,
         kMarkStaccato | kMarkAccent | kMarkStrongAccent | kMarkTenuto | kMarkUpBow | kMarkDownBow |
             kMarkOpenString | kMarkStopped},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> chord = Chord({12});
        chord[2] = c.byte2;
        chord[3] = c.byte3;
        // Preset to a value that no case expects, so a decoder that returns true without writing
        // the flags fails even where 0 is expected.
        int32_t flags = -1;
        ASSERT_TRUE(ChordItem_MarkFlags(chord.data(), Size(chord), &flags));
        EXPECT_EQ(flags, c.flags) << int(c.byte2) << " " << int(c.byte3);
    }
    // The index is the number of a mark and the slash belongs to the word. A number without a word
    // gives an empty string, not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(ChordMark_MusicXmlWord(0), "strong-accent/");
    EXPECT_STREQ(ChordMark_MusicXmlWord(11), "staccatissimo/");
    EXPECT_STREQ(ChordMark_MusicXmlWord(8), "");
    EXPECT_STREQ(Accidental_MusicXmlWord(1), "double-flat");
    // The index here is the decoded shape number, not the three-bit code in the head: code 6
    // decodes to shape 7, the natural-sharp.
    EXPECT_STREQ(Accidental_MusicXmlWord(7), "natural-sharp");
    EXPECT_STREQ(Accidental_MusicXmlWord(0), "");
}

// Bit 0x40 of byte 4 says the chord is beamed and 0x80 that the group starts here. Only a start
// bit together with the beam bit, on a chord that is no grace chord, makes the decoder ask the
// reader. The reader's answer can then withdraw both flags, as with a group of one.
TEST(ChordItem, BeamStateAsksTheReaderForTheGroupSize) {
    struct Case {
        uint8_t byte4;
        bool withReader;
        int readerSize;
        bool start, beamed;
        int size, questions;
    } const kCases[] = {
        {0xC0, true, 3, true, true, 3, 1},    // a group of three starts here
        {0xC0, true, 1, false, false, 1, 1},  // a group of one is no group
        {0x40, true, 3, false, true, 0, 0},   // inside a group: nothing to count
        {0xC4, true, 3, false, false, 0, 0},  // a grace chord takes no part in a beam
        {0xC0, false, 0, true, true, 0, 0},   // no reader: the flags stand
        {0x80, true, 3, false, false, 0, 0},  // a start bit without the beam bit
    };
    for (const Case& c : kCases) {
        // A new reader for each case lets the question count start from zero.
        FakeReader reader;
        reader.beamSize = c.readerSize;
        std::vector<uint8_t> chord = Chord({12}, 4, 1, c.byte4);
        bool start = false, beamed = false;
        int size = -1;
        ASSERT_TRUE(ChordItem_BeamState(chord.data(), Size(chord), kNormal, 1,
                                        c.withReader ? &reader : nullptr, &start, &beamed, &size));
        EXPECT_EQ(start, c.start) << int(c.byte4);
        EXPECT_EQ(beamed, c.beamed) << int(c.byte4);
        EXPECT_EQ(size, c.size) << int(c.byte4);
        EXPECT_EQ(reader.beamQuestions, c.questions) << int(c.byte4);
    }
    // Without a place for the size the reader is not asked, so the flags stand as they are in the
    // chord, just as they do without a reader.
    FakeReader reader;
    reader.beamSize = 4;
    std::vector<uint8_t> chord = Chord({12}, 4, 1, 0xC0);
    bool start = false, beamed = false;
    ASSERT_TRUE(
        ChordItem_BeamState(chord.data(), Size(chord), kNormal, 1, &reader, &start, &beamed, nullptr));
    EXPECT_EQ(reader.beamQuestions, 0);
    EXPECT_TRUE(start);
}

// A head's low five bits are its code, and the position is the code minus 12: 20 gives 8, 14 gives
// 2 and 10 gives -2. The chord stores them in the order 10, 20, 14, so the expected records also
// prove the sorting.
TEST(ChordItem, HeadsAreDecodedAndSortedHighestFirst) {
    // Codes 10 (no accidental), 20 with natural-sharp, 14 with flat.
    std::vector<uint8_t> chord = Chord({10, uint8_t(20 | (6 << 5)), uint8_t(14 | (3 << 5))}, 4, 2);
    FakeReader reader;
    reader.tied = {2};
    HeadRecord records[3];
    ASSERT_TRUE(ChordItem_Heads(chord.data(), Size(chord), kNormal, 3, 2, &reader, records, true));
    EXPECT_EQ(records[0].position, 8);
    // A combined sign reports its own shape in accidental and its second sign in accidental2:
    // natural-sharp is 7, with 4 for the sharp.
    EXPECT_EQ(records[0].accidental, 7);
    EXPECT_EQ(records[0].accidental2, 4);
    EXPECT_EQ(records[1].position, 2);
    EXPECT_EQ(records[1].accidental, 2);
    EXPECT_EQ(records[1].tie, 1);
    EXPECT_EQ(records[2].position, -2);
    EXPECT_EQ(records[2].accidental, 0);
    for (const HeadRecord& r : records) {
        // On a normal stave the string is 0xFF, since 0 would be the lowest string of a tablature
        // stave.
        EXPECT_EQ(r.string, 0xFF);
        EXPECT_EQ(r.fret, 0);
    }
    // The tie must move with its head when the records are sorted; here it may only be on the
    // middle record.
    EXPECT_EQ(records[0].tie + records[2].tie, 0);
    // Each of the three heads is asked about once, although just one of them is tied.
    EXPECT_EQ(reader.tieQuestions.size(), 3u);
    EXPECT_EQ(reader.lastStave, kNormal.slot);
    EXPECT_EQ(reader.lastVoice, 2);

    // Without ties the reader is not asked; a count other than the chord's is refused.
    FakeReader quiet;
    ASSERT_TRUE(ChordItem_Heads(chord.data(), Size(chord), kNormal, 3, 2, &quiet, records, false));
    EXPECT_TRUE(quiet.tieQuestions.empty());
    EXPECT_EQ(records[1].tie, 0);
    // The count passed in states how many records the caller has room for and must equal the
    // chord's own count: 4 against 3 heads is refused by returning false, without an exception.
    EXPECT_FALSE(ChordItem_Heads(chord.data(), Size(chord), kNormal, 4, 2, &quiet, records, false));
}

TEST(ChordItem, AccidentalShapesOfEveryCode) {
    // Indexed by the three accidental bits of a head byte. The shape numbers do not follow the
    // codes, so the decoder has to translate them: code 5 is shape 1, the double flat. Only codes
    // 6 and 7 have a second sign, given as the shape number of the plain sharp (4) or flat (2).
    constexpr int kShape[8] = {0, 3, 4, 2, 5, 1, 7, 6};
    constexpr int kSecond[8] = {0, 0, 0, 0, 0, 0, 4, 2};
    for (int code = 0; code < 8; ++code) {
        // Code 16 stays the same under all eight accidentals, so a position other than 16 - 12 = 4
        // would mean that accidental bits leaked into the code.
        std::vector<uint8_t> chord = Chord({uint8_t(16 | (code << 5))});
        int position, accidental, second;
        ASSERT_TRUE(ChordItem_HeadPitch(chord.data(), Size(chord), kNormal, 0, 0, nullptr, &position,
                                        &accidental, &second, nullptr));
        EXPECT_EQ(position, 4);
        EXPECT_EQ(accidental, kShape[code]);
        EXPECT_EQ(second, kSecond[code]);
    }
}

// A tablature head has the string in bits 5-7, counted from the lowest, and the fret in bits 0-4.
// 0x24 is string 1, fret 4: the open string is MIDI 33, so the pitch is 37, written as C sharp at
// position 3. Natural notes get accidental 3 here, not 0.
TEST(ChordItem, TablatureHeads) {
    struct Case {
        ChordStave stave;
        uint8_t head;
        // Asks for the position to be held at what a normal head's five-bit code can express: the
        // top string at fret 31 has code 42 and position 30, and capped it has code 31 and
        // position 19. The MIDI pitch is unaffected.
        bool cap;
        int position, accidental, fret, string, midi;
    } const kCases[] = {
        {kSixStrings, 0x00, false, -2, 3, 0, 0, 28},   // open low E (semitone 16): code 10
        {kSixStrings, 0x21, false, 2, 2, 1, 1, 34},    // A string, fret 1: B flat
        {kSixStrings, 0x24, false, 3, 4, 4, 1, 37},    // fret 4: C sharp stays a sharp
        {kSixStrings, 0xBF, false, 30, 3, 31, 5, 83},  // top string, fret 31: B, code 42
        {kSixStrings, 0xBF, true, 19, 3, 31, 5, 83},   // capped to code 31
        {kFourStrings, 0x60, false, 0, 3, 0, 3, 31},   // open G of a four-string stave
        {kFourStrings, 0x02, false, -8, 4, 2, 0, 18},  // E + 2 = F sharp, far below
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "head " << int(c.head) << " cap " << c.cap);
        std::vector<uint8_t> chord = Chord({c.head});
        int position, accidental, fret, string;
        // Starts as true, because without a reader the decoder has to clear it and not just leave
        // it alone.
        bool tie = true;
        ASSERT_TRUE(ChordItem_HeadTab(chord.data(), Size(chord), c.stave, 0, 0, nullptr, &position,
                                      &accidental, &fret, &string, &tie, c.cap));
        EXPECT_EQ(fret, c.fret);
        EXPECT_EQ(string, c.string);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(accidental, c.accidental);
        EXPECT_FALSE(tie);
        EXPECT_EQ(TabHead_MidiPitch(chord.data(), Size(chord), c.stave, 0), c.midi);
    }
}

// Head bytes mean different things on the two kinds of stave: 0x61 is code 1 with an accidental on
// one and string 3, fret 1 on the other. Reading them with the wrong decoder therefore raises the
// export check instead of giving a plausible wrong note.
TEST(ChordItem, TablatureAndNormalHeadsAreNotMixed) {
    std::vector<uint8_t> chord = Chord({0x61});
    int position, accidental, second, fret, string;
    EXPECT_THROW(ChordItem_HeadPitch(chord.data(), Size(chord), kSixStrings, 0, 0, nullptr, &position,
                                     &accidental, &second, nullptr),
                 CNiffWriterError);
    EXPECT_THROW(ChordItem_HeadTab(chord.data(), Size(chord), kNormal, 0, 0, nullptr, &position, &accidental,
                                   &fret, &string, nullptr, false),
                 CNiffWriterError);
    // String 4 does not exist on a four-string stave, string 6 on no stave.
    std::vector<uint8_t> fifth = Chord({0x80});
    EXPECT_THROW(ChordItem_HeadTab(fifth.data(), Size(fifth), kFourStrings, 0, 0, nullptr, &position,
                                   &accidental, &fret, &string, nullptr, false),
                 CNiffWriterError);
    // The MIDI lookup reports a string that does not exist as -1 and does not throw, so its
    // callers have to test the result.
    EXPECT_EQ(TabHead_MidiPitch(fifth.data(), Size(fifth), kFourStrings, 0), -1);
    std::vector<uint8_t> seventh = Chord({0xC0});
    EXPECT_THROW(ChordItem_HeadTab(seventh.data(), Size(seventh), kSixStrings, 0, 0, nullptr, &position,
                                   &accidental, &fret, &string, nullptr, false),
                 CNiffWriterError);
    EXPECT_EQ(TabHead_MidiPitch(seventh.data(), Size(seventh), kSixStrings, 0), -1);
    // A head index outside the chord.
    EXPECT_FALSE(ChordItem_HeadPitch(chord.data(), Size(chord), kNormal, 1, 0, nullptr, &position,
                                     &accidental, &second, nullptr));
    EXPECT_EQ(TabHead_MidiPitch(chord.data(), Size(chord), kSixStrings, 1), -1);
}

// The lower string comes first in the bytes but last in the records: string 1 at fret 1 has
// position 2, the open string 0 has -2. The order follows the staff position, as for normal heads.
TEST(ChordItem, TablatureHeadsSortByTheirPitch) {
    std::vector<uint8_t> chord = Chord({0x00, 0x21});
    HeadRecord records[2];
    ASSERT_TRUE(ChordItem_Heads(chord.data(), Size(chord), kSixStrings, 2, 0, nullptr, records, false));
    EXPECT_EQ(records[0].string, 1);
    EXPECT_EQ(records[0].fret, 1);
    EXPECT_EQ(records[0].position, 2);
    EXPECT_EQ(records[1].string, 0);
    EXPECT_EQ(records[1].position, -2);
}

// Spreads the heads over arrays indexed by string: 0x03 is string 0, fret 3, and 0x45 is string 2,
// fret 5. An unplayed string also has fret 0, so only played tells it from an open one.
TEST(ChordItem, TabFrets) {
    std::vector<uint8_t> chord = Chord({0x03, 0x45});
    int frets[kTabMaxStrings];
    bool played[kTabMaxStrings];
    bool styleOk = false;
    ASSERT_TRUE(ChordItem_TabFrets(chord.data(), Size(chord), frets, played, 6, &styleOk));
    const int kFrets[6] = {3, 0, 5, 0, 0, 0};
    const bool kPlayed[6] = {true, false, true, false, false, false};
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(frets[s], kFrets[s]);
        EXPECT_EQ(played[s], kPlayed[s]);
    }
    EXPECT_TRUE(styleOk);
    // Cross heads do not make the call fail: it still returns true and reports the style through
    // styleOk alone.
    chord[4] |= 1;  // cross noteheads
    ASSERT_TRUE(ChordItem_TabFrets(chord.data(), Size(chord), frets, played, 6, &styleOk));
    EXPECT_FALSE(styleOk);

    // Five strings are refused although both heads lie on strings below 5, so the string count
    // itself is checked.
    EXPECT_THROW(ChordItem_TabFrets(chord.data(), Size(chord), frets, played, 5, &styleOk), CNiffWriterError);
    // Five heads cannot fit on four strings, and the last one (0x84) also names string 4. The
    // single head 0x80 below tests that string number without the excess of heads.
    std::vector<uint8_t> crowded = Chord({0x00, 0x21, 0x42, 0x63, 0x84});
    EXPECT_THROW(ChordItem_TabFrets(crowded.data(), Size(crowded), frets, played, 4, &styleOk),
                 CNiffWriterError);
    std::vector<uint8_t> badString = Chord({0x80});
    EXPECT_THROW(ChordItem_TabFrets(badString.data(), Size(badString), frets, played, 4, &styleOk),
                 CNiffWriterError);
}

// A chord whose head count says more heads than the bytes hold: every decoder refuses it.
TEST(ChordItem, TruncatedChordIsRefusedByEveryDecoder) {
    std::vector<uint8_t> full = Chord({10, 12, 14, 16});
    // The full chord has 5 + 4 = 9 bytes. Lengths 0 to 4 cut into the fixed bytes, 5 to 8 leave
    // these whole but lose one or more heads.
    for (int32_t available = 0; available < Size(full); ++available) {
        SCOPED_TRACE(testing::Message() << "available " << available);
        // An exact-size copy, so that a read past its end is caught.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(available > 0 ? available : 1)]);
        std::memcpy(bytes.get(), full.data(), size_t(available));
        const uint8_t* item = bytes.get();
        int voice, shape, value, dots, heads, position, accidental, second;
        bool shares, stemDown, small, noTime, start, beamed, styleOk;
        int32_t flags;
        CBeatCounter length;
        HeadRecord records[4];
        int frets[kTabMaxStrings];
        bool played[kTabMaxStrings];
        FakeReader reader;
        EXPECT_FALSE(ChordItem_Fits(item, available));
        EXPECT_FALSE(ChordItem_Decode(item, available, kNormal, &voice, &length, &shape, &value, &dots,
                                      &heads, &shares, &stemDown, &small, &noTime));
        EXPECT_FALSE(ChordItem_MarkFlags(item, available, &flags));
        // Flags and beam bits lie in the first five bytes, yet a chord with missing heads is
        // refused here too: the decoders need the whole item, not just the bytes they use.
        EXPECT_FALSE(ChordItem_BeamState(item, available, kNormal, 0, &reader, &start, &beamed, nullptr));
        EXPECT_FALSE(ChordItem_Heads(item, available, kNormal, 4, 0, &reader, records, true));
        EXPECT_FALSE(ChordItem_HeadPitch(item, available, kNormal, 3, 0, &reader, &position, &accidental,
                                         &second, nullptr));
        EXPECT_FALSE(ChordItem_TabFrets(item, available, frets, played, 6, &styleOk));
        EXPECT_EQ(TabHead_MidiPitch(item, available, kSixStrings, 3), -1);
    }
}

// Random bytes as chords of every head count: a decoder either answers or raises the export check, and
// never reads outside the bytes it was given.
TEST(ChordItem, MutatedChordsNeverReadOutside) {
    // The fixed seed gives the same chords on each run with the same standard library, so a
    // failing round can be repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // A chord takes at most 5 + 31 = 36 bytes, so lengths from 1 to 40 give both truncated chords
    // and chords with bytes left over after them.
    std::uniform_int_distribution<int> length(1, 40);
    for (int round = 0; round < 3000; ++round) {
        const int32_t size = length(random);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size)]);
        for (int32_t i = 0; i < size; ++i)
            bytes[size_t(i)] = uint8_t(byte(random));
        // Only the three type bits are forced; the head count in the upper five stays random, from
        // 0 to 31.
        bytes[0] = uint8_t((bytes[0] & ~7) | kItemChord);
        const uint8_t* item = bytes.get();
        const ChordStave stave = (round % 3 == 0) ? kNormal : (round % 3 == 1 ? kSixStrings : kFourStrings);
        FakeReader reader;
        reader.beamSize = round % 4;
        int voice, shape, value, dots, heads = 0, position, accidental, second, fret, string;
        bool shares, stemDown, small, noTime, start, beamed, styleOk, tie;
        int32_t flags;
        CBeatCounter length128;
        HeadRecord records[kChordMaxHeads];
        int frets[kTabMaxStrings];
        bool played[kTabMaxStrings];
        int groupSize;
        try {
            ChordItem_Decode(item, size, stave, &voice, &length128, &shape, &value, &dots, &heads, &shares,
                             &stemDown, &small, &noTime);
        } catch (const CNiffWriterError&) {
        }
        // These two calls stand outside the try blocks on purpose: mark and beam decoding must not
        // raise the export check for any bytes, so an exception here fails the test.
        ChordItem_MarkFlags(item, size, &flags);
        ChordItem_BeamState(item, size, stave, 0, &reader, &start, &beamed, &groupSize);
        try {
            // The chord's own count is passed, since a different one would be refused before a
            // head is read.
            ChordItem_Heads(item, size, stave, item[0] >> 3, 0, &reader, records, true);
        } catch (const CNiffWriterError&) {
        }
        // Runs through all the indices a five-bit count could allow, so most chords are also asked
        // for heads they do not have.
        for (int h = 0; h < 32; ++h) {
            try {
                ChordItem_HeadPitch(item, size, stave, h, 0, &reader, &position, &accidental, &second, &tie);
            } catch (const CNiffWriterError&) {
            }
            try {
                ChordItem_HeadTab(item, size, stave, h, 0, &reader, &position, &accidental, &fret, &string,
                                  &tie, h % 2 == 0);
            } catch (const CNiffWriterError&) {
            }
            TabHead_MidiPitch(item, size, stave, h);
        }
        try {
            ChordItem_TabFrets(item, size, frets, played, 6, &styleOk);
        } catch (const CNiffWriterError&) {
        }
    }
}

// ---- Rewriting a tablature chord in its stream ------------------------------------------------------

class TabEncodeTest : public testing::Test {
protected:
    // One slot serves the stream table and the page start table alike, so that a rewrite in the
    // stream has to correct the page starts of that same slot.
    static constexpr int kSlot = 7;

    // The page start table is global, so the values changed here are saved first and put back in
    // TearDown. Page 1 takes 8 bytes: a chord of 6, the bar line and the page break. Page 2
    // therefore starts at offset 8, and its entry is in row 1, as rows count from 0.
    void SetUp() override {
        savedPages_ = PageStartTable.pageCount;
        savedRow_ = PageStartTable.rows[1][kSlot];
        // Page 1: a one-head tab chord (recognition bits set in bytes 1 and 2), a bar line, a page break;
        // page 2: a two-head chord, end of system, end of stream.
        stream_ = {uint8_t(kItemChord | (1 << 3)), 0x12, 0x05, 0x00, 0x00, 0x03, 0x00, kPageBreak};
        std::vector<uint8_t> second = Chord({0x01, 0x22});
        pageTwo_ = int32_t(stream_.size());
        stream_.insert(stream_.end(), second.begin(), second.end());
        stream_.push_back(kEndOfSystem);
        stream_.push_back(kEndOfStream);
        Install(stream_);
        PageStartTable.pageCount = 2;
        PageStartTable.rows[1][kSlot] = pageTwo_;
    }

    void TearDown() override {
        ScoreStream_Free(kSlot);
        ScoreStreamTable.used[kSlot] = 0;
        PageStartTable.pageCount = savedPages_;
        PageStartTable.rows[1][kSlot] = savedRow_;
    }

    // Replaces the whole stream of the slot. The room is reserved before the copy and the used
    // length is set last. The base pointer may change here, so tests fetch it afterwards.
    static void Install(const std::vector<uint8_t>& bytes) {
        ScoreStream_Free(kSlot);
        ScoreStreamTable.used[kSlot] = 0;
        ASSERT_TRUE(ScoreStream_Reserve(kSlot, Size(bytes)));
        std::memcpy(ScoreStreamTable.base[kSlot], bytes.data(), bytes.size());
        ScoreStreamTable.used[kSlot] = Size(bytes);
    }

    static std::vector<uint8_t> Current() {
        const uint8_t* base = ScoreStreamTable.base[kSlot];
        return std::vector<uint8_t>(base, base + ScoreStreamTable.used[kSlot]);
    }

    std::vector<uint8_t> stream_;
    int32_t pageTwo_ = 0;
    int32_t savedPages_ = 0;
    int32_t savedRow_ = 0;
};

// The chord grows from one head to three, so the tail and the start of page 2 move by 2 bytes,
// from 8 to 10. Heads are written from the lowest string up: string 2, fret 7 is 2 * 32 + 7 =
// 0x47, and string 5, fret 12 is 0xAC. Bytes 1 and 2 must keep their bits.
TEST_F(TabEncodeTest, GrowingChordMovesTheTailAndThePageStarts) {
    int frets[6] = {5, 0, 7, 0, 0, 12};
    bool played[6] = {true, false, true, false, false, true};
    ASSERT_TRUE(ChordItem_Encode(ScoreStreamTable.base[kSlot], frets, played, 6, 3, kSlot));
    std::vector<uint8_t> expected = {
        uint8_t(kItemChord | (3 << 3)), 0x12, 0x05, 0x00, 0x00, 0x05, 0x47, 0xAC};
    expected.insert(expected.end(), stream_.begin() + 6, stream_.end());
    EXPECT_EQ(Current(), expected);
    EXPECT_EQ(PageStartTable.rows[1][kSlot], pageTwo_ + 2);
}

// Two heads become one, 3 * 32 + 9 = 0x69, and the last two bytes move down by one. The chord
// stands exactly at the start of page 2, and a page start equal to the chord's own offset must not
// move.
TEST_F(TabEncodeTest, ShrinkingChordMovesTheTailDown) {
    uint8_t* second = ScoreStreamTable.base[kSlot] + pageTwo_;
    int frets[4] = {0, 0, 0, 9};
    bool played[4] = {false, false, false, true};
    ASSERT_TRUE(ChordItem_Encode(second, frets, played, 4, 1, kSlot));
    std::vector<uint8_t> expected(stream_.begin(), stream_.begin() + pageTwo_);
    std::vector<uint8_t> chord = Chord({0x69});
    expected.insert(expected.end(), chord.begin(), chord.end());
    expected.push_back(kEndOfSystem);
    expected.push_back(kEndOfStream);
    EXPECT_EQ(Current(), expected);
    // The page starts before the chord stay.
    EXPECT_EQ(PageStartTable.rows[1][kSlot], pageTwo_);
}

// With no string played the old head bytes and their count stay, and only the style in byte 4
// changes to cross. That is the style for which ChordItem_TabFrets clears styleOk.
TEST_F(TabEncodeTest, NoPlayedStringShowsCrossHeadsAndKeepsTheHeads) {
    int frets[6] = {};
    bool played[6] = {};
    ASSERT_TRUE(ChordItem_Encode(ScoreStreamTable.base[kSlot], frets, played, 6, 0, kSlot));
    std::vector<uint8_t> expected = stream_;
    expected[4] = 0x01;
    EXPECT_EQ(Current(), expected);
}

// Bad values raise the export check, while a place that is not in the stream returns false. In
// both cases the check has to come before the first write, as the stream and page starts are
// compared at the end.
TEST_F(TabEncodeTest, RefusalsChangeNothing) {
    int frets[6] = {5, 0, 32, 0, 0, 0};
    bool played[6] = {true, false, true, false, false, false};
    uint8_t* base = ScoreStreamTable.base[kSlot];
    // A fret has five bits, so 31 is the highest. Fret 32 on string 2 would give 0x40 + 0x20 =
    // 0x60, which reads as string 3, open.
    EXPECT_THROW(ChordItem_Encode(base, frets, played, 6, 2, kSlot), CNiffWriterError);  // fret 32
    // Makes the frets valid again, so each refusal below has just its own cause.
    frets[2] = 3;
    EXPECT_THROW(ChordItem_Encode(base, frets, played, 6, 3, kSlot), CNiffWriterError);  // count disagrees
    EXPECT_THROW(ChordItem_Encode(base, frets, played, 5, 2, kSlot), CNiffWriterError);  // five strings
    std::vector<uint8_t> elsewhere = Chord({0x01});
    EXPECT_FALSE(ChordItem_Encode(elsewhere.data(), frets, played, 6, 2, kSlot));  // not in the stream
    EXPECT_FALSE(ChordItem_Encode(base, frets, played, 6, 2, 70));                 // no such slot
    EXPECT_EQ(Current(), stream_);
    EXPECT_EQ(PageStartTable.rows[1][kSlot], pageTwo_);
}

// The chord starts at offset 1 and would need 5 + 20 = 25 bytes, but only 6 are left. Its old
// length is needed to find the tail that has to move, so the rewrite is refused even though the
// new chord would fit.
TEST_F(TabEncodeTest, ChordRunningPastTheUsedLengthIsRefused) {
    // The last chord claims 20 heads; the stream ends before them.
    std::vector<uint8_t> bytes = {0x00, uint8_t(kItemChord | (20 << 3)), 0x10, 0, 0, 0, 0x01};
    Install(bytes);
    int frets[6] = {1, 0, 0, 0, 0, 0};
    bool played[6] = {true, false, false, false, false, false};
    EXPECT_FALSE(ChordItem_Encode(ScoreStreamTable.base[kSlot] + 1, frets, played, 6, 1, kSlot));
    EXPECT_EQ(Current(), bytes);
}

}  // namespace
