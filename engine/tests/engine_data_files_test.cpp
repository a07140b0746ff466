// The engine's shipped data files: every file loads, and a file
// cut short or claiming one record too many gives its loader's tag, never a read past its end or a stop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data_folder.h"
#include "engine/engine_config.h"
#include "engine/music_references.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_references.h"
#include "engine/text/user_dictionary.h"

namespace fs = std::filesystem;

namespace {

// Loads the engine's data files whole and then damaged, and checks the tag each loader returns; a
// null pointer means success. The fixture copies the shipped folder to a temporary one and points
// the engine at it, so the tests rewrite only copies. What the loaders read stays in tables shared
// by the process, which the fixture frees after each test. Several kinds of damage give the same
// tag, so a test restores one file before it damages the next.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The old contents go first, so a shorter version keeps no tail of a longer one. The stream closes
// on return, before a loader opens the file.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the low byte first whatever the machine's own order: 258 gives 02 01 00 00, and -1 gives
// four bytes of FF.
std::string Int32(int32_t v) {
    std::string s(4, 0);
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

class EngineDataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart; within one process the
        // name repeats, so whatever is left under it is removed first.
        temp_ = fs::temp_directory_path() / ("engine_data_" + std::to_string(::getpid()));
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        committed_ = fs::path(TESSARELLE_SOURCE_DIR) / "resources" / "Velnor";
        fs::copy(committed_, temp_ / "Velnor", fs::copy_options::recursive);
        Data_SetFolder((temp_ / "Velnor").c_str());
        // Spell_Init reads the files of the current language, so one is set before any test body
        // runs.
        EngineSetLanguage("English", "");
    }
    // The tables must be freed here: text references still loaded would make the next test's
    // Textlref_Load fail.
    void TearDown() override {
        Muslref_FreeAll();
        Textlref_Free();
        Userdict_Free();
        Data_SetFolder("");
        fs::remove_all(temp_);
    }
    fs::path Data(const char* relative) const { return temp_ / "Velnor" / relative; }

    fs::path temp_;
    fs::path committed_;
};

TEST_F(EngineDataFilesTest, EveryLanguageLoads) {
    for (const char* language :
         {"Danish", "Dutch", "English", "French", "German", "Italian", "Latin", "Spanish"}) {
        EngineSetLanguage(language, "");
        EXPECT_EQ(Spell_Init(), nullptr) << language;
        EXPECT_EQ(fs::file_size(Data((std::string("Langs/") + language + "/sylngram.bin").c_str())), 20962u);
    }
    EXPECT_EQ(Muslref_Load(), nullptr);
    EXPECT_EQ(Textlref_Load(), nullptr);
    // A second load without Textlref_Free between is refused with a tag of its own. Muslref_Load
    // has no such rule and is called again and again below.
    EXPECT_STREQ(Textlref_Load(), "Xnewldocr");
}

