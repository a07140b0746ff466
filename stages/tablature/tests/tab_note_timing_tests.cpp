#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "stages/tablature/tab_note_timing.h"
#include "stages/tablature/tab_numbers.h"

namespace {

TEST(TabSpacingDurations, WidthsGroupedIntoDoublingsThatFillTheBar) {
    struct Case {
        const char* name;
        std::vector<int32_t> widths;
        int32_t barLength;
        std::vector<int32_t> durations;
    };
    const Case cases[] = {
        // Four quavers and two crotchets, the last set tighter before the bar line.
        {"quavers and crotchets", {47, 48, 47, 47, 85, 81}, 0, {16, 16, 16, 16, 32, 32}},
        {"even crotchets guess common time", {84, 84, 85, 80}, 0, {32, 32, 32, 32}},
        {"three even columns guess three crotchets", {100, 100, 100}, 0, {32, 32, 32}},
        {"three even columns in a known common time fit nothing", {100, 100, 100}, 128, {}},
        {"five even columns fit no bar", {100, 100, 100, 100, 100}, 0, {}},
        {"a proportional doubling", {50, 50, 100}, 128, {32, 32, 64}},
        // A width three and a half times the narrowest is two doublings up, not one.
        {"a jump of two doublings", {30, 30, 30, 30, 105}, 0, {16, 16, 16, 16, 64}},
        {"one column fills the bar", {300}, 96, {96}},
        {"two dotted crotchets of six-eight", {100, 95}, 96, {48, 48}},
        {"four even columns of three-four are no dotted quavers", {100, 100, 100, 100}, 96, {}},
        {"a known two-two bar", {60, 60}, 128, {64, 64}},
        {"no widths", {}, 0, {}},
        {"a column on the bar line", {50, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TabSpacingDurations(c.widths, c.barLength), c.durations) << c.name;
    }
}

// One system of three six-line tablature staves (numbers in the system 1 to 3) and, for some tests, a
// five-line stave above them.
class TabNoteTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            StaveRecord& s = staves_[i];
            s = StaveRecord{};
            s.leftX = 40, s.rightX = 700;
            s.topY = static_cast<int16_t>(100 + 150 * i);
            s.bottomY = static_cast<int16_t>(s.topY + 100);
            s.rightY = s.topY;
            s.lines = 6;
            s.kind = kStaveTablature;
            s.indexInSystem = static_cast<int16_t>(i + 1);
            s.linkA = s.linkB = -1;
        }
        // Bar line of every stave at 490; the columns of the first bar at 100, 150, 200, 250, 300, 400.
        for (int16_t i = 0; i < 3; ++i) {
            SymbolRecord& b = symbols_[symbolCount_++];
            b.kind = 48;
            b.staveInGroup = i;
            b.left = 490, b.right = 494;
        }
    }
    NoteRecord& Note(int16_t stave, int16_t centre, int32_t value = 4) {
        NoteRecord& n = notes_[count_++];
        n = NoteRecord{};
        n.staveInGroup = stave;
        n.left = static_cast<int16_t>(centre - 8);
        n.right = static_cast<int16_t>(centre + 8);
        n.value = value;
        n.beamFlags[1] = 1;
        return n;
    }
    // The quaver-and-crotchet bar of three guitars: crotchets on the first stave; a crotchet, two quavers
    // and silence on the second; two quavers (the second a chord) and silence on the third.
    void ThreeGuitars() {
        for (int16_t x : {100, 200, 300, 400}) {
            Note(0, x);
        }
        Note(1, 100), Note(1, 200), Note(1, 250);
        Note(2, 100), Note(2, 150), Note(2, 151);
    }
    std::string Values(int16_t stave) const {
        std::string s;
        for (int32_t k = 0; k < count_; ++k) {
            if (notes_[k].staveInGroup == stave) {
                s += std::to_string(notes_[k].value) + (notes_[k].dots != 0 ? ". " : " ");
            }
        }
        return s;
    }
    // The rests of a stave as kind@left.
    std::string Rests(int16_t stave) const {
        std::string s;
        for (int32_t k = 0; k < symbolCount_; ++k) {
            const SymbolRecord& r = symbols_[k];
            if (r.staveInGroup == stave && r.kind >= 64 && r.kind <= 71) {
                s += std::to_string(r.kind) + "@" + std::to_string((r.left + r.right) / 2) + " ";
            }
        }
        return s;
    }
    // A printed time signature of single digits at the start of a stave.
    void Signature(int16_t stave, int upper, int lower) {
        for (auto [digit, top] : {std::pair<int, int16_t>{upper, 4}, {lower, 8}}) {
            SymbolRecord& d = symbols_[symbolCount_++];
            d = SymbolRecord{};
            d.kind = static_cast<uint16_t>(32 + digit);
            d.topCode = top;
            d.staveInGroup = stave;
            d.left = 60, d.right = 75;
        }
    }
    void Time(int32_t staves, int32_t numerator = -1, int32_t code = -1) {
        TimeTabNotesBySpacing(staves_, staves, notes_, count_, symbols_, &symbolCount_, 0, numerator, code);
    }
    StaveRecord staves_[4];
    NoteRecord notes_[32];
    int32_t count_ = 0;
    SymbolRecord symbols_[kSymbolsAllocated];
    int32_t symbolCount_ = 0;
};

