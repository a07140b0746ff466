// A stave group's records written into the recognition streams: the order of items on a stave, the start
// item and placeholders, the end-of-bar bytes of every stream, the clef state, the time signature read
// back from the streams, and what a stream that cannot grow leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/messages/messages.h"
#include "score/streams/score_items.h"
#include "stages/writing/stave_group_finishing.h"
#include "stages/writing/tests/writing_fixture.h"

namespace {

class StaveGroupFinishingTest : public WritingTest {
protected:
    // Treble clef, common time, four chords of two heads (positions 14 and 18), a bar line.
    void OneBar() {
        AddSymbol(2, 310, 330, 0, 16);
        AddSymbol(42, 360, 380, 4, 12);
        for (int16_t x : {420, 540, 660, 780}) {
            AddNote(x, 14);
            AddNote(x, 18);
        }
        AddSymbol(48, 900, 904, 4, 12);
    }
    static ByteList EndOfGroupOnly() { return ByteList{0x80}; }
};

const ByteList kChord = {0x14, 0x14, 0x00, 0x00, 0x00, 0x0E, 0x12};

TEST_F(StaveGroupFinishingTest, OneBarBecomesTheItemsOfItsStave) {
    OneBar();
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
    const ByteList expected =
        Concat({{0x87, 0x04, 0x00, 0x7F, 0x00, 0xFE, 0x00, 0x09, 0x00, 0x23, 0x25, 0x03, 0x80, 0x03, 0x80},
                kChord,
                kChord,
                kChord,
                kChord,
                {0x00, 0x03, 0x80, 0x80}});
    EXPECT_EQ(Stream(1), expected);
    // The start item's rectangle lies off the page, on the stave's height.
    EXPECT_EQ(Rect(0), (PageItemRect{-100, -99, 600, 680}));
    // One rectangle per item: start, clef, time, two placeholders, four chords, bar line, placeholder.
    EXPECT_EQ(RecogPageBuffer.itemCount, 11);
    EXPECT_EQ(Rect(5), (PageItemRect{420, 440, 610, 670}));
    // Every stream past the page's staves closes the group too.
    for (int slot = 2; slot < kStreamSlots; ++slot) {
        EXPECT_EQ(Stream(slot), EndOfGroupOnly()) << slot;
    }
    EXPECT_EQ(Stream(0), ByteList{});
}

TEST_F(StaveGroupFinishingTest, WithoutAdvancedCorrectionNoStartPlaceholders) {
    ReadingSettings.advancedCorrection = 0;
    OneBar();
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
    const ByteList stream = Stream(1);
    ASSERT_GE(stream.size(), 13u);
    EXPECT_EQ(ByteList(stream.begin() + 9, stream.begin() + 13), (ByteList{0x23, 0x25, 0x14, 0x14}));
}

TEST_F(StaveGroupFinishingTest, PlaceholderRectanglesFollowThePreviousEntry) {
    AddNote(420, 14);
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
    // Start item, then two placeholders before the chord: the first at the stave's left + 8 since no
    // symbol came first, the second one right of it.
    EXPECT_EQ(Rect(1), (PageItemRect{308, 308, 600, 600}));
    EXPECT_EQ(Rect(2), (PageItemRect{309, 309, 600, 600}));
    EXPECT_EQ(RecogPageBuffer.itemValues[2], 0.0f);
}

TEST_F(StaveGroupFinishingTest, EmptyStavesAndNoteListMode) {
    staves_.push_back(Stave(300, 900, 0, 2));
    MainPageBuffer.streamCount = 3;
    AddNote(420, 14);
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 2, false));
    // The empty second stave still gets its start item (top 900 is 381 in fifths of a millimetre).
    EXPECT_EQ(Stream(2), (ByteList{0x87, 0x04, 0x00, 0x7F, 0x00, 0x7D, 0x01, 0x80}));

    ClearStreams();
    for (NoteRecord& n : notes_) {
        n.doubt = 0;
    }
    RecogScale.ScoreBuilderPass = true;
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 2, false));
    EXPECT_EQ(Stream(2), EndOfGroupOnly());
}

