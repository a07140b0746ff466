// Clefs, keys, time signatures, bar lines and rests as score items, and the time signature and clef
// state they leave for later symbols.
#include <gtest/gtest.h>

#include <algorithm>

#include "stages/writing/symbol_writing.h"
#include "stages/writing/tests/writing_fixture.h"

namespace {

class SymbolWritingTest : public WritingTest {
protected:
    GroupWriter Ready() {
        GroupWriter w = Writer();
        w.placeholdersPending = false;
        return w;
    }
    // Writes every symbol in array order, as the driver would for symbols of one stave.
    ByteList WriteAll(GroupWriter& w) {
        for (int32_t i = 0; i < arrays_.symbolCount; ++i) {
            if (symbols_[i].doubt <= kDoubtValid) {
                EXPECT_TRUE(WriteSymbol(w, i));
            }
        }
        return Stream(1);
    }
};

TEST_F(SymbolWritingTest, ClefsKeysAndSigns) {
    struct Case {
        uint16_t kind;
        int32_t value;
        uint8_t origin;
        ByteList bytes;
    };
    const Case cases[] = {
        {2, 0, 0, {0x09, 0x00}},  {8, 0x102, 0, {0x39, 0x02}}, {16, 3, 0, {0x32}},
        {17, 2, 0, {0x2A}},       {18, 0, 0, {0x02}},          {42, 0, 0, {0x23, 0x25}},
        {42, 0, 1, {0x23, 0x2D}}, {43, 0, 0, {0x13, 0x26}},    {72, 0, 0, {}},
        {73, 0, 0, {}},           {71, 0, 0, {0x75, 0x00}},    {99, 0, 0, {}},
    };
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.symbolCount = 0;
        SymbolRecord& s = AddSymbol(c.kind, 400, 420);
        s.value = c.value;
        s.originFlag = c.origin;
        if (c.kind == 2 || c.kind == 8) {
            // The clefs at their usual place: the position codes name their line.
            s.topCode = c.kind == 2 ? 0 : 4;
            s.bottomCode = c.kind == 2 ? 15 : 10;
            s.left = 20;
            s.right = 60;
        }
        GroupWriter w = Ready();
        EXPECT_EQ(WriteAll(w), c.bytes) << c.kind;
        EXPECT_EQ(symbols_[0].doubt, kDoubtWritten) << c.kind;
        EXPECT_FALSE(w.noSymbolYet);
    }
}

// The clef's line comes from where its sign stands on the stave (the position codes of the page of
// clef changes, both engravers): the templates of one sign match on every line.
TEST(ClefKindForPlace, LineFromThePositionCodes) {
    struct Case {
        int32_t kind, top, bottom;
        bool change;
        int32_t placed;
        const char* what;
    };
    const Case cases[] = {
        {2, 0, 15, false, 2, "treble at the start"},
        {2, 2, 15, false, 1, "French violin at the start"},
        {2, 2, 14, true, 2, "treble change"},
        {2, 2, 15, true, 2, "treble 8 below change"},
        {2, 0, 14, true, 2, "treble 8 above change"},
        {2, 4, 15, true, 1, "French violin change"},
        {5, 4, 12, true, 5, "alto"},
        {6, 2, 10, true, 6, "tenor"},
        {5, 0, 8, true, 7, "C on the top line reads as F on the middle line"},
        {4, 6, 14, true, 4, "mezzo-soprano"},
        {3, 8, 15, true, 3, "soprano"},
        {5, 8, 15, true, 3, "soprano taken for alto"},
        {8, 4, 10, false, 8, "bass"},
        {8, 4, 12, false, 8, "bass in the heavier modern design, a space taller"},
        {8, 5, 10, true, 8, "bass change, its smaller sign starting lower"},
        {8, 6, 14, true, 7, "F on the middle line in the heavier design"},
        {8, 6, 12, true, 7, "F on the middle line"},
        {7, 4, 10, true, 8, "bass taken for F on the middle line"},
        {9, 0, 16, true, 9, "other kinds untouched"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClefKindForPlace(c.kind, c.top, c.bottom, c.change), c.placed) << c.what;
    }
}

