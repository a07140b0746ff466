// The program's start-up loads the recognition data files from its resources folder: the shipped files
// load without a word; a damaged one is reported by name and the start-up goes on without it, in a run
// with no file as in one that stores a page while the files load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

namespace fs = std::filesystem;

class ProgramDataLoad : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarelle-dataload-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        resources_ = home_ + "/Resources";
        fs::copy(std::string(TESSARELLE_BIN_DIR) + "/Resources", resources_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(home_); }

    // Runs the program on the files given, on a fresh home and our resources folder; answers its exit
    // status and keeps what it wrote to standard error.
    int Run(const std::vector<std::string>& files = {}) {
        fs::remove_all(home_ + "/data");
        const std::string errors = home_ + "/stderr.txt";
        std::vector<std::string> argv = {Program_Path()};
        argv.insert(argv.end(), files.begin(), files.end());
        const pid_t pid = Process_Start(
            argv,
            Process_HomeEnvironment(home_, {"TESSARELLE_RESOURCES=" + resources_, "PATH=/usr/bin:/bin"}), "",
            errors);
        if (pid < 0) {
            return -1;
        }
        const int status = Process_Wait(pid);
        std::ifstream in(errors);
        errors_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return status;
    }

    std::string home_;
    std::string resources_;
    std::string errors_;
};

TEST_F(ProgramDataLoad, TheShippedFilesLoadQuietly) {
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(errors_.find("damaged"), std::string::npos) << errors_;
}

TEST_F(ProgramDataLoad, ADamagedDataFileIsReportedByNameAndTheStartUpGoesOn) {
    for (const char* name : {"Xxxdata", "Notation", "TextChrs"}) {
        SCOPED_TRACE(name);
        const std::string path = resources_ + "/" + name;
        const auto size = fs::file_size(path);
        fs::resize_file(path, size / 2);
        EXPECT_EQ(Run(), 0);
        EXPECT_NE(errors_.find("\"" + std::string(name) + "\" is damaged"), std::string::npos) << errors_;
        EXPECT_TRUE(fs::is_directory(home_ + "/data/Quorvalen/MusicPages_v5"));
        fs::copy_file(std::string(TESSARELLE_BIN_DIR) + "/Resources/" + name, path,
                      fs::copy_options::overwrite_existing);
    }
}

TEST_F(ProgramDataLoad, APageIsStoredWhileTheFilesLoadAndTheirFaultsAreStillReported) {
    const std::string page = std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif";
    const std::string store = home_ + "/data/Quorvalen/MusicPages_v5/Dir0000/Scan0000";
    for (const char* name : {"Notation", "TextChrs"}) {
        SCOPED_TRACE(name);
        const std::string path = resources_ + "/" + name;
        fs::resize_file(path, fs::file_size(path) / 2);
        EXPECT_EQ(Run({page}), 0);
        EXPECT_NE(errors_.find("\"" + std::string(name) + "\" is damaged"), std::string::npos) << errors_;
        EXPECT_TRUE(fs::exists(store));
        fs::copy_file(std::string(TESSARELLE_BIN_DIR) + "/Resources/" + name, path,
                      fs::copy_options::overwrite_existing);
    }
    // A missing character file is reported as a file that does not open, as before.
    fs::remove(resources_ + "/TextChrs");
    EXPECT_EQ(Run({page}), 0);
    EXPECT_NE(errors_.find("ER_noopen_"), std::string::npos) << errors_;
    EXPECT_TRUE(fs::exists(store));
}

}  // namespace
