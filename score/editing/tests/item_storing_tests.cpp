// Storing items at the caret on the two-stave fixture score: inserts after and before the caret item and
// replacements that change the stream's length, with every later entry, line end and page start row
// following; the every-stave items; keepPitches carrying a clef on; the percussion clef; the toolbar
// voice; a full layout table; the small look-ups; and the five-bit head count of a chord.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "foundation/screen.h"
#include "score/items/chord_heads.h"
#include "score/tests/editing_test_support.h"

namespace {

using namespace editing_test;

Bytes Inserted(Bytes bytes, size_t at, const Bytes& item) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), item.begin(), item.end());
    return bytes;
}

Bytes Replaced(Bytes bytes, size_t at, size_t length, const Bytes& item) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    return Inserted(bytes, at, item);
}

class ItemStoringTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        MakeScore();
    }
    std::vector<LayoutEntry> Entries() const {
        return std::vector<LayoutEntry>(LayoutItemTable.entries, LayoutItemTable.entries + LayoutCount());
    }
    std::vector<int32_t> LineEnds() const {
        return std::vector<int32_t>(MeasuredLineList.end, MeasuredLineList.end + MeasuredLineList.count);
    }
};

TEST_F(ItemStoringTest, InsertAfterShiftsEveryLaterEntryLineEndAndPageRow) {
    // Entry 4 is stave 1's second chord (offset 11); the new chord goes after it, at 17.
    ASSERT_EQ(EntryOfItem(1, 4), 4);
    const std::vector<LayoutEntry> before = Entries();
    const PageStartTableRecord rows = PageStartTable;
    InsertAfter(4, Chord(19));

    EXPECT_EQ(StreamOf(1), Inserted(Stave1(), 17, Chord(19)));
    EXPECT_EQ(StreamOf(2), Stave2());
    EXPECT_EQ(Editing.caret, 5);
    EXPECT_FALSE(Editing.caretAtStart);
    ASSERT_EQ(LayoutCount(), static_cast<int32_t>(before.size()) + 1);
    EXPECT_EQ(LayoutItemTable.entries[5].stream, 1);
    EXPECT_EQ(LayoutItemTable.entries[5].position, 17);
    EXPECT_EQ(LayoutItemTable.entries[5].line, 0);
    for (size_t i = 0; i < before.size(); ++i) {
        const LayoutEntry& moved = LayoutItemTable.entries[i < 5 ? i : i + 1];
        const int32_t shift = before[i].stream == 1 && before[i].position >= 17 ? 6 : 0;
        EXPECT_EQ(moved.stream, before[i].stream) << i;
        EXPECT_EQ(moved.position, before[i].position + shift) << i;
    }
    EXPECT_EQ(LineEnds(), (std::vector<int32_t>{9, 17, 24, 29}));
    EXPECT_EQ(PageStartTable.rows[1][1], rows.rows[1][1] + 6);
    EXPECT_EQ(PageStartTable.rows[1][2], rows.rows[1][2]);
    EXPECT_EQ(PageStartTable.rows[1][0], rows.rows[1][0]);
    // Placed where the click was, moved 4 pixels left for the caret mark.
    EXPECT_EQ(MainPageBuffer.itemRects[5].left, 340 + 30 - 4);
    EXPECT_EQ(MainPageBuffer.itemRects[5].top, MainPageBuffer.itemRects[5].bottom);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, InsertBeforeKeepsTheCaretIndexOnTheNewItem) {
    InsertBefore(3, Rest());
    EXPECT_EQ(StreamOf(1), Inserted(Stave1(), 5, Rest()));
    EXPECT_EQ(Editing.caret, 3);
    EXPECT_EQ(LayoutItemTable.entries[3].position, 5);
    EXPECT_EQ(LayoutItemTable.entries[4].position, 7);
    EXPECT_FALSE(Editing.caretAtStart);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, ReplacingByAShorterItemPullsTheRestBack) {
    const PageStartTableRecord rows = PageStartTable;
    Replace(6, Rest());
    EXPECT_EQ(StreamOf(1), Replaced(Stave1(), 18, 6, Rest()));
    EXPECT_EQ(Editing.caret, 6);
    EXPECT_EQ(LayoutItemTable.entries[7].position, 24 - 4);
    EXPECT_EQ(PageStartTable.rows[1][1], rows.rows[1][1] - 4);
    // The stored item is back in the buffer, and the replaced length is left for the caller.
    EXPECT_EQ(Editing.currentItem[0], 0x55);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, AnEmptyChordDeletesInPlaceAndChangesNothingAsAnInsert) {
    InsertAfter(3, {0x04, 0, 0, 0, 0});
    EXPECT_EQ(StreamOf(1), Stave1());
    EXPECT_EQ(LayoutCount(), 29);

    Replace(3, {0x04, 0, 0, 0, 0});
    EXPECT_EQ(StreamOf(1), Replaced(Stave1(), 5, 6, {}));
    EXPECT_EQ(Editing.caret, -1);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, MultiBarRestsOfTwoBarsGoToEveryStave) {
    struct Case {
        int bars;
        bool everyStave;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{5, true}}) {
        SCOPED_TRACE(c.bars);
        MakeScore();
        // After stave 1's third chord: the rest after it is the first item drawn right of the click.
        InsertAfter(6, MultiRest(c.bars));
        EXPECT_EQ(StreamOf(1), Inserted(Stave1(), 24, MultiRest(c.bars)));
        EXPECT_EQ(StreamOf(2), c.everyStave ? Inserted(Stave2(), 20, MultiRest(c.bars)) : Stave2());
        EXPECT_EQ(LayoutItemTable.entries[Editing.caret].position, 24);
        ExpectConsistent();
    }
}

