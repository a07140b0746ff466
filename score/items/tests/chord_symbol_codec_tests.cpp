// Chord-symbol items: every root, quality and bass survives a write and a read through both sets of
// accessors in both text layouts, the frame packs bit for bit, the flags survive each other's writes,
// and the exporter side refuses values and items it cannot use.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "score/items/chord_symbol_codec.h"
#include "view/niff_writer_error.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A chord-symbol item in the layout of the current stream version, with zero offsets and payload.
Bytes EmptySymbol() {
    // The low three bits of 0x77 are kind 7 and the upper five are sub-kind 14 (14 << 3 = 0x70).
    // The second byte is the body length, 7.
    Bytes item = {0x77, 0x07};
    // The long-text layout has a third header byte, so the whole item takes 10 bytes there and 9
    // in the other layout.
    if (StreamHasLongTexts())
        item.push_back(0);
    // The body is two offset bytes and five payload bytes, which is why the payload starts at 4 of
    // 9 or at 5 of 10.
    item.insert(item.end(), 7, 0);
    return item;
}

int32_t Size(const Bytes& bytes) {
    return int32_t(bytes.size());
}

// Runs each test once per stream version. Items have to be built inside the test body, after
// SetUp, because EmptySymbol asks for the layout in force at that moment.
class ChordSymbolTest : public testing::TestWithParam<uint8_t> {
protected:
    void SetUp() override {
        // The stream version is shared by the whole process, so it is kept here and put back in
        // TearDown, which runs even when an ASSERT ends a test early.
        saved_ = StreamVersion();
        SetStreamVersion(GetParam());
    }
    void TearDown() override { SetStreamVersion(saved_); }
    uint8_t saved_ = kStreamVersionCurrent;
};

TEST_P(ChordSymbolTest, PayloadStartsAfterTheHeaderAndOffsets) {
    Bytes item = EmptySymbol();
    // The answer is the payload's offset within the item. Since that is never 0 for a chord
    // symbol, 0 can mean "not one".
    EXPECT_EQ(ChordSymbolItem(item.data()), StreamHasLongTexts() ? 5 : 4);
    item[1] = 8;  // another body length: not a chord symbol
    EXPECT_EQ(ChordSymbolItem(item.data()), 0);
    // On a foreign item the getter answers 0, which is also a valid root, so a caller has to check
    // ChordSymbolItem first to tell the two apart.
    EXPECT_EQ(ChordSymbolItem_Root(item.data()), 0);
    uint8_t frame[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ChordSymbolItem_SetFrame(item.data(), true, frame), 0);
    EXPECT_EQ(ChordSymbolItem_SetChord(item.data(), true, 3, 4, 5), 0);
    // Built with the same wrong length, so the comparison shows that neither refused setter
    // changed a byte.
    Bytes untouched = EmptySymbol();
    untouched[1] = 8;
    EXPECT_EQ(item, untouched);
}