TEST_F(StaveGroupFinishingTest, SymbolRightOfTheNoteComesAfterIt) {
    // A clef whose left lies left of the note but whose centre lies right of the note's left.
    AddNote(420, 14);
    AddSymbol(2, 400, 460, 0, 16);
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
    const ByteList stream = Stream(1);
    ASSERT_GE(stream.size(), 16u);
    EXPECT_EQ(stream[11], 0x0C);  // the chord (one head)
    EXPECT_EQ(stream[17], 0x09);  // then the clef
}

// The first bytes of the stave's items after the start item, in stream order.
std::vector<uint8_t> ItemKinds(const ByteList& stream) {
    std::vector<uint8_t> kinds;
    const int32_t used = static_cast<int32_t>(stream.size());
    for (int32_t pos = 0; pos < used;) {
        const int32_t length = ScoreStream_ItemLength(stream.data(), used, pos);
        if (length <= 0) {
            break;
        }
        kinds.push_back(stream[size_t(pos)]);
        pos += length;
    }
    return kinds;
}

// Two voices: a lower voice's whole note, the upper voice's crotchet rest over it (the rest checks time it
// with the note), and the upper voice's quaver close after the whole note, near enough for the note's run
// to take it on as its next chord. The rest comes before the quaver: written after it, its flag would time
// it with the quaver. Without a rest waiting, the run goes on.
TEST_F(StaveGroupFinishingTest, ARestOverAWholeNoteComesBeforeTheNextChord) {
    for (const bool rest : {true, false}) {
        ClearStreams();
        arrays_.noteCount = 0;
        arrays_.symbolCount = 0;
        NoteRecord& whole = AddNote(420, 14, 7);
        whole.right = 452;
        whole.stemLength[kStemUpRight] = 0;
        AddNote(463, 15, 4);
        if (rest) {
            SymbolRecord& r = AddSymbol(69, 421, 439, 0, 6);
            r.restFlag = 1;
        }
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
        std::vector<uint8_t> kinds;
        for (const uint8_t k : ItemKinds(Stream(1))) {
            if ((k & 7) == 4 || (k & 7) == 5) {
                kinds.push_back(k);
            }
        }
        EXPECT_EQ(kinds,
                  rest ? (std::vector<uint8_t>{0x0C, 0xD5, 0x0C}) : (std::vector<uint8_t>{0x0C, 0x0C}));
    }
}

// A note that shares a clef's columns but stands above or below it is the bar's note set over the clef
// change that opens the bar: the clef comes first and spells it. A note in the clef's own rows keeps the
// rule of the centres (the clef's centre lies right of the note's left, so the note comes first).
TEST_F(StaveGroupFinishingTest, ClefUnderANoteComesBeforeIt) {
    struct Case {
        const char* what;
        int16_t position;
        bool clefFirst;
    };
    const Case cases[] = {
        {"a head above the stave, over the clef", 22, true},
        {"a head below the stave, under the clef", 2, true},
        {"a head inside the clef's rows", 18, false},
    };
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.noteCount = 0;
        arrays_.symbolCount = 0;
        AddNote(410, c.position);
        AddSymbol(8, 400, 440, 4, 10);  // a bass clef, rows 600 to 660
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false)) << c.what;
        const ByteList stream = Stream(1);
        ASSERT_GE(stream.size(), 19u) << c.what;
        // After the start item: the clef (0x39) then the placeholders and the chord, or the other way.
        if (c.clefFirst) {
            EXPECT_EQ(stream[7], 0x39) << c.what;
            EXPECT_EQ(stream[13], 0x0C) << c.what;
        } else {
            EXPECT_EQ(stream[11], 0x0C) << c.what;
            EXPECT_EQ(stream[17], 0x39) << c.what;
        }
    }
}

TEST_F(StaveGroupFinishingTest, ClefStateIsResetOnlyForTheScoresFirstPage) {
    staves_.push_back(Stave(300, 900, 0, 2));
    staves_.push_back(Stave(300, 1200, 0, 3));
    MainPageBuffer.streamCount = 4;
    // A clef-in-force symbol on each stave.
    AddSymbol(15, 310, 330, 0, 16, 0);
    AddSymbol(15, 310, 330, 0, 16, 2);
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 3, false));
    EXPECT_EQ(Stream(1)[7], 0x09);  // treble
    EXPECT_EQ(Stream(3)[7], 0x39);  // bass on the last stave

    ClearStreams();
    RecogState.insertPosition = 2;
    WriterClefState.clef[1] = 4;
    WriterClefState.variant[1] = 0x21;
    arrays_.symbolCount = 0;
    AddSymbol(15, 310, 330, 0, 16, 0);
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 3, false));
    const ByteList stream = Stream(1);
    EXPECT_EQ(ByteList(stream.begin() + 7, stream.begin() + 9), (ByteList{0x19, 0x21}));
}