TEST_F(ItemStoringTest, KeySignaturesWithTheCommandKeySkipTablatureAndSingleStave) {
    Headless().SetKeyDown(kKeyCommand, true);
    InsertAfter(4, Key(-2));
    EXPECT_EQ(StreamOf(1), Inserted(Stave1(), 17, Key(-2)));
    EXPECT_EQ(StreamOf(2), Inserted(Stave2(), 13, Key(-2)));
    ExpectConsistent();

    MakeScore();
    MainPageBuffer.tablatureFlags[2] = 1;
    InsertAfter(4, Key(-2));
    EXPECT_EQ(StreamOf(2), Stave2());
    MainPageBuffer.tablatureFlags[2] = 0;

    MakeScore();
    CaretOn(4);
    ClickBeside(4, kStepX / 2);
    Prepare(Key(-2), 0);
    Score_InsertItem(false, false, false, false, true);
    EXPECT_EQ(StreamOf(1), Inserted(Stave1(), 17, Key(-2)));
    EXPECT_EQ(StreamOf(2), Stave2());
    Headless().SetKeyDown(kKeyCommand, false);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, KeepPitchesCarriesAClefOnToTheEqualClefsAfterIt) {
    // Treble, treble, alto, treble: replacing the first by a bass clef changes the second (the item
    // right after the stored one is not looked at) and stops at the alto clef.
    SetStream(1, Join({kTreble, Chord(16), kSystemEnd, kTreble, Chord(16), kSystemEnd, kPageEnd,  //
                       Clef(4), Chord(16), kSystemEnd, kTreble, Chord(16), kSystemEnd, kStreamEnd}));
    ASSERT_TRUE(ScorePages_Index());
    LayOut();
    keepPitches = 1;
    Replace(0, kBass);
    const Bytes stave = StreamOf(1);
    ASSERT_EQ(stave.size(), 38u);
    EXPECT_EQ(Bytes(stave.begin(), stave.begin() + 2), kBass);
    EXPECT_EQ(Bytes(stave.begin() + 9, stave.begin() + 11), kBass);
    EXPECT_EQ(Bytes(stave.begin() + 19, stave.begin() + 21), Clef(4));
    EXPECT_EQ(Bytes(stave.begin() + 28, stave.begin() + 30), kTreble);
    // The notes under the changed clefs keep their pitch, so their steps change; those under the alto
    // and the last treble clef stay.
    EXPECT_NE(stave[7], 16);
    EXPECT_NE(stave[16], 16);
    EXPECT_EQ(stave[26], 16);
    EXPECT_EQ(stave[35], 16);
    EXPECT_EQ(Editing.caret, 0);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, APercussionClefTurnsTheLaterShownClefsOfItsPage) {
    const Bytes hiddenTreble = {0x09, 0x08};
    SetStream(1,
              Join({kTreble, Chord(16), kSystemEnd, kTreble, Chord(16), hiddenTreble, Chord(16), kSystemEnd,
                    kPageEnd, kTreble, Chord(16), kSystemEnd, kTreble, kSystemEnd, kStreamEnd}));
    ASSERT_TRUE(ScorePages_Index());
    LayOut();
    InsertAfter(1, Clef(10));
    const Bytes percussion = Clef(10);
    EXPECT_EQ(StreamOf(1), Join({kTreble, Chord(16), percussion, kSystemEnd, percussion, Chord(16),
                                 hiddenTreble, Chord(16), kSystemEnd, kPageEnd, kTreble, Chord(16),
                                 kSystemEnd, kTreble, kSystemEnd, kStreamEnd}));
    ExpectConsistent();
}

