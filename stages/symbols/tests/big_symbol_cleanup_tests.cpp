// The clean-up passes of the large-symbol stage on hand-made records: clef changes, rest alternatives,
// merged class matches (with the file's class counts, damaged ones too), stacked time digits, the lower
// hooks of a 128th rest read as a 64th, upright ink read as a short rest on a drawn page, and the multi-bar
// rests found along the middle line of a drawn page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "recognition/templates/template_files.h"
#include "stages/symbols/big_symbol_cleanup.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace {

class BigSymbolCleanupTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::make_unique<TemplateStoreRecord>(TemplateStore);
        for (auto& v : TemplateStore.kindValue) {
            v = 0;
        }
        for (auto& f : TemplateStore.kindFlag) {
            f = false;
        }
        SetTestScale();
    }
    void TearDown() override { TemplateStore = *saved_; }
    std::unique_ptr<TemplateStoreRecord> saved_;
};

SymbolRecord Match(int kind, int left, int score, int cls = 0, int top = 4, int weight = 7) {
    SymbolRecord s{};
    s.kind = uint16_t(kind);
    s.left = int16_t(left);
    s.right = int16_t(left + 30);
    s.topCode = int16_t(top);
    s.bottomCode = int16_t(top + 4);
    s.confidence = int16_t(score);
    s.doubt = int16_t(score < 93 ? (93 - score) * 5 / 2 : -((score - 93) * 5 / 2));
    s.classAlt = int16_t(cls);
    s.classGroup = int16_t(weight);
    s.staveSpace = 20;
    return s;
}

TEST_F(BigSymbolCleanupTest, ClefChangesBecomeClefs) {
    std::vector<SymbolRecord> s{Match(80, 0, 93), Match(80, 0, 93), Match(87, 0, 93), Match(79, 0, 93),
                                Match(88, 0, 93)};
    int32_t count = 5;
    BigSymbols_MapClefChanges(s.data(), 1, &count);
    std::vector<int> kinds;
    for (const SymbolRecord& r : s) {
        kinds.push_back(r.kind);
    }
    EXPECT_EQ(kinds, (std::vector<int>{80, 1, 8, 79, 88}));
}

TEST_F(BigSymbolCleanupTest, AmbiguousRestsGainTheirAlternatives) {
    struct Case {
        int kind, top, cls, doubt;
        std::vector<std::pair<int, int>> added;  // kind, class
    };
    const Case cases[] = {
        {68, 8, 0, 0, {{67, 1}, {66, 1}}}, {68, 6, 0, 0, {}},
        {67, 6, 1, 5, {{68, 0}, {66, 1}}}, {67, 6, 0, 0, {}},
        {66, 6, 1, 0, {{68, 0}, {67, 1}}}, {66, 6, 1, 6, {}},
    };
    for (const Case& c : cases) {
        std::vector<SymbolRecord> s(4);
        s[0] = Match(c.kind, 100, 93, c.cls, c.top);
        s[0].doubt = int16_t(c.doubt);
        s[0].markCount = 2;
        int32_t count = 1;
        BigSymbols_AddRestAlternatives(s.data(), 0, &count);
        ASSERT_EQ(count, 1 + int(c.added.size())) << c.kind << " at " << c.top;
        for (size_t k = 0; k < c.added.size(); ++k) {
            EXPECT_EQ(s[k + 1].kind, c.added[k].first);
            EXPECT_EQ(s[k + 1].classAlt, c.added[k].second);
            EXPECT_EQ(s[k + 1].markCount, 0);
            EXPECT_EQ(s[k + 1].left, 100);
        }
    }
    // No room left: nothing is appended past the array.
    std::vector<SymbolRecord> full(kMaxSymbols);
    full[kMaxSymbols - 3] = Match(68, 100, 93, 0, 8);
    int32_t count = kMaxSymbols - 2;
    BigSymbols_AddRestAlternatives(full.data(), kMaxSymbols - 3, &count);
    EXPECT_EQ(count, kMaxSymbols - 2);
}

struct MergeCase {
    const char* what;
    int code, classCount;
    bool classed;
    std::vector<SymbolRecord> in;
    std::vector<int> scores;  // of the records left
};

