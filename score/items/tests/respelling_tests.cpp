// Re-spelling a stave after a change of clef, key or instrument: the worked cases of each caller, the
// state in force at a position, damaged streams refused before any change, and a sweep that checks
// every re-spelt note still sounds what it sounded, judged by an evaluator of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "foundation/messages/messages.h"
#include "platform/toolbox/headless_toolbox.h"
#include "score/items/chord_item.h"
#include "score/items/respelling.h"
#include "score/staves/instruments.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Clef(int code, int variant = 0) {
    return {uint8_t(kItemClef | (code << 3)), uint8_t(variant)};
}

Bytes Key(int key, bool hidden = false) {
    return {uint8_t(kItemKey | (key > 0 ? 0x08 : 0) | (std::abs(key) << 4) | (hidden ? 0x80 : 0))};
}

Bytes Chord(std::vector<uint8_t> heads) {
    Bytes chord = {uint8_t(kItemChord | (heads.size() << 3)), uint8_t(5 << 2), 0, 0, 0};
    chord.insert(chord.end(), heads.begin(), heads.end());
    return chord;
}

uint8_t Head(int code, int accidental = 0) {
    return uint8_t(code | (accidental << 5));
}

const Bytes kBar = {0x00};
const Bytes kEnd = {kEndOfStream};

struct Stream {
    Bytes bytes;
    std::vector<int32_t> at;
    Stream(std::initializer_list<Bytes> items) {
        for (const Bytes& item : items) {
            at.push_back(int32_t(bytes.size()));
            bytes.insert(bytes.end(), item.begin(), item.end());
        }
    }
};

class RespellTest : public testing::Test {
protected:
    static constexpr int kSlot = 11;

    void Install(const Bytes& bytes) {
        ScoreStream_Free(kSlot);
        ScoreStreamTable.used[kSlot] = 0;
        ASSERT_TRUE(ScoreStream_Reserve(kSlot, int32_t(bytes.size())));
        std::memcpy(ScoreStreamTable.base[kSlot], bytes.data(), bytes.size());
        ScoreStreamTable.used[kSlot] = int32_t(bytes.size());
    }
    void TearDown() override {
        ScoreStream_Free(kSlot);
        ScoreStreamTable.used[kSlot] = 0;
        SetStave(u"", false);
    }
    // The stave's name (which gives its instrument's transposition) and tablature flag.
    static void SetStave(const std::u16string& name, bool tablature) {
        std::memset(MainPageBuffer.staveNames[kSlot], 0, sizeof MainPageBuffer.staveNames[kSlot]);
        name.copy(MainPageBuffer.staveNames[kSlot], kStaveNameUnits - 1);
        MainPageBuffer.tablatureFlags[kSlot] = tablature ? 1 : 0;
    }
    // Names of instruments of the table by their transposition.
    static void SetInstrument(int transposition) {
        const std::u16string name = transposition == -2   ? u"Trumpet"
                                    : transposition == -3 ? u"Clarinet in A"
                                    : transposition == -9 ? u"Alto Sax"
                                    : transposition == 2  ? u"Trumpet in D"
                                                          : u"Trumpet in C";
        SetStave(name, false);
        int8_t given = 99;
        Instrument_Lookup(MainPageBuffer.staveNames[kSlot], &given, kSlot, nullptr, nullptr, nullptr);
        ASSERT_EQ(given, transposition);
    }
    static Bytes Current() {
        const uint8_t* base = ScoreStreamTable.base[kSlot];
        return Bytes(base, base + ScoreStreamTable.used[kSlot]);
    }
    static uint8_t At(int32_t offset) { return ScoreStreamTable.base[kSlot][offset]; }
    // Head h of the chord at offset.
    static uint8_t HeadAt(int32_t offset, int h = 0) { return At(offset + kChordHeadSize + h); }

    bool Respell(int32_t position, int clef, int variant, int key, bool transposeKeys = false,
                 int target = kRespellKeep) {
        clef_ = clef;
        variant_ = variant;
        key_ = int8_t(key);
        return ScoreStream_RespellFrom(kSlot, position, true, transposeKeys, target, &clef_, &variant_, &key_,
                                       nullptr, nullptr, nullptr);
    }