TEST_F(EngineDataFilesTest, ReferenceFilesCutOrOvercountedGiveTheirTag) {
    // Two music records and four head records (one of kind 0 for each head type), then every shorter
    // length and a count one too high.
    const std::string music = Int32(2) + std::string(2 * kMusicRefFileBytes, '\x07');
    std::string heads = Int32(4);
    for (int type : {0, 1, 2, 4}) {
        heads += Int32(type) + std::string(kHeadRefFileBytes - 4, '\0');
    }
    WriteAll(Data("Learned/fssOLD"), music);
    WriteAll(Data("Learned/nhOLD"), heads);
    ASSERT_EQ(Muslref_Load(), nullptr);
    EXPECT_EQ(Muslref_Count(), 2);
    EXPECT_EQ(Muslref_HeadCount(), 4);
    // Each length from an empty file, which lacks even the count, to one byte short of the whole.
    for (size_t cut = 0; cut < music.size(); ++cut) {
        WriteAll(Data("Learned/fssOLD"), music.substr(0, cut));
        EXPECT_STREQ(Muslref_Load(), "Xrdomrdat") << "fssOLD cut at " << cut;
    }
    WriteAll(Data("Learned/fssOLD"), Int32(3) + music.substr(4));
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    // A negative count must be refused as it stands, not turned into a huge unsigned size.
    WriteAll(Data("Learned/fssOLD"), Int32(-1) + music.substr(4));
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    // Both files give the same tag, so the music file is made whole again; the failures below can
    // then come only from the heads.
    WriteAll(Data("Learned/fssOLD"), music);
    for (size_t cut = 0; cut < heads.size(); ++cut) {
        WriteAll(Data("Learned/nhOLD"), heads.substr(0, cut));
        EXPECT_STREQ(Muslref_Load(), "Xrdomrdat") << "nhOLD cut at " << cut;
    }
    WriteAll(Data("Learned/nhOLD"), Int32(5) + heads.substr(4));
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    WriteAll(Data("Learned/nhOLD"), Int32(-4) + heads.substr(4));
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    // Whole, but the grace heads' only reference is of kind 2, which takes no part.
    std::string noGrace = heads;
    // Past the 4 bytes of the count and three records lies the record of type 4, the grace heads;
    // its kind is at byte 8.
    noGrace[4 + 3 * kHeadRefFileBytes + 8] = 2;
    WriteAll(Data("Learned/nhOLD"), noGrace);
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    fs::remove(Data("Learned/nhOLD"));
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
}

TEST_F(EngineDataFilesTest, TextReferencesMustAgreeWithTheirHeader) {
    // One class, one main, one fast and one very fast pattern, with consistent ranges.
    std::string file = Int32(0) + Int32(1) + Int32(0) + Int32(1) + Int32(1) + Int32(1) + std::string(80, 'd');
    file += std::string("a\0\0\0", 4) + std::string(kTextRefClassBytes - 4, '\0');
    file += std::string(8, '\0') + std::string("a\0\0\0", 4) + std::string(kTextRefMainBytes - 12, '\0');
    file += Int32(0) + Int32(1) + std::string(kTextRefFastBytes - 8, '\0');
    file += Int32(0) + Int32(1) + std::string(kTextRefVfastBytes - 8, '\0');
    WriteAll(Data("Learned/Text"), file);
    ASSERT_EQ(Textlref_Load(), nullptr);
    EXPECT_EQ(Textlref_MainCount(), 1);
    // Without this the loads below would be refused as second loads, whatever the file held.
    Textlref_Free();
    for (size_t cut = 0; cut < file.size(); cut += 3) {
        WriteAll(Data("Learned/Text"), file.substr(0, cut));
        // A failed load does not count as loaded: the next turn loads again with no free between
        // and still gets a tag for the damage.
        const char* tag = Textlref_Load();
        ASSERT_NE(tag, nullptr) << "cut at " << cut;
        EXPECT_TRUE(std::string(tag) == "Xreaddat" || std::string(tag) == "Xrdocrdat") << tag;
    }
    std::string overcounted = file;
    // Byte 12 starts the fourth number of the header, a count raised from 1 to 2 with no record
    // added.
    overcounted.replace(12, 4, Int32(2));
    WriteAll(Data("Learned/Text"), overcounted);
    EXPECT_STREQ(Textlref_Load(), "Xrdocrdat");
    std::string reversed = file;
    const size_t fast = 104 + kTextRefClassBytes + kTextRefMainBytes;
    // The range 0 to 1 becomes 1 to 0. The file keeps its full length, so only a check of the
    // range itself can refuse it.
    reversed.replace(fast, 8, Int32(1) + Int32(0));
    WriteAll(Data("Learned/Text"), reversed);
    EXPECT_STREQ(Textlref_Load(), "Xrdocrdat");
    fs::remove(Data("Learned/Text"));
    EXPECT_STREQ(Textlref_ReadHeader(), "Xreaddat");
}

