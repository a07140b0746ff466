// The shipped language data: the generator gives the committed bytes from the Debian word lists, and the
// tables tell held-out words from garbled ones in every language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/data_folder.h"
#include "engine/engine_config.h"
#include "engine/engine_driver.h"
#include "engine/text/spelling_data.h"
#include "engine/text/user_dictionary.h"
#include "engine/text/word_cost.h"
#include "platform/roots/roots.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLanguages[] = {"Danish", "Dutch",   "English", "French",
                                      "German", "Italian", "Latin",   "Spanish"};
// Seven lists serve eight languages, because Latin is scored with the Italian words.
constexpr const char* kWordLists[] = {"american-english", "ngerman", "french", "italian",
                                      "spanish",          "dutch",   "danish"};

// Binary mode keeps the bytes as they are on disk, which the comparisons need. A file that cannot
// be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One absent list is enough for false, since the generator tests go through all the languages.
bool WordListsInstalled() {
    for (const char* list : kWordLists) {
        if (!fs::exists(fs::path("/usr/share/dict") / list))
            return false;
    }
    return true;
}

// Gives only the start of the command; callers append a space and their arguments.
std::string Generator() {
    return "python3 " + (fs::path(TESSARELLE_SOURCE_DIR) / "tools/langdata/make_langdata.py").string();
}

// Points the engine at the committed data and gives each test an empty scratch folder. Tests that
// damage files do so in a copy under temp_, so the source tree stays unchanged.
class LanguageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes running side by side out of each other's folder.
        // A folder left by an earlier process with the same number is removed first.
        temp_ = fs::temp_directory_path() / ("language_data_" + std::to_string(::getpid()));
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        committed_ = fs::path(TESSARELLE_SOURCE_DIR) / "resources" / "Velnor";
        Data_SetFolder(committed_.c_str());
    }
    // The resource root, the user dictionary and the data folder outlive a test object, so they
    // are reset here before the folder they may point into is deleted.
    void TearDown() override {
        Roots_SetResources("");
        Userdict_Free();
        Data_SetFolder("");
        fs::remove_all(temp_);
    }

    fs::path temp_;
    fs::path committed_;
};

TEST_F(LanguageDataTest, TheGeneratorGivesTheCommittedFiles) {
    if (!WordListsInstalled())
        GTEST_SKIP() << "the Debian word lists are not installed";
    const fs::path out = temp_ / "generated";
    ASSERT_EQ(std::system((Generator() + " " + out.string()).c_str()), 0);
    int files = 0;
    for (const char* language : kLanguages) {
        for (const char* name : {"langdata.txt", "sylngram.bin"}) {
            const fs::path relative = fs::path("Langs") / language / name;
            EXPECT_EQ(ReadAll(out / relative), ReadAll(committed_ / relative)) << relative;
            ++files;
        }
        // The size is pinned as well as the bytes: if the generator and the committed file changed
        // length together, the comparison above would still pass.
        EXPECT_EQ(fs::file_size(committed_ / "Langs" / language / "sylngram.bin"), 20962u) << language;
    }
    EXPECT_EQ(ReadAll(out / "User/dict.txt"), ReadAll(committed_ / "User/dict.txt"));
    // Eight languages with two files each; the user dictionary is compared but not counted.
    EXPECT_EQ(files, 16);
}

// A held-out word must cost less in the letter mode than the same word with two letters replaced, and
// than the word with its inner letters shuffled, in at least 95 % of the pairs.
TEST_F(LanguageDataTest, HeldOutWordsCostLessThanTheirGarbledForms) {
    if (!WordListsInstalled())
        GTEST_SKIP() << "the Debian word lists are not installed";
    const fs::path words = temp_ / "words";
    ASSERT_EQ(std::system((Generator() + " --test-words " + words.string()).c_str()), 0);
    for (const char* language : kLanguages) {
        // The language has to be chosen before Spell_Init, which loads the tables the costs below
        // come from. A null result means success.
        EngineSetLanguage(language, "");
        ASSERT_EQ(Spell_Init(), nullptr) << language;
        // Latin has no list of its own and shares the Italian tables.
        const std::string list = std::string(language) == "Latin" ? "Italian" : language;
        std::istringstream in(ReadAll(words / (list + ".txt")));
        std::string word, replaced, shuffled;
        int pairs = 0, cheaper = 0;
        int64_t wordCost = 0, garbledCost = 0, wordChars = 0, garbledChars = 0;
        // The word file holds groups of three strings separated by white space: the word, its form
        // with replaced letters and its shuffled form.
        while (in >> word >> replaced >> shuffled) {
            const int32_t cost = Spell_WordCost(word.c_str(), kSpellLetters);
            for (const std::string& garbled : {replaced, shuffled}) {
                const int32_t other = Spell_WordCost(garbled.c_str(), kSpellLetters);
                // Only a strictly lower cost counts, so a tie goes against the tables.
                cheaper += cost < other;
                ++pairs;
                garbledCost += other;
                garbledChars += static_cast<int64_t>(garbled.size());
            }
            // Costs and lengths are summed separately and divided at the end, which makes the mean
            // one per character: a word of ten letters weighs twice as much as one of five.
            wordCost += cost;
            wordChars += static_cast<int64_t>(word.size());
        }
        // Two pairs for each word, so 1000 words. The exact count also catches a short or
        // unreadable word file and keeps the divisions below from a zero length.
        ASSERT_EQ(pairs, 2000) << language;
        // 1900 of 2000 is the 95 % asked for above.
        EXPECT_GE(cheaper, 1900) << language;
        // The costs a character that the cost scale was fitted to, with room for the words' punctuation
        // rules and capitals that the fit does not see.
        EXPECT_NEAR(static_cast<double>(wordCost) / wordChars, 1500, 200) << language;
        // Real words may average at most 1700, so at least 900 a character must separate them from
        // the garbled forms.
        EXPECT_GT(static_cast<double>(garbledCost) / garbledChars, 2600) << language;
        std::printf("%s: %d of %d pairs, %.0f and %.0f a character\n", language, cheaper, pairs,
                    static_cast<double>(wordCost) / wordChars,
                    static_cast<double>(garbledCost) / garbledChars);
    }
}

