// Items of every stave: a bar line placed into the same system of every stave by where the click was,
// the second visible time signature of a bar replaced everywhere, a long multi-bar rest deleted
// everywhere, and the single-stave primitives' caret and stale-input handling.
#include <gtest/gtest.h>

#include "foundation/screen.h"
#include "score/editing/item_deleting.h"
#include "score/items/all_staves_items.h"
#include "score/tests/editing_test_support.h"

namespace {

using namespace editing_test;

class AllStavesTest : public EditingTest {
protected:
    // A one-page score of the given staves, laid out.
    static void UseStaves(std::initializer_list<Bytes> staves) {
        int32_t slot = 1;
        SetStream(0, kStreamEnd);
        for (const Bytes& stave : staves) {
            SetStream(slot++, stave);
        }
        MainPageBuffer.streamCount = slot;
        ASSERT_TRUE(ScorePages_Index());
        PageStartTable.currentPage = 1;
        LayOut();
    }
};

TEST_F(AllStavesTest, ABarLineGoesIntoTheSameSystemOfEveryStaveThatHasIt) {
    // Staves 1 and 2 have three systems, stave 3 only two. In stave 2's third system every item stands
    // left of the click, so its bar line closes the system.
    UseStaves({Join({kTreble, Chord(16), kSystemEnd, kTreble, Chord(16), kSystemEnd, kTreble, Chord(16),
                     Chord(18), kSystemEnd, kStreamEnd}),
               Join({kBass, Chord(16), kSystemEnd, kBass, Chord(16), kSystemEnd, kBass, Chord(14), kSystemEnd,
                     kStreamEnd}),
               Join({kBass, Chord(16), kSystemEnd, kBass, Chord(16), kSystemEnd, kStreamEnd})});
    const int32_t chord = Selection_Find(1, 20);
    ASSERT_GE(chord, 0);
    InsertAfter(chord, kBar);
    EXPECT_EQ(StreamOf(1), Join({kTreble, Chord(16), kSystemEnd, kTreble, Chord(16), kSystemEnd, kTreble,
                                 Chord(16), kBar, Chord(18), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(StreamOf(2), Join({kBass, Chord(16), kSystemEnd, kBass, Chord(16), kSystemEnd, kBass, Chord(14),
                                 kBar, kSystemEnd, kStreamEnd}));
    EXPECT_EQ(StreamOf(3), Join({kBass, Chord(16), kSystemEnd, kBass, Chord(16), kSystemEnd, kStreamEnd}));
    // The caret stays on the new bar line of its own stave.
    EXPECT_EQ(LayoutItemTable.entries[Editing.caret].stream, 1);
    EXPECT_EQ(LayoutItemTable.entries[Editing.caret].position, 26);
    ExpectConsistent();
}

TEST_F(AllStavesTest, ABarLineInsertedBeforeTheCaretItemGoesWhereTheCaretIsInEveryStave) {
    // Before the first item of a line (stave 1's second system) and before the score's very first item:
    // every stave gets the bar line at the same place of the same system, and the caret names the new
    // bar line of its own stave.
    const Bytes stave1 = Join({kTreble, Chord(16), kSystemEnd, kTreble, Chord(18), kSystemEnd, kStreamEnd});
    const Bytes stave2 = Join({kBass, Chord(14), kSystemEnd, kBass, Chord(12), kSystemEnd, kStreamEnd});
    struct Case {
        const char* name;
        int32_t item;  // the stave-1 item the caret is on
        Bytes stave1;
        Bytes stave2;
    };
    const Case kCases[] = {
        {"line start", 3,
         Join({kTreble, Chord(16), kSystemEnd, kBar, kTreble, Chord(18), kSystemEnd, kStreamEnd}),
         Join({kBass, Chord(14), kSystemEnd, kBar, kBass, Chord(12), kSystemEnd, kStreamEnd})},
        {"score start", 0,
         Join({kBar, kTreble, Chord(16), kSystemEnd, kTreble, Chord(18), kSystemEnd, kStreamEnd}),
         Join({kBar, kBass, Chord(14), kSystemEnd, kBass, Chord(12), kSystemEnd, kStreamEnd})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        UseStaves({stave1, stave2});
        const int32_t offset = ItemOffset(1, c.item);
        InsertBefore(Selection_Find(1, offset), kBar);
        const int32_t caretY = Editing.caretRect.top;
        EXPECT_EQ(StreamOf(1), c.stave1);
        EXPECT_EQ(StreamOf(2), c.stave2);
        ASSERT_GE(Editing.caret, 0);
        EXPECT_EQ(LayoutItemTable.entries[Editing.caret].stream, 1);
        EXPECT_EQ(LayoutItemTable.entries[Editing.caret].position, offset);
        EXPECT_FALSE(Editing.caretAtStart);
        // Stave 2's bar line is drawn on stave 2's line of that system, one line below the caret's.
        const int32_t other = Selection_Find(2, ItemOffset(2, c.item));
        ASSERT_GE(other, 0);
        EXPECT_EQ(MainPageBuffer.itemRects[other].top, caretY + kLineStep);
        ExpectConsistent();
    }
}

TEST_F(AllStavesTest, TheSecondVisibleTimeSignatureOfABarIsReplacedEverywhere) {
    UseStaves({Join({kTreble, Time(4, 5), Chord(16), Time(3, 5), Chord(16), kSystemEnd, kStreamEnd}),
               Join({kBass, Time(4, 5), Time(2, 5, true), Chord(16), Time(3, 5), Chord(16), kSystemEnd,
                     kStreamEnd})});
    Replace(Selection_Find(1, 10), Time(6, 4));
    EXPECT_EQ(StreamOf(1),
              Join({kTreble, Time(4, 5), Chord(16), Time(6, 4), Chord(16), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(StreamOf(2), Join({kBass, Time(4, 5), Time(2, 5, true), Chord(16), Time(6, 4), Chord(16),
                                 kSystemEnd, kStreamEnd}));
    ExpectConsistent();
}

TEST_F(AllStavesTest, ALongMultiBarRestIsDeletedWhereTheSameLongRestStands) {
    UseStaves({Join({kTreble, MultiRest(4), kSystemEnd, kStreamEnd}),
               Join({kBass, MultiRest(1), MultiRest(3), kSystemEnd, kStreamEnd}),
               Join({kBass, MultiRest(1), kSystemEnd, kStreamEnd})});
    CaretOn(Selection_Find(1, 2));
    Score_DeleteItem(false, false, false);
    EXPECT_EQ(StreamOf(1), Join({kTreble, kSystemEnd, kStreamEnd}));
    EXPECT_EQ(StreamOf(2), Join({kBass, MultiRest(1), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(StreamOf(3), Join({kBass, MultiRest(1), kSystemEnd, kStreamEnd}));
    ExpectConsistent();
}

TEST_F(AllStavesTest, TheSingleStavePrimitivesKeepTheCaretAndRefuseStaleInput) {
    UseStaves({Join({kTreble, Chord(16), Chord(18), kBar, Chord(20), kSystemEnd, kStreamEnd}),
               Join({kBass, Chord(16), kBar, kSystemEnd, kStreamEnd})});
    // An item placed before the caret's entry moves the caret on with its item.
    Editing.caret = 6;
    Editing.currentItem = ItemBuffer(kItemBar);
    Editing.currentItem[0] = 0x00;
    Score_InsertInStave(2, 1, 1, 0, 10, 0, 10, false);
    EXPECT_EQ(Editing.caret, 7);
    EXPECT_EQ(StreamOf(1),
              Join({kTreble, kBar, Chord(16), Chord(18), kBar, Chord(20), kSystemEnd, kStreamEnd}));
    ExpectConsistent();
    // Removing an entry before the caret moves it back; an item without an entry and a stale stream
    // pointer change nothing.
    ScoreStream_DeleteAt(ScoreStreamTable.base[1], 2, 1);
    EXPECT_EQ(Editing.caret, 6);
    const Bytes kept = StreamOf(1);
    ScoreStream_DeleteAt(ScoreStreamTable.base[1], 21, 1);  // the end of the system
    ScoreStream_DeleteAt(ScoreStreamTable.base[2], 2, 1);
    ScoreStream_DeleteAt(ScoreStreamTable.base[1], 3, 1);  // inside a chord
    EXPECT_EQ(StreamOf(1), kept);
    ExpectConsistent();
    // A byte position past the stream, or an entry index past the table, is refused.
    Score_InsertInStave(999, 1, 1, 0, 0, 0, 0, false);
    Score_InsertInStave(2, 1, 999, 0, 0, 0, 0, false);
    EXPECT_EQ(StreamOf(1), kept);
    ExpectConsistent();
}

}  // namespace
