// The shipped music-symbol references: the file's layout, two to eight references a code, and the
// generator (tools/refgen) giving the committed records byte for byte for a few codes; the whole file
// takes minutes to make, and each record depends only on its own shape's samples.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int32_t Int32At(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return int32_t(v);
}

constexpr size_t kRecord = 248;
constexpr size_t kCodeAt = 40;

const fs::path kCommitted = fs::path(TESSARELLE_SOURCE_DIR) / "resources/Velnor/Learned/fssOLD";

int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FssReferences, TheFileHoldsTwoToTenReferencesOfEveryShapedCode) {
    const std::string file = ReadAll(kCommitted);
    ASSERT_GE(file.size(), 4u);
    const int32_t count = Int32At(file, 0);
    ASSERT_EQ(file.size(), 4 + kRecord * size_t(count));
    EXPECT_LT(count, 800);
    std::map<int32_t, int> perCode;
    for (int32_t j = 0; j < count; ++j)
        ++perCode[Int32At(file, 4 + kRecord * size_t(j) + kCodeAt)];
    EXPECT_EQ(perCode.size(), 90u);
    for (const auto& [code, n] : perCode) {
        EXPECT_GE(n, 2) << code;
        EXPECT_LE(n, 10) << code;
    }
    for (int32_t shapeless : {47, 50, 51})
        EXPECT_EQ(perCode.count(shapeless), 0u) << shapeless;
}

TEST(FssReferences, TheGeneratorGivesTheCommittedRecords) {
    const fs::path out = fs::temp_directory_path() / ("fss-part-" + std::to_string(getpid()));
    // A natural-sharp (two glyphs, a place drawn per sample), the segno and the first ending (each also
    // drawn at another font size), the brace (its own font, rows reduced), the C clef (also drawn from
    // the second music font, placed by its ink's middle) and the time eight (also in bold text digits).
    const std::vector<int32_t> codes = {82, 95, 131, 132, 408, 800};
    ASSERT_EQ(RunProgram({std::string(TESSARELLE_BIN_DIR) + "/make_fss_references",
                          std::string(TESSARELLE_SOURCE_DIR) + "/tools/refgen/fss_glyphs.txt", out.string(),
                          "--only", "82,95,131,132,408,800"}),
              0);
    const std::string part = ReadAll(out);
    fs::remove(out);
    const std::string whole = ReadAll(kCommitted);
    ASSERT_GE(part.size(), 4u);
    std::string expected;
    for (int32_t j = 0; j < Int32At(whole, 0); ++j) {
        const std::string record = whole.substr(4 + kRecord * size_t(j), kRecord);
        for (int32_t c : codes)
            if (Int32At(record, kCodeAt) == c)
                expected += record;
    }
    EXPECT_EQ(size_t(Int32At(part, 0)), expected.size() / kRecord);
    EXPECT_TRUE(part.substr(4) == expected)
        << "regenerate with: make_fss_references tools/refgen/fss_glyphs.txt "
           "resources/Velnor --check tools/refgen/fss_confusion.txt";
}

}  // namespace
