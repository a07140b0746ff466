/*
 * Checks the cost of a word's reading from its parts up to the total: chord names, the split into
 * punctuation and core, the core's letter shape, the cost of its letters, and last what
 * Spell_WordCost makes of them in each mode. Expected costs are largely built from the fixture's
 * constants, so they follow when those change. Spelling data and user dictionary are global, and
 * the fixture clears both after each test.
 */
#include "engine/text/word_cost.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_fatal.h"
#include "engine/tests/engine_test_support.h"
#include "engine/text/spelling_data.h"
#include "engine/text/tests/spelling_fixture.h"
#include "engine/text/user_dictionary.h"

namespace {

using namespace spelling_fixture;

class WordCostTest : public ::testing::Test {
protected:
    void SetUp() override { Install(); }
    void TearDown() override {
        Userdict_Free();
        Spell_SetData(SpellingData{});
    }
};

TEST_F(WordCostTest, ChordNames) {
    struct Case {
        const char* text;
        bool chord;
    };
    // Length counts too: the seven characters of Dm7(b5) pass, while the three names of eight
    // characters do not. A slash needs a root after it, so Am7/ fails.
    const Case kCases[] = {
        {"Am7", true},       {"Am7/G", true},
        {"F#m", true},       {"H7", false},
        {"Cb", false},       {"C", true},
        {"Bb", true},        {"Bbm7b5", true},
        {"Dm7(b5)", true},   {"E#", false},
        {"C/E", true},       {"C/H", false},
        {"A\x87m", true},    {"B\x88", true},
        {"Cmaj7sus", false}, {"Ebmaj7/B", false} /* eight characters */,
        {"G6(add9)", false}, {"", false},
        {"Am7/", false},     {"Gsus4", true},
        {"F#m7-5", true},    {"C(no3)", true},
        {"c", false},        {"Ab(#5)", true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Spell_IsChordName(c.text), c.chord) << c.text;
}

TEST_F(WordCostTest, SplitsPunctuationFromTheCoreAndReadsItsShape) {
    SpellSplit split;
    Spell_Split("(Hello),", &split);
    EXPECT_STREQ(split.before, "(");
    EXPECT_STREQ(split.after, "),");
    EXPECT_STREQ(split.core, "Hello");
    EXPECT_EQ(Spell_WordClass(split.core, split.coreLength), kWordCapitalised);
    // The leading part holds at most three characters, so the fourth bracket stays in the core.
    Spell_Split("((((x", &split);
    EXPECT_STREQ(split.before, "(((");
    EXPECT_STREQ(split.core, "(x");
    Spell_Split("(((", &split);
    EXPECT_EQ(split.coreLength, 0);

    struct Case {
        const char* core;
        SpellWordClass wordClass;
    };
    // A single capital counts as all capitals, not as capitalised. An apostrophe may stand inside
    // a lower-case word but not at its start.
    const Case kCases[] = {
        {"McDonald", kWordOther},    {"NATO", kWordCapitals}, {"nato", kWordLowerCase}, {"1999", kWordNumber},
        {"Hello", kWordCapitalised}, {"A", kWordCapitals},    {"a", kWordLowerCase},    {"x1", kWordOther},
        {"it's", kWordLowerCase},    {"'tis", kWordOther},    {"", kWordOther},         {"19a9", kWordOther},
        {"NATOs", kWordOther},       {"nAto", kWordOther},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Spell_WordClass(c.core, static_cast<int>(std::string(c.core).size())), c.wordClass)
            << c.core;
}

TEST_F(WordCostTest, LetterCostsOfShortAndLongCores) {
    struct Case {
        const char* core;
        int32_t cost;
    };
    // From three letters on the cost is length x sum of the triples / (3 x number of triples),
    // plus a part that depends on the length. Hello has the triples Hel, ell and llo, hence 5 x 3
    // x kTriple / 9 + 23. The products come before the integer division; another order could round
    // differently.
    const Case kCases[] = {
        {"", 0},
        {"a", kSingle + 19},
        {"-", kWierdTgram + 19},
        {"ab", kPair + 14},
        {"aB", kWierdTgram + 14},
        {"Ab", kPair + 14},
        {"abc", 3 * kTriple / 3 + 14},
        {"Hello", 5 * 3 * kTriple / 9 + 23},
        {"abCd", 4 * (2 * kWierdTgram) / 6 + 19},  // a lower-case letter before a capital
        {"ABc", 3 * kWierdTgram / 3 + 14},         // two capitals before a lower-case letter
        {"ab1", 3 * kWierdTgram / 3 + 14},         // no letter
        {"abcdefghijkl", 12 * 10 * kTriple / 30 + 7 * 12 - 17},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Spell_LetterCost(c.core, static_cast<int>(std::string(c.core).size())), c.cost) << c.core;
}

TEST_F(WordCostTest, CostsInEachMode) {
    int added = 0;
    // Entered in lower case, so tempo, Tempo and TEMPO below all cost kInUserDict in the
    // dictionary mode.
    ASSERT_EQ(Userdict_AddWord("tempo", &added), nullptr);
    const int32_t hello = 5 * 3 * kTriple / 9 + 23;
    // Four letters have two triples; the three bytes of \x9Eve are charged as four letters.
    const int32_t five = 4 * 2 * kTriple / 6 + 19;
    struct Case {
        const char* text;
        int mode;
        int32_t cost;  // before the final factor
    };
    // Forty characters are charged as 30, so the length charge has a ceiling. The string must
    // outlive the table, which keeps just its pointer.
    const std::string forty(40, 'x');
    // The text (((, whose core is empty, is still charged for its three characters. Modes 3 and 7
    // charge by length alone.
    const Case kCases[] = {
        // The after part "),": not in the list, both characters allowed after a word.
        {"(Hello),", kSpellLetters, kKnownPunc + 2 * kUnknownPunc + hello},
        {"(Hello)", kSpellLetters, 2 * kKnownPunc + hello},
        {"Hello-", kSpellLetters, hello},  // a trailing hyphen is no punctuation in the letter mode
        {"#Hello", kSpellLetters, kBadPunc + hello},
        {"\x9Eve", kSpellLetters, five},  // the ligature counts as its two letters
        {"tempo", kSpellDictionary, kInUserDict},
        {"Tempo", kSpellDictionary, kInUserDict},
        {"TEMPO", kSpellDictionary, kInUserDict},
        {"(tempo),", kSpellDictionary, kInUserDict + kKnownPunc + 2 * kUnknownPunc},
        {"tempi", kSpellDictionary, kNoDict + 5 * kNoDictPerLen},
        {"Am7/G", kSpellDictionary, kInUserDict},
        {"McDonald", kSpellDictionary, kWierd + 8 * kWierdPerLen},
        {"(a)", kSpellDictionary, kNoDict + kNoDictPerLen + 2 * kKnownPunc},
        {"(((", kSpellDictionary, kWierd + 3 * kWierdPerLen},
        {",", kSpellDictionary, 25},
        {"", kSpellChords, kWierd},
        {"F#m", kSpellChords, kInUserDict},
        {"a", kSpellChords, 9},
        {"Hello", kSpellChords, kWierd + 5 * kWierdPerLen},
        {forty.c_str(), 3, kNoDict + 30 * kNoDictPerLen},
        {"abc", 7, kNoDict + 3 * kNoDictPerLen},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Spell_WordCost(c.text, c.mode), c.cost * kSpellCostScale) << c.text << " mode " << c.mode;
}

}  // namespace