TEST_F(BigSymbolCleanupTest, MatchesOfOneSymbolMergeIntoOneRecord) {
    SymbolTestPage page(900, 300);
    page.AddStave(5);  // left x 20, gap 20
    const MergeCase cases[] = {
        {"a clef near the start with one of three classes", 2, 2, true, {Match(2, 40, 95)}, {91}},
        {"the same clef far from the start", 2, 2, true, {Match(2, 400, 95)}, {}},
        {"every class found is raised to the low score",
         2,
         2,
         true,
         {Match(2, 400, 92, 0), Match(2, 410, 90, 1), Match(2, 420, 89, 2)},
         {91}},
        {"repeats of a one-class code keep the best",
         67,
         0,
         false,
         {Match(67, 100, 92), Match(67, 110, 95)},
         {95}},
        {"repeats too far apart stay apart",
         67,
         0,
         false,
         {Match(67, 100, 92), Match(67, 116, 95)},
         {92, 95}},
        {"a lone match of a one-class code has all its classes", 67, 0, false, {Match(67, 100, 90)}, {91}},
        {"a damaged class count counts as three",
         5,
         9,
         true,
         {Match(5, 400, 95, 0), Match(5, 405, 95, 1), Match(5, 410, 95, 2), Match(5, 415, 95, 3)},
         {95}},
        {"digits at other positions are not merged",
         36,
         0,
         false,
         {Match(36, 100, 93, 0, 4), Match(36, 100, 93, 0, 8)},
         {93, 93}},
    };
    for (const MergeCase& c : cases) {
        TemplateStore.kindValue[c.code] = uint16_t(c.classCount);
        TemplateStore.kindFlag[c.code] = c.classed;
        std::vector<SymbolRecord> s = c.in;
        int32_t count = int32_t(s.size());
        BigSymbols_MergeClassMatches(page.staves.data(), 1, 0, s.data(), 0, &count, 10.0f, 91, 93);
        std::vector<int> scores;
        for (int32_t i = 0; i < count; ++i) {
            scores.push_back(s[size_t(i)].confidence);
            const int score = s[size_t(i)].confidence;
            EXPECT_EQ(s[size_t(i)].doubt, score < 93 ? (93 - score) * 5 / 2 : -((score - 93) * 5 / 2));
        }
        EXPECT_EQ(scores, c.scores) << c.what;
        TemplateStore.kindValue[c.code] = 0;
        TemplateStore.kindFlag[c.code] = false;
    }
}

TEST_F(BigSymbolCleanupTest, TheBestClassMatchGivesTheMergedBox) {
    SymbolTestPage page(900, 300);
    page.AddStave(5);
    TemplateStore.kindValue[2] = 1;
    TemplateStore.kindFlag[2] = true;
    // Class 1 of a two-class code is the symbol's right part: its box starts 4 half gaps further left.
    std::vector<SymbolRecord> s{Match(2, 400, 92, 0), Match(2, 430, 96, 1)};
    int32_t count = 2;
    BigSymbols_MergeClassMatches(page.staves.data(), 1, 0, s.data(), 0, &count, 10.0f, 91, 93);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(s[0].left, 390);
    EXPECT_EQ(s[0].right, 460);
    EXPECT_EQ(s[0].confidence, 94);
}

TEST_F(BigSymbolCleanupTest, StackedDigitsEndFarBelowZeroDoubt) {
    SymbolTestPage page(900, 300);
    page.AddStave(5);
    std::vector<SymbolRecord> s{Match(34, 100, 93, 0, 4), Match(36, 102, 93, 0, 8), Match(38, 300, 93, 0, 4),
                                Match(67, 100, 93, 0, 6)};
    int32_t count = 4;
    BigSymbols_MergeClassMatches(page.staves.data(), 1, 0, s.data(), 0, &count, 10.0f, 91, 93);
    BigSymbols_MarkStackedDigits(s.data(), 0, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(s[0].doubt, -69);
    EXPECT_EQ(s[1].doubt, -69);
    EXPECT_EQ(s[2].doubt, 10);  // a lone digit
    EXPECT_EQ(s[3].doubt, 0);   // not a digit
    // A third digit over the pair lowers only what is still above -64.
    std::vector<SymbolRecord> t{Match(34, 100, 93, 0, 4), Match(36, 100, 93, 0, 8), Match(38, 100, 93, 0, 6)};
    count = 3;
    BigSymbols_MarkStackedDigits(t.data(), 0, &count);
    EXPECT_EQ(t[0].doubt, -69);
    EXPECT_EQ(t[1].doubt, -69);
    EXPECT_EQ(t[2].doubt, -69);
}

TEST_F(BigSymbolCleanupTest, ASixtyFourthRestOverlappingAHundredTwentyEighthIsItsLowerHooks) {
    // Boxes are 30 wide. Only the sixty-fourth (65) lying on a 128th (64) of its own stave goes; rests
    // side by side, other kinds and the records before the first new one stay.
    std::vector<SymbolRecord> s{Match(65, 100, 99), Match(64, 106, 92), Match(65, 200, 99),
                                Match(64, 240, 92), Match(66, 300, 99), Match(64, 310, 92),
                                Match(65, 400, 99), Match(64, 405, 92)};
    s[6].staveInGroup = 1;  // another stave's 128th
    int32_t count = int32_t(s.size());
    BigSymbols_DropHooksOfLongerRests(s.data(), 0, &count);
    std::vector<std::pair<int, int>> left;
    for (int32_t i = 0; i < count; ++i) {
        left.emplace_back(s[i].kind, s[i].left);
    }
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{
                        {64, 106}, {65, 200}, {64, 240}, {66, 300}, {64, 310}, {65, 400}, {64, 405}}));
    // Symbols before the first new one are not looked at.
    std::vector<SymbolRecord> t{Match(65, 100, 99), Match(64, 106, 92)};
    count = 2;
    BigSymbols_DropHooksOfLongerRests(t.data(), 1, &count);
    EXPECT_EQ(count, 2);
}

