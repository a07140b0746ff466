// The committed notehead references: their layout, a reference of every head type that takes part, and
// the generator (tools/refgen/make_head_refs, run here) giving exactly the committed bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Both tests work on the committed file as raw bytes: one walks its records word by word, the
// other spawns the generator as a child process and compares its output with that file. The child
// inherits this process's environment through environ.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector, so callers check the size before reading
// words.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian on any host: bytes 2C 01 00 00 give 300. The caller ensures that at + 3 is inside
// the vector.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

const fs::path kCommitted = fs::path(TESSARELLE_SOURCE_DIR) / "resources/Velnor/Learned/nhOLD";

TEST(HeadReferences, EveryTypeHasReferencesOfTheLayoutTheFinderReads) {
    const std::vector<uint8_t> bytes = ReadAll(kCommitted);
    ASSERT_GE(bytes.size(), 4u);
    const uint32_t count = Word(bytes, 0);
    // A count word, then 204 bytes a record: 2 records make 412 bytes, the second starting at 208.
    // This must hold before the loop, which reads without bounds checks.
    ASSERT_EQ(bytes.size(), 4 + 204 * size_t(count));
    std::set<uint32_t> types;
    for (uint32_t r = 0; r < count; ++r) {
        const size_t at = 4 + 204 * size_t(r);
        types.insert(Word(bytes, at));
        EXPECT_EQ(Word(bytes, at + 8), 0u) << "record " << r << ": kind 0";
        for (int w : {1, 3, 4, 5}) {
            EXPECT_EQ(Word(bytes, at + 4 * w), 0u) << "record " << r << " word " << w;
        }
    }
    EXPECT_EQ(types, (std::set<uint32_t>{0, 1, 2, 4}));
}

TEST(HeadReferences, TheGeneratorGivesTheCommittedBytes) {
    const fs::path out = fs::temp_directory_path() / ("nhOLD-" + std::to_string(getpid()));
    std::vector<std::string> args = {std::string(TESSARELLE_BIN_DIR) + "/make_head_refs", out.string()};
    // These pointers go into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    // Wait for the exit, so that the output is complete before it is read.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both byte vectors, and the
    // temporary file is still removed.
    EXPECT_TRUE(ReadAll(out) == ReadAll(kCommitted))
        << "regenerate with tools/refgen/make_head_refs.sh after a deliberate change";
    fs::remove(out);
}

}  // namespace
