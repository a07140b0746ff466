// The symbol array's shared operations on hand-made staves: position codes of boxes against lines, the
// doubt scales of the makers, the array limit, removal and the stable sorts.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "stages/symbol_arrays.h"

namespace {

// A level stave of the given lines with its top line at y 100 and lines 20 pixels apart.
StaveRecord MakeStave(int16_t lines, uint16_t kind = kStaveOrdinary) {
    StaveRecord s{};
    s.leftX = 50;
    s.rightX = 950;
    s.topY = 100;
    // A stave of one line gets bottomY equal to topY, so its spacing cannot be had from the two;
    // five lines end at 180.
    s.bottomY = static_cast<int16_t>(100 + 20 * (lines > 1 ? lines - 1 : 0));
    s.lines = lines;
    s.rightY = 100;
    s.kind = kind;
    return s;
}

// The record goes in at the index the count gives, here 1, which is why two are allocated and the
// second is returned. The count is const, so the initialiser cannot advance it; that is left to
// its caller. LongRect takes top, left, bottom, right: the box always spans columns 200 to 230,
// and only its rows vary.
SymbolRecord InitFromBox(const StaveRecord& stave, int32_t top, int32_t bottom, int32_t confidence = 100) {
    std::vector<SymbolRecord> symbols(2);
    const int32_t count = 1;
    SymbolRecord_Init(&stave, symbols.data(), &count, LongRect{top, 200, bottom, 230}, confidence, 1, 0);
    return symbols[1];
}

TEST(SymbolArraysTest, TheInitialiserCodesTheLinesAtABoxsEdges) {
    struct Case {
        int16_t lines;
        int32_t top, bottom;
        int topCode, bottomCode;
    };
    // A code counts half spaces downwards, here 10 pixels each, with the top line of five at 4,
    // the middle one at 8 and the bottom one at 12. An edge within 2 pixels of a line takes that
    // line's code; one between two lines takes the line outside it, so the box is never coded
    // smaller than it is. The ledger lines a space off stand at y 80 and 200, and an edge 3 pixels
    // beyond them, at 77 or 203, takes the end codes 0 and 15.
    const Case cases[] = {
        {5, 99, 101, 4, 4},     // on the top line
        {5, 139, 141, 8, 8},    // on the middle line
        {5, 179, 181, 12, 12},  // on the bottom line
        {5, 102, 178, 4, 12},   // within the tolerance of the outer lines
        {5, 103, 177, 4, 12},   // one pixel further in: still the nearer lines outside
        {5, 77, 160, 0, 10},    // more than 2 above the ledger line a space above: base
        {5, 120, 203, 6, 15},   // reaching below the ledger line a space under the stave
        {1, 99, 101, 8, 8},     // the one line, its space borrowed from nowhere: its own line alone
        {1, 70, 130, 4, 15},   {2, 99, 101, 6, 6},  // two lines
        {2, 119, 121, 8, 8},
    };
    for (const Case& c : cases) {
        const SymbolRecord r = InitFromBox(MakeStave(c.lines), c.top, c.bottom);
        EXPECT_EQ(r.topCode, c.topCode) << c.lines << " lines, box " << c.top << ".." << c.bottom;
        EXPECT_EQ(r.bottomCode, c.bottomCode) << c.lines << " lines, box " << c.top << ".." << c.bottom;
    }
    // A one-line stave whose gap was estimated for the page extrapolates by it.
    StaveRecord single = MakeStave(1, kStaveFewLines);
    // The stave's own top and bottom coincide, so this is the one source of a spacing. With the
    // line at y 100 coded 8, the codes 4, 6, 10 and 12 fall at y 60, 80, 120 and 140: a box
    // 70..130 has both edges between lines and goes outwards to 4 and 12.
    single.measuredSpacing = 20.0;
    for (const auto& [top, bottom, topCode, bottomCode] :
         {std::tuple{99, 101, 8, 8}, {70, 130, 4, 12}, {79, 121, 6, 10}, {60, 90, 4, 8}}) {
        const SymbolRecord r = InitFromBox(single, top, bottom);
        EXPECT_EQ(r.topCode, topCode) << "one line, box " << top << ".." << bottom;
        EXPECT_EQ(r.bottomCode, bottomCode) << "one line, box " << top << ".." << bottom;
        EXPECT_EQ(r.staveSpace, 20);
    }
}

TEST(SymbolArraysTest, TheInitialiserFillsTheRestOfTheRecord) {
    const SymbolRecord r = InitFromBox(MakeStave(5), 120, 160, 90);
    EXPECT_EQ(r.staveSpace, 20);
    EXPECT_EQ(r.topLineY, 100);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.right, 230);
    EXPECT_EQ(r.staveInGroup, 1);
    EXPECT_EQ(r.contextScore, 100);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.markCount, 0);
    EXPECT_EQ(r.originFlag, 0);
    // The doubt here is 95 less the confidence, held to 5 at most: 100 gives -5 and 96 gives -1,
    // while 40 would give 55 and is cut to 5.
    for (const auto& [confidence, doubt] : {std::pair{100, -5}, {90, 5}, {96, -1}, {40, 5}}) {
        EXPECT_EQ(InitFromBox(MakeStave(5), 120, 160, confidence).doubt, doubt) << confidence;
    }
}

