// Context scores from hand-made rule sets and the overlap resolution of new symbols on a level stave.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recognition/templates/template_files.h"
#include "stages/symbols/symbol_context.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace {

// Sets up the rule tables for a test and puts the loaded ones back afterwards.
class SymbolContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::make_unique<TemplateStoreRecord>();
        saved_->leftRules = TemplateStore.leftRules;
        saved_->rightRules = TemplateStore.rightRules;
        TemplateStore.leftRules = NeighbourRuleTable{};
        TemplateStore.rightRules = NeighbourRuleTable{};
        SetTestScale();
    }
    void TearDown() override {
        TemplateStore.leftRules = saved_->leftRules;
        TemplateStore.rightRules = saved_->rightRules;
    }
    std::unique_ptr<TemplateStoreRecord> saved_;
};

SymbolRecord Sym(int kind, int left, int right, int top = 4, int bottom = 12, int doubt = 0, int base = 0) {
    SymbolRecord s{};
    s.kind = uint16_t(kind);
    s.left = int16_t(left);
    s.right = int16_t(right);
    s.topCode = int16_t(top);
    s.bottomCode = int16_t(bottom);
    s.doubt = int16_t(doubt);
    s.contextScore = int16_t(base);
    s.staveSpace = 20;
    return s;
}

TEST_F(SymbolContextTest, WithoutRulesTheBaseScoresAndTrebleAndAltoClefsGainTen) {
    struct Case {
        int kind, base, score;
    };
    for (const Case& c : {Case{1, 0, 10}, Case{2, 6, 16}, Case{3, 6, 6}, Case{67, 14, 14}}) {
        std::vector<SymbolRecord> s{Sym(c.kind, 100, 130, 4, 12, 0, c.base)};
        EXPECT_EQ(SymbolContextScore(s.data(), 1, 0), c.score) << "code " << c.kind;
    }
}

TEST_F(SymbolContextTest, ARuleScoresOnceAndOnlyWithinItsReach) {
    // Left set 1: a clef (code 2) within 3 gaps scores 20; a key flat within 1 gap scores 5.
    TemplateStore.leftRules.groupCount = 1;
    TemplateStore.leftRules.entries[0][0][0] = 2;
    TemplateStore.leftRules.entries[0][0][1] = 3;
    TemplateStore.leftRules.entries[0][0][2] = 20;
    TemplateStore.leftRules.entries[0][1][0] = 16;
    TemplateStore.leftRules.entries[0][1][1] = 1;
    TemplateStore.leftRules.entries[0][1][2] = 5;
    // Right set 2 is filled but not loaded: a number beyond the loaded sets is none.
    TemplateStore.rightRules.groupCount = 1;
    TemplateStore.rightRules.entries[1][0][0] = 67;
    TemplateStore.rightRules.entries[1][0][1] = 9;
    TemplateStore.rightRules.entries[1][0][2] = 50;

    SymbolRecord digit = Sym(36, 200, 220, 4, 8);
    digit.leftRule = 1;
    digit.rightRule = 2;
    std::vector<SymbolRecord> s{digit, Sym(2, 150, 170), Sym(2, 160, 180), Sym(16, 170, 179),
                                Sym(67, 230, 250)};
    // Two clefs in reach score once; the flat 21 pixels away is beyond its one gap.
    EXPECT_EQ(SymbolContextScore(s.data(), 5, 0), 20);
    s[3].right = 180;
    EXPECT_EQ(SymbolContextScore(s.data(), 5, 0), 25);
    // A neighbour of another stave in the group does not count.
    s[1].staveInGroup = s[2].staveInGroup = 1;
    EXPECT_EQ(SymbolContextScore(s.data(), 5, 0), 5);
    // Set numbers beyond the tables hold nothing either.
    s[0].leftRule = 200;
    EXPECT_EQ(SymbolContextScore(s.data(), 5, 0), 0);
}

