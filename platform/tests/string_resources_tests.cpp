// The localized string tables and the numbered string resources: the table format with its escapes and
// comments, language choice and fallback to English, damaged lines skipped, and mutated files read
// without harm under the sanitizers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"

namespace {

namespace fs = std::filesystem;

// Runs the lookup functions over fixture files on disk and over files the tests write themselves.
// LANG, the resource root and the tables kept in memory are shared by the whole process, so the
// fixture class sets them before a test and resets them afterwards. A test then picks a language
// or a root, looks up a key or number and compares the text. The first tests read the fixture
// folder as it stands; the last two work in a temporary root so that they can write there.
const std::string kFixture = std::string(TESSARELLE_SOURCE_DIR) + "/platform/tests/data/strings";

// A file that cannot be opened gives an empty string rather than an error, so a caller that needs
// the contents has to check for that.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

class StringResources : public ::testing::Test {
protected:
    void SetUp() override {
        const char* lang = getenv("LANG");
        hadLang_ = lang != nullptr;
        // Copied into a string because the pointer from getenv may no longer hold the old value
        // after setenv.
        savedLang_ = hadLang_ ? lang : "";
        setenv("LANG", "C.UTF-8", 1);
        Roots_SetResources(kFixture);
        StringResources_Reset();
    }
    void TearDown() override {
        // A LANG that was unset is not the same as one that was empty, so hadLang_ decides between
        // putting the value back and removing the variable.
        if (hadLang_) {
            setenv("LANG", savedLang_.c_str(), 1);
        } else {
            unsetenv("LANG");
        }
        Roots_SetResources("");
        StringResources_Reset();
        if (!temp_.empty()) {
            fs::remove_all(temp_);
        }
    }
    // Makes the directory on first use and returns the same one after that; TearDown removes it
    // with its contents. The pattern is a local array because mkdtemp writes the final name over
    // the X characters.
    std::string TempRoot() {
        if (temp_.empty()) {
            char pattern[] = "/tmp/tessarelle-strings-XXXXXX";
            EXPECT_NE(mkdtemp(pattern), nullptr);
            temp_ = pattern;
        }
        return temp_;
    }
    // Folds the success flag into the text, so a row can expect a failed lookup by naming the
    // marker, and a key found with empty text still differs from a missing one.
    static std::u16string Lookup(const char* table, const char* key) {
        std::u16string text;
        return StringTable_Lookup(table, key, &text) ? text : u"<missing>";
    }

private:
    bool hadLang_ = false;
    std::string savedLang_;
    std::string temp_;
};

TEST_F(StringResources, TableEntriesEscapesAndComments) {
    struct Case {
        const char* table;
        const char* key;
        std::u16string text;
    };
    // The OnlyCommon rows show that a key is sought in the named table alone. The last row's name
    // would lead by way of the parent folder to the existing Common table, so its failure shows
    // that a table name is not followed as a path.
    const Case kCases[] = {
        {"BrindleafCommon", "MGS_message", u"Message"},
        {"BrindleafCommon", "Escapes", u"Line one\nsays \"hi\" \\ back"},
        {"BrindleafCommon", "Unicode", u"café ♩ 𝄞"},
        {"BrindleafCommon", "Twice", u"second"},
        {"BrindleafCommon", "Spaced", u"spaces around"},
        {"BrindleafCommon", "AfterBroken", u"still read"},  // a damaged line costs only itself
        {"BrindleafCommon", "Broken", u"<missing>"},
        {"BrindleafCommon", "OnlyCommon", u"<missing>"},
        {"Common", "Both", u"From the second table"},
        {"Common", "OnlyCommon", u"From Common"},
        {"NoSuchTable", "Both", u"<missing>"},
        {"../en.lproj/Common", "Both", u"<missing>"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Lookup(c.table, c.key), c.text) << c.table << " " << c.key;
    }
}

TEST_F(StringResources, LanguageComesFromLangWithEnglishBehind) {
    struct Case {
        const char* lang;
        std::u16string greeting;
    };
    const Case kCases[] = {
        {"de_DE.UTF-8", u"Hallo"}, {"de", u"Hallo"},        {"de_AT@euro", u"Hallo"},
        {"C.UTF-8", u"Hello"},     {"POSIX", u"Hello"},     {"", u"Hello"},
        {"fr_FR.UTF-8", u"Hello"}, {"../../etc", u"Hello"}, {"d/e", u"Hello"},
    };
    for (const Case& c : kCases) {
        // There is no reset between rows, so a change of LANG has to take effect at the next
        // lookup even with tables already kept. For example, de_AT@euro must come down to de and
        // give Hallo, while d/e must give the English text.
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Lookup("BrindleafCommon", "Greeting"), c.greeting) << c.lang;
    }
    // A key the German table lacks, and a table German lacks altogether, come from English.
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Lookup("BrindleafCommon", "MGS_message"), u"Message");
    EXPECT_EQ(Lookup("Common", "OnlyCommon"), u"From Common");
    // With the variable removed getenv returns null, a different case from the empty value in the
    // table above.
    unsetenv("LANG");
    EXPECT_EQ(Lookup("BrindleafCommon", "Greeting"), u"Hello");
}