TEST(SymbolArraysTest, AClassifiedRecordTakesItsFieldsFromTheClassEntry) {
    std::vector<SymbolRecord> symbols(kSymbolsAllocated);
    int32_t count = 0;
    // Kind 69; classAlt 2; left moved in by an eighth, right in by 3 eighths and out by 1; codes 6/10;
    // flag 1; context 0x0E of 0xBF, group 3; rules 7 and 9.
    const uint8_t entry[8] = {69, 0x20, 0x0B, 0x42, 0xA6, 0x3F, 7, 9};
    ASSERT_TRUE(Symbols_AddClassified(symbols.data(), &count, entry, 100, 41, 4, 2, 95, 95, 90, 10.75, 300));
    ASSERT_EQ(count, 1);
    const SymbolRecord& r = symbols[0];
    EXPECT_EQ(r.kind, 69);
    EXPECT_EQ(r.left, 105);
    // An eighth of the width 41 is 5 in whole pixels, so the right edge is 141 - 15 + 5 = 131.
    EXPECT_EQ(r.right, 100 + 41 - 3 * 5 + 5);
    EXPECT_EQ(r.topCode, 6);
    EXPECT_EQ(r.bottomCode, 10);
    EXPECT_EQ(r.classAlt, 2);
    EXPECT_EQ(r.classFlag, 1);
    EXPECT_EQ(r.contextScore, 0x0E);
    EXPECT_EQ(r.classGroup, 3);
    EXPECT_EQ(r.leftRule, 7);
    EXPECT_EQ(r.rightRule, 9);
    // The spacing passed to the makers is half a stave space: 10.75 doubled is 21.5, cut to 21.
    EXPECT_EQ(r.staveSpace, 21);
    EXPECT_EQ(r.topLineY, 300);
    EXPECT_EQ(r.staveInGroup, 2);
    EXPECT_EQ(r.doubt, 0);

    // Without codes in the entry: the default top code and four below it.
    const uint8_t plain[8] = {0xF0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Symbols_AddClassified(symbols.data(), &count, plain, 100, 40, 6, 0, 95, 95, 90, 10, 300));
    EXPECT_EQ(symbols[1].topCode, 6);
    EXPECT_EQ(symbols[1].bottomCode, 10);
    EXPECT_EQ(symbols[1].kind, uint16_t(-16)) << "the kind byte is signed";

    // The doubt is 0 at the first threshold, 95, and 5 at the second, 90, and runs on below 0
    // above the first: 92 gives 3 and 99 gives -4. The count is set back each time so that every
    // call writes record 0.
    for (const auto& [confidence, doubt] : {std::pair{90, 5}, {92, 3}, {99, -4}, {95, 0}}) {
        count = 0;
        Symbols_AddClassified(symbols.data(), &count, plain, 0, 8, 4, 0, confidence, 95, 90, 10, 0);
        EXPECT_EQ(symbols[0].doubt, doubt) << confidence;
    }
    // Equal thresholds leave nothing to divide by.
    count = 0;
    Symbols_AddClassified(symbols.data(), &count, plain, 0, 8, 4, 0, 80, 90, 90, 10, 0);
    EXPECT_EQ(symbols[0].doubt, 5);
}