TEST_F(SymbolContextTest, ABarLineBeforeStackedDigitsGainsSixtyFour) {
    struct Case {
        int firstTop, secondTop, secondLeft, bonus;
    };
    const Case cases[] = {
        {4, 8, 215, 64},  // digits at 4 and 8 within a gap after the bar line
        {4, 4, 215, 0},   // both at 4
        {8, 8, 215, 0},   // neither at 4
        {4, 8, 241, 0},   // the lower one beyond a gap
    };
    for (const Case& c : cases) {
        std::vector<SymbolRecord> s{Sym(48, 200, 220), Sym(34, 205, 225, c.firstTop, c.firstTop + 4),
                                    Sym(36, c.secondLeft, c.secondLeft + 20, c.secondTop, c.secondTop + 4)};
        EXPECT_EQ(SymbolContextScore(s.data(), 3, 0), c.bonus) << c.firstTop << " " << c.secondTop;
    }
}

struct ResolveCase {
    const char* what;
    std::vector<SymbolRecord> in;
    std::vector<int> keptKinds;
};

TEST_F(SymbolContextTest, OverlapsKeepTheSurerSymbol) {
    SymbolTestPage page(600, 300);
    page.AddStave(5);
    const ResolveCase cases[] = {
        {"equal: the first stays", {Sym(67, 100, 130, 6, 10, 2), Sym(68, 110, 140, 6, 10, 2)}, {67}},
        {"lower doubt wins", {Sym(67, 100, 130, 6, 10, 3), Sym(68, 110, 140, 6, 10, 1)}, {68}},
        {"context counts", {Sym(67, 100, 130, 6, 10, 3, 0), Sym(68, 110, 140, 6, 10, 1, 4)}, {68}},
        {"apart: both stay", {Sym(67, 100, 130, 6, 10, 0), Sym(68, 140, 170, 6, 10, 0)}, {67, 68}},
        {"stacked digits are never compared with a rest or clef",
         {Sym(34, 100, 125, 4, 8, -69), Sym(36, 100, 125, 8, 12, -69), Sym(67, 105, 130, 6, 10, -5),
          Sym(2, 80, 103, 2, 14, -5)},
         {34, 36, 67, 2}},
        {"digits at different positions stay",
         {Sym(34, 100, 125, 4, 8, 0), Sym(36, 100, 125, 6, 10, 0)},
         {34, 36}},
        {"a bar line is not compared with a rest",
         {Sym(48, 100, 104, 4, 12, 5), Sym(67, 98, 120, 6, 10, 0)},
         {48, 67}},
        {"a bar line ending before a digit's left",
         {Sym(48, 100, 104, 4, 12, 0), Sym(34, 102, 120, 4, 8, 3)},
         {48, 34}},
        {"a bar line reaching into a digit", {Sym(48, 100, 110, 4, 12, 0), Sym(34, 102, 120, 4, 8, 3)}, {48}},
    };
    for (const ResolveCase& c : cases) {
        std::vector<SymbolRecord> s = c.in;
        s.resize(8);
        int32_t count = int32_t(c.in.size());
        BigSymbols_ResolveOverlaps(page.staves.data(), 1, 0, s.data(), 0, &count);
        std::vector<int> kinds;
        for (int32_t i = 0; i < count; ++i) {
            kinds.push_back(s[size_t(i)].kind);
        }
        EXPECT_EQ(kinds, c.keptKinds) << c.what;
    }
}

TEST_F(SymbolContextTest, OnlySymbolsFromFirstAreResolved) {
    SymbolTestPage page(600, 300);
    page.AddStave(5);
    std::vector<SymbolRecord> s{Sym(67, 100, 130, 6, 10, 5), Sym(68, 110, 140, 6, 10, 0),
                                Sym(69, 110, 140, 6, 10, 1), SymbolRecord{}};
    int32_t count = 3;
    BigSymbols_ResolveOverlaps(page.staves.data(), 1, 0, s.data(), 1, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(s[0].kind, 67);
    EXPECT_EQ(s[1].kind, 68);
}

}  // namespace