    int32_t clef_ = 0;
    int32_t variant_ = 0;
    int8_t key_ = 0;
};

TEST_F(RespellTest, TrebleToBassRespellsUpToTheNextClef) {
    Stream s({Clef(1), Chord({Head(10), Head(12), Head(14)}), kBar, Chord({Head(16)}), Clef(1),
              Chord({Head(10)}), kEnd});
    Install(s.bytes);
    ASSERT_TRUE(Respell(s.at[1], 7, kRespellKeep, kRespellKeep));
    EXPECT_EQ(HeadAt(s.at[1], 0), 22);
    EXPECT_EQ(HeadAt(s.at[1], 1), 24);
    EXPECT_EQ(HeadAt(s.at[1], 2), 26);
    EXPECT_EQ(HeadAt(s.at[3]), 28);
    EXPECT_EQ(HeadAt(s.at[5]), 10);       // after the next clef nothing changes
    EXPECT_TRUE(At(s.at[1] + 4) & 0x20);  // the stems were fixed as well
    EXPECT_EQ(clef_, 1);
    EXPECT_EQ(variant_, 0);
    EXPECT_EQ(key_, 0);
}

TEST_F(RespellTest, InsertedKeyRespellsUpToTheNextVisibleKey) {
    Stream s({Clef(1), Chord({Head(13)}), Chord({Head(13, 2)}), Chord({Head(17, 2)}), kBar, Key(1, true),
              Chord({Head(13)}), Key(-1), Chord({Head(13)}), kEnd});
    Install(s.bytes);
    ASSERT_TRUE(Respell(s.at[1], kRespellKeep, kRespellKeep, 2));
    EXPECT_EQ(HeadAt(s.at[1]), Head(13, 1));  // F natural now needs its natural
    EXPECT_EQ(HeadAt(s.at[2]), Head(13, 2));  // and the F sharp after it its sharp again
    EXPECT_EQ(HeadAt(s.at[3]), Head(17));     // C sharp comes from the key
    EXPECT_EQ(HeadAt(s.at[6]), Head(13, 1));  // the hidden key signature does not stop the change
    EXPECT_EQ(HeadAt(s.at[8]), Head(13));     // after the visible one nothing changes
    EXPECT_EQ(At(s.at[5]), Key(1, true)[0]);
    EXPECT_EQ(key_, -1);
}

TEST_F(RespellTest, InstrumentChangeTransposesKeysAndKeepsTheSound) {
    // From an instrument sounding a tone lower (-2) to one in C, keys allowed to change.
    Stream s({Clef(1), Key(0), Chord({Head(10)}), Chord({Head(11)}), kBar, Key(2, true), Chord({Head(13)}),
              Key(3), Chord({Head(14)}), kEnd});
    Install(s.bytes);
    SetInstrument(-2);
    ASSERT_TRUE(Respell(0, kRespellKeep, kRespellKeep, kRespellKeepTransposeKeys, true, 0));
    EXPECT_EQ(At(s.at[1]), Key(-2)[0]);   // C major written for the old instrument sounds B flat major
    EXPECT_EQ(HeadAt(s.at[2]), Head(9));  // C4 sounded B flat 3, from the key
    EXPECT_EQ(HeadAt(s.at[3]), Head(10));
    EXPECT_EQ(At(s.at[5]), Key(0)[0]);     // D major sounded C major; shown now
    EXPECT_EQ(HeadAt(s.at[6]), Head(12));  // F sharp 4 sounded E4
    EXPECT_EQ(At(s.at[7]), Key(1)[0]);     // A major sounded G major
    EXPECT_EQ(HeadAt(s.at[8]), Head(13));  // G sharp 4 (from the key) sounded F sharp 4, from the key
    EXPECT_EQ(key_, 1);
}

// A note outside the key moves with its alteration: C natural in A major for an instrument in B flat
// sounds B flat, and is written so for an instrument in C.
TEST_F(RespellTest, NoteOutsideTheKeyKeepsItsSoundAcrossInstruments) {
    Stream s({Clef(1), Key(3), Chord({Head(17, 1)}), kEnd});
    Install(s.bytes);
    SetInstrument(-2);
    ASSERT_TRUE(Respell(0, kRespellKeep, kRespellKeep, kRespellKeepTransposeKeys, true, 0));
    EXPECT_EQ(At(s.at[1]), Key(1)[0]);
    EXPECT_EQ(HeadAt(s.at[2]), Head(16, 3));
}