// Every root with every quality, with the bass equal to the root (no slash) and with another bass, goes
// in through one side and comes back out through both.
TEST_P(ChordSymbolTest, EveryChordSurvivesEncodeThenDecode) {
    for (int root = 0; root < kChordSymbolNotes; ++root) {
        for (int quality = 0; quality < kChordSymbolQualities; ++quality) {
            // The second bass wraps around the 17 notes: root 12 gives (12 + 7) % 17 = 2.
            for (int bass : {root, (root + 7) % kChordSymbolNotes, kChordSymbolMaxNote}) {
                SCOPED_TRACE(testing::Message() << root << " " << quality << " " << bass);
                Bytes item = EmptySymbol();
                // The argument orders differ: SetChord takes root, quality, bass, while WriteChord
                // and Fields take root, bass, quality. The bool is what Flag2 reads back.
                ASSERT_NE(ChordSymbolItem_SetChord(item.data(), true, root, quality, bass), 0);
                EXPECT_EQ(ChordSymbolItem_Root(item.data()), root);
                EXPECT_EQ(ChordSymbolItem_Quality(item.data()), quality);
                EXPECT_EQ(ChordSymbolItem_Bass(item.data()), bass);
                EXPECT_EQ(ChordSymbolItem_Flag2(item.data()), 1);
                // -1 is no valid index, so an output that was left unwritten cannot pass.
                int r = -1, b = -1, q = -1;
                ChordSymbol_Fields(item.data(), Size(item), &r, &b, &q);
                EXPECT_EQ(r, root);
                EXPECT_EQ(b, bass);
                EXPECT_EQ(q, quality);

                // A blank item, so the values read below can only come from WriteChord.
                Bytes written = EmptySymbol();
                ChordSymbolItem_WriteChord(written.data(), Size(written), root, bass, quality);
                EXPECT_EQ(ChordSymbolItem_Root(written.data()), root);
                EXPECT_EQ(ChordSymbolItem_Quality(written.data()), quality);
                EXPECT_EQ(ChordSymbolItem_Bass(written.data()), bass);
                EXPECT_EQ(ChordSymbolItem_Flag2(written.data()), 0);  // the writer leaves the flags
            }
        }
    }
}

TEST_P(ChordSymbolTest, RootsAndBassesAreSpelt) {
    // Both tables are indexed by note. Sharps and flats have separate indices: 8 is F with 1 (F
    // sharp) and 9 is G with -1 (G flat).
    constexpr char kLetters[] = "CCDDDEEFFGGGAAABB";
    constexpr int kAlterations[17] = {0, 1, -1, 0, 1, -1, 0, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0};
    for (int note = 0; note < kChordSymbolNotes; ++note) {
        Bytes item = EmptySymbol();
        // The bass runs down while the root runs up, so the two differ except at the middle note,
        // 8, and a mix-up of the fields would show.
        ChordSymbolItem_SetChord(item.data(), false, note, 12, kChordSymbolMaxNote - note);
        char rootLetter = 0, bassLetter = 0;
        int rootAlteration = 9, bassAlteration = 9, quality = -1;
        ChordSymbol_Root(item.data(), Size(item), &rootLetter, &rootAlteration, &bassLetter, &bassAlteration,
                         &quality);
        EXPECT_EQ(rootLetter, kLetters[note]);
        EXPECT_EQ(rootAlteration, kAlterations[note]);
        EXPECT_EQ(bassLetter, kLetters[kChordSymbolMaxNote - note]);
        EXPECT_EQ(bassAlteration, kAlterations[kChordSymbolMaxNote - note]);
        EXPECT_EQ(quality, 12);
    }
    // Five bits hold indices the spelling does not have.
    Bytes item = EmptySymbol();
    // The setter stores 17 as given, so the refusal comes only when the note is spelt. WriteChord
    // refuses the same value before writing.
    ChordSymbolItem_SetChord(item.data(), true, 17, 0, 0);
    char letter;
    int alteration, quality;
    EXPECT_THROW(
        ChordSymbol_Root(item.data(), Size(item), &letter, &alteration, &letter, &alteration, &quality),
        CNiffWriterError);
    // The root is valid this time, so it is the bass index alone that causes the refusal.
    ChordSymbolItem_SetChord(item.data(), true, 0, 0, 31);
    EXPECT_THROW(
        ChordSymbol_Root(item.data(), Size(item), &letter, &alteration, &letter, &alteration, &quality),
        CNiffWriterError);
}