TEST_F(ItemStoringTest, TheToolbarVoiceGoesIntoTheChordAndTheSpansBeforeIt) {
    SetStream(1, Join({kTreble, Key(1), Chord(16), Tuplet(), Slur(), Chord(18), kSystemEnd, kSystemEnd,
                       kPageEnd, kSystemEnd, kSystemEnd, kStreamEnd}));
    ASSERT_TRUE(ScorePages_Index());
    LayOut();
    Editing.currentVoice = 2;
    CaretOn(4);  // the slur
    ClickBeside(4, kStepX / 2);
    Prepare(Chord(20), 0);
    Score_InsertItem(false, true, false, false, false);
    const Bytes stave = StreamOf(1);
    EXPECT_EQ(stave[19 + 4], 2 << 3);  // the new chord, after the slur
    EXPECT_EQ(stave[9 + 2], 2 << 6);   // the tuplet
    EXPECT_EQ(stave[14 + 2], 0);       // the slur keeps its voice
    EXPECT_EQ(stave[3 + 4], 0);        // the chord before them too
    EXPECT_EQ(stave[25 + 4], 0);       // and the one after
    EXPECT_EQ(Editing.currentItem[4], 2 << 3);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, AFullLayoutTableStaysAt4096Entries) {
    const int32_t laidOut = LayoutCount();
    for (int32_t i = laidOut; i < kLayoutTableMaxCount; ++i) {
        LayoutItemTable.entries[i] = LayoutItemTable.entries[laidOut - 1];
        MainPageBuffer.itemRects[i] = MainPageBuffer.itemRects[laidOut - 1];
    }
    LayoutItemTable.count = kLayoutTableMaxCount;
    MainPageBuffer.itemCount = kLayoutTableMaxCount;
    InsertAfter(4, Chord(19));
    EXPECT_EQ(LayoutItemTable.count, kLayoutTableMaxCount);
    EXPECT_EQ(MainPageBuffer.itemCount, kLayoutTableMaxCount);
    EXPECT_EQ(LayoutItemTable.entries[5].position, 17);
    EXPECT_EQ(StreamOf(1), Inserted(Stave1(), 17, Chord(19)));
}

