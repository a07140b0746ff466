/*
 * Checks the bad-word search on text lines made in code, where each span of cells reads as
 * whatever the test put there. A test lays out a TextLine, makes a first reading with Word, and
 * then inspects the lattice built from it, compares readings directly, or runs the whole search
 * over a Paths table and looks at the word written back. Cells, classifier, lattice and spelling
 * tables are shared state, so the TextLine must outlive the calls that use it, and the fixture
 * installs and clears the rest around each test.
 */
#include "engine/text/bad_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/engine_test_support.h"
#include "engine/text/tests/candidate_fixture.h"
#include "engine/text/tests/spelling_fixture.h"
#include "engine/text/word_cost.h"

namespace {

using candidate_fixture::TextLine;

int32_t Zero(int32_t) {
    return 0;
}
int32_t Twice(int32_t a) {
    return 2 * a;
}
// Adds where Twice multiplies, so the sums in the lattice test show how often it ran: three cells
// cost 107 + 4 + 4 = 115, with the cut cost of 100 converted once and two gaps doubled.
int32_t Plus7(int32_t a) {
    return a + 7;
}

// The table points into paths, and paths into the inner vectors of cuts, so the pointers are taken
// once those have their final size. A copy would still point into the original.
struct Paths {
    explicit Paths(int capacity)
        : cuts(static_cast<size_t>(capacity), std::vector<int16_t>(kBadwordsMaxCuts + 1)) {
        for (auto& c : cuts)
            paths.push_back({0, c.data(), 0});
        table = {kBadwordsMaxCuts, capacity, 0, paths.data()};
    }
    std::vector<std::vector<int16_t>> cuts;
    std::vector<SegPath> paths;
    PathTable table;
};

// The word as the first reading cut it: one character a cell.
WordResult Word(const std::string& text) {
    // The zero fill supplies the NUL that text.copy does not write.
    WordResult w{};
    w.nchars = static_cast<int32_t>(text.size());
    for (int i = 0; i <= w.nchars; ++i)
        w.cuts[i] = static_cast<int16_t>(i);
    text.copy(w.text, text.size());
    w.confcost = 5000;
    return w;
}

class BadWordsTest : public ::testing::Test {
protected:
    void SetUp() override { spelling_fixture::Install(); }
    void TearDown() override {
        Badwords_Reset();
        Spell_SetData(SpellingData{});
    }
};

TEST_F(BadWordsTest, TheLatticeJoinsCellsAndPricesSpansThatReadAsNothing) {
    TextLine line({10, 6, 10});
    line.Put(0, 1, {{'r', 100}});
    std::vector<int16_t> cuts = {0, 1, 2, 3};
    const SegPath path{3, cuts.data(), 0};
    TextLine::ClassifyAll(path);  // the spans 1-2 and 2-3 are cached without candidates
    Badwords_BuildLattice(Word("rne"), Twice, Plus7, Twice);
    int cells = 0;
    const LatticeEntry* lattice = Badwords_Lattice(&cells);
    ASSERT_EQ(cells, 3);
    struct Case {
        int start, length;
        int32_t left, right, endCell, join, width, extra;
    };
    // Cut costs are 100 a cell and gaps 2: a join adds 2 x 2, the width cost is twice the width.
    const Case kCases[] = {
        {0, 1, 0, 10, 1, 107, 20, 0}, {1, 1, 12, 18, 2, 107, 12, 60000}, {2, 1, 20, 30, 3, 107, 20, 60000},
        {0, 2, 0, 18, 2, 111, 36, 0}, {1, 2, 12, 30, 3, 111, 36, 0},     {0, 3, 0, 30, 3, 115, 60, 0},
    };
    for (const Case& c : kCases) {
        // Cell 1 with length 2 is entry 1 + 3 x 1 = 4. The 60000 falls on the two spans classified
        // without candidates; the longer spans, not yet classified, have no extra cost.
        const LatticeEntry& e = lattice[c.start + cells * (c.length - 1)];
        EXPECT_EQ(e.firstCell, c.start) << c.start << "+" << c.length;
        EXPECT_EQ(e.endCell, c.endCell) << c.start << "+" << c.length;
        EXPECT_EQ(e.left, c.left) << c.start << "+" << c.length;
        EXPECT_EQ(e.right, c.right) << c.start << "+" << c.length;
        EXPECT_EQ(e.joinCost, c.join) << c.start << "+" << c.length;
        EXPECT_EQ(e.widthCost, c.width) << c.start << "+" << c.length;
        EXPECT_EQ(e.extraCost, c.extra) << c.start << "+" << c.length;
    }
}

TEST_F(BadWordsTest, ClassCostsStayWithinTheirCapOnWideSpans) {
    TextLine line({10, 3000, 10});
    line.Put(0, 1, {{'a', 100}});
    std::vector<int16_t> cuts = {0, 1};
    const SegPath first{1, cuts.data(), 0};
    TextLine::ClassifyAll(first);
    Badwords_BuildLattice(Word("abc"), Twice, Zero, Zero);
    // The first cell read 'a' at 9 x 100; the others are unclassified and priced by width alone.
    // 6 x 900,000 x 3,000 is beyond 32 bits: the extra cost is capped, never wrapped.
    Badwords_SetClassCosts(784, 6 * 900000);
    int cells = 0;
    const LatticeEntry* lattice = Badwords_Lattice(&cells);
    // Each division truncates, so the order matters: 784 x 900 / 1024 is 689, q is 6890 / 12 =
    // 574, and the extra cost is 574 x 1200 / 1024 = 672.
    const int64_t q = 10 * (784 * 900 / 1024) / 12;
    EXPECT_EQ(lattice[0].widthCost, 0);
    EXPECT_EQ(lattice[0].extraCost, q * 1200 / 1024);
    EXPECT_EQ(lattice[1].widthCost, 2 * 3000);
    EXPECT_EQ(lattice[1].extraCost, 60000);
    EXPECT_EQ(lattice[2].extraCost,
              60000);  // 6 x 10 = 54,000,000 / 12 x 1200 / 1024 is 5,273,437 before the cap
    // A second call replaces the costs and does not add to them: 10 / 12 is 0 in integers, so the
    // capped 60000 must drop to 0.
    Badwords_SetClassCosts(256, 1);
    EXPECT_EQ(lattice[2].extraCost, 10 / 12 * 1200 / 1024);
}

// Two narrow cells read as "rn" are better read together as "m".
TEST_F(BadWordsTest, FindsTheBetterCutAndStopsWhenItIsGoodEnough) {
    TextLine line({5, 5, 10});
    line.Put(0, 1, {{'r', 300}});
    line.Put(1, 2, {{'n', 300}});
    line.Put(2, 3, {{'e', 0}});
    line.Put(0, 2, {{'m', 0}});
    Paths paths(80);
    WordResult w = Word("rne");
    Badwords_Search(&paths.table, &w, Zero, Zero, Zero, 900, kSpellLetters);
    EXPECT_STREQ(w.text, "me");
    EXPECT_EQ(w.nchars, 2);
    // The first character now takes cells 0 and 1, so the cuts skip position 1.
    EXPECT_EQ((std::vector<int16_t>(w.cuts, w.cuts + 3)), (std::vector<int16_t>{0, 2, 3}));
    EXPECT_LT(Badwords_PathsTried(), 10) << "a good reading needs no second try";
    EXPECT_GT(Badwords_SegmentsClassified(), 0);
}

TEST_F(BadWordsTest, KeepsTryingWhileEveryReadingIsPoor) {
    TextLine line({5, 5, 10});
    line.Put(0, 1, {{'r', 2000}});
    line.Put(1, 2, {{'n', 2000}});
    line.Put(2, 3, {{'e', 2000}});
    line.Put(0, 2, {{'m', 2000}});
    Paths paths(80);
    WordResult w = Word("rne");
    Badwords_Search(&paths.table, &w, Zero, Zero, Zero, 900, kSpellLetters);
    EXPECT_GT(Badwords_PathsTried(), 4) << "more than the first try's four paths";
    // The text is left open, since equally poor candidates do not settle it.
    EXPECT_EQ(w.cuts[0], 0);
    EXPECT_EQ(w.cuts[w.nchars], 3) << "whatever it reads covers the word's cells";
}

TEST_F(BadWordsTest, UnsafeLetterGroupsAndTheComparisonOfReadings) {
    EXPECT_FALSE(Badwords_IsSafe(Word("corner")));
    EXPECT_TRUE(Badwords_IsSafe(Word("comer")));
    EXPECT_TRUE(Badwords_IsSafe(WordResult{}));

    TextLine line({10, 10});
    WordResult a = Word("ab"), b = Word("ab");
    a.charcost = b.charcost = 1200;
    a.spellcost = 1000;
    b.spellcost = 1001;
    EXPECT_TRUE(Badwords_IsBetter(a, b));
    EXPECT_FALSE(Badwords_IsBetter(b, a));
    EXPECT_FALSE(Badwords_IsBetter(a, a));
    // Width 22 at unit 12: q = 22 x 1200 / 24 = 1100, which weighs 1100 x 1200 / 1024 = 1289.
    b.spellcost = 1000;
    b.charcost = 0;
    // b gains 1289 from its lower character cost, so this makes a tie, and a tie is not better;
    // one point less wins.
    a.pathcost = -1289;
    EXPECT_FALSE(Badwords_IsBetter(a, b));
    a.pathcost = -1290;
    EXPECT_TRUE(Badwords_IsBetter(a, b));
}

TEST_F(BadWordsTest, ASmallPathTableStops) {
    // One path fewer than the 80 with which the other searches run, so this pins the least
    // capacity.
    Paths paths(79);
    WordResult w = Word("ab");
    EXPECT_ENGINE_STOP(Badwords_Search(&paths.table, &w, Zero, Zero, Zero, 900, 0), kEngineTagBadArgument);
}

}  // namespace
