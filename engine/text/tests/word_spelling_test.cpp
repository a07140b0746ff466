/*
 * Checks how one word's text is chosen from competing character readings. A test puts candidates
 * on the segments of a made-up text line, classifies them along a path of cuts and calls
 * Segspell_Word, which extends strings segment by segment, keeps a limited number at each step and
 * weighs character match against spelling cost. Candidates must be in place before ClassifyAll
 * runs, and ClassifyAll must run before a word is spelled. Spelling data and user dictionary are
 * global and cleared after each test.
 */
#include "engine/text/word_spelling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tests/engine_test_support.h"
#include "engine/text/tests/candidate_fixture.h"
#include "engine/text/tests/spelling_fixture.h"
#include "engine/text/user_dictionary.h"
#include "engine/text/word_cost.h"

namespace {

using candidate_fixture::TextLine;

class WordSpellingTest : public ::testing::Test {
protected:
    void SetUp() override { spelling_fixture::Install(); }
    void TearDown() override {
        Userdict_Free();
        Spell_SetData(SpellingData{});
    }
};

TEST_F(WordSpellingTest, PlausibleStringsKeepLettersAndDigitsApart) {
    struct Case {
        const char* text;
        bool plausible;
    };
    // One letter may follow leading digits, as in 12a, but not two. x1y and a1b fail because a
    // letter returns after the digit; A7s still passes, but A7sus does not. The mark ~ fails alone
    // and passes after a letter.
    const Case kCases[] = {
        {"x1", true},   {"x1y", false}, {"12a", true},    {"12ab", false}, {"~", false},  {"a~", true},
        {"Ab", true},   {"aB", false},  {"AB", true},     {"A1", true},    {"1x1", true}, {"", true},
        {"(ab)", true}, {"a1b", false}, {"A7sus", false}, {"A7s", true},   {"12", true},  {"x12", true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Segspell_IsPlausible(c.text), c.plausible) << c.text;
}

// Three characters of widths 10, 20 and 10: the string "cat" matches best, "cot" is in the dictionary.
TEST_F(WordSpellingTest, TheDictionaryChoosesBetweenCloseReadings) {
    TextLine line({10, 20, 10});
    line.Put(0, 1, {{'c', 100}, {'e', 300}});
    line.Put(1, 2, {{'a', 100}, {'o', 150}});
    line.Put(2, 3, {{'t', 100}});
    int added = 0;
    ASSERT_EQ(Userdict_AddWord("cot", &added), nullptr);
    std::vector<int16_t> cuts = {0, 1, 2, 3};
    const SegPath path{3, cuts.data(), 777};
    TextLine::ClassifyAll(path);

    WordResult w;
    Segspell_Word(&path, 0, 3, 100, &w, kSpellLetters);
    EXPECT_STREQ(w.text, "cat");
    Segspell_Word(&path, 0, 3, 100, &w, kSpellDictionary);
    EXPECT_STREQ(w.text, "cot");
    WordResult narrow;
    // After the second segment just "ca" survives, as a matches at 100 against 150 for o, so "cot"
    // is gone before the dictionary could favour it.
    Segspell_Word(&path, 0, 3, 1, &narrow, kSpellDictionary);
    EXPECT_STREQ(narrow.text, "cat") << "a beam of one string keeps only the best match of each step";
    EXPECT_EQ(w.spellcost, spelling_fixture::kInUserDict * kSpellCostScale);
    EXPECT_EQ(w.nchars, 3);
    EXPECT_EQ(w.pathcost, 777);
    EXPECT_EQ((std::vector<int16_t>(w.cuts, w.cuts + 4)), cuts);
    // The character costs weighted by width: (10 x 900 + 20 x 1350 + 10 x 900) / 40, for 3 characters.
    EXPECT_EQ(w.charcost, (10 * 900 + 20 * 1350 + 10 * 900) / 40 * 3);
    const double a = Cand_MapCost(900) * 2 + Cand_MapCost(1350);
    const double pc = std::exp(-a / 1024), pl = std::pow(0.9, 5);
    // The odds against the character match and against the spelling are multiplied and their
    // square root taken, so both weigh the same; -1024 x log turns the resulting probability into
    // a cost.
    const double expected = -1024 * std::log(1 / (1 + std::sqrt((1 - pc) * (1 - pl) / (pc * pl))));
    EXPECT_EQ(w.confcost, std::lround(expected));

    // Only the word's own segments are spelled.
    Segspell_Word(&path, 1, 3, 100, &w, kSpellLetters);
    EXPECT_STREQ(w.text, "at");
    // The cuts keep the numbering of the line and do not restart at 0.
    EXPECT_EQ((std::vector<int16_t>(w.cuts, w.cuts + 3)), (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(WordSpellingTest, ASegmentWithoutCandidatesMakesAnUnknownWord) {
    TextLine line({10, 10, 10});
    line.Put(0, 1, {{'a', 100}});
    line.Put(2, 3, {{'b', 100}});
    std::vector<int16_t> cuts = {0, 1, 2, 3};
    const SegPath path{3, cuts.data(), 0};
    TextLine::ClassifyAll(path);
    WordResult w;
    Segspell_Word(&path, 0, 3, 100, &w, kSpellLetters);
    // The ~ takes the place of the middle segment, whose missing match is charged as 9 x 3072 in
    // charcost below.
    EXPECT_STREQ(w.text, "a~b");
    EXPECT_EQ(w.spellcost, 5120 * 3 + 61440);
    EXPECT_EQ(w.confcost, 14336);
    EXPECT_EQ(w.charcost, (900 + 9 * 3072 + 900) / 3 * 3);
}

// "A7sus" is a chord name and would win in the chord mode; but "A7su", in which a letter follows a digit
// and a letter, is not the first string of its step and is dropped, so the chord cost never sees it.
TEST_F(WordSpellingTest, TheBeamDropsImplausibleStrings) {
    TextLine line({10, 10, 10, 10, 10});
    line.Put(0, 1, {{'A', 100}});
    line.Put(1, 2, {{'7', 100}});
    line.Put(2, 3, {{'5', 100}, {'s', 120}});
    line.Put(3, 4, {{'u', 100}});
    line.Put(4, 5, {{'s', 100}});
    std::vector<int16_t> cuts = {0, 1, 2, 3, 4, 5};
    const SegPath path{5, cuts.data(), 0};
    TextLine::ClassifyAll(path);
    WordResult w;
    // The beam of 100 has ample room, so "A7su" is lost to the plausibility test and not to the
    // limit.
    Segspell_Word(&path, 0, 5, 100, &w, kSpellChords);
    EXPECT_STREQ(w.text, "A75us");
}

TEST_F(WordSpellingTest, ALongWordIsLessLikelyAndAWeirdOneLessStill) {
    TextLine line({10, 10, 10, 10});
    // One candidate per segment fixes the text as "abCd". The two full-length runs then share
    // their character costs, and a difference in confcost comes from the spelling cost alone.
    for (int i = 0; i < 4; ++i)
        line.Put(i, i + 1, {{static_cast<char>("abCd"[i]), 100}});
    std::vector<int16_t> cuts = {0, 1, 2, 3, 4};
    const SegPath path{4, cuts.data(), 0};
    TextLine::ClassifyAll(path);
    WordResult letters, lengthOnly;
    Segspell_Word(&path, 0, 4, 100, &letters, kSpellLetters);
    Segspell_Word(&path, 0, 4, 100, &lengthOnly, 3);
    // "abCd" costs more than 3,000 a character in the letter mode, which lowers its likelihood.
    ASSERT_GT(letters.spellcost / letters.nchars, 3000);
    EXPECT_LT(lengthOnly.spellcost / lengthOnly.nchars, 3000);
    EXPECT_GT(letters.confcost, lengthOnly.confcost);
    WordResult shorter;
    Segspell_Word(&path, 0, 2, 100, &shorter, 3);
    EXPECT_LT(shorter.confcost, lengthOnly.confcost);
}

TEST_F(WordSpellingTest, BadArgumentsStop) {
    TextLine line({10});
    line.Put(0, 1, {{'a', 100}});
    std::vector<int16_t> cuts = {0, 1};
    const SegPath path{1, cuts.data(), 0};
    WordResult w;
    // The path has one segment, so an end of 2 lies past it and the range from 1 to 1 is empty.
    // The beam must be from 1 to 100.
    EXPECT_ENGINE_STOP(Segspell_Word(&path, 0, 2, 100, &w, 0), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Segspell_Word(&path, 1, 1, 100, &w, 0), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Segspell_Word(&path, 0, 1, 101, &w, 0), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Segspell_Word(&path, 0, 1, 0, &w, 0), kEngineTagBadArgument);
}

}  // namespace
