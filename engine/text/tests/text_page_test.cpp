// Text-line finding over a real page in the engine's own order: the lists, their accessors and what a
// later stage's clearing of a word leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_driver.h"
#include "engine/objects/connected_components.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/tests/engine_test_support.h"
#include "engine/text/text_line_finding.h"
#include "engine/text/word_cost.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

class TextPageTest : public ::testing::Test {
protected:
    void TearDown() override { EngineFreeAll(true); }
    // Loads the page, finds its staves and runs the stages up to text finding.
    void Read(const std::string& name) {
        const OneBitPage page =
            ReadOneBitTiff(std::string(TESSARELLE_SOURCE_DIR) + "/engine/text/tests/pages/" + name);
        ASSERT_GT(page.width, 0);
        ASSERT_EQ(EngineInit(), 0);
        ASSERT_EQ(EngineLoadPageImage(page.rows.data(), page.width, page.height, 0), nullptr);
        ASSERT_EQ(EngineFindStaves(nullptr, nullptr), kPrepassFound);
        width_ = page.width;
        height_ = page.height;
        Scale_MeasureSlope();
        EngineStages.Onebpp_ComponentPass();
        ASSERT_GT(Concomp_Count(), 0);
        Findtext_Run(true, true);
    }
    int width_ = 0, height_ = 0;
};

TEST_F(TextPageTest, HeaderCreditsAreFreeTextAndTheFooterIsNoLyricLine) {
    Read("51a.tif");
    // The copyright line lies under the page's only stave: with no lyric line above it, it is no lyric
    // line; it is read as free text with the other credits.
    EXPECT_EQ(Findtext_LyricCount(), 0);
    ASSERT_GE(Findtext_TextCount(), 5);
    int copyright = -1;
    for (int line = 0; line < Findtext_TextCount(); ++line) {
        EXPECT_LE(Findtext_TextKind(line), kTextLineChord);
        EXPECT_EQ(Findtext_TextReserved(line), 0);
        EXPECT_EQ(Findtext_TextSize(line) % 1741, 0);
        EXPECT_GT(Findtext_TextSize(line), 0);
        const TextPoint start = Findtext_TextStart(line), end = Findtext_TextEnd(line);
        EXPECT_LE(start.x, end.x);
        for (int w = 0; w < Findtext_TextWordCount(line); ++w) {
            const int32_t ref = Findtext_WordRef(line, w);
            const EngineBox b = Findtext_TextWordBox(ref);
            EXPECT_TRUE(b.left >= 0 && b.left < b.right && b.right <= width_ && b.top >= 0 &&
                        b.top < b.bottom && b.bottom <= height_)
                << Findtext_TextWordText(ref);
            EXPECT_EQ(Findtext_TextWordMidX(ref), (b.left + b.right) / 2);
            if (std::strcmp(Findtext_TextWordText(ref), "copyright") == 0) {
                copyright = ref;
            }
        }
    }
    ASSERT_GE(copyright, 0) << "the footer's words are read";
    // A later stage claims the word: its text goes, its box and cost stay.
    const EngineBox box = Findtext_TextWordBox(copyright);
    const int32_t cost = Findtext_TextWordCost(copyright);
    const EngineTextWord* words = Findtext_TextWordClear(copyright);
    EXPECT_STREQ(Findtext_TextWordText(copyright), "");
    EXPECT_EQ(words[copyright % 1000].text[0], 0);
    EXPECT_EQ(Findtext_TextWordBox(copyright).left, box.left);
    EXPECT_EQ(Findtext_TextWordCost(copyright), cost);
    EXPECT_ENGINE_STOP(Findtext_TextWordText(Findtext_WordRef(Findtext_TextCount(), 0)), kEngineTagBadIndex);
    Findtext_Reset();
    EXPECT_EQ(Findtext_TextCount(), 0);
}

TEST_F(TextPageTest, SingleChordNamesAreChordSymbols) {
    // 71a: chord names over a stave. Read apart, each one a chord name by the spelling data is a text line
    // of its own of kind 1, with its one word.
    Read("71a.tif");
    int chords = 0;
    for (int line = 0; line < Findtext_TextCount(); ++line) {
        const char* text = Findtext_TextWordText(Findtext_WordRef(line, 0));
        if (Findtext_TextKind(line) == kTextLineChord) {
            chords += 1;
            EXPECT_EQ(Findtext_TextWordCount(line), 1);
            EXPECT_TRUE(Spell_IsChordName(text)) << text;
        } else {
            EXPECT_FALSE(Findtext_TextWordCount(line) == 1 && Spell_IsChordName(text)) << text;
        }
    }
    std::printf("71a: %d text lines, %d chord symbols\n", Findtext_TextCount(), chords);
    EXPECT_GE(chords, 3);
}

TEST_F(TextPageTest, SwitchedOffFindsNothing) {
    Read("61a.tif");
    EXPECT_GT(Findtext_TextCount() + Findtext_LyricCount(), 0);
    Findtext_Run(false, false);
    EXPECT_EQ(Findtext_TextCount(), 0);
    EXPECT_EQ(Findtext_LyricCount(), 0);
}

}  // namespace
