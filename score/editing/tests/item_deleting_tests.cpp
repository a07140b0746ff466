// Deleting the item at the caret on the two-stave fixture score: the first clef and key of a stave line,
// the tie marks of the deleted chord's voice, the every-stave multi-bar rest, a deletion within a
// selection, later page rows, and re-spelling when a clef goes.
#include <gtest/gtest.h>

#include <vector>

#include "score/editing/item_deleting.h"
#include "score/tests/editing_test_support.h"

namespace {

using namespace editing_test;

// Checks deletions by building stave streams, putting the caret on a layout entry, calling
// Score_DeleteItem and comparing the bytes and editing tables with values worked out by hand.
// Entry numbers index the layout table of the current page, while the numbers given to Without are
// byte offsets in one stave's stream. SentKeys collects what the key handler installed in SetUp
// receives; it outlives a single test, so it has to be emptied before codes are compared afresh.
std::vector<int32_t> SentKeys;

// Works on its own copy, so the caller's stream stays usable as the "before" state. The range at
// to at + length must lie inside the bytes.
Bytes Without(Bytes bytes, size_t at, size_t length) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    return bytes;
}

class ItemDeletingTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        MakeScore();
        SentKeys.clear();
        // The lambda captures nothing, which is why the codes go to a variable at namespace scope.
        EditingServices.ScoreWindowKeyHandler = [](int32_t code) { SentKeys.push_back(code); };
    }
    static void DeleteAt(int32_t entry, bool keepCaret = false) {
        // The caret has to be set first, because Score_DeleteItem is given no entry and acts on
        // the caret's.
        CaretOn(entry);
        Score_DeleteItem(false, false, keepCaret);
    }
    // Both staves with their page 2 multi-bar rests of the given length.
    void UseMultiRests(int bars) {
        Bytes one = Stave1();
        Bytes two = Stave2();
        // A multi-bar rest takes two bytes and overwrites two here, so no offset after it moves.
        one[66] = MultiRest(bars)[0];
        one[67] = MultiRest(bars)[1];
        two[47] = MultiRest(bars)[0];
        two[48] = MultiRest(bars)[1];
        SetStream(1, one);
        SetStream(2, two);
        ASSERT_TRUE(ScorePages_Index());
        // The page must be chosen before laying out, since the entry numbers used afterwards are
        // those of page 2.
        PageStartTable.currentPage = 2;
        LayOut();
    }
};

TEST_F(ItemDeletingTest, TheOnlyKeyOfALineLeavesAHiddenEmptyKeyAndASecondOneGoes) {
    // The new key lands at offset 11, behind the six-byte chord at 5, and becomes entry 4.
    // Deleting it must give back the fixture's exact bytes.
    InsertAfter(3, Key(-1));
    ASSERT_EQ(StreamOf(1)[11], Key(-1)[0]);
    DeleteAt(4);
    EXPECT_EQ(StreamOf(1), Stave1());
    ExpectConsistent();

    DeleteAt(1);
    Bytes expected = Stave1();
    // The line's only key is overwritten in place: its byte at offset 2 becomes 0x82, the stream
    // keeps its length and the table its 29 entries.
    expected[2] = 0x82;
    EXPECT_EQ(StreamOf(1), expected);
    EXPECT_EQ(Editing.caret, -1);
    EXPECT_EQ(Editing.itemToShow, -1);
    EXPECT_EQ(LayoutCount(), 29);
    ExpectConsistent();
}

TEST_F(ItemDeletingTest, TheOnlyClefOfALineStays) {
    DeleteAt(16);
    EXPECT_EQ(StreamOf(1), Stave1());
    EXPECT_EQ(LayoutCount(), 29);
    // A refused deletion leaves the caret where it was, unlike the carried-out one above, which
    // sets it to -1.
    EXPECT_EQ(Editing.caret, 16);
}