TEST_F(RespellTest, SameTranspositionLeavesKeysAndTakesThemOver) {
    Stream s({Key(2), Chord({Head(13)}), kBar, Key(-3), Chord({Head(12)}), kEnd});
    Install(s.bytes);
    SetInstrument(-2);
    ASSERT_TRUE(Respell(0, kRespellKeep, kRespellKeep, kRespellKeepTransposeKeys, true, kRespellKeep));
    EXPECT_EQ(Current(), s.bytes);
    EXPECT_EQ(key_, -3);
}

TEST_F(RespellTest, TablatureStavesAndPercussionClefsAreLeftAlone) {
    Stream s({Clef(1), Chord({Head(10), Head(14)}), kEnd});
    Install(s.bytes);
    SetStave(u"Guitar", true);
    EXPECT_TRUE(Respell(0, 7, 0, 3));
    EXPECT_EQ(Current(), s.bytes);
    SetStave(u"", false);
    EXPECT_TRUE(Respell(0, 10, 0, 3));
    EXPECT_EQ(Current(), s.bytes);
    EXPECT_TRUE(Respell(0, 8, 0, kRespellKeep));
    EXPECT_EQ(Current(), s.bytes);
}

TEST_F(RespellTest, OldStateCanBeGivenAndIsHandedBack) {
    // The caller says the notes were written for a bass clef in three flats.
    Stream s({Chord({Head(22), Head(27)}), kEnd});
    Install(s.bytes);
    int32_t clef = 1, variant = 0, oldClef = 7, oldVariant = 0;
    int8_t key = kRespellKeep, oldKey = -3;
    ASSERT_TRUE(ScoreStream_RespellFrom(kSlot, 0, false, false, kRespellKeep, &clef, &variant, &key, &oldKey,
                                        &oldClef, &oldVariant));
    EXPECT_EQ(HeadAt(s.at[0], 0), Head(10));
    EXPECT_EQ(HeadAt(s.at[0], 1), Head(15));  // A flat, from the kept key
    EXPECT_EQ(oldClef, 7);
    EXPECT_EQ(oldKey, -3);
    EXPECT_EQ(clef, 1);
    EXPECT_EQ(key, -3);
    EXPECT_EQ(At(s.at[0] + 4) & 0x20, 0);  // no stem fixing asked
}

TEST_F(RespellTest, StateAtReadsTheItemsBeforeThePosition) {
    Stream s({Clef(7, 1), Key(3), Chord({Head(10)}), Key(-2, true), Chord({Head(10)}), Clef(4), kEnd});
    Install(s.bytes);
    struct Case {
        int32_t position;
        int key, clef, variant;
    } const kCases[] = {
        {0, 0, 1, 0},       {s.at[1], 0, 7, 1}, {s.at[2], 3, 7, 1},
        {s.at[4], 3, 7, 1}, {s.at[6], 3, 4, 0}, {1000, 3, 4, 0},
    };
    for (const Case& c : kCases) {
        int8_t key = 99;
        int32_t clef = 99, variant = 99;
        EXPECT_TRUE(ScoreStream_StateAt(kSlot, c.position, &key, &clef, &variant));
        EXPECT_EQ(key, c.key) << c.position;
        EXPECT_EQ(clef, c.clef) << c.position;
        EXPECT_EQ(variant, c.variant) << c.position;
    }
    int8_t key = 0;
    EXPECT_FALSE(ScoreStream_StateAt(70, 0, &key, nullptr, nullptr));
    // A damaged item before the position.
    Bytes damaged = {Clef(5)[0], Clef(5)[1], uint8_t(kItemChord | (20 << 3)), 0, 0};
    Install(damaged);
    int32_t clef = 0;
    EXPECT_FALSE(ScoreStream_StateAt(kSlot, 100, nullptr, &clef, nullptr));
    EXPECT_EQ(clef, 5);
}