TEST_F(StaveGroupFinishingTest, TimeSignatureInForceIsReadBackBoundedByDamage) {
    int32_t numerator = 0, code = 0;
    StaveGroup_TimeSignatureInForce(2, &numerator, &code);
    EXPECT_EQ(numerator, -1);
    EXPECT_EQ(code, -1);

    // The open score holds 3/4 in its first system, the page 6/8 after one end-of-bar byte; a hidden
    // placeholder does not count.
    ASSERT_TRUE(ScoreStream_Reserve(1, 8));
    const uint8_t score[] = {0x1B, 0x05, 0x80};
    std::memcpy(ScoreStreamTable.base[1], score, sizeof score);
    ScoreStreamTable.used[1] = sizeof score;
    ASSERT_TRUE(RecogStream_Reserve(1, 8));
    const uint8_t page[] = {0x80, 0x33, 0x04, 0x03, 0x80};
    std::memcpy(RecogStreamTable.base[1], page, sizeof page);
    RecogStreamTable.used[1] = sizeof page;
    StaveGroup_TimeSignatureInForce(2, &numerator, &code);
    EXPECT_EQ(numerator, 6);
    EXPECT_EQ(code, 4);

    // A damaged item (a chord claiming more heads than the stream holds) ends the walk.
    const uint8_t damaged[] = {0x1B, 0x05, 0xFC, 0x33, 0x04};
    std::memcpy(RecogStreamTable.base[1], damaged, sizeof damaged);
    RecogStreamTable.used[1] = sizeof damaged;
    ScoreStreamTable.used[1] = 0;
    StaveGroup_TimeSignatureInForce(2, &numerator, &code);
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(code, 5);
}

TEST_F(StaveGroupFinishingTest, ResolutionBelowOneCountsAs200) {
    MainPageBuffer.resolution = 0;
    AddNote(420, 14);
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
    // 300 x 127 / 200 = 190, 600 x 127 / 200 = 381.
    const ByteList stream = Stream(1);
    EXPECT_EQ(ByteList(stream.begin(), stream.begin() + 7),
              (ByteList{0x87, 0x04, 0x00, 0xBE, 0x00, 0x7D, 0x01}));
}

int g_allowed = 0;
void* FailingRealloc(void* block, size_t size) {
    if (g_allowed-- <= 0) {
        return nullptr;
    }
    return std::realloc(block, size);
}

TEST_F(StaveGroupFinishingTest, FailedReservationAnswersFalseAndKeepsWhatWasWritten) {
    // Each failure point in turn: the group answers false, shows the memory message once per failed
    // reservation, and the stream holds whole items only.
    for (int allowed = 0; allowed < 6; ++allowed) {
        ClearStreams();
        arrays_ = PageArrays{arrays_.symbols, 0, arrays_.notes,     0, arrays_.arcs,   0, arrays_.lines, 0,
                             arrays_.texts,   0, arrays_.textLines, 0, arrays_.frames, 0};
        // Room for the start of the stream, then texts that need far more than the group's reservation.
        for (int i = 0; i < 40; ++i) {
            NoteRecord& n = AddNote(static_cast<int16_t>(400 + 60 * i), 14);
            Attach(n, 16,
                   AddTextLine(std::u16string(250, u'x'), 13, static_cast<int16_t>(400 + 60 * i), 560));
        }
        const size_t alerts = Alerts();
        g_allowed = allowed;
        StreamBlockRealloc = FailingRealloc;
        const bool ok = FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false);
        StreamBlockRealloc = std::realloc;
        if (ok) {
            break;
        }
        EXPECT_EQ(Alerts(), alerts + 1) << allowed;
        char16_t expected[256];
        Msgs_Lookup(kErrStreamMemory, expected, 256);
        EXPECT_EQ(toolbox_->Log().back().message, std::u16string(expected));
        EXPECT_EQ(ScoreStream_Check(RecogStreamTable.base[1], RecogStreamTable.used[1], nullptr), nullptr)
            << allowed;
    }
}

}  // namespace