TEST_P(ChordSymbolTest, FrameWithNoStringPlayedPacksToAllOnes) {
    Bytes item = EmptySymbol();
    // The first entry is the base fret and the other six are the strings, where 7 means not
    // played.
    const uint8_t frame[7] = {5, 7, 7, 7, 7, 7, 7};
    const int p = ChordSymbolItem_SetFrame(item.data(), true, frame);
    ASSERT_NE(p, 0);
    // Bit 0 is the frame flag and bits 2 to 5 hold the base fret, giving 0xD5 here. The six
    // strings take three bits each, 18 in all: the top two bits of this byte and the 16 bits of
    // the next two.
    EXPECT_EQ(item[size_t(p)], 0xC0 | (5 << 2) | 0x01);
    EXPECT_EQ(item[size_t(p) + 1], 0xFF);
    EXPECT_EQ(item[size_t(p) + 2], 0xFF);

    // The exporter side writes the same bits from unplayed strings.
    Bytes written = EmptySymbol();
    // WriteFrame demands that the frame flag is already set and does not set it itself.
    written[size_t(p)] = 0x01;
    // The fret of an unplayed string is ignored: these 3s must still be stored as 7.
    const int frets[6] = {3, 3, 3, 3, 3, 3};
    const bool played[6] = {};
    ChordSymbolItem_WriteFrame(written.data(), Size(written), frets, played, 5);
    EXPECT_EQ(written, item);
}

TEST_P(ChordSymbolTest, FrameSurvivesBothSides) {
    Bytes item = EmptySymbol();
    const uint8_t frame[7] = {9, 0, 1, 2, 3, 6, 7};
    ChordSymbolItem_SetFrame(item.data(), true, frame);
    uint8_t back[7] = {};
    ASSERT_NE(ChordSymbolItem_GetFrame(item.data(), back), 0);
    EXPECT_EQ(std::memcmp(back, frame, 7), 0);
    EXPECT_EQ(ChordSymbolItem_HasFrame(item.data()), 1);

    int frets[6];
    bool played[6];
    int baseFret = -1;
    EXPECT_EQ(ChordSymbolItem_ReadFrame(item.data(), Size(item), frets, played, &baseFret), 9);
    EXPECT_EQ(baseFret, 9);
    // The stored 7 of the last string comes back as fret 0 with played false, so fret 0 alone does
    // not mean an open string.
    const int kFrets[6] = {0, 1, 2, 3, 6, 0};
    const bool kPlayed[6] = {true, true, true, true, true, false};
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(frets[s], kFrets[s]) << s;
        EXPECT_EQ(played[s], kPlayed[s]) << s;
    }
    Bytes rewritten = item;
    ChordSymbolItem_WriteFrame(rewritten.data(), Size(rewritten), frets, played, baseFret);
    EXPECT_EQ(rewritten, item);
}

TEST_P(ChordSymbolTest, ChordAndFrameKeepEachOthersBits) {
    Bytes item = EmptySymbol();
    // 15 fills the four bits of the base fret, and the strings all differ, so a bit spilling over
    // from the chord fields would show.
    const uint8_t frame[7] = {15, 6, 5, 4, 3, 2, 1};
    ChordSymbolItem_SetFrame(item.data(), true, frame);
    ChordSymbolItem_SetChord(item.data(), true, 13, 49, 3);
    uint8_t back[7];
    ChordSymbolItem_GetFrame(item.data(), back);
    EXPECT_EQ(std::memcmp(back, frame, 7), 0);
    EXPECT_EQ(ChordSymbolItem_HasFrame(item.data()), 1);

    // Passing false clears only the frame flag; the chord fields and their own flag have to stay.
    ChordSymbolItem_SetFrame(item.data(), false, frame);
    EXPECT_EQ(ChordSymbolItem_HasFrame(item.data()), 0);
    EXPECT_EQ(ChordSymbolItem_Flag2(item.data()), 1);
    EXPECT_EQ(ChordSymbolItem_Root(item.data()), 13);
    EXPECT_EQ(ChordSymbolItem_Quality(item.data()), 49);
    EXPECT_EQ(ChordSymbolItem_Bass(item.data()), 3);
    EXPECT_TRUE(ChordSymbolItem_HasChordName(item.data(), Size(item)));
    EXPECT_FALSE(ChordSymbolItem_HasFrameBit(item.data(), Size(item)));

    ChordSymbolItem_SetChord(item.data(), false, 0, 0, 0);
    EXPECT_EQ(ChordSymbolItem_Flag2(item.data()), 0);
    // GetFrame still delivers the stored frets although the frame flag was cleared above, so
    // callers need HasFrame to know whether they count.
    ChordSymbolItem_GetFrame(item.data(), back);
    EXPECT_EQ(std::memcmp(back, frame, 7), 0);
}

