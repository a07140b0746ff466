// The settings files: values of every kind and every character come back as written, each value one
// line; damaged files read as holding nothing and are replaced by the next write; a write that fails
// leaves the old file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/roots/roots.h"
#include "platform/settings/settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

SettingValue Value(SettingKind kind, std::u16string text) {
    SettingValue value;
    value.kind = kind;
    value.text = std::move(text);
    return value;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarelle-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        Roots_SetConfigHome(home_ + "/config");
    }
    void TearDown() override {
        Roots_SetConfigHome("");
        fs::remove_all(home_);
    }
    // Everything in the settings folder, to see that no temporary file stays behind.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(SettingsFile_Path(true)).parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string home_;
};

TEST_F(SettingsFile, PathsLieInTheConfigFolderOnePerScope) {
    EXPECT_EQ(fs::path(SettingsFile_Path(true)).parent_path(), fs::path(home_ + "/config/quorvalen"));
    EXPECT_EQ(fs::path(SettingsFile_Path(false)).parent_path(), fs::path(home_ + "/config/quorvalen"));
    EXPECT_NE(SettingsFile_Path(true), SettingsFile_Path(false));
}

TEST_F(SettingsFile, EveryCharacterComesBackAsWritten) {
    const std::u16string kTexts[] = {
        u"",
        u"plain",
        u"two\nlines",
        u"a=b==c=",
        u"back\\slash\\n not a newline",
        u"\\u0041 looks like an escape",
        u"carriage\r\nreturn\tand tab",
        u"caf\u00E9 \u65E5\u672C\u8A9E \u00DF",
        u"\U0001D11E clef",                   // a pair of surrogates
        std::u16string(1, u'\xD834') + u"x",  // a high surrogate alone
        u"x" + std::u16string(1, u'\xDD1E'),  // a low surrogate alone
        u"\x01\x1F\x7F"
        u" control",
        u"  spaces at both ends  ",
        u"T fake=line\nI also=1\nend\n",
        std::u16string(3000, u'\u00FC'),
    };
    for (bool currentUser : {true, false}) {
        int index = 0;
        for (const auto& text : kTexts) {
            const std::u16string key = u"key " + std::u16string(1, char16_t(u'A' + index)) + text + u".";
            ASSERT_TRUE(SettingsFile_Write(currentUser, key, Value(SettingKind::kText, text))) << index;
            ++index;
        }
        index = 0;
        for (const auto& text : kTexts) {
            const std::u16string key = u"key " + std::u16string(1, char16_t(u'A' + index)) + text + u".";
            SettingValue value;
            ASSERT_TRUE(SettingsFile_Read(currentUser, key, &value)) << index;
            EXPECT_EQ(value.kind, SettingKind::kText) << index;
            EXPECT_TRUE(value.text == text) << index;
            ++index;
        }
        // One line per value, between the first line and the last.
        const std::string contents = ReadWhole(SettingsFile_Path(currentUser));
        EXPECT_EQ(static_cast<size_t>(std::count(contents.begin(), contents.end(), '\n')),
                  std::size(kTexts) + 2);
    }
    EXPECT_EQ(FolderEntries().size(), 2u);
}

TEST_F(SettingsFile, KindsAreKeptAndShownInTheFile) {
    ASSERT_TRUE(SettingsFile_Write(true, u"Count.", Value(SettingKind::kInteger, u"-2147483648")));
    ASSERT_TRUE(SettingsFile_Write(true, u"Blob.", Value(SettingKind::kBytes, u"01AB")));
    ASSERT_TRUE(SettingsFile_Write(true, u"Name.", Value(SettingKind::kText, u"42")));
    ASSERT_TRUE(SettingsFile_Write(true, u"a=b.", Value(SettingKind::kText, u"x=y")));
    const std::string contents = ReadWhole(SettingsFile_Path(true));
    EXPECT_EQ(contents,
              "tessarelle-settings 1\n"
              "B Blob.=01AB\n"
              "I Count.=-2147483648\n"
              "T Name.=42\n"
              "T a\\=b.=x\\=y\n"
              "end\n");
    const struct {
        const char16_t* key;
        SettingKind kind;
        const char16_t* text;
    } kExpected[] = {
        {u"Count.", SettingKind::kInteger, u"-2147483648"},
        {u"Blob.", SettingKind::kBytes, u"01AB"},
        {u"Name.", SettingKind::kText, u"42"},
    };
    for (const auto& expected : kExpected) {
        SettingValue value;
        ASSERT_TRUE(SettingsFile_Read(true, expected.key, &value));
        EXPECT_EQ(value.kind, expected.kind);
        EXPECT_TRUE(value.text == expected.text);
    }
    // Writing again replaces the value and its kind.
    ASSERT_TRUE(SettingsFile_Write(true, u"Name.", Value(SettingKind::kInteger, u"7")));
    SettingValue value;
    ASSERT_TRUE(SettingsFile_Read(true, u"Name.", &value));
    EXPECT_EQ(value.kind, SettingKind::kInteger);
    EXPECT_TRUE(value.text == u"7");
}

