// Text-line finding: the character size test, the word conversions, the evidence of a block, the
// accessors and whole pages that slope either way.
#include "engine/text/text_line_finding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/tests/engine_test_support.h"
#include "engine/text/spelling_data.h"

namespace {

// Each test starts with the same staff space, on which the size limits depend, and ends with the
// text lists and the engine's memory released.
class FindtextTest : public ::testing::Test {
protected:
    // The space is held in 1024ths of a pixel: 20480 / 1024 = 20.
    void SetUp() override { Scale_SetSpace(20480); }  // S = 20 pixels
    void TearDown() override {
        Findtext_Reset();
        EngineFreeAll(true);
    }
};

TEST_F(FindtextTest, CharacterSizes) {
    // 15 % of S = 3, 50 % = 10, 400 % = 80, 600 % = 120.
    struct Case {
        int w, h;
        bool character;
    };
    // The lower limit is included (3 x 3 passes) and the upper ones are not (119 x 79 passes, a
    // width of 120 or a height of 80 fails). At a height of 10 the width may reach 40, four times
    // the height, but not 41.
    const Case cases[] = {
        {10, 14, true},   {3, 3, true},    {2, 14, false}, {14, 2, false},  {119, 79, true},
        {120, 40, false}, {40, 80, false}, {40, 10, true}, {41, 10, false}, {1, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Findtext_IsCharSize(c.w, c.h), c.character) << c.w << " x " << c.h;
    }
}

TEST_F(FindtextTest, ReadWordsAreConvertedAndCut) {
    struct Case {
        std::string read, stored;
    };
    // Some literals are split because a hex escape takes in all the hex digits after it: "\x887"
    // would be one escape, not 0x88 and a 7. The last two cases meet the limit of 31 characters:
    // after 30 letters the two-letter ligature has room for its f only.
    const Case cases[] = {
        {"F\x87m", "F#m"},
        {"B\x88"
         "7",
         "Bb7"},
        {"a\x8F"
         "b",
         "ab"},
        {"\x90x\x91", "'x'"},
        {"\x94x\x95", "\"x\""},
        {"\x9E"
         "e\x9F",
         "fiefl"},
        {"\xE9t\xE9", "\xE9t\xE9"},
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(30, 'a') + "\x9E", std::string(30, 'a') + "f"},
    };
    for (const Case& c : cases) {
        char out[kTextWordChars];
        Findtext_ConvertText(c.read.c_str(), out);
        EXPECT_EQ(std::string(out), c.stored) << c.read;
    }
}

TEST_F(FindtextTest, WordCostsWeighByLettersAndDigits) {
    // Letters are "mustbeword", digits "mustbenumber", nothing else is either.
    SpellingData data;
    Spell_SetCaseMaps(&data);
    for (int c = 'a'; c <= 'z'; ++c) {
        data.classes[c] |= kSpellMustBeWord;
    }
    for (int c = '0'; c <= '9'; ++c) {
        data.classes[c] |= kSpellMustBeNumber;
    }
    // Taken by value, so it still holds the old data after Spell_SetData and can be put back at
    // the end. The checks between use EXPECT, which lets a failing case go on to that restore.
    const SpellingData before = Spell_Data();
    Spell_SetData(data);
    struct Case {
        const char* text;
        int32_t cost;
    };
    // Without a letter or digit the cost doubles. Otherwise it is multiplied by the count to the
    // power -0.3, and other characters are not counted: "a-" counts 1 and stays at 1500, "abc"
    // counts 3 and falls to 1078, "a1b2" counts 4 and falls to 989.
    const Case cases[] = {
        {"--", 3000},
        {"", 3000},
        {"a-", 1500},
        {"abc", static_cast<int32_t>(1500 * std::pow(3.0, -0.3))},
        {"a1b2", static_cast<int32_t>(1500 * std::pow(4.0, -0.3))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Findtext_WeightedCost(1500, c.text), c.cost) << c.text;
    }
    Spell_SetData(before);
}

TEST_F(FindtextTest, EvidenceOfABlock) {
    // 125 % of S = 25: x-heights of 20 to 37 pixels count fully, then less, from 50 (r = 2) nothing.
    struct Case {
        int n, m, xheight, length;
        uint32_t added;
    };
    // With n = 10 and m = 8, b = 16 - 10 + 2 = 8, and 4005 / 10 gives 400 in whole numbers. A b of
    // zero or less adds nothing. r is the ratio of the x-height to 25, turned over when it is
    // below 1, so letters too small lose their weight as letters too large do.
    const Case cases[] = {
        {10, 8, 25, 5, (5 + 8 * 5 * 100) / 10},
        {10, 0, 25, 5, 0},
        {10, 3, 25, 5, 0},                      // b = 2 x 3 - 10 + 2 = -2
        {10, 4, 25, 5, 0},                      // b = 0
        {10, 8, 45, 5, (5 + 8 * 5 * 10) / 10},  // r = 1.8: d = 10
        {10, 8, 50, 5, 0},
        {10, 8, 10, 5, 0},  // r = 1 / 0.4 = 2.5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Findtext_Evidence(c.n, c.m, c.xheight, c.length), c.added)
            << c.n << " " << c.m << " " << c.xheight;
    }
}

TEST_F(FindtextTest, ReferencesOutsideTheListsStop) {
    Findtext_Reset();
    EXPECT_EQ(Findtext_LyricCount(), 0);
    EXPECT_EQ(Findtext_TextCount(), 0);
    EXPECT_ENGINE_STOP(Findtext_LyricWordCount(0), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Findtext_TextKind(0), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Findtext_TextWordText(Findtext_WordRef(0, 0)), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Findtext_LyricWordBox(-1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Findtext_TextWordClear(5003), kEngineTagBadIndex);
    int line = 0, word = 0;
    Findtext_SplitRef(Findtext_WordRef(7, 42), &line, &word);
    EXPECT_EQ(line, 7);
    EXPECT_EQ(word, 42);
    EXPECT_EQ(Findtext_RefLine(7042), 7);
}

TEST_F(FindtextTest, PagesSlopingEitherWayKeepTheirRowsInside) {
    // Letter-sized blocks in rows from the top to the bottom right corner, where the straightening shift
    // of a page sloping down to the right is largest.
    TestPicture p(600, 400);
    for (int row = 0; row < 6; ++row) {
        for (int x = 10; x + 14 < p.width; x += 18) {
            // Each block is 12 wide and 14 high, within the character limits for S = 20, with 6
            // columns of white before the next.
            DrawBox(p, 20 + 64 * row, x, 34 + 64 * row, x + 12);
        }
    }
    for (int32_t slope : {-40, 0, 40}) {
        // The page is loaded again for each slope because the end of the loop frees the engine's
        // data.
        LoadPlainPage(p);
        Scale_SetSlope(slope);
        // The copy taken before labelling is put back after it, so Findtext_Run gets the picture
        // as it was loaded together with the components.
        Onebpp_SaveCopy();
        Concomp_Init();
        Concomp_Label(5000, 500, 500);
        Onebpp_RestoreCopy();
        // Without components the run would have nothing to place and would pass for no reason.
        ASSERT_GT(Concomp_Count(), 100);
        // Catching the stop names the slope that caused it and lets the clean-up and the remaining
        // slopes go on.
        try {
            Findtext_Run(true, true);
        } catch (const EngineFatalStop& stop) {
            ADD_FAILURE() << "slope " << slope << ": fatal stop " << stop.Tag() << " at " << stop.SourceFile()
                          << ":" << stop.Line();
        }
        Findtext_Reset();
        EngineFreeAll(true);
    }
}

}  // namespace
