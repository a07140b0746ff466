// Open heads read as crotchets by the rhythm search: only where the page spaces them as the bar's
// crotchets and the bar then fills; a minim given a minim's room, or one in a bar that is full, stays.
#include <gtest/gtest.h>

#include <memory>

#include "assembly/open_head_values.h"
#include "assembly/rhythm/rhythm_search.h"

namespace {

constexpr uint16_t kUp = kCandChord | kCandStemSide;
constexpr uint16_t kDown = kCandChord;

struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;
    int32_t column = 200;

    // One chord a row, room pixels after the previous one.
    CandidateRecord& Add(int valueCode, uint16_t flags, int32_t room, int dots = 0) {
        const int row = rows++;
        CandidateRecord& r = table->rows[row][counts[row]++];
        r.valueCode = static_cast<uint16_t>(valueCode);
        r.dots = static_cast<uint16_t>(dots);
        r.ticks = NoteTicks(valueCode, dots);
        r.flags = flags;
        column += room;
        r.column = column;
        r.left = static_cast<uint16_t>(column - 12);
        r.right = static_cast<uint16_t>(column + 12);
        r.lowestHead = r.highestHead = (flags & kCandStemSide) != 0 ? 15 : 17;
        return r;
    }
};

// The best values of the bar after the search under 4/4, row by row.
std::vector<int> Searched(Bar& bar) {
    auto search = std::make_unique<RhythmSearch>();
    StartRhythmSearch(*search, *bar.table, bar.counts, bar.rows, 4, 5);
    EXPECT_TRUE(SearchCombinations(*search, *bar.table, bar.counts, bar.rows, 0, 0, 0, 0, 0));
    std::vector<int> values;
    for (int r = 0; r < search->bestRows; ++r) {
        values.push_back(
            search->best->rows[r][0].voice == kDroppedVoice ? -1 : search->best->rows[r][0].valueCode);
    }
    return values;
}

TEST(OpenHeadValues, EvenlySpacedOpenHeadsFillTheBarAsCrotchets) {
    // Crotchet, crotchet, then two open heads at the same room: six beats as minims, four as crotchets.
    Bar bar;
    bar.Add(5, kUp, 70);
    bar.Add(5, kUp, 70);
    bar.Add(6, kUp, 70);
    bar.Add(6, kUp, 70);
    EXPECT_EQ(Searched(bar), (std::vector<int>{5, 5, 5, 5}));
}

TEST(OpenHeadValues, WhereTheMoveApplies) {
    struct Case {
        const char* what;
        int value;       // of row 2
        uint16_t flags;  // of row 2
        int dots;
        int32_t room3;  // room from row 2 to row 3
        bool crotchetsBefore;
        bool applies;
    };
    const Case cases[] = {
        {"an open head at a crotchet's room", 6, kUp, 0, 70, true, true},
        {"within an eighth more for rounding", 6, kUp, 0, 78, true, true},
        {"at a minim's room", 6, kUp, 0, 100, true, false},
        {"a dotted minim", 6, kUp, 1, 70, true, false},
        {"a beamed open head", 6, kUp | kCandBeamed, 0, 70, true, false},
        {"a filled head", 5, kUp, 0, 70, true, false},
        {"a semibreve", 7, kCandChord, 0, 70, true, false},
        {"no spaced crotchet in the bar", 6, kUp, 0, 70, false, false},
    };
    for (const Case& c : cases) {
        Bar bar;
        bar.Add(c.crotchetsBefore ? 5 : 6, kUp, 70);
        bar.Add(c.crotchetsBefore ? 5 : 6, kDown, 70);
        bar.Add(c.value, c.flags, 70, c.dots);
        bar.Add(6, kDown, c.room3);
        int32_t cost = 0;
        EXPECT_EQ(OpenHeadAsCrotchet(*bar.table, bar.counts, bar.rows, 2, 0, &cost), c.applies) << c.what;
    }
}

TEST(OpenHeadValues, TheLastRowNeedsACrotchetStepBeforeIt) {
    Bar even;
    even.Add(5, kUp, 70);
    even.Add(5, kUp, 70);
    even.Add(5, kUp, 70);
    even.Add(6, kUp, 70);
    int32_t cost = 0;
    EXPECT_TRUE(OpenHeadAsCrotchet(*even.table, even.counts, even.rows, 3, 0, &cost));
    // After a minim, the step into the last row tells nothing of it.
    Bar afterMinim;
    afterMinim.Add(5, kUp, 70);
    afterMinim.Add(5, kUp, 70);
    afterMinim.Add(6, kUp, 70);
    afterMinim.Add(6, kUp, 70);
    EXPECT_FALSE(OpenHeadAsCrotchet(*afterMinim.table, afterMinim.counts, afterMinim.rows, 3, 0, &cost));
    // A minim sharing its row with another voice's crotchet is that voice's held note.
    Bar twoVoices;
    twoVoices.Add(5, kUp, 70);
    twoVoices.Add(5, kUp, 70);
    twoVoices.Add(6, kDown, 70);
    CandidateRecord& beside = twoVoices.table->rows[2][twoVoices.counts[2]++];
    beside = twoVoices.table->rows[1][0];
    beside.column = twoVoices.table->rows[2][0].column;
    twoVoices.Add(5, kUp, 70);
    EXPECT_FALSE(OpenHeadAsCrotchet(*twoVoices.table, twoVoices.counts, twoVoices.rows, 2, 0, &cost));
    twoVoices.table->rows[2][1].voice = kDroppedVoice;
    EXPECT_TRUE(OpenHeadAsCrotchet(*twoVoices.table, twoVoices.counts, twoVoices.rows, 2, 0, &cost));
    // Out of range rows and entries are refused.
    EXPECT_FALSE(OpenHeadAsCrotchet(*even.table, even.counts, even.rows, 4, 0, &cost));
    EXPECT_FALSE(OpenHeadAsCrotchet(*even.table, even.counts, even.rows, 3, 1, &cost));
    EXPECT_FALSE(OpenHeadAsCrotchet(*even.table, even.counts, even.rows, -1, 0, &cost));
}

TEST(OpenHeadValues, MinimsKeepTheirValueWhereTheBarAsksForIt) {
    // Full: crotchet, crotchet, minim, evenly spaced; the move would leave the bar short.
    Bar full;
    full.Add(5, kUp, 70);
    full.Add(5, kUp, 70);
    full.Add(6, kUp, 70);
    EXPECT_EQ(Searched(full), (std::vector<int>{5, 5, 6}));
    // Overfull, but the minims are spaced as minims: they keep their value.
    Bar spaced;
    spaced.Add(5, kUp, 70);
    spaced.Add(5, kUp, 70);
    spaced.Add(6, kUp, 70);
    spaced.Add(6, kUp, 110);
    spaced.Add(5, kUp, 110);
    const std::vector<int> values = Searched(spaced);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[2], 6);
    EXPECT_EQ(values[3], 6);
}

}  // namespace
