// Runs the program itself as a user would, with a fresh home of its own, and looks at what it leaves on
// disc: the documents tree with its seeded page index, unchanged by a second run, and the pages made from
// the picture files named on its command line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "documents/tests/bilevel_test_pages.h"
#include "tools/read_dump/read_dump_runner.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarelle-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
    }
    void TearDown() override { fs::remove_all(home_); }

    // Runs the program with only the fresh home in its environment; answers its exit status.
    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {Program_Path()};
        argv.insert(argv.end(), args.begin(), args.end());
        return Process_Wait(Process_Start(argv, Process_HomeEnvironment(home_, {"PATH=/usr/bin:/bin"})));
    }

    // Every entry below the data home with its size and modification time.
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot() {
        std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> entries;
        for (const auto& e : fs::recursive_directory_iterator(home_ + "/data")) {
            entries[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
        }
        return entries;
    }

    std::string home_;
};

TEST_F(ProgramRun, FreshHomeGetsTheDocumentsTreeAndASecondRunChangesNothing) {
    ASSERT_EQ(Run({}), 0);
    const std::string store = home_ + "/data/Quorvalen/MusicPages_v5/";
    for (const char* folder : {"Saved", "PDF", "Transfers", "Working Documents"}) {
        EXPECT_TRUE(fs::is_directory(store + folder)) << folder;
    }
    std::ifstream index(store + "!Index", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    const std::string expected("\xFE\xFF\xFF\x0F\x06\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 13);
    EXPECT_EQ(bytes, expected);

    const auto before = Snapshot();
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(Snapshot(), before);
}

// The page count of the page index the program left behind.
uint32_t IndexedPages(const std::string& store) {
    std::ifstream index(store + "!Index", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    if (bytes.size() < 13) {
        return 0xFFFFFFFF;
    }
    return uint32_t(uint8_t(bytes[5])) | uint32_t(uint8_t(bytes[6])) << 8 |
           uint32_t(uint8_t(bytes[7])) << 16 | uint32_t(uint8_t(bytes[8])) << 24;
}

TEST_F(ProgramRun, TakesTheSamplePageNamedOnItsCommandLine) {
    EXPECT_EQ(Run({std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif"}), 0);
    const std::string store = home_ + "/data/Quorvalen/MusicPages_v5/";
    EXPECT_EQ(IndexedPages(store), 1u);
    EXPECT_TRUE(fs::exists(store + "Dir0000/Scan0000"));
    EXPECT_TRUE(fs::exists(store + "Dir0000/Data0000"));
}

TEST_F(ProgramRun, EveryPageOfAMultiPageTiffBecomesAPage) {
    // Three one-bit pages with a few lines each, at 300 dots per inch.
    const std::string picture = home_ + "/three pages.tif";
    WriteBilevelTiff(
        picture, 800, 600, [](uint32_t, uint32_t y) { return y >= 200 && y < 260 && (y - 200) % 12 == 0; },
        3);

    ASSERT_EQ(Run({picture}), 0);
    const std::string store = home_ + "/data/Quorvalen/MusicPages_v5/";
    EXPECT_EQ(IndexedPages(store), 3u);
    for (const char* file : {"Scan0000", "Scan0001", "Scan0002", "Data0000", "Data0001", "Data0002"}) {
        EXPECT_TRUE(fs::exists(store + "Dir0000/" + file)) << file;
    }
    // A second run with no files keeps the three pages.
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(IndexedPages(store), 3u);
}

}  // namespace