TEST_F(StringResources, NumberedResourcesAndLists) {
    struct Case {
        int id;
        bool present;
        std::u16string text;
    };
    // The ids 40000 and -40000 lie outside the signed 16-bit range of -32768 to 32767, while 999
    // lies inside it and simply has no entry; all three must report failure.
    const Case kCases[] = {
        {128, true, u"plain"},
        {-5, true, u"negative number"},
        {129, true, u"two\nlines with \"quotes\""},
        {130, true, u"café"},
        {132, true, u"second"},
        {136, true, u"leading blanks and a tab"},
        {137, true, u"bad utf8 ?? end"},
        {133, false, u""},  // unterminated
        {134, false, u""},  // text followed by more
        {135, false, u""},  // not a resource line
        {40000, false, u""},
        {-40000, false, u""},
        {999, false, u""},
    };
    for (const Case& c : kCases) {
        std::u16string text;
        EXPECT_EQ(StringResource_GetText(c.id, &text), c.present) << c.id;
        // The text is compared for present entries alone, so what a failed call leaves in the
        // output is not fixed here.
        if (c.present) {
            EXPECT_EQ(text, c.text) << c.id;
        }
    }
    std::string utf8;
    ASSERT_TRUE(StringResource_Get(130, &utf8));
    // The same entry as in the table above, now as UTF-8: U+00E9 becomes the two bytes C3 A9, so
    // four characters take five bytes.
    EXPECT_EQ(utf8, "caf\xC3\xA9");

    // List positions count from 1. With three strings, 1 and 3 succeed while 0 and 4 fail.
    EXPECT_EQ(StringListResource_Count(200), 3);
    EXPECT_EQ(StringListResource_Count(201), 0);
    ASSERT_TRUE(StringListResource_Get(200, 1, &utf8));
    EXPECT_EQ(utf8, "one");
    ASSERT_TRUE(StringListResource_Get(200, 3, &utf8));
    EXPECT_EQ(utf8, "three");
    EXPECT_FALSE(StringListResource_Get(200, 0, &utf8));
    EXPECT_FALSE(StringListResource_Get(200, 4, &utf8));
    EXPECT_FALSE(StringListResource_Get(201, 1, &utf8));
}

TEST_F(StringResources, SystemEncodingTextSubstitutesWhatItCannotHold) {
    std::string bytes;
    ASSERT_TRUE(StringResource_GetSystemText(130, &bytes));
    EXPECT_EQ(bytes, "caf\x8E");
    ASSERT_TRUE(StringResource_GetSystemText(131, &bytes));
    // Characters the encoding cannot hold do not make the call fail; a number without an entry
    // does, as the next check shows.
    EXPECT_EQ(bytes, "??");
    EXPECT_FALSE(StringResource_GetSystemText(999, &bytes));
}