TEST_F(BigSymbolCleanupTest, UprightInkIsNoHookedRest) {
    // Two drawings over the same rows: a rest's stem leaning right by half a space going up, hooks on its
    // left, and a wavy line turning about an upright (an arpeggio's). Matched as a 128th or a 64th rest, the
    // wavy line goes and the rest stays; matched as a 32nd rest, the wavy line stays too.
    SymbolTestPage page(900, 300);
    page.AddStave(5, kStaveOrdinary, 100, false);
    const int32_t top = Stave_YOfQuarterStep(page.staves.data(), 1, 0, 300, 3);
    const int32_t bottom = Stave_YOfQuarterStep(page.staves.data(), 1, 0, 300, 13);
    ASSERT_GT(bottom - top, 40);
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t x = 300 + 10 * (bottom - y) / (bottom - top);
        page.Fill(x, y, x + 2, y);
        if ((y - top) % 16 < 4) {
            page.Fill(x - 7, y, x - 1, y);
        }
        const int32_t turn = (y - top) % 12;
        const int32_t w = 500 + (turn < 6 ? turn : 12 - turn);
        page.Fill(w, y, w + 5, y);
    }
    EXPECT_GT(BigSymbols_InkLean(page.Page(), 290, 320, top, bottom), 16 * 20 / 4);  // over a quarter space
    EXPECT_LT(std::abs(BigSymbols_InkLean(page.Page(), 490, 520, top, bottom)), 16 * 2);
    EXPECT_EQ(BigSymbols_InkLean(page.Page(), 700, 730, top, bottom), 0);  // no ink
    std::vector<SymbolRecord> s{Match(64, 290, 92, 0, 3), Match(64, 490, 92, 0, 3), Match(65, 490, 92, 0, 3),
                                Match(66, 490, 92, 0, 3), Match(65, 290, 92, 0, 3)};
    for (SymbolRecord& r : s) {
        r.bottomCode = 13;
    }
    int32_t count = int32_t(s.size());
    BigSymbols_DropUprightHookedRests(page.Page(), page.staves.data(), 1, 0, s.data(), 0, &count);
    std::vector<std::pair<int, int>> kept;
    for (int32_t i = 0; i < count; ++i) {
        kept.emplace_back(s[i].kind, s[i].left);
    }
    EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{64, 290}, {66, 490}, {65, 290}}));
    // Symbols before the first new one are not looked at.
    std::vector<SymbolRecord> t{Match(64, 490, 92, 0, 3)};
    t[0].bottomCode = 13;
    count = 1;
    BigSymbols_DropUprightHookedRests(page.Page(), page.staves.data(), 1, 0, t.data(), 1, &count);
    EXPECT_EQ(count, 1);
}

TEST_F(BigSymbolCleanupTest, BarsAndBlocksOnTheMiddleLineAreMultiBarRests) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        int kind, bars;  // kind 0: none
    };
    const Case cases[] = {
        {"a bar 2.5 gaps long", 300, 135, 349, 145, 74, 1000},
        {"a bar 1.5 gaps long", 300, 135, 329, 145, 0, 0},
        {"a block 1.8 gaps high and 0.8 wide", 300, 122, 315, 158, 73, 4},
        {"a block too wide", 300, 122, 345, 158, 0, 0},
        {"a block too low", 300, 130, 315, 150, 0, 0},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(900, 300);
        page.AddStave(5, kStaveOrdinary, 100, false);
        page.Fill(c.x0, c.y0, c.x1, c.y1);
        std::vector<SymbolRecord> s(4);
        int32_t count = 0;
        FindMultiBarRests(page.Page(), page.staves.data(), 1, 0, s.data(), &count, 0);
        if (c.kind == 0) {
            EXPECT_EQ(count, 0) << c.what;
            continue;
        }
        ASSERT_EQ(count, 1) << c.what;
        EXPECT_EQ(s[0].kind, c.kind) << c.what;
        EXPECT_EQ(s[0].value, c.bars) << c.what;
        EXPECT_EQ(s[0].doubt, -10);
        EXPECT_EQ(s[0].confidence, 100);
        EXPECT_NEAR(s[0].left, c.x0, 2);
    }
}

}  // namespace