// A change clef is written with the kind of its place and stays in force for the stave's later notes.
TEST_F(SymbolWritingTest, ClefChangeWrittenWithItsLine) {
    SymbolRecord& s = AddSymbol(5, 900, 945, 0, 8);
    s.value = 0;
    GroupWriter w = Ready();
    EXPECT_EQ(WriteAll(w), (ByteList{static_cast<uint8_t>((6 << 3) | 1), 0x00}));
    EXPECT_EQ(WriterClefState.clef[std::clamp(w.slot, 0, 64)], 7);
}

// A change of clef in a line's first bar, right after its first notes, is still in the room the line's
// clef, key and time take: with the line's clef before it, its smaller sign starting at position 2 is a
// treble clef; the same sign with no clef before it is a French violin clef.
TEST_F(SymbolWritingTest, AChangeOfClefNearTheLinesStartIsAChange) {
    for (const bool bassFirst : {true, false}) {
        ClearStreams();
        arrays_.symbolCount = 0;
        if (bassFirst) {
            AddSymbol(8, 310, 345, 4, 10);
        }
        AddSymbol(2, 470, 505, 2, 14);
        GroupWriter w = Ready();
        WriteAll(w);
        EXPECT_EQ(WriterClefState.clef[std::clamp(w.slot, 0, 64)], bassFirst ? 2 : 1) << bassFirst;
    }
}

TEST_F(SymbolWritingTest, TimeSignatureFromStackedDigits) {
    struct Digit {
        int digit;
        int16_t left, topCode;
    };
    struct Case {
        std::vector<Digit> digits;
        ByteList bytes;
        int32_t numerator, code;
    };
    const Case cases[] = {
        {{{1, 400, 4}, {2, 415, 4}, {8, 405, 8}}, {0x63, 0x04}, 12, 4},
        {{{4, 400, 4}, {0, 415, 4}, {4, 405, 8}}, {0x23, 0x05}, 4, 5},
        {{{2, 400, 4}, {3, 400, 8}}, {}, -1, -1},
        {{{3, 400, 4}}, {}, -1, -1},
    };
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.symbolCount = 0;
        for (const Digit& d : c.digits) {
            AddSymbol(static_cast<uint16_t>(32 + d.digit), d.left, static_cast<int16_t>(d.left + 14),
                      d.topCode, static_cast<int16_t>(d.topCode + 4));
        }
        GroupWriter w = Ready();
        w.numerator = -1;
        w.denominatorCode = -1;
        ASSERT_TRUE(WriteSymbol(w, 0));
        EXPECT_EQ(Stream(1), c.bytes);
        EXPECT_EQ(w.numerator, c.numerator);
        EXPECT_EQ(w.denominatorCode, c.code);
        for (int32_t i = 0; i < arrays_.symbolCount; ++i) {
            EXPECT_EQ(symbols_[i].doubt, kDoubtWritten) << "every digit is consumed";
        }
    }
}

TEST_F(SymbolWritingTest, DigitsOfAnotherStaveAndFarDigitsAreLeft) {
    AddSymbol(32 + 3, 400, 414, 4, 8);
    AddSymbol(32 + 5, 400, 414, 4, 8, 1);  // another stave: passed over
    AddSymbol(32 + 4, 405, 419, 8, 12);
    AddSymbol(32 + 2, 600, 614, 8, 12);  // too far: ends the walk
    GroupWriter w = Ready();
    ASSERT_TRUE(WriteSymbol(w, 0));
    EXPECT_EQ(Stream(1), (ByteList{0x1B, 0x05}));
    EXPECT_EQ(symbols_[1].doubt, 0);
    EXPECT_EQ(symbols_[3].doubt, 0);
}