TEST_P(ChordSymbolTest, ExporterSideRefusesWhatItCannotWrite) {
    Bytes item = EmptySymbol();
    const int frets[6] = {0, 1, 2, 3, 4, 5};
    const bool played[6] = {true, true, true, true, true, true};
    // No frame flag yet.
    EXPECT_THROW(ChordSymbolItem_WriteFrame(item.data(), Size(item), frets, played, 2), CNiffWriterError);
    const int p = ChordSymbolItem(item.data());
    // Sets the flag by hand, so the refusals below come from the values and not from the missing
    // flag.
    item[size_t(p)] = 0x01;
    // 8 does not fit the three bits of a string, just as base fret 16 does not fit its four.
    const int tooHigh[6] = {0, 8, 0, 0, 0, 0};
    EXPECT_THROW(ChordSymbolItem_WriteFrame(item.data(), Size(item), tooHigh, played, 2), CNiffWriterError);
    EXPECT_THROW(ChordSymbolItem_WriteFrame(item.data(), Size(item), frets, played, 16), CNiffWriterError);
    EXPECT_THROW(ChordSymbolItem_WriteChord(item.data(), Size(item), 17, 0, 0), CNiffWriterError);
    EXPECT_THROW(ChordSymbolItem_WriteChord(item.data(), Size(item), 0, 17, 0), CNiffWriterError);
    EXPECT_THROW(ChordSymbolItem_WriteChord(item.data(), Size(item), 0, 0, 64), CNiffWriterError);
    // A refused call must not leave half a write behind: the flag set by hand is the only
    // difference from a blank item.
    Bytes expected = EmptySymbol();
    expected[size_t(p)] = 0x01;
    EXPECT_EQ(item, expected);
}

// A sub-kind 14 item whose body is too short for its payload, or that runs past the stream's end, is
// refused by the exporter side without a read beyond the bytes given.
TEST_P(ChordSymbolTest, DamagedItemsFailTheExportCheck) {
    const Bytes full = EmptySymbol();
    for (int32_t available = 0; available < Size(full); ++available) {
        // The block is exactly as long as the bytes announced, so a memory checker can catch a
        // read past them. One byte is allocated when none are available.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(available > 0 ? available : 1)]);
        std::memcpy(bytes.get(), full.data(), size_t(available));
        int root, bass, quality, baseFret, frets[6];
        bool played[6];
        EXPECT_THROW(ChordSymbol_Fields(bytes.get(), available, &root, &bass, &quality), CNiffWriterError);
        EXPECT_THROW(ChordSymbolItem_ReadFrame(bytes.get(), available, frets, played, &baseFret),
                     CNiffWriterError);
        EXPECT_THROW(ChordSymbolItem_HasChordName(bytes.get(), available), CNiffWriterError);
        EXPECT_THROW(ChordSymbolItem_WriteChord(bytes.get(), available, 0, 0, 0), CNiffWriterError);
    }
    // All the bytes are present here, so only the length in the item can cause the refusal. A body
    // of 6 is already one byte short of two offsets and five payload bytes.
    for (uint8_t body = 0; body < 7; ++body) {
        Bytes shortBody = full;
        shortBody[1] = body;
        int root, bass, quality;
        EXPECT_THROW(ChordSymbol_Fields(shortBody.data(), Size(shortBody), &root, &bass, &quality),
                     CNiffWriterError);
    }
}

// One version for each text layout, so every test runs with both the 9-byte and the 10-byte item.
INSTANTIATE_TEST_SUITE_P(StreamVersions, ChordSymbolTest, testing::Values(uint8_t(2), uint8_t(5)));

}  // namespace