TEST_F(ItemDeletingTest, DeletingAChordDisablesTheTiesOfItsVoiceBeforeIt) {
    // Fixture: stave 1 line 2 holds chord (30), tie (36), chord (41).
    DeleteAt(20);
    Bytes expected = Without(Stave1(), 41, 6);
    // Only the tie's first byte changes. It keeps its five bytes, 36 to 40, so just the chord's
    // six bytes leave the stream.
    expected[36] = 0xFE;
    EXPECT_EQ(StreamOf(1), expected);
    ExpectConsistent();

    SetStream(1, Join({kTreble, Key(1), Tie(0), Chord(16), Tie(0), Tie(1), Chord(16), kSystemEnd, kSystemEnd,
                       kPageEnd, kSystemEnd, kSystemEnd, kStreamEnd}));
    ASSERT_TRUE(ScorePages_Index());
    LayOut();
    // Entry 6 is the second chord, in voice 0. Of the three ties only the one at entry 4 is
    // disabled: the tie at entry 2 belongs before the earlier chord, and the one at entry 5 is in
    // voice 1.
    DeleteAt(6);
    EXPECT_EQ(StreamOf(1), Join({kTreble,
                                 Key(1),
                                 Tie(0),
                                 Chord(16),
                                 {0xFE, 0, 0, 0, 0},
                                 Tie(1),
                                 kSystemEnd,
                                 kSystemEnd,
                                 kPageEnd,
                                 kSystemEnd,
                                 kSystemEnd,
                                 kStreamEnd}));
    ExpectConsistent();
}

TEST_F(ItemDeletingTest, MultiBarRestsOfTwoBarsOrMoreGoFromEveryStave) {
    struct Case {
        int bars;
        bool everyStave;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{4, true}}) {
        SCOPED_TRACE(c.bars);
        // Rebuilds both staves, so a round does not start from the bytes the previous one deleted.
        UseMultiRests(c.bars);
        const Bytes one = StreamOf(1);
        const Bytes two = StreamOf(2);
        // Page 2, line 0: clef, key, chord, bar, multi-bar rest.
        ASSERT_EQ(LayoutItemTable.entries[4].position, 66);
        DeleteAt(4);
        EXPECT_EQ(StreamOf(1), Without(one, 66, 2));
        EXPECT_EQ(StreamOf(2), c.everyStave ? Without(two, 47, 2) : two);
        if (c.everyStave) {
            EXPECT_EQ(SentKeys, (std::vector<int32_t>{396, 397}));
        }
        // Without this, the codes of the two-bar round would still be in the list when the
        // four-bar round compares it.
        SentKeys.clear();
        ExpectConsistent();
    }
}

TEST_F(ItemDeletingTest, WithinASelectionTheEntriesFollowAndTheCallerFinishes) {
    Editing.selectionCount = 2;
    Editing.selection[0] = 3;
    Editing.selection[1] = 6;
    DeleteAt(3);
    EXPECT_EQ(Editing.selection[0], -1);
    // Entry 6 moves down to 5 because an entry before it went, while the deleted entry's own slot
    // becomes -1 and the count is left for the caller to tidy.
    EXPECT_EQ(Editing.selection[1], 5);
    EXPECT_EQ(Editing.caret, 3);
    EXPECT_EQ(StreamOf(1), Without(Stave1(), 5, 6));
    ExpectConsistent();
}