TEST_F(SymbolWritingTest, ClefInForceAgain) {
    WriterClefState.clef[1] = 8;
    WriterClefState.variant[1] = 0x0203;
    AddSymbol(15, 400, 420);
    GroupWriter w = Ready();
    EXPECT_EQ(WriteAll(w), (ByteList{0x39, 0x03}));
    // A clef changes the state for later symbols.
    ClearStreams();
    arrays_.symbolCount = 0;
    AddSymbol(4, 400, 420, 6, 14).value = 1;  // a C clef on the second line
    AddSymbol(15, 500, 520);
    w = Ready();
    EXPECT_EQ(WriteAll(w), (ByteList{0x19, 0x01, 0x19, 0x01}));
}

TEST_F(SymbolWritingTest, RestBytesAndAttachments) {
    SymbolRecord& r = AddSymbol(66, 400, 420, 6, 10);
    r.value = 1;
    r.contextScore = 100;
    r.voice = 1;
    r.restFlag = 1;
    r.itemTag = 9;
    Attach(r, 147, -1);
    Attach(r, 210, -1);
    SymbolRecord& m = AddSymbol(74, 500, 700, 6, 10);
    m.value = 20;
    m.voice = 2;
    Attach(m, 146, -1);  // not for multi-bar rests
    GroupWriter w = Ready();
    const ByteList expected = {0xD6, 0,
                               0,    2,
                               0,                                 // mark before the rest
                               0xA5, (1 + 0x10 + 64) | (3 << 2),  // rest, articulation 3
                               0x4D, (2 << 6) | 1};               // 20 bars
    EXPECT_EQ(WriteAll(w), expected);
    EXPECT_EQ(Rect(1).left, 400);
    EXPECT_EQ(RecogPageBuffer.itemValues[1], 9.0f);
    EXPECT_EQ(Rect(2).left, 600);  // a multi-bar rest starts at its centre
}

TEST_F(SymbolWritingTest, BarLineAtTheStartAndThePlaceholdersBeforeTheFirstRest) {
    AddSymbol(48, 310, 314, 4, 12);
    AddSymbol(64 + 5, 400, 420, 6, 10);
    GroupWriter w = Writer();
    EXPECT_EQ(WriteAll(w), (ByteList{0x00, 0x03, 0x80, 0x03, 0x80, 0x03, 0x80, 0x55, 0x00}));
    EXPECT_EQ(w.barStart, 1);
    EXPECT_EQ(w.barStartEntry, 1);
}

// A stand-in for the candidate combination that rewrites a bar by moving its items two bytes on
// (a two-byte rest first), as a rewrite may.
int32_t g_combined = 0;
int32_t MovingCombine(int slot, int32_t start, int32_t end, int32_t, int32_t, int32_t, int) {
    ++g_combined;
    const uint8_t rest[2] = {0x55, 0x00};
    WriterStream_Insert(slot, start, rest, 2);
    return end + 2;
}

TEST_F(SymbolWritingTest, OpenSpansAreFoundAgainAfterTheBarIsRewritten) {
    WritingServices.combineCandidateRows = MovingCombine;
    AddSymbol(48, 900, 904, 4, 12);
    GroupWriter w = Ready();
    const uint8_t bar[] = {0x8E, 0xFF, 0xFF, 10, 10, 0x0C, 0x14, 0, 0, 0, 16};
    WriterStream_Append(1, bar, sizeof bar);
    w.spans[2] = OpenSpan{0, 5, 1};
    g_combined = 0;
    ASSERT_TRUE(WriteSymbol(w, 0));
    EXPECT_EQ(g_combined, 1);
    EXPECT_EQ(w.spans[2].position, 2);
    EXPECT_EQ(Stream(1)[w.spans[2].position], 0x8E);
    // In note-list mode the bar is left alone.
    w.noteListMode = true;
    AddSymbol(48, 1000, 1004, 4, 12);
    ASSERT_TRUE(WriteSymbol(w, 1));
    EXPECT_EQ(g_combined, 1);
}

TEST_F(SymbolWritingTest, Log2LevelOfDenominators) {
    const int expected[8] = {7, 6, 5, 4, 3, 2, 1, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(Log2Level(1 << k), expected[k]) << (1 << k);
    }
    EXPECT_EQ(Log2Level(3), 5);
    EXPECT_EQ(Log2Level(256), -1);
}

}  // namespace
