// The rhythm search on small bars: the cheapest edit that fills the bar wins; protected events stay.
#include <gtest/gtest.h>

#include <memory>

#include "assembly/rhythm_search.h"

namespace {

// Builds small bars by hand, runs the rhythm search on them and checks which edit wins. Each Add
// opens a new row, so its events follow one another across the bar. Search prepares the search
// state for a time signature and runs the combinations; the tests then read the winner from best,
// bestCost and bestTimes. The last test calls ResolveVoices instead, which writes the voices into
// the bar's own table.
struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;

    CandidateRecord& Add(int valueCode, uint16_t flags, int dots = 0) {
        const int row = rows++;
        CandidateRecord& r = table->rows[row][counts[row]++];
        r.valueCode = static_cast<uint16_t>(valueCode);
        r.dots = static_cast<uint16_t>(dots);
        r.ticks = NoteTicks(valueCode, dots);
        r.flags = flags;
        r.left = static_cast<uint16_t>(100 + 50 * row);
        r.right = static_cast<uint16_t>(r.left + 12);
        r.lowestHead = r.highestHead = 16;
        return r;
    }
};

constexpr uint16_t kUp = kCandChord | kCandStemSide;

struct Searched {
    std::unique_ptr<RhythmSearch> search = std::make_unique<RhythmSearch>();
};

// StartRhythmSearch comes first because SearchCombinations works on the state it prepares. The
// result is checked with EXPECT_TRUE, since the fatal ASSERT form cannot be used in a function
// that returns a value.
Searched Search(Bar& bar, int32_t n, int32_t d) {
    Searched s;
    StartRhythmSearch(*s.search, *bar.table, bar.counts, bar.rows, n, d);
    EXPECT_TRUE(SearchCombinations(*s.search, *bar.table, bar.counts, bar.rows, 0, 0, 0, 0, 0));
    return s;
}

// The bar starts at 384 + 3 x 256 = 1152 ticks, 128 more than 4/4 holds; the dot on the first
// quarter is worth exactly those 128.
TEST(RhythmSearch, OneDotLessFillsTheBar) {
    Bar bar;
    bar.Add(5, kUp, 1);
    bar.Add(5, kUp);
    bar.Add(5, kUp);
    bar.Add(5, kUp);
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->bestCost, 2);
    EXPECT_EQ(s.search->bestTimes[0], 1024);
    EXPECT_EQ(s.search->best->rows[0][0].dots, 0);
    EXPECT_EQ(s.search->best->rows[0][0].ticks, 256);
    EXPECT_LE(s.search->calls, kSearchCallLimit + 1);

    int32_t times[4];
    int32_t score = 0;
    int rows = bar.rows;
    EXPECT_TRUE(BestCombinationForBar(*bar.table, bar.counts, &rows, 4, 5, times, &score, false, false));
    EXPECT_EQ(times[0], 1024);
    EXPECT_EQ(score, 4);
    EXPECT_EQ(bar.table->rows[0][0].dots, 1);  // the bar's own table is left as assigned
}

TEST(RhythmSearch, AFullBarStaysAsItIs) {
    Bar bar;
    for (int i = 0; i < 4; ++i) {
        bar.Add(5, kUp);
    }
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->bestCost, 0);
    EXPECT_EQ(s.search->bestTimes[0], 1024);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(s.search->best->rows[r][0].voice, 0);
        EXPECT_EQ(s.search->best->rows[r][0].valueCode, 5);
    }
}

// As written the bar takes 3 x 128 + 3 x 256 = 1152 ticks. As a triplet the eighths take 256
// together, which brings it to 1024.
TEST(RhythmSearch, BeamedEighthsBecomeATriplet) {
    Bar bar;
    bar.Add(4, kUp | kCandBeamed);
    bar.Add(4, kUp | kCandBeamed | kCandJoined);
    bar.Add(4, kUp | kCandBeamed | kCandJoined);
    for (int i = 0; i < 3; ++i) {
        bar.Add(5, kUp);
    }
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->bestTimes[0], 1024);
    EXPECT_EQ(s.search->bestCost, 1);
    const CandidateRecord& first = s.search->best->rows[0][0];
    EXPECT_EQ(first.tupletCount, 3);
    // The record keeps the unit less one, so 15 stands for 16, an eighth; the span of 32 is two of
    // them.
    EXPECT_EQ(first.tupletUnit, 15);
    EXPECT_EQ(first.tupletSpan, 32);
}

TEST(RhythmSearch, ProtectedChordIsNeverDropped) {
    Bar bar;
    bar.Add(7, kUp | kCandProtected);
    bar.Add(5, kUp);
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->best->rows[0][0].voice, 0);
    // Unprotected it may be dropped, but that leaves 256 ticks, further from the bar than 1,280: it stays.
    bar.table->rows[0][0].flags = kUp;
    Searched t = Search(bar, 4, 5);
    EXPECT_EQ(t.search->best->rows[0][0].voice, 0);
}

// Passing -1 for both parts means no time signature, so there is no bar length to fill and the
// lone quarter keeps its 256 ticks.
TEST(RhythmSearch, WithoutATimeSignatureTheSpreadOfVoicesDecides) {
    Bar bar;
    bar.Add(5, kUp);
    Searched s = Search(bar, -1, -1);
    EXPECT_EQ(s.search->barLength, -1);
    EXPECT_EQ(s.search->bestTimes[0], 256);
}

TEST(RhythmSearch, ResolveVoicesBySide) {
    Bar bar;
    CandidateRecord& up = bar.Add(5, kUp);
    // The second candidate of a row is appended by hand, because Add would open a new row for it.
    CandidateRecord& down = bar.table->rows[0][bar.counts[0]++];
    down = up;
    down.flags = kCandChord;
    bar.Add(5, kUp);
    bar.table->rows[1][bar.counts[1]++] = down;
    int rows = bar.rows;
    ResolveVoices(*bar.table, bar.counts, &rows, 2, 5, false);
    EXPECT_EQ(bar.table->rows[0][0].voice, 1);
    EXPECT_EQ(bar.table->rows[0][1].voice, 0);
    // A tablature stave reads one voice.
    bar.table->rows[0][0].voice = 3;
    bar.table->rows[0][1].flags = bar.table->rows[1][1].flags = kUp;
    ResolveVoices(*bar.table, bar.counts, &rows, 2, 5, true);
    EXPECT_EQ(bar.table->rows[0][0].voice, 0);
}

}  // namespace