// The engine starts on the shipped data of every language and refuses to start, cleanly and with the
// spelling data's or the dictionary's tag, when one of their files is damaged or gone.
TEST_F(LanguageDataTest, TheEngineStartsOnlyOnWholeLanguageData) {
    // The cases below overwrite and remove files, so they work on a copy.
    fs::copy(committed_, temp_ / "Velnor", fs::copy_options::recursive);
    Roots_SetResources(temp_.string());
    for (const char* language : kLanguages) {
        EngineSetLanguage(language, "");
        EXPECT_EQ(EngineInit(), 0) << language;
        EngineRelease(1);
    }
    EngineSetLanguage("German", "");
    const fs::path german = temp_ / "Velnor" / "Langs" / "German";
    const std::string language = ReadAll(german / "langdata.txt");
    const std::string grams = ReadAll(german / "sylngram.bin");
    auto write = [](const fs::path& path, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the engine reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* what;
        std::string languageData, syllables;
        bool dictionary;
        const char* tag;
    };
    std::string keyMissing = language;
    // Takes out the key and the space after it but leaves its value on the line. If the key were
    // renamed in the data, find would give npos and erase would throw.
    keyMissing.erase(keyMissing.find("nodictwordcost "), std::string("nodictwordcost ").size());
    std::string letterOutOfRange = grams;
    // Changes one byte, at offset 4 + 256 + 101 = 361, and leaves the length alone, so the load
    // has to notice the value itself.
    letterOutOfRange[4 + 256 + 'e'] = 27;
    // The order matters: the last case restores all three files and must load, which shows that
    // the failed starts before it left nothing behind that blocks a good one.
    const Case kCases[] = {
        {"a key missing", keyMissing, grams, true, "Xspllinit"},
        {"the n-grams one byte short", language, grams.substr(0, grams.size() - 1), true, "Xspllinit"},
        {"a letter index past the alphabet", language, letterOutOfRange, true, "Xspllinit"},
        {"no user dictionary", language, grams, false, "Xudicinit"},
        {"whole again", language, grams, true, nullptr},
    };
    for (const Case& c : kCases) {
        // Both files are written anew for each case, so the damage of one case does not carry over
        // to the next.
        write(german / "langdata.txt", c.languageData);
        write(german / "sylngram.bin", c.syllables);
        // Copied back each time as well, because the case without a dictionary deletes it.
        if (c.dictionary)
            fs::copy_file(committed_ / "User/dict.txt", temp_ / "Velnor/User/dict.txt",
                          fs::copy_options::overwrite_existing);
        else
            fs::remove(temp_ / "Velnor/User/dict.txt");
        // EngineInit tells only success or failure. The tag is read by a second start through
        // TextRead_Init, after a release and with the data folder set directly.
        EXPECT_EQ(EngineInit(), c.tag == nullptr ? 0 : 1) << c.what;
        EngineRelease(1);
        Data_SetFolder((temp_ / "Velnor").c_str());
        // EXPECT_STREQ takes two null pointers as equal, which is how the whole data passes.
        EXPECT_STREQ(TextRead_Init(), c.tag) << c.what;
        EngineRelease(1);
    }
}

// Bytes of the language data changed at random: the load either succeeds or gives its tag.
TEST_F(LanguageDataTest, DamagedLanguageDataNeverStopsTheLoad) {
    fs::copy(committed_, temp_ / "Velnor", fs::copy_options::recursive);
    Data_SetFolder((temp_ / "Velnor").c_str());
    EngineSetLanguage("French", "");
    const fs::path file = temp_ / "Velnor" / "Langs" / "French" / "langdata.txt";
    const std::string language = ReadAll(file);
    // A fixed seed makes the same damage on each run, so a failing round can be repeated.
    uint32_t state = 7;
    // The low bits of such a generator repeat after a short cycle, so the lowest eight are
    // dropped.
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    int failed = 0;
    for (int round = 0; round < 150; ++round) {
        std::string damaged = language;
        // Up to three bytes change in a round; a position may be drawn twice or get the value it
        // already had, so a round that loads is no failure.
        for (int k = 0; k < 3; ++k)
            damaged[next() % damaged.size()] = static_cast<char>(next());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        const char* tag = Spell_Init();
        if (tag != nullptr) {
            EXPECT_STREQ(tag, "Xspllinit");
            ++failed;
        }
    }
    // At least one round must be refused, or the damage would not have reached anything the loader
    // checks.
    EXPECT_GT(failed, 0);
}

}  // namespace