TEST_F(TabNoteTimingTest, ABarWithoutRhythmIsTimedByTheSystemsColumns) {
    ThreeGuitars();
    Time(3);
    EXPECT_EQ(Values(0), "5 5 5 5 ");
    EXPECT_EQ(Values(1), "5 4 4 ") << "the last number lasts to the next column of the system";
    EXPECT_EQ(Values(2), "4 4 4 ") << "a chord's numbers share one value";
    EXPECT_EQ(Rests(0), "");
    EXPECT_EQ(Rests(1), "70@300 ");
    EXPECT_EQ(Rests(2), "69@200 70@300 ") << "no rest hides the middle of the bar";
    for (int32_t k = 0; k < symbolCount_; ++k) {
        if (symbols_[k].kind >= 64) {
            EXPECT_EQ(symbols_[k].doubt, -5);
            EXPECT_EQ(symbols_[k].value, 0);
        }
    }
}

TEST_F(TabNoteTimingTest, ALeaningSystemIsTimedByTheColumnsThatStandAboveOneAnother) {
    // Four guitars of two quavers and three crotchets, each stave's clef, bar line and numbers 6 pixels
    // right of the stave above, as a bent page straightened as a whole leaves them: compared at the same
    // columns, the onsets of the first and last staves stand 18 apart and split into columns of their own.
    symbolCount_ = 0;
    for (int16_t i = 0; i < 4; ++i) {
        const int16_t lean = static_cast<int16_t>(6 * i);
        SymbolRecord& clef = symbols_[symbolCount_++];
        clef = SymbolRecord{};
        clef.kind = 10;
        clef.staveInGroup = i;
        clef.left = static_cast<int16_t>(50 + lean), clef.right = static_cast<int16_t>(70 + lean);
        SymbolRecord& bar = symbols_[symbolCount_++];
        bar = SymbolRecord{};
        bar.kind = 48;
        bar.staveInGroup = i;
        bar.left = static_cast<int16_t>(490 + lean), bar.right = static_cast<int16_t>(494 + lean);
        for (int16_t x : {100, 150, 200, 300, 400}) {
            Note(i, static_cast<int16_t>(x + lean));
        }
    }
    Time(4);
    for (int16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Values(i), "4 4 5 5 5 ") << i;
        EXPECT_EQ(Rests(i), "") << i;
    }
}

TEST_F(TabNoteTimingTest, AFullSymbolArrayTakesNoMoreRests) {
    ThreeGuitars();
    while (symbolCount_ < kMaxSymbols) {
        symbols_[symbolCount_++] = SymbolRecord{};  // kind 0 of stave 0, far left
    }
    Time(3);
    EXPECT_EQ(symbolCount_, kMaxSymbols);
    EXPECT_EQ(Values(2), "4 4 4 ") << "the values are still given";
}

