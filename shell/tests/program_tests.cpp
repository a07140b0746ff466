// Runs the program itself as a user would, with a fresh home of its own, and looks at what it leaves on
// disc: the documents tree with its seeded page index, unchanged by a second run.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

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
        std::vector<std::string> env = {"HOME=" + home_, "XDG_DATA_HOME=" + home_ + "/data",
                                        "XDG_CONFIG_HOME=" + home_ + "/config", "LANG=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
        std::vector<std::string> argv = {std::string(TESSARELLE_BIN_DIR) + "/tessarelle"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, cargv[0], nullptr, nullptr, cargv.data(), cenv.data()) != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

TEST_F(ProgramRun, TakesTheSamplePageNamedOnItsCommandLine) {
    EXPECT_EQ(Run({std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif"}), 0);
    EXPECT_TRUE(fs::exists(home_ + "/data/Quorvalen/MusicPages_v5/!Index"));
}

}  // namespace
