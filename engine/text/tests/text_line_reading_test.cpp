// Reading a text line: the cost functions, the typical character cost and whole pictures.
#include "engine/text/text_line_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/maths/integer_maths.h"
#include "engine/music_references.h"
#include "engine/tests/engine_test_support.h"
#include "engine/text/tests/text_picture.h"

namespace {

// The tables are set up before each test, since TearDown releases the engine's memory after each
// one.
class ReadlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Imath_InitTables();
        Muslref_InitGaussian();
    }
    void TearDown() override { EngineFreeAll(true); }
};

TEST_F(ReadlineTest, CostFunctions) {
    // H = 20, J = 2560, K = 512, WJ = 1000, WC = 2048, U = 10: word-gap points 600 ... 22500.
    Readline_SetFactors(20, 2560, 512, 1000, 2048, 10);
    struct Case {
        const char* name;
        int32_t (*f)(int32_t);
        int32_t argument;
        int32_t expected;
    };
    // The first width, 614, lies 14 past the point at 600, and the cost climbs 500 over the next
    // 360, so 7000 / 360 = 19. Cuts are scaled in 1024ths: 100 x 512 / 1024 = 50. The fixed part
    // of a join is added only for a real gap: 10 gives 1280 + 256 = 1536, but 0 gives 0. Word gaps
    // are also compared in 1024ths: 22 becomes 22528, just beyond the last point.
    const Case cases[] = {
        {"width between table points", Readline_WidthCost, 12, 14 * 500 / 360},  // 12 x 1024 / 20 = 614
        {"width at 0", Readline_WidthCost, 0, 4000},
        {"width far beyond", Readline_WidthCost, 200, 40000},
        {"soft width a tenth", Readline_SoftWidthCost, 0, 400},
        {"cut", Readline_CutCost, 100, 50},
        {"negative cut", Readline_CutCost, -100, 0},
        {"join of no gap", Readline_JoinCost, 0, 0},
        {"join", Readline_JoinCost, 10, 10 * 2560 / 20 + 256},
        {"word gap below the first point", Readline_WordGapCost, 0, 30000},
        {"word gap above the last point", Readline_WordGapCost, 22, 50000},
        {"word gap at the third point", Readline_WordGapCost, 4000 / 1024 + 1, 0},
        {"word cut", Readline_WordCutCost, 10, 20},
        {"word join", Readline_WordJoinCost, 5, 5 * 1000 / 10 + 100},
        {"word join of an overlap", Readline_WordJoinCost, -5, -500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.f(c.argument), c.expected) << c.name;
    }
}

TEST_F(ReadlineTest, CharacterWidthSetsJoinAndCutFactors) {
    struct Case {
        int32_t q, join, cut;
    };
    // The join factor grows in proportion up to q = 450 and then stays at 2560, so 225 gives half.
    // The cut factor stays at 1024 up to 450, falls after that and no longer drops between 900 and
    // 2000.
    const Case cases[] = {{450, 2560, 1024}, {225, 1280, 1024}, {0, 0, 1024},
                          {675, 2560, 512},  {900, 2560, 256},  {2000, 2560, 256}};
    for (const Case& c : cases) {
        // Starting at -1, a value no case expects, shows up a factor that was not written.
        int32_t join = -1, cut = -1;
        Readline_WidthFactors(c.q, &join, &cut);
        EXPECT_EQ(join, c.join) << "q " << c.q;
        EXPECT_EQ(cut, c.cut) << "q " << c.q;
    }
}

TEST_F(ReadlineTest, TypicalCostNeverDividesByZero) {
    // The mean is taken over 100000 / distance, with 333 always included as a first term, so an
    // empty list gives 100000 / 333 = 300.
    EXPECT_EQ(Readline_TypicalCost(nullptr, 0), 100000 / 333);
    const int32_t none[] = {0, -40};
    EXPECT_EQ(Readline_TypicalCost(none, 2), 100000 / 333) << "distances at or below the bias do not count";
    const int32_t one[] = {100};
    // 100000 / 100 = 1000, averaged with 333 gives 666, and 100000 / 666 = 150.
    EXPECT_EQ(Readline_TypicalCost(one, 1), 100000 / ((333 + 1000) / 2));
    const int32_t tiny[] = {1, 1, 1};
    EXPECT_EQ(Readline_TypicalCost(tiny, 3), 100000 / ((333 + 300000) / 4));
    const int32_t huge[] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    // Each of the four huge distances adds 0 to the sum but still counts: 333 / 5 = 66, which
    // gives 1515.
    EXPECT_EQ(Readline_TypicalCost(huge, 4), 100000 / std::max(1, 333 / 5)) << "a / b below 1 counts as 1";
}

TEST_F(ReadlineTest, PicturesWithoutInkAndWithWords) {
    LinePicture empty(Boxes(64, 20, {}));
    const LineRead none = TextRead_Line(empty.block.data(), kReadLetters);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.words, nullptr);

    // Two words of three letters 14 x 14 (H = 28: letters half as wide as high) with gaps of 3, the
    // words 30 apart.
    LinePicture words(Boxes(160, 20,
                            {{2, 3, 16, 17},
                             {19, 3, 33, 17},
                             {36, 3, 50, 17},
                             {80, 3, 94, 17},
                             {97, 3, 111, 17},
                             {114, 3, 128, 17}}));
    const LineRead read = TextRead_Line(words.block.data(), kReadLetters);
    // ASSERT rather than EXPECT, because the lines below read words[0] and words[1].
    ASSERT_EQ(read.count, 2);
    EXPECT_EQ(
        std::vector<int>({read.words[0].left, read.words[0].right, read.words[1].left, read.words[1].right}),
        std::vector<int>({2, 50, 80, 128}));
    EXPECT_EQ(read.words[0].top, 3);
    EXPECT_EQ(read.words[0].bottom, 17);
    EXPECT_GT(read.xheight, 0);
    // The shapes are plain squares, so only the length of the text is checked and not which
    // letters were read.
    for (int k = 0; k < read.count; ++k) {
        EXPECT_LE(std::strlen(read.words[k].text), 31u);
    }
    // Reading again frees the last words and gives the same.
    const LineRead again = TextRead_Line(words.block.data(), kReadLetters);
    // Only the new result is looked at here, since the words that read points to are gone.
    EXPECT_EQ(again.count, 2);
}

}  // namespace