TEST_F(TabNoteTimingTest, SilenceBeforeTheFirstNumberAndDottedValues) {
    // Columns of a crotchet, two quavers and two crotchets; the second stave is silent for three quavers
    // and then holds its first number for three more.
    Note(0, 100), Note(0, 200), Note(0, 250), Note(0, 300), Note(0, 400);
    Note(1, 250);
    Note(1, 400);
    Time(2);
    EXPECT_EQ(Values(0), "5 4 4 5 5 ");
    EXPECT_EQ(Values(1), "5. 5 ");
    EXPECT_EQ(Rests(1), "69@100 68@200 ");
}

TEST_F(TabNoteTimingTest, UnderANormalStaveTheRestsAreLeftToThatStave) {
    // The normal stave's notes stand between the numbers, not over them: the numbers are timed by the
    // columns of both, and the silence after them gets no rest here, or the stave above could give this
    // stave none in its other bars.
    staves_[0].kind = kStaveOrdinary;
    staves_[0].lines = 5;
    Note(0, 300, 5), Note(0, 400, 5);
    Note(1, 100), Note(1, 200), Note(1, 250);
    Time(2);
    EXPECT_EQ(Values(1), "5 4 4 ");
    EXPECT_EQ(Rests(1), "");
}

TEST_F(TabNoteTimingTest, BarsThatPrintRhythmOrFitNoneStayAsTheyAre) {
    struct Case {
        const char* name;
        int setUp;
    };
    const Case cases[] = {{"a note of a normal stave over a number", 0},
                          {"a rest of the stave's own", 1},
                          {"four even columns in a known three-four", 2},
                          {"four even columns under a printed three-four", 3}};
    for (const Case& c : cases) {
        count_ = 0;
        symbolCount_ = 0;
        SetUp();
        int32_t numerator = -1, code = -1;
        for (int16_t x : {100, 200, 300, 400}) {
            Note(1, x);
        }
        if (c.setUp == 0) {
            staves_[0].kind = kStaveOrdinary;
            staves_[0].lines = 5;
            Note(0, 305, 6);
        } else if (c.setUp == 1) {
            SymbolRecord& r = symbols_[symbolCount_++];
            r.kind = 69;
            r.staveInGroup = 1;
            r.left = 440, r.right = 450;
        } else if (c.setUp == 2) {
            numerator = 3, code = 5;
        } else {
            Signature(0, 3, 4);
            numerator = 4, code = 5;  // a common time in force before the page's three-four
        }
        Time(3, numerator, code);
        EXPECT_EQ(Values(1), "4 4 4 4 ") << c.name;
        EXPECT_EQ(Rests(1), c.setUp == 1 ? "69@445 " : "") << c.name;
    }
}

TEST_F(TabNoteTimingTest, APrintedSignatureOrTheOneInForceGivesTheBarsLength) {
    // Three even columns: three crotchets in three-four, whether printed or in force; nothing in two-four.
    struct Case {
        const char* name;
        int32_t printedUpper, printedLower, numerator, code;
        const char* values;
    };
    const Case cases[] = {{"three-four in force", 0, 0, 3, 5, "5 5 5 "},
                          {"three-four printed over common time in force", 3, 4, 4, 5, "5 5 5 "},
                          {"two-four printed over three-four in force", 2, 4, 3, 5, "4 4 4 "},
                          {"six-eight printed", 6, 8, -1, -1, "5 5 5 "}};
    for (const Case& c : cases) {
        count_ = 0;
        symbolCount_ = 0;
        SetUp();
        for (int16_t x : {100, 230, 360}) {
            Note(1, x);
        }
        if (c.printedUpper > 0) {
            Signature(2, c.printedUpper, c.printedLower);
        }
        Time(3, c.numerator, c.code);
        EXPECT_EQ(Values(1), c.values) << c.name;
    }
}

}  // namespace