TEST_F(ItemDeletingTest, LineEndsAreCorrectedFromTheLineThatHoldsTheCaretEntry) {
    // Deleting within a selection over two lines puts the caret on each item while the current line
    // stays where the selection began (or is not known): the line ends must follow the deleted entry's
    // own line, else the next line's first entry would be counted in the line above.
    struct Case {
        const char* name;
        int32_t currentLine;
    };
    for (const Case& c : {Case{"the line above", 0}, Case{"the line below", 3}, Case{"not known", -2}}) {
        SCOPED_TRACE(c.name);
        MakeScore();
        std::vector<int32_t> ends(MeasuredLineList.end, MeasuredLineList.end + MeasuredLineList.count);
        ASSERT_EQ(ends.size(), 4u);
        const int32_t entry = EntryOfItem(1, 15);  // stave 1's last chord on page 1, on line 2
        ASSERT_EQ(LayoutItemTable.entries[entry].line, 2);
        CaretOn(entry);
        Editing.currentLine = c.currentLine;
        Editing.selectionCount = 2;
        Editing.selection[0] = 1;
        Editing.selection[1] = static_cast<int16_t>(entry);
        Score_DeleteItem(false, false, false);
        ends[2] -= 1;
        ends[3] -= 1;
        EXPECT_EQ(std::vector<int32_t>(MeasuredLineList.end, MeasuredLineList.end + 4), ends);
        ExpectConsistent();
    }
}

TEST_F(ItemDeletingTest, KeepCaretHandsTheCaretToTheKeyHandler) {
    DeleteAt(3, true);
    EXPECT_EQ(SentKeys, (std::vector<int32_t>{396, 397}));
    EXPECT_EQ(Editing.caret, 3);
    SentKeys.clear();
    // The caret is still on 3, now a different item, so the same entry number can be deleted
    // again.
    DeleteAt(3, false);
    EXPECT_TRUE(SentKeys.empty());
    EXPECT_EQ(Editing.caret, -1);
}

TEST_F(ItemDeletingTest, ADeletionOnPage2Of3MovesOnlyPage3sStart) {
    Bytes one = Stave1();
    Bytes two = Stave2();
    // Drops the one-byte end of stream, so that page 3 can be appended with its own end mark.
    one.pop_back();
    two.pop_back();
    for (Bytes* stave : {&one, &two}) {
        const Bytes page3 = Join({kPageEnd, kTreble, Chord(16), kSystemEnd, kSystemEnd, kStreamEnd});
        stave->insert(stave->end(), page3.begin(), page3.end());
    }
    SetStream(1, one);
    SetStream(2, two);
    ASSERT_TRUE(ScorePages_Index());
    ASSERT_EQ(PageStartTable.pageCount, 3);
    PageStartTable.currentPage = 2;
    LayOut();
    // A copy taken before the deletion, as the live table is changed by it. Rows count pages from
    // 0 and columns are stream slots, so rows[2][1] is where page 3 starts in stave 1.
    const PageStartTableRecord rows = PageStartTable;
    DeleteAt(2);  // page 2, stave 1: its first chord
    EXPECT_EQ(StreamOf(1), Without(one, 59, 6));
    EXPECT_EQ(PageStartTable.rows[1][1], rows.rows[1][1]);
    EXPECT_EQ(PageStartTable.rows[2][1], rows.rows[2][1] - 6);
    EXPECT_EQ(PageStartTable.rows[2][2], rows.rows[2][2]);
    ExpectConsistent();
}

TEST_F(ItemDeletingTest, KeepPitchesRespellsTheNotesAfterARemovedClef) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        SetStream(1, Join({kTreble, Chord(16), kBass, Chord(16), kSystemEnd, kSystemEnd, kPageEnd, kSystemEnd,
                           kSystemEnd, kStreamEnd}));
        ASSERT_TRUE(ScorePages_Index());
        LayOut();
        keepPitches = keep ? 1 : 0;
        DeleteAt(2);
        const Bytes stave = StreamOf(1);
        // The stream had 22 bytes and the bass clef took two, so the second chord moves from
        // offset 10 to 8.
        ASSERT_EQ(stave.size(), 20u);
        // With keepPitches off, the chord's bytes stay as they were and it now reads under the
        // treble clef; with it on, they must differ.
        EXPECT_EQ(Bytes(stave.begin() + 8, stave.begin() + 14) == Chord(16), !keep);
        ExpectConsistent();
    }
}

}  // namespace
