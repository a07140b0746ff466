// The program's start-up loads the recognition data files from its resources folder: the shipped files
// load without a word; a damaged one is reported by name and the start-up goes on without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
        std::vector<std::string> env = {"HOME=" + home_,
                                        "XDG_DATA_HOME=" + home_ + "/data",
                                        "XDG_CONFIG_HOME=" + home_ + "/config",
                                        "TESSARELLE_RESOURCES=" + resources_,
                                        "LANG=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
        std::string program = std::string(TESSARELLE_BIN_DIR) + "/tessarelle";
        std::vector<char*> cargv = {program.data(), nullptr}, cenv;
        for (auto& e : env) {
            cenv.push_back(e.data());
        }
        cenv.push_back(nullptr);
        const std::string errors = home_ + "/stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(errors);
        errors_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