TEST_F(ItemStoringTest, AStoreTheStreamCannotGrowForIsRefusedUnwritten) {
    // A used length so near the largest block that no room can be had for six more bytes.
    const int32_t used = ScoreStreamTable.used[1];
    const int32_t entries = LayoutCount();
    CaretOn(4);
    ClickBeside(4, kStepX / 2);
    Prepare(Chord(19), 0);
    ScoreStreamTable.used[1] = INT32_MAX - 3;
    Score_InsertItem(false, false, false, false, false);
    ScoreStreamTable.used[1] = used;
    EXPECT_TRUE(Reported(kErrStoreNoRoom));
    EXPECT_EQ(StreamOf(1), Stave1());
    EXPECT_EQ(LayoutCount(), entries);
    // The caret has already moved on, as it does before the stream is grown.
    EXPECT_EQ(Editing.caret, 5);
    ExpectConsistent();
}

TEST_F(ItemStoringTest, LookUps) {
    EXPECT_EQ(Selection_Find(1, 11), 4);
    EXPECT_EQ(Selection_Find(1, 12), -1);
    EXPECT_EQ(Selection_Find(2, 0), 8);
    struct LineCase {
        int32_t entry;
        int32_t line;
    };
    for (const LineCase& c :
         {LineCase{0, 0}, LineCase{7, 0}, LineCase{8, 1}, LineCase{27, 3}, LineCase{28, 0x10000}}) {
        EXPECT_EQ(ItemPositions_IndexAfter(c.entry), c.line) << c.entry;
    }
    Editing.caret = 4;
    Editing.selectionCount = 1;
    Editing.selection[0] = 8;
    EXPECT_TRUE(Item_IsMarked(1, 11));
    EXPECT_TRUE(Item_IsMarked(2, 0));
    EXPECT_FALSE(Item_IsMarked(1, 5));
    EXPECT_FALSE(Item_IsMarked(1, 26));  // the end of the system has no entry

    struct CompactCase {
        std::vector<int16_t> selection;
        int32_t caret;
        std::vector<int16_t> left;
    };
    const CompactCase cases[] = {
        {{}, -1, {}},
        {{-1, -1}, -1, {}},
        {{3, -1}, 3, {}},
        {{-1, 3, -1, 5}, 9, {3, 5}},
    };
    for (const CompactCase& c : cases) {
        Editing.caret = 9;
        Editing.selectionCount = static_cast<int16_t>(c.selection.size());
        std::copy(c.selection.begin(), c.selection.end(), Editing.selection);
        Selection_Compact();
        EXPECT_EQ(Editing.caret, c.caret);
        EXPECT_EQ(std::vector<int16_t>(Editing.selection, Editing.selection + Editing.selectionCount),
                  c.left);
    }
    const int32_t partners[][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 0}, {-1, 0}};
    for (const auto& p : partners) {
        EXPECT_EQ(PairPartner(p[0]), p[1]);
    }
}

TEST_F(ItemStoringTest, AChordOf31HeadsTakesNoMore) {
    ScoreItem chord[kChordBufferBytes] = {0x04, 0x14, 0, 0, 0};
    for (int i = 0; i < kChordMaxHeads; ++i) {
        ASSERT_TRUE(ChordItem_AddHead(chord, static_cast<uint8_t>(i + 1)));
    }
    EXPECT_EQ(chord[0], 0xFC);
    EXPECT_EQ(itemLength(chord), kChordHeadSize + 31);
    EXPECT_FALSE(Reported(kErrChordFull));
    EXPECT_FALSE(ChordItem_AddHead(chord, 9));
    EXPECT_TRUE(Reported(kErrChordFull));
    EXPECT_EQ(chord[0], 0xFC);
    EXPECT_EQ(chord[kChordHeadSize + 30], 31);
    const ScoreItem rest[2] = {0x55, 0};
    ScoreItem copy[2] = {rest[0], rest[1]};
    EXPECT_FALSE(ChordItem_AddHead(copy, 1));
    EXPECT_EQ(copy[0], 0x55);
}

}  // namespace