TEST(SymbolArraysTest, BarlinesAndMultiRestsSpanTheStave) {
    std::vector<SymbolRecord> symbols(kSymbolsAllocated);
    const StaveRecord staves[3] = {MakeStave(5), MakeStave(4, kStaveTablature), MakeStave(1, kStaveFewLines)};
    struct Case {
        int kind;
        int stave;
        int doubt, bottomCode;
    };
    // Kinds 55 and 57 take the doubt -128 whatever is passed; 48 and 58 keep the 3 given. The
    // bottom code follows the number of lines, two codes a space from the top line's 4: five lines
    // end at 12 and four at 10. A single line would end at 4, and is given the span of five lines
    // instead.
    const Case cases[] = {{48, 0, 3, 12}, {55, 0, -128, 12}, {57, 0, -128, 12},
                          {58, 0, 3, 12}, {48, 1, 3, 10},    {48, 2, 3, 12}};
    for (const Case& c : cases) {
        int32_t count = 0;
        ASSERT_TRUE(
            Symbols_AddBarline(symbols.data(), &count, c.kind, 300, 304, 1, 97, 3, 9.6, staves, c.stave, 1));
        const SymbolRecord& r = symbols[0];
        EXPECT_EQ(r.doubt, c.doubt) << c.kind;
        EXPECT_EQ(r.topCode, 4);
        EXPECT_EQ(r.bottomCode, c.bottomCode) << "stave " << c.stave;
        EXPECT_EQ(r.contextScore, 7);
        EXPECT_EQ(r.classFlag, 1);
        // Twice the half space of 9.6 is 19.2, cut to 19.
        EXPECT_EQ(r.staveSpace, 19);
        EXPECT_EQ(r.topLineY, 100);
        EXPECT_EQ(r.confidence, 97);
    }
    int32_t count = 0;
    ASSERT_TRUE(Symbols_AddMultiRest(symbols.data(), &count, 12, 400, 480, 0, 99, 2, 10, staves, 0, 0));
    EXPECT_EQ(symbols[0].kind, kSymbolMultiRest);
    EXPECT_EQ(symbols[0].value, 12);
    // A multi-bar rest is coded from the second line to the fourth, not over the whole stave as a
    // bar line is.
    EXPECT_EQ(symbols[0].topCode, 6);
    EXPECT_EQ(symbols[0].bottomCode, 10);
    EXPECT_EQ(symbols[0].doubt, 2);
    EXPECT_EQ(symbols[0].contextScore, 7);
}

TEST(SymbolArraysTest, MakersStopAtTheArrayLimit) {
    std::vector<SymbolRecord> symbols(kSymbolsAllocated);
    const StaveRecord stave = MakeStave(5);
    const uint8_t entry[8] = {48, 0, 0, 0, 0, 0, 0, 0};
    int32_t count = kMaxSymbols - 1;
    EXPECT_TRUE(Symbols_AddClassified(symbols.data(), &count, entry, 0, 8, 4, 0, 99, 95, 90, 10, 0));
    EXPECT_EQ(count, kMaxSymbols) << "the 1,024th record goes in";
    // This slot lies just past the limit but inside the allocation, so it can be read. A maker
    // that wrote its record before checking the count would change the kind here, even if it then
    // returned false.
    const SymbolRecord before = symbols[kMaxSymbols];
    EXPECT_FALSE(Symbols_AddClassified(symbols.data(), &count, entry, 0, 8, 4, 0, 99, 95, 90, 10, 0));
    EXPECT_FALSE(Symbols_AddBarline(symbols.data(), &count, 48, 0, 4, 0, 99, 0, 10, &stave, 0, 0));
    EXPECT_FALSE(Symbols_AddMultiRest(symbols.data(), &count, 3, 0, 4, 0, 99, 0, 10, &stave, 0, 0));
    EXPECT_EQ(count, kMaxSymbols) << "the 1,025th does not";
    EXPECT_EQ(symbols[kMaxSymbols].kind, before.kind);
}