TEST_F(StringResources, MissingFilesAndResetReadAfresh) {
    const std::string root = TempRoot();
    Roots_SetResources(root);
    StringResources_Reset();
    EXPECT_EQ(Lookup("BrindleafCommon", "Greeting"), u"<missing>");
    EXPECT_FALSE(StringResource_Get(128, nullptr));
    EXPECT_EQ(StringListResource_Count(200), 0);

    // The file starts with a UTF-8 byte order mark, which must not become part of the first key,
    // and ends without a newline.
    WriteWhole(fs::path(root) / "en.lproj" / "BrindleafCommon.strings", "\xEF\xBB\xBF\"Greeting\" = \"Hi\";");
    WriteWhole(fs::path(root) / "StringResources.txt", "STR 128 \"new\"");
    // Tables are kept once read; a reset reads the changed files.
    EXPECT_EQ(Lookup("BrindleafCommon", "Greeting"), u"<missing>");
    // The failed lookups above are remembered too, so the new files stay unseen until this call.
    StringResources_Reset();
    EXPECT_EQ(Lookup("BrindleafCommon", "Greeting"), u"Hi");
    std::string utf8;
    ASSERT_TRUE(StringResource_Get(128, &utf8));
    EXPECT_EQ(utf8, "new");
}

// Every damaged or truncated table and resource file reads as far as it goes and never does harm.
TEST_F(StringResources, MutatedFilesNeverCrash) {
    const std::string root = TempRoot();
    Roots_SetResources(root);
    const std::string table = ReadWhole(kFixture + "/en.lproj/BrindleafCommon.strings");
    const std::string resources = ReadWhole(kFixture + "/StringResources.txt");
    // An empty original would skip the edit loop below, and the test would pass without having
    // mutated anything.
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(resources.empty());
    const char kNasty[] = {'"', '\\', '\n', '\0', '/', '*', ';', '=', '#', '\xC3', '\xFF', ' '};

    // The fixed seed gives the same edits on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        std::string mutatedTable = table;
        std::string mutatedResources = resources;
        for (std::string* text : {&mutatedTable, &mutatedResources}) {
            int edits = 1 + static_cast<int>(random() % 6);
            // A truncation at position 0 or an erase can leave nothing, and the modulo below would
            // then divide by zero.
            for (int e = 0; e < edits && !text->empty(); ++e) {
                size_t at = random() % text->size();
                switch (random() % 4) {
                    case 0:
                        (*text)[at] = kNasty[random() % sizeof kNasty];
                        break;
                    case 1:
                        text->insert(at, 1, kNasty[random() % sizeof kNasty]);
                        break;
                    case 2:
                        // Asks for 1 to 8 bytes; erase stops at the end of the string when fewer
                        // remain.
                        text->erase(at, 1 + random() % 8);
                        break;
                    default:
                        text->resize(at);  // truncated
                        break;
                }
            }
        }
        WriteWhole(fs::path(root) / "en.lproj" / "BrindleafCommon.strings", mutatedTable);
        WriteWhole(fs::path(root) / "StringResources.txt", mutatedResources);
        // Without this the tables kept from an earlier round would answer, and the new files would
        // not be read.
        StringResources_Reset();
        std::u16string text;
        std::string bytes;
        for (const char* key : {"MGS_message", "Escapes", "Unicode", "Spaced", "Percent"}) {
            StringTable_Lookup("BrindleafCommon", key, &text);
        }
        for (int id : {128, -5, 129, 130, 131, 136, 137}) {
            StringResource_GetText(id, &text);
            StringResource_GetSystemText(id, &bytes);
        }
        int count = StringListResource_Count(200);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 3);
        // Runs one position past both ends: with a count of 3 it asks for 0 to 4.
        for (int i = 0; i <= count + 1; ++i) {
            StringListResource_Get(200, i, &bytes);
        }
    }
}

}  // namespace
