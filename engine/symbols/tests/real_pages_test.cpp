// Real engraved pages (tests/data, made by tools/refgen/fss_test_pages.sh) read by the probe's symbol step:
// the time signatures of 11a and the clefs of 12a, in page order, stave by stave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

struct Symbol {
    int stave, left, code;
};

// The probe's symbol lines for the page, in stave then column order.
std::vector<Symbol> ProbeSymbols(const char* page) {
    const std::string output =
        (std::filesystem::temp_directory_path() / ("symbol-probe-" + std::to_string(getpid()) + ".txt"))
            .string();
    std::vector<std::string> args = {
        std::string(TESSARELLE_BIN_DIR) + "/engine_probe",
        std::string(TESSARELLE_SOURCE_DIR) + "/engine/symbols/tests/data/" + page, "--until", "symbols"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << page;
    std::ifstream in(output);
    std::vector<Symbol> symbols;
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string kind;
        Symbol s{};
        int top = 0, right = 0, bottom = 0;
        if (fields >> kind >> s.stave >> s.left >> top >> right >> bottom >> s.code && kind == "symbol")
            symbols.push_back(s);
    }
    std::filesystem::remove(output);
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
        return std::tie(a.stave, a.left) < std::tie(b.stave, b.left);
    });
    return symbols;
}

std::vector<int> CodesWhere(const std::vector<Symbol>& symbols, bool (*wanted)(int)) {
    std::vector<int> codes;
    for (const Symbol& s : symbols)
        if (wanted(s.code))
            codes.push_back(s.code);
    return codes;
}

TEST(SymbolRealPages, TimeSignaturesOf11a) {
    const std::vector<int> read = CodesWhere(
        ProbeSymbols("11a.tif"), [](int code) { return code == 490 || code == 491 || code > 1000; });
    // The piece's signatures in order; its 3/8 stands with a gap between the numerals wide enough that they
    // never join one cluster, so the page reads it as no time signature.
    const std::vector<int> expected = {491, 490, 1021, 1031, 1022, 1032, 1042, 1042, 1052, 1063, 1123};
    EXPECT_EQ(read, expected);
}

TEST(SymbolRealPages, ClefsOf12a) {
    const std::vector<int> read =
        CodesWhere(ProbeSymbols("12a.tif"), [](int code) { return code >= 80 && code <= 82; });
    // Five treble, four bass and five C clefs in the piece, and the treble clef that opens the second line.
    EXPECT_EQ(std::count(read.begin(), read.end(), 80), 6);
    EXPECT_EQ(std::count(read.begin(), read.end(), 81), 4);
    EXPECT_EQ(std::count(read.begin(), read.end(), 82), 5);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front(), 80);
}

}  // namespace
