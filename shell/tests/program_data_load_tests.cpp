// The program's start-up loads the recognition data files from its resources folder: the shipped files
// load without a word; a damaged one is reported by name and the start-up goes on without it.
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

    // Runs the program with no files on a fresh home and our resources folder; answers its exit status
    // and keeps what it wrote to standard error.
    int Run() {
        const std::string errors = home_ + "/stderr.txt";
        const pid_t pid = Process_Start(
            {Program_Path()},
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

}  // namespace
