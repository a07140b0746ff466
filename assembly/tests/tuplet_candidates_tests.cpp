// Tuplet candidates: the sounding ratio, beamed runs, runs named by a text, and refusals.
#include <gtest/gtest.h>

#include <memory>

#include "assembly/tuplet_candidates.h"

namespace {

// Checks how tuplets are proposed, stored, looked up and re-examined on hand-built bars. Add takes
// the row from the caller, and rows grows to cover the highest one used. TupletCandidate fills a
// TupletFound from a starting event; ApplyTuplet writes that result into the starting record,
// where FindTupletStart, RecheckTuplets and VoiceTimeRange then meet it. A successful
// TupletCandidate call can also change the bar, since it clears the pending flag of a text it
// uses.
struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;

    CandidateRecord& Add(int row, int valueCode, uint16_t flags, int dots = 0) {
        CandidateRecord& r = table->rows[row][counts[row]++];
        r.valueCode = static_cast<uint16_t>(valueCode);
        r.dots = static_cast<uint16_t>(dots);
        r.ticks = NoteTicks(valueCode, dots);
        r.flags = flags;
        rows = row + 1 > rows ? row + 1 : rows;
        return r;
    }
};

constexpr uint16_t kStart = kCandChord | kCandBeamed | kCandStemSide;
constexpr uint16_t kJoin = kCandChord | kCandBeamed | kCandJoined | kCandStemSide;
const BarMetre kFourFour{4, 5};

TEST(TupletCandidates, TupletRatio) {
    struct Case {
        int32_t count, length, ratio;
    };
    // The length is scaled by normal notes over count and rounded down: three in the time of two
    // gives 256 x 2 / 3 = 170, while two in the time of three gives 384. Counts 0 and 1 leave the
    // length alone, and 300 is scaled with 128 normal notes.
    const Case cases[] = {{3, 256, 170}, {2, 256, 384}, {5, 320, 256}, {4, 100, 150},  {6, 60, 40},
                          {9, 90, 80},   {0, 77, 77},   {1, 77, 77},   {300, 300, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(TupletRatio(c.count, c.length), c.ratio) << c.count << " " << c.length;
    }
}

TEST(TupletCandidates, ThreeBeamedEighthsAreATripletFourAreNot) {
    Bar bar;
    bar.Add(0, 4, kStart);
    bar.Add(1, 4, kJoin);
    bar.Add(2, 4, kJoin);
    bar.Add(3, 5, kCandChord | kCandStemSide);
    TupletFound f;
    ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    EXPECT_EQ(f.count, 3);
    // Here the unit is the plain value, 16 for an eighth, and the span of 32 is the room of two
    // eighths. lastRow is inclusive, so the quarter in row 3 stays outside.
    EXPECT_EQ(f.unitLength, 16);
    EXPECT_EQ(f.span, 32);
    EXPECT_EQ(f.lastRow, 2);
    EXPECT_EQ(f.cost, 1);

    Bar four;
    for (int r = 0; r < 4; ++r) {
        four.Add(r, 4, r == 0 ? kStart : kJoin);
    }
    four.Add(4, 5, kCandChord | kCandStemSide);
    EXPECT_FALSE(TupletCandidate(*four.table, four.counts, four.rows, 0, 0, kFourFour, f, true));
}

// A quarter and an eighth last 256 + 128 = 384 ticks, three eighths in all, so the count is 3
// although there are two events. Without a beam to group them, the text has to name the number;
// the cost is then 0 instead of the 1 of the beamed run.
TEST(TupletCandidates, QuarterAndEighthNeedATextThatNamesThree) {
    Bar bar;
    CandidateRecord& quarter = bar.Add(0, 5, kCandChord);
    bar.Add(1, 4, kCandChord);
    bar.Add(2, 5, kCandChord);
    TupletFound f;
    EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    quarter.textFlags = kCandTextAttached | kCandTextPending;
    quarter.text[0] = 0x03;
    ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.unitLength, 16);
    EXPECT_EQ(f.span, 32);
    EXPECT_EQ(f.cost, 0);
    // The text is now read as the tuplet's number, not written back on its own.
    EXPECT_EQ(quarter.textFlags, kCandTextAttached);
}

