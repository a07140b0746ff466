/*
 * Drives the user dictionary through real files: a test writes dict.txt into the User folder of a
 * temporary data folder, loads it with Userdict_Init, then checks lookups, edits or the saved
 * bytes. The word list, data folder and spelling data are global, so the fixture sets up folder
 * and spelling data before each test and clears all three afterwards. Loading, adding and saving
 * return null on success and a code string on failure.
 */
#include "engine/text/user_dictionary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/tests/engine_test_support.h"
#include "engine/text/tests/spelling_fixture.h"
#include "engine/text/word_cost.h"

namespace fs = std::filesystem;

namespace {

class UserDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        spelling_fixture::Install();
        // The process id keeps simultaneous runs out of each other's folder; leftovers of an
        // earlier run with the same id are removed first.
        temp_ = fs::temp_directory_path() / ("user_dictionary_" + std::to_string(::getpid()));
        fs::remove_all(temp_);
        fs::create_directories(temp_ / "User");
        Data_SetFolder(temp_.c_str());
    }
    void TearDown() override {
        Userdict_Free();
        Data_SetFolder("");
        Spell_SetData(SpellingData{});
        fs::remove_all(temp_);
    }
    fs::path File() const { return temp_ / "User" / "dict.txt"; }
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before a test loads it. Binary mode keeps newlines as written.
    void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::string> Words() {
        std::vector<std::string> words;
        for (int32_t i = 0; i < Userdict_Count(); ++i) {
            char word[kUserDictWordChars + 1];
            Userdict_GetWord(word, sizeof word, i);
            words.push_back(word);
        }
        return words;
    }

    // The dictionary's order: letter case ignored through the to-lower map.
    static int CompareForTest(const std::string& a, const std::string& b) {
        for (size_t i = 0;; ++i) {
            // Past its end a string reads as 0, so a word sorts before a longer one that begins
            // with it. The cast keeps bytes above 127 from becoming negative.
            const int x = i < a.size() ? Spell_ToLower(static_cast<uint8_t>(a[i])) : 0;
            const int y = i < b.size() ? Spell_ToLower(static_cast<uint8_t>(b[i])) : 0;
            if (x != y || x == 0)
                return x - y;
        }
    }

    fs::path temp_;
};

TEST_F(UserDictionaryTest, LoadsTrimmedWordsOnceInAnyCase) {
    Write("Hello hello\n((tempo)) HELLO  " + std::string(40, 'z') + "\n\t1999, -- Allegro\n");
    ASSERT_EQ(Userdict_Init(), nullptr);
    // The 40 z's exceed the 31-character limit and load as two words of 31 and 9, the shorter one
    // first. Hello keeps its first spelling, and -- leaves no word once its punctuation is
    // trimmed.
    EXPECT_EQ(Words(), (std::vector<std::string>{"1999", "Allegro", "Hello", "tempo", std::string(9, 'z'),
                                                 std::string(31, 'z')}));
    EXPECT_EQ(Userdict_Find("ALLEGRO"), 1);
    EXPECT_EQ(Userdict_Find("allegr"), -1);
    EXPECT_TRUE(Userdict_Has("TEMPO"));
}

TEST_F(UserDictionaryTest, AnEmptyFileLoadsAndAMissingOneDoesNot) {
    Write("");
    EXPECT_EQ(Userdict_Init(), nullptr);
    EXPECT_EQ(Userdict_Count(), 0);
    EXPECT_EQ(Userdict_Find("a", true), -1);
    fs::remove(File());
    EXPECT_STREQ(Userdict_Init(), "Xudicinit");
    EXPECT_STREQ(Userdict_LoadFile((temp_ / "none.txt").c_str()), "Xudicfile");
}

