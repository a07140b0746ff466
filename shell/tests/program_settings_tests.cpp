// Runs the program with a fresh home and looks at its settings: what the user stored before a run is what
// the run does, and after the run the store holds both groups and one more completed run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/page_store/page_store.h"
#include "documents/tests/bilevel_test_pages.h"
#include "foundation/files/paths.h"
#include "foundation/settings_store.h"
#include "platform/roots/roots.h"
#include "platform/settings/settings_file.h"
#include "tools/read_dump/read_dump_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr char kBlackAndWhiteWarning[] = "This picture has only black and white";

// A one-bit page of four five-line staves that climb one pixel in fifty: preparation straightens it.
void WriteSkewedPage(const std::string& path) {
    WriteBilevelTiff(path, 1600, 1200, [](uint32_t x, uint32_t y) {
        // Each stave line is two pixels thick, 200 + 220 a stave + 20 a line down at the left.
        const int32_t down = int32_t(y) - int32_t(x / 50) - 200;
        if (x < 100 || x >= 1500 || down < 0 || down / 220 >= 4) {
            return false;
        }
        const int32_t inStave = down % 220;
        return inStave < 100 && inStave % 20 <= 1;
    });
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramSettings : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarelle-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        // The test writes and reads the run's store as the program does.
        Roots_SetConfigHome(home_ + "/config");
    }
    void TearDown() override {
        Roots_SetConfigHome("");
        Roots_SetDataHome("");
        File_InitFolders();
        fs::remove_all(home_);
    }

    // Runs the program on the files; answers its exit status and keeps its standard error.
    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {Program_Path()};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string err = home_ + "/err.txt";
        const pid_t pid =
            Process_Start(argv, Process_HomeEnvironment(home_, {"PATH=/usr/bin:/bin"}), "", err);
        if (pid < 0) {
            return -1;
        }
        const int status = Process_Wait(pid);
        std::ifstream in(err);
        err_ = std::string(std::istreambuf_iterator<char>(in), {});
        return status;
    }

    // The stored pictures of the pages the runs stored, in store order.
    std::vector<std::string> StoredPictures() {
        Roots_SetDataHome(home_ + "/data");
        File_InitFolders();
        ReadPagesIndex();
        std::vector<std::string> pictures;
        for (int32_t i = 0; i < PageTable.count; ++i) {
            const int number = PageTable.records[i].number;
            char name[32];
            std::snprintf(name, sizeof name, "Dir%04x/Scan%04x", number / 32, number);
            pictures.push_back(ReadWhole(home_ + "/data/Quorvalen/MusicPages_v5/" + name));
        }
        return pictures;
    }

    static std::u16string Stored(const std::u16string& name) {
        SettingValue value;
        return SettingsFile_Read(true, name + u".", &value) ? value.text : u"<none>";
    }

    std::string home_;
    std::string err_;
};

TEST_F(ProgramSettings, WhatTheStoreHoldsIsWhatTheRunDoesAndTheRunWritesItBack) {
    const std::string page = home_ + "/skewed.tif";
    WriteSkewedPage(page);

    // A fresh home: the defaults warn about a black-and-white picture and straighten the page.
    ASSERT_EQ(Run({page}), 0) << err_;
    EXPECT_NE(err_.find(kBlackAndWhiteWarning), std::string::npos) << err_;
    // Both groups went to the store.
    for (const char16_t* key : {u"Read text", u"Read text type 4", u"Transposing staves", u"Auto save period",
                                u"Wait for user before scanning", u"Show BWWarning dialog"}) {
        EXPECT_NE(Stored(key), u"<none>") << std::string(key, key + std::char_traits<char16_t>::length(key));
    }
    EXPECT_EQ(Stored(u"Read text type 4"), u"False");
    EXPECT_EQ(Stored(u"Product run"), u"1");
    EXPECT_TRUE(fs::is_directory(home_ + "/Documents/My Scanned Music"));

    // The user turns the warning, the straightening and the text reading off, in whatever case.
    Prefs_SetString(Prefs_OpenGroup(u"Global settings", 0), u"Show BWWarning dialog", u"false", true);
    Prefs_SetString(Prefs_OpenGroup(u"General settings", 0), u"Auto rotate", u"FALSE", true);
    Prefs_SetString(Prefs_OpenGroup(u"General settings", 0), u"Read text", u"false", true);
    ASSERT_EQ(Run({page}), 0) << err_;
    EXPECT_EQ(err_.find(kBlackAndWhiteWarning), std::string::npos) << err_;
    // Unstraightened, the page is stored otherwise (straightened, the same page gives the same bytes).
    const std::vector<std::string> pictures = StoredPictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_FALSE(pictures[0].empty());
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_EQ(Stored(u"Show BWWarning dialog"), u"False");
    EXPECT_EQ(Stored(u"Auto rotate"), u"False");
    EXPECT_EQ(Stored(u"Read text"), u"False");
    EXPECT_EQ(Stored(u"Product run"), u"2");
}

}  // namespace