TEST_F(EngineDataFilesTest, LanguageDataCutAnywhereGivesXspllinit) {
    const std::string language = ReadAll(Data("Langs/English/langdata.txt"));
    const std::string grams = ReadAll(Data("Langs/English/sylngram.bin"));
    // The condition leaves out the cut that takes just the last byte, so nothing is claimed for
    // that one.
    for (size_t cut = 0; cut + 1 < language.size(); cut += 11) {
        WriteAll(Data("Langs/English/langdata.txt"), language.substr(0, cut));
        EXPECT_STREQ(Spell_Init(), "Xspllinit") << "cut at " << cut;
    }
    struct Case {
        const char* what;
        std::string from, to;
    };
    // A class token may hold 255 characters; keys and lone symbols are short.
    const Case damaged[] = {
        {"missing key", "wordend", "wordand"},
        {"long punctuation", "\nbeforeword (", "\nbeforeword ((((("},
        {"lone cost missing", "\na 10\n", "\n"},
        {"long lone token", "\n& 8\n", "\n&& 8\n"},
        {"cost not a number", "wierdcost 40", "wierdcost x"},
    };
    // Each case starts from the undamaged text, so it carries one fault at a time. If the shipped
    // file no longer holds the text to replace, the test fails there instead of loading a whole
    // file.
    for (const Case& c : damaged) {
        std::string bad = language;
        const size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        bad.replace(at, c.from.size(), c.to);
        WriteAll(Data("Langs/English/langdata.txt"), bad);
        EXPECT_STREQ(Spell_Init(), "Xspllinit") << c.what;
    }
    std::string wide = language;
    const size_t widthAt = wide.find("widthindicator mwMW");
    // 19 is the length of "widthindicator mwMW": 14 letters, a space and 4 more.
    wide.replace(widthAt, 19, "widthindicator " + std::string(255, 'm'));
    WriteAll(Data("Langs/English/langdata.txt"), wide);
    EXPECT_EQ(Spell_Init(), nullptr) << "a class token of 255 characters";
    // The text replaced is now 15 + 255 characters long; one more in the token takes it past the
    // limit.
    wide.replace(widthAt, 15 + 255, "widthindicator " + std::string(256, 'm'));
    WriteAll(Data("Langs/English/langdata.txt"), wide);
    EXPECT_STREQ(Spell_Init(), "Xspllinit");

    // The language file is made whole first, since damage to either file gives the same tag.
    WriteAll(Data("Langs/English/langdata.txt"), language);
    WriteAll(Data("Langs/English/sylngram.bin"), grams.substr(0, grams.size() - 1));
    EXPECT_STREQ(Spell_Init(), "Xspllinit");
    std::string otherAlphabet = grams;
    // The length is right here; only the first number differs, and that alone is enough for a
    // refusal.
    otherAlphabet.replace(0, 4, Int32(26));
    WriteAll(Data("Langs/English/sylngram.bin"), otherAlphabet);
    EXPECT_STREQ(Spell_Init(), "Xspllinit");
    // With both language files whole, the load gets as far as the user dictionary, whose absence
    // has its own tag.
    WriteAll(Data("Langs/English/sylngram.bin"), grams);
    fs::remove(Data("User/dict.txt"));
    EXPECT_STREQ(Spell_Init(), "Xudicinit");
}

TEST_F(EngineDataFilesTest, UserDictionaryKeepsTrimmedWordsOnceWithoutCase) {
    WriteAll(Data("User/dict.txt"), "Allegro (allegro) Presto\n\n  adagio " + std::string(40, 'z') + "\n");
    // Spell_Init reads the user dictionary too, so the test needs no separate load.
    ASSERT_EQ(Spell_Init(), nullptr);
    EXPECT_EQ(Userdict_Count(), 5);
    // Index 0 is a valid find, so the test is for 0 or more; -1 means the word is not there.
    EXPECT_GE(Userdict_Find("ALLEGRO"), 0);
    EXPECT_GE(Userdict_Find("presto"), 0);
    EXPECT_EQ(Userdict_Find("largo"), -1);
}

}  // namespace