TEST_F(RespellTest, DamagedStreamIsReportedAndLeftUnchanged) {
    Stream s({Clef(1), Chord({Head(10)}), kBar});
    s.bytes.push_back(uint8_t(kItemChord | (12 << 3)));  // a chord cut off by the stream's end
    s.bytes.push_back(0x14);
    Install(s.bytes);
    auto* toolbox = dynamic_cast<HeadlessToolbox*>(&Toolbox_Get());
    ASSERT_NE(toolbox, nullptr);
    toolbox->ClearLog();
    EXPECT_FALSE(Respell(s.at[1], 7, kRespellKeep, kRespellKeep));
    EXPECT_EQ(Current(), s.bytes);
    ASSERT_EQ(toolbox->Log().size(), 1u);
    char16_t expected[256];
    Msgs_Lookup(kErrStreamTruncated, expected, 256);
    EXPECT_EQ(toolbox->Log()[0].message, std::u16string(expected));
    EXPECT_NE(toolbox->Log()[0].message, u"ER_streamtrunc");  // the key has an English text
}

TEST(ChordRespell, LeavesWhatItCannotRespell) {
    int16_t oldTable[kPositionCodeCount] = {};
    int16_t newTable[kPositionCodeCount] = {};
    Bytes chord = Chord({Head(0, 2), Head(10)});
    ChordItem_Respell(chord.data(), int32_t(chord.size()), 0, false, 0, 1, 0, oldTable, 0, 0, 7, 0, newTable,
                      0);
    EXPECT_EQ(chord[5], Head(0, 2));  // no position 0 on any stave
    EXPECT_EQ(chord[6], Head(22));
    Bytes before = chord;
    ChordItem_Respell(chord.data(), int32_t(chord.size()), 0, false, 0, 8, 0, oldTable, 0, 0, 1, 0, newTable,
                      0);
    ChordItem_Respell(chord.data(), int32_t(chord.size()) - 1, 0, false, 0, 7, 0, oldTable, 0, 0, 1, 0,
                      newTable, 0);
    EXPECT_EQ(chord, before);
}

// ---- Every note keeps its sound ----------------------------------------------------------------------