TEST_F(SettingsFile, ScopesAreSeparate) {
    ASSERT_TRUE(SettingsFile_Write(true, u"Name.", Value(SettingKind::kText, u"mine")));
    SettingValue value;
    EXPECT_FALSE(SettingsFile_Read(false, u"Name.", &value));
    ASSERT_TRUE(SettingsFile_Write(false, u"Name.", Value(SettingKind::kText, u"everyone's")));
    ASSERT_TRUE(SettingsFile_Read(true, u"Name.", &value));
    EXPECT_TRUE(value.text == u"mine");
    ASSERT_TRUE(SettingsFile_Read(false, u"Name.", &value));
    EXPECT_TRUE(value.text == u"everyone's");
}

TEST_F(SettingsFile, ValuesTheReaderWouldRefuseAreNotWritten) {
    ASSERT_TRUE(SettingsFile_Write(true, u"Keep.", Value(SettingKind::kText, u"kept")));
    const std::string before = ReadWhole(SettingsFile_Path(true));
    const struct {
        const char16_t* key;
        SettingValue value;
    } kRefused[] = {
        {u"I.", Value(SettingKind::kInteger, u"007")},
        {u"I.", Value(SettingKind::kInteger, u"2147483648")},
        {u"I.", Value(SettingKind::kInteger, u"-0")},
        {u"I.", Value(SettingKind::kInteger, u"")},
        {u"I.", Value(SettingKind::kInteger, u"12a")},
        {u"B.", Value(SettingKind::kBytes, u"1")},
        {u"B.", Value(SettingKind::kBytes, u"0a")},
        {u"T.", Value(SettingKind::kText, std::u16string(u"a\0b", 3))},
        {nullptr, Value(SettingKind::kText, u"zero in the key")},
    };
    for (const auto& refused : kRefused) {
        const std::u16string key = refused.key ? std::u16string(refused.key) : std::u16string(u"k\0.", 3);
        EXPECT_FALSE(SettingsFile_Write(true, key, refused.value));
    }
    EXPECT_EQ(ReadWhole(SettingsFile_Path(true)), before);
}

TEST_F(SettingsFile, ABatchHoldsItsWritesUntilTheLastOneEnds) {
    ASSERT_TRUE(SettingsFile_Write(true, u"Old.", Value(SettingKind::kText, u"before")));
    const std::string before = ReadWhole(SettingsFile_Path(true));
    {
        const SettingsFile_Batch outer;
        {
            const SettingsFile_Batch inner;
            EXPECT_TRUE(SettingsFile_Write(true, u"Count.", Value(SettingKind::kInteger, u"3")));
            EXPECT_TRUE(SettingsFile_Write(true, u"Old.", Value(SettingKind::kText, u"after")));
            EXPECT_TRUE(SettingsFile_Write(false, u"Shared.", Value(SettingKind::kBytes, u"0A")));
            EXPECT_FALSE(SettingsFile_Write(true, u"Bad.", Value(SettingKind::kInteger, u"007")));
        }
        // Held: the files are as they were, and the reads of this thread see the new values.
        EXPECT_EQ(ReadWhole(SettingsFile_Path(true)), before);
        EXPECT_FALSE(fs::exists(SettingsFile_Path(false)));
        SettingValue value;
        ASSERT_TRUE(SettingsFile_Read(true, u"Old.", &value));
        EXPECT_TRUE(value.text == u"after");
        EXPECT_TRUE(SettingsFile_Write(true, u"Count.", Value(SettingKind::kInteger, u"4")));
    }
    const struct {
        bool currentUser;
        const char16_t* key;
        const char16_t* text;
    } kStored[] = {{true, u"Count.", u"4"}, {true, u"Old.", u"after"}, {false, u"Shared.", u"0A"}};
    for (const auto& stored : kStored) {
        SettingValue value;
        ASSERT_TRUE(SettingsFile_Read(stored.currentUser, stored.key, &value));
        EXPECT_TRUE(value.text == stored.text);
    }
    SettingValue value;
    EXPECT_FALSE(SettingsFile_Read(true, u"Bad.", &value));
    // Once the batch has ended, writes go to the file at once again.
    ASSERT_TRUE(SettingsFile_Write(true, u"Later.", Value(SettingKind::kText, u"now")));
    EXPECT_NE(ReadWhole(SettingsFile_Path(true)).find("Later."), std::string::npos);
    for (const std::string& name : FolderEntries()) {
        EXPECT_EQ(name.find(".settings."), std::string::npos) << name;  // no temporary file left
    }
}