TEST_F(UserDictionaryTest, ContainsFollowsTheWordClass) {
    Write("bach Handel");
    ASSERT_EQ(Userdict_Init(), nullptr);
    struct Case {
        const char* word;
        int wordClass;
        bool held;
    };
    // The class passed in decides, not the letters: Bach finds the entry bach as a capitalised
    // word but not as a lower-case one, where the spelling must match exactly. For the same reason
    // handel does not find Handel.
    const Case kCases[] = {
        {"Bach", kWordCapitalised, true},   {"Bach", kWordLowerCase, false},
        {"bach", kWordLowerCase, true},     {"BACH", kWordCapitals, true},
        {"bAch", kWordOther, false},        {"Handel", kWordOther, true},
        {"handel", kWordLowerCase, false},  {"Händel", kWordCapitalised, false},
        {"Bachs", kWordCapitalised, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Userdict_Contains(c.word, c.wordClass), c.held) << c.word << " " << c.wordClass;
    EXPECT_ENGINE_STOP(Userdict_Contains("bach", 5), kEngineTagBadArgument);
}

TEST_F(UserDictionaryTest, NearestWordSharesTheLongestBeginning) {
    Write("apple banana cherry damson elder");
    ASSERT_EQ(Userdict_Init(), nullptr);
    struct Case {
        const char* word;
        int32_t nearest;
    };
    // zebra shares no beginning with an entry and gets the last index, 4. Userdict_Find still
    // answers -1 for each word, since a near word is no match.
    const Case kCases[] = {{"bananas", 1}, {"BANAN", 1},    {"ch", 2},
                           {"zebra", 4},   {"aardvark", 0}, {"dams", 3}};
    for (const Case& c : kCases) {
        EXPECT_EQ(Userdict_FindNearest(c.word), c.nearest) << c.word;
        EXPECT_EQ(Userdict_Find(c.word), -1) << c.word;
    }
}

TEST_F(UserDictionaryTest, GrowsPastItsFirstBlocksAndStaysSorted) {
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 7000; ++i) {
        // 7919 and 7000 have no common factor, so the 7000 numbers all differ and come out of
        // order: 100000, 100919, 101838. With six digits each, text order equals number order,
        // which puts 106999 at index 6999.
        std::string word = "w" + std::to_string(100000 + (i * 7919) % 7000) + "abcdefgh";
        text += word + "\n";
    }
    Write(text);
    ASSERT_EQ(Userdict_Init(), nullptr);
    ASSERT_EQ(Userdict_Count(), 7000);
    const std::vector<std::string> words = Words();
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(Userdict_Find("W106999ABCDEFGH"), 6999);
    int added = 1;
    EXPECT_EQ(Userdict_Add("w100000abcdefgh", &added), nullptr);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(Userdict_Add("(zz)", &added), nullptr);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Userdict_Find("zz"), 7000);
}

TEST_F(UserDictionaryTest, RemoveAndCopyOut) {
    Write("alpha beta gamma");
    ASSERT_EQ(Userdict_Init(), nullptr);
    EXPECT_TRUE(Userdict_Remove("BETA"));
    EXPECT_FALSE(Userdict_Remove("beta"));
    EXPECT_EQ(Words(), (std::vector<std::string>{"alpha", "gamma"}));
    char word[4] = "xyz";
    Userdict_GetWord(word, sizeof word, 1);
    EXPECT_STREQ(word, "gam");
    // Two words are left, so 2 is the first index past the end.
    for (int32_t bad : {-1, 2}) {
        Userdict_GetWord(word, sizeof word, bad);
        EXPECT_STREQ(word, "");
    }
}

TEST_F(UserDictionaryTest, SaveReplacesTheFileWholeOrNotAtAll) {
    Write("zeta Alpha beta");
    ASSERT_EQ(Userdict_Init(), nullptr);
    int added = 0;
    ASSERT_EQ(Userdict_Add("Gamma", &added), nullptr);
    ASSERT_EQ(Userdict_Save(), nullptr);
    EXPECT_EQ(Read(), "Alpha\nbeta\nGamma\nzeta\n");
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
    // The temporary file cannot be made: the old file stays as it was.
    fs::create_directory(File().string() + ".tmp");
    ASSERT_EQ(Userdict_Add("delta", &added), nullptr);
    EXPECT_STREQ(Userdict_Save(), "Xsavudict");
    EXPECT_EQ(Read(), "Alpha\nbeta\nGamma\nzeta\n");
}

// The dictionary is the user's own file: whatever bytes it holds load without harm.
TEST_F(UserDictionaryTest, AnyBytesLoadWithoutHarm) {
    std::string noise;
    uint32_t state = 19;
    for (int i = 0; i < 20000; ++i) {
        // The fixed seed and the wrapping 32-bit arithmetic give the same bytes on each run; the
        // cast below keeps the low 8 bits of the shifted value.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 23);
    }
    struct Case {
        const char* what;
        // A std::string and not a char pointer, because the first case starts with NUL bytes,
        // which would end a C string at once.
        std::string bytes;
    };
    const Case kCases[] = {
        {"NULs", std::string(100, '\0') + "word" + std::string(3, '\0')},
        {"one long token", std::string(100000, 'q')},
        {"punctuation only", "(( )) -- ,,, ..."},
        {"high bytes", std::string(500, '\xff') + " \xe9t\xe9 "},
        {"noise", noise},
    };
    for (const Case& c : kCases) {
        Write(c.bytes);
        ASSERT_EQ(Userdict_Init(), nullptr) << c.what;
        const std::vector<std::string> words = Words();
        // Strictly below zero, so two entries that differ just in letter case fail here as well as
        // a wrong order.
        for (size_t i = 1; i < words.size(); ++i)
            EXPECT_LT(CompareForTest(words[i - 1], words[i]), 0) << c.what;
        for (const std::string& w : words)
            EXPECT_TRUE(!w.empty() && w.size() <= 31) << c.what;
    }
}

}  // namespace