TEST(TupletCandidates, EventsThatNeverStartATuplet) {
    struct Case {
        const char* what;
        int valueCode;
        uint16_t flags;
        int dots;
    };
    // The events after the first are the same in each case, so the refusal comes from the first
    // event alone.
    const Case cases[] = {{"dotted", 4, kStart, 1},
                          {"rest longer than a quarter", 6, 0, 0},
                          {"chord longer than a half", 7, kCandChord, 0},
                          {"joined without a beam", 4, kCandChord | kCandJoined, 0}};
    for (const Case& c : cases) {
        Bar bar;
        bar.Add(0, c.valueCode, c.flags, c.dots);
        bar.Add(1, 4, kJoin);
        bar.Add(2, 4, kJoin);
        bar.Add(3, 5, kCandChord);
        TupletFound f;
        EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true)) << c.what;
        EXPECT_EQ(f.cost, 0) << c.what;
    }
    // Rests only: no chord follows the first event.
    Bar rests;
    for (int r = 0; r < 3; ++r) {
        rests.Add(r, 4, 0);
    }
    TupletFound f;
    // The last argument is false here, so the refusal does not depend on the strict check.
    EXPECT_FALSE(TupletCandidate(*rests.table, rests.counts, rests.rows, 0, 0, kFourFour, f, false));
}

TEST(TupletCandidates, StrictRefusesEventsInsideAnEarlierTuplet) {
    Bar bar;
    bar.Add(0, 4, kStart);
    bar.Add(1, 4, kJoin);
    bar.Add(2, 4, kJoin);
    bar.Add(3, 5, kCandChord | kCandStemSide);
    TupletFound f;
    ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    // The tuplet is stored in its first record alone; the records in rows 1 and 2 are found to
    // belong to it through FindTupletStart.
    ApplyTuplet(bar.table->rows[0][0], f.count, f.unitLength, f.span, f.lastRow, true);
    const CandidateRecord& s = bar.table->rows[0][0];
    EXPECT_EQ(s.tupletCount, 3);
    EXPECT_EQ(s.tupletUnit, 15);
    EXPECT_EQ(s.tupletFlags & 1, 1);
    EXPECT_TRUE(FindTupletStart(*bar.table, bar.counts, 2, 0, 3));
    EXPECT_FALSE(FindTupletStart(*bar.table, bar.counts, 3, 0, 0));
    // Row 2 lies inside the triplet, but a count of 5 does not match the stored 3.
    EXPECT_FALSE(FindTupletStart(*bar.table, bar.counts, 2, 0, 5));
    // A new tuplet may neither start inside it nor take in one of its events.
    EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 1, 0, kFourFour, f, true));
    EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    // Re-examined, the triplet still holds; once its events change it is cleared.
    RecheckTuplets(*bar.table, bar.counts, bar.rows, kFourFour, 1);
    EXPECT_EQ(s.tupletCount, 3);
    // Only the dots change and ticks keeps its old 128, so the recheck has to notice the dot
    // itself.
    bar.table->rows[2][0].dots = 1;
    RecheckTuplets(*bar.table, bar.counts, bar.rows, kFourFour, 1);
    EXPECT_EQ(s.tupletCount, 0);
}

TEST(TupletCandidates, CountZeroItemTimesAsNoTuplet) {
    // A stored tuplet whose count is 0 starts nothing: the eighths keep their lengths.
    Bar bar;
    // Span and unit are set but the count is left at 0, so the two eighths add up to 2 x 128 = 256
    // ticks without scaling.
    CandidateRecord& first = bar.Add(0, 4, kStart);
    first.tupletSpan = 32;
    first.tupletUnit = 15;
    bar.Add(1, 4, kJoin);
    int32_t times[4] = {};
    VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr);
    EXPECT_EQ(times[0], 256);
}

}  // namespace