std::vector<SymbolRecord> Numbered(const std::vector<std::pair<int, int>>& staveAndLeft) {
    std::vector<SymbolRecord> out;
    for (const auto& [stave, left] : staveAndLeft) {
        SymbolRecord r;
        r.staveInGroup = static_cast<int16_t>(stave);
        r.left = static_cast<int16_t>(left);
        // The value holds the record's first place in the list, so the values read back after a
        // sort or a removal show where each record went, even among records with equal keys.
        r.value = static_cast<int32_t>(out.size());
        out.push_back(r);
    }
    return out;
}

std::vector<int> Values(const std::vector<SymbolRecord>& records) {
    std::vector<int> out;
    for (const SymbolRecord& r : records) {
        out.push_back(r.value);
    }
    return out;
}

TEST(SymbolArraysTest, SortsKeepEqualKeysInTheirOrder) {
    auto records = Numbered({{1, 50}, {0, 90}, {1, 20}, {0, 90}, {0, 10}, {1, 50}});
    int32_t count = static_cast<int32_t>(records.size());
    Symbols_SortByStaveAndX(records.data(), &count);
    // Stave 0 comes first with lefts 10, 90, 90, then stave 1 with 20, 50, 50. The equal pairs 1,
    // 3 and 0, 5 keep their order.
    EXPECT_EQ(Values(records), (std::vector<int>{4, 1, 3, 2, 0, 5}));

    records = Numbered({{1, 50}, {0, 90}, {1, 20}, {0, 90}, {0, 10}, {1, 90}});
    Symbols_SortTailByX(records.data(), 2, &count);
    // Within the tail only the left edge counts: record 2 of stave 1, at 20, comes before record 3
    // of stave 0, at 90. Records 0 and 1 stay in front although record 4 lies further left than
    // both.
    EXPECT_EQ(Values(records), (std::vector<int>{0, 1, 4, 2, 3, 5})) << "only from the given record on";

    records = Numbered({{1, 50}, {0, 10}});
    // The two records are out of order, but the second lies beyond the count, so the sort must not
    // touch it.
    count = 1;
    Symbols_SortByStaveAndX(records.data(), &count);
    EXPECT_EQ(Values(records), (std::vector<int>{0, 1})) << "one record is left alone";
}

TEST(SymbolArraysTest, RemovalOutsideTheArrayChangesNothing) {
    auto records = Numbered({{0, 1}, {0, 2}, {0, 3}});
    int32_t count = 3;
    // Index 3 equals the count and is the first one outside. A refused removal returns the count
    // unchanged, so the result alone does not tell a caller that the index was bad unless it
    // compares the count before.
    for (int32_t bad : {-1, 3, 1000}) {
        EXPECT_EQ(Symbols_RemoveAt(records.data(), &count, bad), 3) << bad;
    }
    EXPECT_EQ(Values(records), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Symbols_RemoveAt(records.data(), &count, 0), 2);
    EXPECT_EQ(count, 2);
    // The later records move down one place to close the gap, keeping their order, so an index
    // held from before a removal then points one record too far.
    EXPECT_EQ(records[0].value, 1);
    EXPECT_EQ(records[1].value, 2);
}

}  // namespace