constexpr int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kSharpLetters[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int kFlatLetters[7] = {6, 2, 5, 1, 4, 0, 3};
constexpr int kCodeAlteration[8] = {0, 0, 1, -1, 2, -2, 1, -1};

// Sounding pitches of the single-head chords of one bar, read as a player would: the clef's bottom line
// (G4 for code 0, E4 for 1 ... G2 for 7), the octave variant, the key's letters and the accidentals met so
// far in the bar, the transposition of the instrument.
std::vector<int> Sounding(const Bytes& chords, int clef, int variant, int key, int transposition) {
    std::vector<int> running(32, 99);
    std::vector<int> pitches;
    constexpr int kVariantShift[5] = {0, -12, 12, -24, 24};
    for (size_t pos = 0; pos < chords.size(); pos += kChordHeadSize + 1) {
        const uint8_t head = chords[pos + kChordHeadSize];
        const int code = head & 0x1F;
        const int diatonic = 32 - 2 * clef + code - 12;
        const int letter = diatonic % 7;
        int keyAlteration = 0;
        for (int i = 0; i < std::abs(key); ++i) {
            if ((key > 0 ? kSharpLetters : kFlatLetters)[i] == letter)
                keyAlteration = key > 0 ? 1 : -1;
        }
        if (head >> 5)
            running[size_t(code)] = kCodeAlteration[head >> 5];
        const int alteration = running[size_t(code)] != 99 ? running[size_t(code)] : keyAlteration;
        pitches.push_back(12 + 12 * (diatonic / 7) + kScale[letter] + alteration + kVariantShift[variant] +
                          transposition);
    }
    return pitches;
}

TEST_F(RespellTest, EveryNoteKeepsItsSound) {
    std::mt19937 random(7311);
    struct Change {
        int oldClef, oldVariant, newClef, newVariant, minCode, maxCode;
    } const kChanges[] = {
        {1, 0, 1, 0, 5, 26},   // the key alone
        {1, 0, 7, 0, 3, 18},   // treble to bass: twelve codes up
        {7, 0, 1, 0, 14, 30},  // and back down
        {1, 0, 4, 0, 4, 24},   // treble to alto
        {1, 0, 1, 1, 3, 22},   // treble to the octave-lower treble
        {0, 0, 5, 2, 6, 24},   // French treble to an octave-higher tenor
    };
    std::uniform_int_distribution<int> keys(-7, 7);
    std::uniform_int_distribution<int> accidentals(0, 7);
    for (const Change& change : kChanges) {
        std::uniform_int_distribution<int> codes(change.minCode, change.maxCode);
        for (int round = 0; round < 100; ++round) {
            const int oldKey = keys(random);
            const int newKey = keys(random);
            Bytes chords;
            for (int n = 0; n < 12; ++n) {
                // Mostly plain notes, so that the key's accidentals are met as often as written ones.
                const int accidental = (n % 3 == 0) ? accidentals(random) : 0;
                Bytes chord = Chord({Head(codes(random), accidental)});
                chords.insert(chords.end(), chord.begin(), chord.end());
            }
            Bytes stream = Clef(change.oldClef, change.oldVariant);
            Bytes key = Key(oldKey);
            stream.insert(stream.end(), key.begin(), key.end());
            const int32_t start = int32_t(stream.size());
            stream.insert(stream.end(), chords.begin(), chords.end());
            stream.push_back(0x00);
            Install(stream);

            const std::vector<int> before = Sounding(chords, change.oldClef, change.oldVariant, oldKey, 0);
            ASSERT_TRUE(Respell(start, change.newClef, change.newVariant, newKey));
            const Bytes after(ScoreStreamTable.base[kSlot] + start,
                              ScoreStreamTable.base[kSlot] + start + int32_t(chords.size()));
            ASSERT_EQ(Sounding(after, change.newClef, change.newVariant, newKey, 0), before)
                << "clef " << change.oldClef << " to " << change.newClef << ", key " << oldKey << " to "
                << newKey << ", round " << round;
        }
    }
}

std::string Heads(const Bytes& chords) {
    std::string text;
    for (size_t pos = 0; pos < chords.size(); pos += kChordHeadSize + 1) {
        text += std::to_string(chords[pos + kChordHeadSize] & 0x1F) + "/" +
                std::to_string(chords[pos + kChordHeadSize] >> 5) + " ";
    }
    return text;
}

// Changing instruments moves the written notes by the difference of the transpositions; the sound stays.
TEST_F(RespellTest, EveryNoteKeepsItsSoundAcrossInstruments) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> keys(-7, 7);
    std::uniform_int_distribution<int> codes(12, 20);
    std::uniform_int_distribution<int> accidentals(0, 7);
    for (int from : {-2, -3, -9, 2, 0}) {
        for (int to : {0, -2, -5, 7}) {
            for (int round = 0; round < 20; ++round) {
                const int oldKey = keys(random);
                Bytes chords;
                for (int n = 0; n < 10; ++n) {
                    Bytes chord = Chord({Head(codes(random), n % 3 == 0 ? accidentals(random) : 0)});
                    chords.insert(chords.end(), chord.begin(), chord.end());
                }
                Bytes stream = Clef(1);
                stream.push_back(Key(oldKey)[0]);
                const int32_t start = int32_t(stream.size());
                stream.insert(stream.end(), chords.begin(), chords.end());
                stream.push_back(0x00);
                Install(stream);

                const std::vector<int> before = Sounding(chords, 1, 0, oldKey, from);
                SetInstrument(from);
                ASSERT_TRUE(Respell(0, kRespellKeep, kRespellKeep, kRespellKeepTransposeKeys, true, to));
                int8_t newKey = 0;
                ASSERT_TRUE(ScoreStream_StateAt(kSlot, start, &newKey, nullptr, nullptr));
                const Bytes after(ScoreStreamTable.base[kSlot] + start,
                                  ScoreStreamTable.base[kSlot] + start + int32_t(chords.size()));
                ASSERT_EQ(Sounding(after, 1, 0, newKey, to), before)
                    << "from " << from << " to " << to << ", key " << oldKey << " round " << round << " "
                    << Heads(chords) << " -> " << Heads(after) << " new key " << int(newKey);
            }
        }
    }
}

}  // namespace
