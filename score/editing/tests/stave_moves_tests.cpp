// Moving stave lines between staves: system ranges, the line list questions, a new stave made from a line
// on page 3 of 4, renaming, lines pushed aside to make room, an empty stave taking over the attributes,
// the first-page exchange, a blocked move, and the whole move of the stave menu.
#include <gtest/gtest.h>

#include <cstdlib>

#include "score/tests/editing_test_support.h"

namespace {

using namespace editing_test;

// Builds small scores from bytes, moves stave lines in them and compares the resulting streams,
// names, attributes, page starts and line list with values worked out by hand. The helpers share
// global tables with the code under test, so order matters: UseStaves fills the streams, indexes
// the pages and lays out the current one, and ShowLines then replaces the line list before a move
// is asked for. The line list tells a move which system it works in and which lines are in the
// way. Refused moves are checked through the reported message and the untouched streams.
class StaveMovesTest : public EditingTest {
protected:
    // A score of the given staves, its page `page` current and laid out; then the line list shows the
    // given staves in one system (system 0) when lines are given.
    static void UseStaves(std::initializer_list<Bytes> staves, int32_t page = 1) {
        // Staves are numbered from 1; slot 0 gets a stream holding nothing but its end marker.
        int32_t slot = 1;
        SetStream(0, kStreamEnd);
        for (const Bytes& stave : staves) {
            SetStream(slot, stave);
            // Five lines for each stave, so a test that sets 4 or 6 can tell a carried-over
            // attribute from the default.
            MainPageBuffer.staveLineCounts[slot] = 5;
            ++slot;
        }
        // One past the last stave, since slot 0 counts too: two staves give 3, which is also the
        // number a new stave would get.
        MainPageBuffer.streamCount = slot;
        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
        ASSERT_TRUE(ScorePages_Index());
        PageStartTable.currentPage = page;
        LayOut();
    }
    // Each pair is a stave number and its system counted from 0. `current` is an index into the
    // list, not a stave number.
    static void ShowLines(std::initializer_list<std::pair<int32_t, int32_t>> lines, int32_t current) {
        StaveLineList.count = 0;
        for (const auto& line : lines) {
            StaveLineList.slots[StaveLineList.count] = line.first;
            StaveLineList.systems[StaveLineList.count] = line.second;
            ++StaveLineList.count;
        }
        StaveLineList.current = current;
    }
    static std::vector<int32_t> LineStaves() {
        return std::vector<int32_t>(StaveLineList.slots, StaveLineList.slots + StaveLineList.count);
    }
    // Returned as a string so that comparisons look at the text and not at array addresses.
    static std::u16string Name(int32_t slot) { return MainPageBuffer.staveNames[slot]; }
};

// One system without items: the system's end marker stays even when a stave has no music there.
const Bytes kEmptyStave = Join({kSystemEnd, kStreamEnd});

TEST_F(StaveMovesTest, SystemRangesAndEmptyStaves) {
    MakeScore();
    struct Case {
        int32_t page, system, start, end;
    };
    // The end of a range is the position of the system's own end marker, so system 1 starts at 27,
    // one past 26. Page 2 starts at 56 because the page-end byte takes 55. It has two systems, and
    // asking for system 5 gives what follows the last marker, 85 to 86.
    for (const Case& c : {Case{1, 0, 0, 26}, Case{1, 1, 27, 54}, Case{2, 0, 56, 68}, Case{2, 1, 69, 84},
                          Case{2, 5, 85, 86}}) {
        // Starting from -1, an output that was never written cannot pass for position 0.
        int32_t start = -1;
        int32_t end = -1;
        ScoreStream_SystemRange(c.page, c.system, 1, &start, &end);
        EXPECT_EQ(start, c.start) << c.page << "/" << c.system;
        EXPECT_EQ(end, c.end) << c.page << "/" << c.system;
    }
    UseStaves({Join({kSystemEnd, kSystemEnd, kPageEnd, kSystemEnd, kStreamEnd}),
               Join({kTreble, kBar, kSystemEnd}),
               {}});
    int32_t start = -1;
    int32_t end = -1;
    ScoreStream_SystemRange(1, 1, 1, &start, &end);
    // An empty system consists of its marker alone, so start and end are the same position.
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
    // Markers alone count as empty, as does the zero-length stream of stave 3; a clef and a bar do
    // not.
    EXPECT_TRUE(ScoreStream_IsEmpty(1));
    EXPECT_FALSE(ScoreStream_IsEmpty(2));
    EXPECT_TRUE(ScoreStream_IsEmpty(3));
    // Slot 0 and slot 4, the stream count, are not staves. The answer is false for both, although
    // slot 0 holds no music.
    EXPECT_FALSE(ScoreStream_IsEmpty(0));
    EXPECT_FALSE(ScoreStream_IsEmpty(4));
}

TEST_F(StaveMovesTest, LineListQuestions) {
    ShowLines({{1, 0}, {3, 0}, {2, 1}, {4, 1}, {5, 1}}, 3);
    EXPECT_TRUE(StaveLine_FollowsInSystem(5));
    EXPECT_FALSE(StaveLine_FollowsInSystem(3));
    EXPECT_TRUE(StaveLine_PrecedesInSystem(2));
    EXPECT_FALSE(StaveLine_PrecedesInSystem(1));
    StaveLine_Select(0, 3);
    EXPECT_EQ(StaveLineList.current, 1);
    StaveLine_Select(0, 5);
    EXPECT_EQ(StaveLineList.current, 1);
    StaveLineList.current = 0;
    EXPECT_FALSE(StaveLine_PrecedesInSystem(1));
}

TEST_F(StaveMovesTest, ANewStaveFromALineOnPage3Of4) {
    const Bytes c = Chord(16);
    const Bytes d = Chord(18);
    auto stave = [&](const Bytes& clef) {
        return Join({clef, c, kSystemEnd, clef,       c,          kSystemEnd, kPageEnd,  //
                     clef, c, kSystemEnd, kPageEnd,                                      //
                     clef, c, kSystemEnd, clef,       d,          kSystemEnd, kPageEnd,  //
                     clef, c, kSystemEnd, kSystemEnd, kSystemEnd, kStreamEnd});
    };
    UseStaves({stave(kTreble), stave(kBass)}, 3);
    ASSERT_EQ(PageStartTable.pageCount, 4);
    MainPageBuffer.staveLineCounts[1] = 4;
    MainPageBuffer.tablatureFlags[1] = 1;
    u16copy_bounded(MainPageBuffer.staveNames[1], kStaveNameUnits, u"Guitar");
    u16copy_bounded(MainPageBuffer.staveNames[2], kStaveNameUnits, u"Bass");
    u16copy_bounded(StaveNewName, kStaveNameUnits, u"Flute");
    const Bytes bass = StreamOf(2);
    // Line 2 is stave 1's second system on page 3.
    StaveLineList.current = 2;
    // Stave 3 equals the stream count, so there is no such stave yet. The new one is put directly
    // below stave 1 as stave 2, and the old stave 2 becomes stave 3.
    Score_ShiftStaves(1, 3, true);

    EXPECT_EQ(MainPageBuffer.streamCount, 4);
    // The new stave repeats the page and system markers of the whole score and holds music in just
    // the moved system, the second on page 3.
    EXPECT_EQ(StreamOf(2), Join({kSystemEnd, kSystemEnd, kPageEnd, kSystemEnd, kPageEnd,  //
                                 kSystemEnd, kTreble, d, kSystemEnd, kPageEnd,            //
                                 kSystemEnd, kSystemEnd, kSystemEnd, kPageEnd, kStreamEnd}));
    Bytes source = stave(kTreble);
    // Pages 1 and 2 take 19 and 10 bytes and the first system of page 3 takes 9, so the moved
    // system starts at 38. Its clef and chord are 8 bytes; the marker after them stays in the
    // source.
    source.erase(source.begin() + 38, source.begin() + 46);
    EXPECT_EQ(StreamOf(1), source);
    EXPECT_EQ(StreamOf(3), bass);
    EXPECT_EQ(Name(2), u"Flute");
    EXPECT_EQ(Name(3), u"Bass");
    EXPECT_EQ(MainPageBuffer.staveLineCounts[2], 4);
    EXPECT_EQ(MainPageBuffer.tablatureFlags[2], 1);
    EXPECT_EQ(MainPageBuffer.tablatureFlags[3], 0);
    // Page 1 of the new stave is two system markers and a page end, 3 bytes; page 2 adds 2, giving
    // 5; page 3 adds 11 with the moved clef and chord, giving 16.
    EXPECT_EQ(PageStartTable.rows[1][2], 3);
    EXPECT_EQ(PageStartTable.rows[2][2], 5);
    EXPECT_EQ(PageStartTable.rows[3][2], 16);
    EXPECT_EQ(StaveLineList.count, 0);
    EXPECT_EQ(ScoreDocumentServices.documentSaved, 0);
}

TEST_F(StaveMovesTest, TheNewStaveIsSizedByItsSystemsAndRefusedPast64Staves) {
    // Page 1 has 70 systems: more end-of-system markers than 32 bytes a page would hold.
    auto stave = [](const Bytes& clef) {
        Bytes bytes = Join({clef, Chord(16)});
        bytes.insert(bytes.end(), 70, kEndOfSystem);
        return Join({bytes, kPageEnd, clef, Chord(14), kSystemEnd, kStreamEnd});
    };
    UseStaves({stave(kTreble), stave(kBass)}, 2);
    ShowLines({{1, 0}, {2, 0}}, 1);
    Score_ShiftStaves(2, 3, true);
    Bytes expected(70, kEndOfSystem);
    expected = Join({expected, kPageEnd, kBass, Chord(14), kSystemEnd, kPageEnd, kStreamEnd});
    EXPECT_EQ(StreamOf(3), expected);
    Bytes source = stave(kBass);
    // Drops the 8 bytes of clef and chord on page 2, keeping the system marker and the stream end
    // behind them.
    source.erase(source.end() - 10, source.end() - 2);
    EXPECT_EQ(StreamOf(2), source);
    // 70 system markers and one page end come before page 2.
    EXPECT_EQ(PageStartTable.rows[1][3], 71);

    // With all slots counted as taken, the number asked for lies past the last one, and the count
    // must not grow.
    MainPageBuffer.streamCount = kStreamSlots;
    ShowLines({{1, 0}, {2, 0}}, 0);
    Score_ShiftStaves(1, kStreamSlots, true);
    EXPECT_TRUE(Reported(kErrNoStaveSlot));
    EXPECT_EQ(MainPageBuffer.streamCount, kStreamSlots);
}

TEST_F(StaveMovesTest, ALineShownForTheFirstTimeIsRenamedAndTheSameStaveChangesNothing) {
    UseStaves({Join({kTreble, Chord(16), kSystemEnd, kStreamEnd}),
               Join({kBass, Chord(14), kSystemEnd, kStreamEnd})});
    u16copy_bounded(MainPageBuffer.staveNames[2], kStaveNameUnits, u"Bass");
    u16copy_bounded(StaveNewName, kStaveNameUnits, u"Cello");
    ShowLines({{1, 0}, {2, 0}}, 1);
    Score_ShiftStaves(2, 2, true);
    EXPECT_EQ(Name(2), u"Bass");
    EXPECT_EQ(StaveLineList.count, 2);
    // Stave 3 would be a new stave, but this line is the first showing of stave 2, so the stave
    // just takes the new name: the count stays 3 and the music stays put.
    Score_ShiftStaves(2, 3, true);
    EXPECT_EQ(Name(2), u"Cello");
    EXPECT_EQ(MainPageBuffer.streamCount, 3);
    EXPECT_EQ(StreamOf(2), Join({kBass, Chord(14), kSystemEnd, kStreamEnd}));
}

TEST_F(StaveMovesTest, ALineInTheWayMovesDownIntoTheFreeStave) {
    // On page 2, where both staves already had music (page 1 would exchange them instead).
    const Bytes one = Join({kTreble, Chord(16), kSystemEnd, kPageEnd});
    const Bytes two = Join({kBass, Chord(14), kSystemEnd, kPageEnd});
    const Bytes empty = Join({kSystemEnd, kPageEnd});
    UseStaves({Join({one, one, {kStreamEnd}}), Join({two, two, {kStreamEnd}}),
               Join({empty, empty, {kStreamEnd}}), Join({empty, empty, {kStreamEnd}})},
              2);
    ShowLines({{1, 0}, {2, 0}}, 0);
    Score_ShiftStaves(1, 2, false);
    // Page 1 is untouched in all the staves. On page 2 stave 1 is left with markers, stave 2 takes
    // its music, and the music of stave 2 goes on to the free stave 3.
    EXPECT_EQ(StreamOf(1), Join({one, empty, {kStreamEnd}}));
    EXPECT_EQ(StreamOf(2), Join({two, one, {kStreamEnd}}));
    EXPECT_EQ(StreamOf(3), Join({empty, two, {kStreamEnd}}));
    EXPECT_EQ(LineStaves(), (std::vector<int32_t>{2, 3}));
}

TEST_F(StaveMovesTest, AStaveThatNeverHeldAnythingTakesTheAttributesOfTheLineMovedIn) {
    const Bytes two = Join({kBass, Chord(14), kSystemEnd, kStreamEnd});
    UseStaves({Join({kTreble, kSystemEnd, kStreamEnd}), two, kEmptyStave, kEmptyStave});
    MainPageBuffer.staveLineCounts[2] = 6;
    MainPageBuffer.tablatureFlags[2] = 1;
    ScoreSettings.smallStave[2] = 1;
    ScoreSettings.staveValues[2][1] = 7;
    // A name of its own, to show that the name is not among the attributes taken over.
    u16copy_bounded(MainPageBuffer.staveNames[4], kStaveNameUnits, u"Lute");
    ShowLines({{1, 0}, {2, 0}}, 1);
    Score_ShiftStaves(2, 4, true);
    EXPECT_EQ(StreamOf(4), two);
    EXPECT_EQ(StreamOf(2), kEmptyStave);
    EXPECT_EQ(MainPageBuffer.staveLineCounts[4], 6);
    EXPECT_EQ(MainPageBuffer.tablatureFlags[4], 1);
    EXPECT_EQ(ScoreSettings.smallStave[4], 1);
    EXPECT_EQ(ScoreSettings.staveValues[4][1], 7);
    EXPECT_EQ(Name(4), u"Lute");
}

TEST_F(StaveMovesTest, OnPage1AStaveShownFirstInTheSystemIsExchangedFromThere) {
    const Bytes one = Join({kTreble, Chord(16), kSystemEnd, kTreble, Chord(18), kSystemEnd, kStreamEnd});
    const Bytes two = Join({kBass, Chord(14), kSystemEnd, kBass, Chord(12), kSystemEnd, kStreamEnd});
    UseStaves({one, two});
    u16copy_bounded(MainPageBuffer.staveNames[1], kStaveNameUnits, u"Piano");
    u16copy_bounded(MainPageBuffer.staveNames[2], kStaveNameUnits, u"Bass");
    ShowLines({{1, 0}, {1, 1}, {2, 1}}, 1);
    Score_ShiftStaves(1, 2, false);
    // Just the first system's music ends up in the other stave; the second system reads as before.
    // The names go with the first system, and the list becomes 2, 1, 2.
    EXPECT_EQ(StreamOf(1), Join({kBass, Chord(14), kSystemEnd, kTreble, Chord(18), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(StreamOf(2), Join({kTreble, Chord(16), kSystemEnd, kBass, Chord(12), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(Name(1), u"Bass");
    EXPECT_EQ(Name(2), u"Piano");
    EXPECT_EQ(LineStaves(), (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(PageStartTable.rows[0][1], 0);
}

TEST_F(StaveMovesTest, WithoutAScratchAreaTheFirstPageExchangeChangesNothing) {
    const Bytes one = Join({kTreble, Chord(16), kSystemEnd, kTreble, Chord(18), kSystemEnd, kStreamEnd});
    const Bytes two = Join({kBass, Chord(14), kSystemEnd, kBass, Chord(12), kSystemEnd, kStreamEnd});
    UseStaves({one, two});
    u16copy_bounded(MainPageBuffer.staveNames[1], kStaveNameUnits, u"Piano");
    u16copy_bounded(MainPageBuffer.staveNames[2], kStaveNameUnits, u"Bass");
    ShowLines({{1, 0}, {1, 1}, {2, 1}}, 1);
    // The same score and move as in the exchange that succeeds, so the failed allocation is the
    // one difference.
    StaveMoveServices.allocateScratch = [](size_t) -> void* { return nullptr; };
    Score_ShiftStaves(1, 2, false);
    // Put back before the checks, since the services are global and later tests need the real
    // allocation.
    StaveMoveServices = StaveMoveServiceState{};
    EXPECT_TRUE(Reported(kErrExchangeScratch));
    EXPECT_EQ(StreamOf(1), one);
    EXPECT_EQ(StreamOf(2), two);
    EXPECT_EQ(Name(1), u"Piano");
    EXPECT_EQ(Name(2), u"Bass");
    EXPECT_EQ(LineStaves(), (std::vector<int32_t>{1, 1, 2}));
}

TEST_F(StaveMovesTest, AFirstPageExchangeThatNeverSettlesStopsAfter200Passes) {
    // The second system shows stave 3 for the first time. Moving stave 1's line there exchanges 1 and 3;
    // the first system's lines then show 3, 2, 4, and putting them in order only ever swaps 2 and 4.
    auto stave = [](const Bytes& clef) {
        return Join({clef, Chord(16), kSystemEnd, clef, Chord(18), kSystemEnd, kStreamEnd});
    };
    UseStaves({stave(kTreble), stave(kBass), Join({kSystemEnd, kBass, Chord(14), kSystemEnd, kStreamEnd}),
               stave(kTreble)});
    // Static, so the lambda can count without capturing anything. It is set to 0 separately
    // because a static keeps its value when the test is run again in the same process.
    static int scratchAreas = 0;
    scratchAreas = 0;
    StaveMoveServices.allocateScratch = [](size_t bytes) {
        ++scratchAreas;
        return std::malloc(bytes);
    };
    ShowLines({{1, 0}, {2, 0}, {4, 0}, {1, 1}, {3, 1}}, 3);
    Score_ShiftStaves(1, 3, false);
    StaveMoveServices = StaveMoveServiceState{};
    EXPECT_TRUE(Reported(kErrExchangeEndless));
    // One scratch area is asked for in each pass, so the count of requests gives the number of
    // passes.
    EXPECT_EQ(scratchAreas, 200);
    for (int32_t slot = 1; slot <= 4; ++slot) {
        // The order of the music is not fixed after giving up, but each stream must still be well
        // formed; a null answer means no complaint.
        EXPECT_EQ(ScoreStream_Check(ScoreStreamTable.base[slot], ScoreStreamTable.used[slot], nullptr),
                  nullptr)
            << "stave " << slot;
    }
}

TEST_F(StaveMovesTest, WithNoFreeStaveBelowAndTheNextLineInUseNothingMoves) {
    auto stave = [](const Bytes& clef) {
        return Join({clef, Chord(16), kSystemEnd, kPageEnd, clef, Chord(16), kSystemEnd, kStreamEnd});
    };
    // All four staves have music on both pages, so none is free to take a line that is pushed
    // aside. Page 2 is current because page 1 would exchange staves instead.
    UseStaves({stave(kTreble), stave(kBass), stave(kBass), stave(kTreble)}, 2);
    ShowLines({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0);
    Score_ShiftStaves(1, 3, true);
    EXPECT_TRUE(Reported(kErrNoFreeBelow));
    EXPECT_EQ(StreamOf(1), stave(kTreble));
    EXPECT_EQ(StreamOf(3), stave(kBass));
    EXPECT_EQ(LineStaves(), (std::vector<int32_t>{1, 2, 3, 4}));

    ShowLines({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 3);
    // The same upwards: stave 1 is in use, so the lines above stave 4 have nowhere to go.
    Score_ShiftStaves(4, 2, true);
    EXPECT_TRUE(Reported(kErrNoFreeAbove));
    EXPECT_EQ(StreamOf(4), stave(kTreble));
}

TEST_F(StaveMovesTest, MoveStavesShiftsTheLinesBetweenAndForgetsTheLineList) {
    const Bytes one = Join({kTreble, Chord(16), kSystemEnd, kStreamEnd});
    const Bytes two = Join({kBass, Chord(14), kSystemEnd, kStreamEnd});
    UseStaves({one, two, kEmptyStave});
    ShowLines({{1, 0}, {2, 0}}, 0);
    // Any value but -1, so that the reset after the move can be seen.
    Editing.clickLine = 0;
    Score_MoveStaves(1, 2);
    EXPECT_EQ(StreamOf(1), kEmptyStave);
    EXPECT_EQ(StreamOf(2), one);
    EXPECT_EQ(StreamOf(3), two);
    EXPECT_EQ(StaveLineList.count, 0);
    EXPECT_EQ(Editing.clickLine, -1);

    // And both lines back up by one; two free staves above are not there.
    ShowLines({{2, 0}, {3, 0}}, 1);
    Score_MoveStaves(3, 1);
    EXPECT_EQ(StreamOf(1), kEmptyStave);
    // Set again before each move, because a move through the menu clears the list.
    ShowLines({{2, 0}, {3, 0}}, 1);
    // Moving stave 3 up by one pushes the line of stave 2 into the empty stave 1, which undoes the
    // first move.
    Score_MoveStaves(3, 2);
    EXPECT_EQ(StreamOf(1), one);
    EXPECT_EQ(StreamOf(2), two);
    EXPECT_EQ(StreamOf(3), kEmptyStave);
}

TEST_F(StaveMovesTest, AStaveWithoutTheSystemIsNotMovedInto) {
    UseStaves({Join({kTreble, Chord(16), kSystemEnd, kSystemEnd, kStreamEnd}),
               Join({kBass, kSystemEnd, kStreamEnd})});
    // Systems count from 0, so this asks for the second system, which stave 2 lacks. The move is
    // refused before either stream changes.
    EXPECT_FALSE(Stave_MoveSystem(1, 2, 1));
    EXPECT_TRUE(Reported(kErrNoSuchSystem));
    EXPECT_EQ(StreamOf(2), Join({kBass, kSystemEnd, kStreamEnd}));
    EXPECT_TRUE(Stave_MoveSystem(1, 2, 0));
    // The moved items go in front of what the target system already held, here its bass clef, and
    // the source keeps both of its system markers.
    EXPECT_EQ(StreamOf(2), Join({kTreble, Chord(16), kBass, kSystemEnd, kStreamEnd}));
    EXPECT_EQ(StreamOf(1), Join({kSystemEnd, kSystemEnd, kStreamEnd}));
}

}  // namespace