// Reads in a batch come from one load of the file: a change made meanwhile (here by another thread, which
// has no batch open) is seen once the batch has ended, while this thread's own held writes are seen at once.
TEST_F(SettingsFile, ABatchReadsEachFileOnce) {
    ASSERT_TRUE(SettingsFile_Write(true, u"Kept.", Value(SettingKind::kText, u"first")));
    const auto readText = [](bool currentUser, const char16_t* key) {
        SettingValue value;
        return SettingsFile_Read(currentUser, key, &value) ? value.text : u"(none)";
    };
    {
        const SettingsFile_Batch batch;
        EXPECT_TRUE(readText(true, u"Kept.") == u"first");
        EXPECT_TRUE(readText(false, u"Other.") == u"(none)");  // a missing file holds nothing
        std::thread([] {
            EXPECT_TRUE(SettingsFile_Write(true, u"Kept.", Value(SettingKind::kText, u"second")));
            EXPECT_TRUE(SettingsFile_Write(true, u"New.", Value(SettingKind::kText, u"added")));
            EXPECT_TRUE(SettingsFile_Write(false, u"Other.", Value(SettingKind::kText, u"there")));
        }).join();
        EXPECT_TRUE(readText(true, u"Kept.") == u"first");
        EXPECT_TRUE(readText(true, u"New.") == u"(none)");
        EXPECT_TRUE(readText(false, u"Other.") == u"(none)");
        EXPECT_TRUE(SettingsFile_Write(true, u"Own.", Value(SettingKind::kText, u"held")));
        EXPECT_TRUE(readText(true, u"Own.") == u"held");
    }
    EXPECT_TRUE(readText(true, u"Kept.") == u"second");
    EXPECT_TRUE(readText(true, u"New.") == u"added");
    EXPECT_TRUE(readText(false, u"Other.") == u"there");
    EXPECT_TRUE(readText(true, u"Own.") == u"held");
    // A batch opened later loads the file afresh.
    const SettingsFile_Batch later;
    EXPECT_TRUE(readText(true, u"Kept.") == u"second");
}

// Hand-made damage of every kind the reader refuses, each after a sound value that must then not be read.
TEST_F(SettingsFile, DamagedFilesReadAsEmptyAndTheNextWriteReplacesThem) {
    const std::string kSound = "tessarelle-settings 1\nT Keep.=kept\n";
    const std::string kCases[] = {
        "",
        "\n",
        "tessarelle-settings 2\nT Keep.=kept\nend\n",
        kSound,                                     // no last line
        kSound + "end",                             // last line cut short
        kSound + "end\n\n",                         // something after the last line
        kSound + "end\nT More.=x\n",                //
        kSound + "X Other.=1\nend\n",               // unknown kind
        kSound + "T Other.\nend\n",                 // no "="
        kSound + "TOther.=1\nend\n",                // no space after the kind
        kSound + "T\nend\n",                        //
        kSound + "T Other.=bad \\q escape\nend\n",  //
        kSound + "T Other.=cut escape\\\nend\n",    //
        kSound + "T Other.=\\u12\nend\n",           //
        kSound + "T Other.=\\u12G4\nend\n",         //
        kSound + "T Other.=\\u0000\nend\n",         // a 0 unit
        kSound +
            "T Other.=raw\x01"
            "control\nend\n",                               //
        kSound + "T Other.=raw\rreturn\nend\n",             //
        kSound + "T Other.=\xC0\xAF overlong\nend\n",       //
        kSound + "T Other.=\xED\xA0\x80 surrogate\nend\n",  //
        kSound + "T Other.=\xF4\x90\x80\x80 too high\nend\n",
        kSound + "T Other.=\xE6\x97 cut\nend\n",          //
        kSound + "T Other.=\xFF\nend\n",                  //
        kSound + "I Other.=007\nend\n",                   // integers in canonical decimal only
        kSound + "I Other.=2147483648\nend\n",            //
        kSound + "I Other.=-2147483649\nend\n",           //
        kSound + "I Other.=99999999999999999999\nend\n",  //
        kSound + "I Other.=\nend\n",                      //
        kSound + "B Other.=ABC\nend\n",                   // bytes in pairs of upper-case digits
        kSound + "B Other.=ab\nend\n",                    //
        kSound + "T Keep.=again\nend\n",                  // a key twice
        "tessarelle-settings 1\0T Keep.=kept\nend\n"s,
    };
    for (const std::string& damaged : kCases) {
        fs::create_directories(fs::path(SettingsFile_Path(true)).parent_path());
        WriteWhole(SettingsFile_Path(true), damaged);
        SettingValue value;
        EXPECT_FALSE(SettingsFile_Read(true, u"Keep.", &value)) << testing::PrintToString(damaged);
        EXPECT_FALSE(SettingsFile_Read(true, u"Other.", &value)) << testing::PrintToString(damaged);

        ASSERT_TRUE(SettingsFile_Write(true, u"New.", Value(SettingKind::kText, u"new")));
        EXPECT_EQ(ReadWhole(SettingsFile_Path(true)), "tessarelle-settings 1\nT New.=new\nend\n");
    }
    // The same lines made whole are read, so each case above fails for its damage alone.
    WriteWhole(SettingsFile_Path(true), kSound + "I Other.=-17\nend\n");
    SettingValue value;
    EXPECT_TRUE(SettingsFile_Read(true, u"Keep.", &value));
    EXPECT_TRUE(SettingsFile_Read(true, u"Other.", &value));
}

