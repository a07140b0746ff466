// Tidying bars by their layout: a chord drawn in a rest's column goes before the rest (the caret and the
// caller's index follow), column flags across voices with and without the tolerance, bars that hold no
// chord, and the whole-page pass.
#include <gtest/gtest.h>

#include "score/editing/bar_tidying.h"
#include "score/tests/layout_test_support.h"

namespace {

using namespace layout_test;

class BarTidyingTest : public LayoutTest {};

TEST_F(BarTidyingTest, ChordDrawnInARestsColumnMovesBeforeTheRest) {
    const std::vector<Bytes> items = {Bar(), Chord(0), Rest(2), Chord(1), Bar(), End()};
    SetStream(1, Join({items[0], items[1], items[2], items[3], items[4], items[5]}));
    const std::vector<int32_t> at = Offsets(items);
    AddEntry(1, at[0], 0, 50, 52);
    AddEntry(1, at[1], 0, 80, 90);
    const int32_t rest = AddEntry(1, at[2], 0, 100, 110);
    const int32_t chord = AddEntry(1, at[3], 0, 101, 111);
    AddEntry(1, at[4], 0, 200, 202);
    EndLine(0);
    Editing.caret = chord;
    Editing.selectionCount = 1;
    Editing.selection[0] = static_cast<int16_t>(rest);
    int32_t other = rest;

    EXPECT_TRUE(Bar_OrderByLayout(&other));
    EXPECT_EQ(StreamBytes(1), Join({items[0], items[1], items[3], items[2], items[4], items[5]}));
    EXPECT_EQ(Editing.caret, rest);  // the caret follows its chord
    EXPECT_EQ(other, chord);
    EXPECT_EQ(Editing.selection[0], chord);
    EXPECT_EQ(LayoutItemTable.entries[rest].position, at[2]);
    EXPECT_EQ(LayoutItemTable.entries[chord].position, at[2] + 6);
    EXPECT_EQ(MainPageBuffer.itemRects[rest].left, 101);
    EXPECT_EQ(MainPageBuffer.itemRects[chord].left, 100);
    EXPECT_EQ(LayoutItemTable.entries[4].position, at[4]);

    // In order now: a second pass moves nothing.
    EXPECT_FALSE(Bar_OrderByLayout(nullptr));
    Editing.caret = -1;
    EXPECT_FALSE(Bar_OrderByLayout(nullptr));
}

TEST_F(BarTidyingTest, ChordsOfTwoVoicesInOneColumnAreMarkedShared) {
    Bytes later = Chord(2);
    Bytes far = Chord(0);
    far[1] |= 0x01;  // wrongly flagged: a new column clears it
    const std::vector<Bytes> items = {Bar(), Chord(0), later, far, Bar(), End()};
    SetStream(1, Join({items[0], items[1], items[2], items[3], items[4], items[5]}));
    const std::vector<int32_t> at = Offsets(items);
    AddEntry(1, at[0], 0, 50, 52);
    AddEntry(1, at[1], 0, 100, 110);
    AddEntry(1, at[2], 0, 100, 110);
    AddEntry(1, at[3], 0, 200, 210);
    AddEntry(1, at[4], 0, 300, 302);
    EndLine(0);
    Editing.caret = 3;
    Bar_MarkShared();
    const Bytes bytes = StreamBytes(1);
    EXPECT_EQ(bytes[at[1] + 1] & 1, 0);
    EXPECT_EQ(bytes[at[2] + 1] & 1, 1);
    EXPECT_EQ(bytes[at[3] + 1] & 1, 0);
}

TEST_F(BarTidyingTest, ToleranceJoinsAStemDownChordJustRightOfTheColumn) {
    Bytes up = Chord(0);
    up[2] = 0x04;
    Bytes down = Chord(1);
    down[2] = 0x04;
    down[4] |= 0x20;
    Bytes rest = Rest(3);
    rest[0] |= 0x80;
    const std::vector<Bytes> items = {Bar(), up, down, rest, Bar(), End()};
    SetStream(1, Join({items[0], items[1], items[2], items[3], items[4], items[5]}));
    const std::vector<int32_t> at = Offsets(items);
    AddEntry(1, at[0], 0, 50, 52);
    AddEntry(1, at[1], 0, 100, 112);
    AddEntry(1, at[2], 0, 113, 125);  // misses the column by 1; tolerance 2 x 12 / 3 = 8
    AddEntry(1, at[3], 0, 200, 210);  // a rest far right: a new column clears its flag
    AddEntry(1, at[4], 0, 300, 302);
    EndLine(0);
    Editing.caret = 1;
    Bar_MarkShared();
    const Bytes bytes = StreamBytes(1);
    EXPECT_EQ(bytes[at[2] + 1] & 1, 1);
    EXPECT_EQ(bytes[at[2] + 2] & 0x04, 0);  // joined only through the tolerance
    EXPECT_EQ(bytes[at[1] + 2] & 0x04, 0x04);
    EXPECT_EQ(bytes[at[3]] & 0x80, 0);

    // The same two chords both stem up (a same-voice-looking pair): no tolerance, two columns.
    SetStream(1, Join({items[0], up, Chord(1), items[3], items[4], items[5]}));
    Bar_MarkShared();
    EXPECT_EQ(StreamBytes(1)[at[2] + 1] & 1, 0);
}

TEST_F(BarTidyingTest, BarsWithoutChordsAndPagesWithoutEntriesAreLeftAlone) {
    const Bytes stream = Join({Bar(), MultiRest(4), Bar(), End()});
    SetStream(1, stream);
    AddEntry(1, 0, 0, 50, 52);
    const int32_t multi = AddEntry(1, 1, 0, 100, 200);
    AddEntry(1, 3, 0, 300, 302);
    EndLine(0);
    Editing.caret = multi;
    EXPECT_FALSE(Bar_OrderByLayout(nullptr));
    Bar_MarkShared();
    EXPECT_EQ(StreamBytes(1), stream);
    EXPECT_FALSE(ScorePage_ProcessChordEntries(true));
    EXPECT_EQ(StreamBytes(1), stream);
    EXPECT_EQ(Editing.caret, multi);

    LayoutItemTable_Clear();
    EXPECT_FALSE(ScorePage_ProcessChordEntries(true));
}

TEST_F(BarTidyingTest, PagePassTidiesEveryBarAndKeepsTheCaret) {
    // Two staves on two lines; a misplaced chord in the second bar of stave 1 and in stave 2.
    const std::vector<Bytes> one = {Chord(0), Bar(), Rest(1), Chord(0), Bar(), End()};
    const std::vector<Bytes> two = {Rest(0), Chord(1), End()};
    SetStream(1, Join({one[0], one[1], one[2], one[3], one[4], one[5]}));
    SetStream(2, Join({two[0], two[1], two[2]}));
    const std::vector<int32_t> a = Offsets(one);
    const std::vector<int32_t> b = Offsets(two);
    AddEntry(1, a[0], 0, 80, 90);
    AddEntry(1, a[1], 0, 95, 97);
    AddEntry(1, a[2], 0, 100, 110);
    AddEntry(1, a[3], 0, 100, 110);
    AddEntry(1, a[4], 0, 200, 202);
    EndLine(0);
    AddEntry(2, b[0], 1, 100, 110);
    const int32_t chord2 = AddEntry(2, b[1], 1, 100, 110);
    EndLine(1);
    Editing.caret = chord2;

    EXPECT_TRUE(ScorePage_ProcessChordEntries(true));
    // Each rest now stands after the chord of its column, flagged as sharing it.
    Bytes sharedRest1 = one[2];
    sharedRest1[0] |= 0x80;
    Bytes sharedRest2 = two[0];
    sharedRest2[0] |= 0x80;
    EXPECT_EQ(StreamBytes(1), Join({one[0], one[1], one[3], sharedRest1, one[4], one[5]}));
    EXPECT_EQ(StreamBytes(2), Join({two[1], sharedRest2, two[2]}));
    EXPECT_EQ(Editing.caret, chord2 - 1);  // still on stave 2's chord
    EXPECT_FALSE(ScorePage_ProcessChordEntries(true));
}

TEST_F(BarTidyingTest, PagePassKeepsTheCaretOnASpanThatTheAnchoringMoves) {
    const std::vector<Bytes> items = {Slur(), Chord(0), Chord(0), Chord(0), Bar(), End()};
    SetStream(1, Join({items[0], items[1], items[2], items[3], items[4], items[5]}));
    const std::vector<int32_t> at = Offsets(items);
    const int32_t slur = AddEntry(1, at[0], 0, 200, 300, 90, 95);
    AddEntry(1, at[1], 0, 100, 110);
    AddEntry(1, at[2], 0, 200, 210);
    AddEntry(1, at[3], 0, 300, 310);
    AddEntry(1, at[4], 0, 400, 402);
    EndLine(0);
    Editing.caret = slur;
    EXPECT_FALSE(ScorePage_ProcessChordEntries(true));
    EXPECT_EQ(StreamBytes(1)[6], 0x8E);  // now before the second chord
    EXPECT_EQ(Editing.caret, 1);
    EXPECT_EQ(LayoutItemTable.entries[1].position, 6);
}

}  // namespace