TEST_F(SettingsFile, TruncatedAndMutatedCopiesNeverCrash) {
    const std::pair<std::u16string, SettingValue> kValues[] = {
        {u"Name.", Value(SettingKind::kText, u"caf\u00E9\nline=two \U0001D11E")},
        {u"Count.", Value(SettingKind::kInteger, u"-42")},
        {u"Blob.", Value(SettingKind::kBytes, u"00FF10")},
        {u"Lone\xD800.", Value(SettingKind::kText, u"\\\t")},
    };
    for (const auto& [key, value] : kValues) {
        ASSERT_TRUE(SettingsFile_Write(true, key, value));
    }
    const std::string path = SettingsFile_Path(true);
    const std::string sound = ReadWhole(path);

    // Every shorter copy lacks its last line end at least, so it holds nothing.
    for (size_t length = 0; length < sound.size(); ++length) {
        WriteWhole(path, sound.substr(0, length));
        for (const auto& [key, value] : kValues) {
            SettingValue read;
            EXPECT_FALSE(SettingsFile_Read(true, key, &read)) << length;
        }
    }
    // A changed byte may still leave a sound file; then whatever it reads must fit its kind.
    const char kReplacements[] = {'\0', '\n', '\\', '=', 'X', 'I', 'B', '9', '\x80', '\xFF'};
    for (size_t at = 0; at < sound.size(); ++at) {
        for (char replacement : kReplacements) {
            std::string mutated = sound;
            mutated[at] = replacement;
            WriteWhole(path, mutated);
            for (const auto& [key, value] : kValues) {
                SettingValue read;
                if (SettingsFile_Read(true, key, &read)) {
                    EXPECT_EQ(read.text.find(u'\0'), std::u16string::npos);
                }
            }
        }
    }
    // The next write leaves a sound file whatever was there.
    ASSERT_TRUE(SettingsFile_Write(true, u"Name.", Value(SettingKind::kText, u"fresh")));
    SettingValue read;
    ASSERT_TRUE(SettingsFile_Read(true, u"Name.", &read));
    EXPECT_TRUE(read.text == u"fresh");
}

TEST_F(SettingsFile, OversizedFileIsNotRead) {
    fs::create_directories(fs::path(SettingsFile_Path(true)).parent_path());
    std::string huge = "tessarelle-settings 1\nT Keep.=";
    huge.append(5 * 1024 * 1024, 'x');
    huge += "\nend\n";
    WriteWhole(SettingsFile_Path(true), huge);
    SettingValue value;
    EXPECT_FALSE(SettingsFile_Read(true, u"Keep.", &value));
}

// Limits the size of files this process may write, so that a write fails even for root; the signal that
// the limit raises is ignored and the write answers an error instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileWhole) {
    ASSERT_TRUE(SettingsFile_Write(true, u"Name.", Value(SettingKind::kText, u"old")));
    const std::string before = ReadWhole(SettingsFile_Path(true));
    {
        FileSizeLimit limit(before.size());
        EXPECT_FALSE(SettingsFile_Write(true, u"Other.", Value(SettingKind::kText, u"a longer value")));
    }
    EXPECT_EQ(ReadWhole(SettingsFile_Path(true)), before);
    EXPECT_EQ(FolderEntries(),
              std::vector<std::string>{fs::path(SettingsFile_Path(true)).filename().string()});

    // A settings path that is not a file: nothing is written over it.
    fs::create_directories(SettingsFile_Path(false));
    EXPECT_FALSE(SettingsFile_Write(false, u"Name.", Value(SettingKind::kText, u"x")));
    EXPECT_TRUE(fs::is_directory(SettingsFile_Path(false)));

    // A settings folder that cannot be made.
    Roots_SetConfigHome(home_ + "/not-a-folder");
    WriteWhole(home_ + "/not-a-folder", "file");
    EXPECT_FALSE(SettingsFile_Write(true, u"Name.", Value(SettingKind::kText, u"x")));
    SettingValue value;
    EXPECT_FALSE(SettingsFile_Read(true, u"Name.", &value));
}

}  // namespace
