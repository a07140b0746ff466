// Runs the program as a user would, with a fresh home of its own, and looks at what it tells: every alert
// of a run without windows on standard error as one line, the exit status, --help and --version, odd
// command lines; and at what it leaves on disc when two runs share one store or the disc fills up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "documents/tests/bilevel_test_pages.h"
#include "tools/read_dump/read_dump_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kIndexHeaderBytes = 13;
constexpr size_t kIndexRecordBytes = 1583;
constexpr size_t kIndexRecordFlags = 521;  // after the number, the name, the resolution and the state

// A record with the flag bits that last only for the run that set them (selected, auto-read, transient)
// cleared.
std::string WithoutRunFlags(std::string record) {
    if (record.size() >= kIndexRecordFlags + 2) {
        record[kIndexRecordFlags] = static_cast<char>(record[kIndexRecordFlags] & ~0x01);
        record[kIndexRecordFlags + 1] = static_cast<char>(record[kIndexRecordFlags + 1] & ~0x60);
    }
    return record;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A small page with a few stave-like lines: stored in a few hundred bytes.
void WriteSmallPage(const std::string& path) {
    WriteBilevelTiff(path, 800, 600,
                     [](uint32_t, uint32_t y) { return y >= 200 && y < 260 && (y - 200) % 12 == 0; });
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ProgramReport : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarelle-report-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
    }
    void TearDown() override { fs::remove_all(home_); }

    std::string Store() const { return home_ + "/data/Quorvalen/MusicPages_v5/"; }
    std::string At(const std::string& name) const { return home_ + "/" + name; }

    std::vector<std::string> Environment() const {
        return Process_HomeEnvironment(home_, {"PATH=/usr/bin:/bin"});
    }

    // Starts the program with its standard output and error going to files of the run's own; answers the
    // process id.
    pid_t Start(const std::vector<std::string>& args, const std::string& tag) {
        std::vector<std::string> argv = {Program_Path()};
        argv.insert(argv.end(), args.begin(), args.end());
        return Process_Start(argv, Environment(), At(tag + ".out"), At(tag + ".err"));
    }

    RunResult Finish(pid_t pid, const std::string& tag) {
        RunResult result;
        result.status = Process_Wait(pid);
        result.out = ReadFile(At(tag + ".out"));
        result.err = ReadFile(At(tag + ".err"));
        return result;
    }

    RunResult Run(const std::vector<std::string>& args) { return Finish(Start(args, "run"), "run"); }

    // The page numbers of the records of the index the runs left.
    std::vector<int> IndexedNumbers() const {
        const std::string bytes = ReadFile(Store() + "!Index");
        std::vector<int> numbers;
        for (size_t at = kIndexHeaderBytes; at + kIndexRecordBytes <= bytes.size(); at += kIndexRecordBytes) {
            numbers.push_back(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
        }
        return numbers;
    }

    std::string PictureOf(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "Dir%04x/Scan%04x", number / 32, number);
        return Store() + name;
    }

    std::string home_;
};

TEST_F(ProgramReport, EveryAlertIsALineOnStandardErrorAndARefusedFileMakesTheStatusNonZero) {
    WriteFile(At("garbage.tif"), "this is no picture at all");
    const RunResult refused = Run({At("garbage.tif"), At("missing.tif")});
    EXPECT_EQ(refused.status, 1);
    const std::vector<std::string> lines = Lines(refused.err);
    ASSERT_EQ(lines.size(), 2u) << refused.err;
    // Each line is the alert's text, its message key and the answer the unattended run gave.
    EXPECT_EQ(Count(refused.err, "The TIFF file could not be opened. (TIFF didn't Open) (answered OK)"), 1u)
        << refused.err;
    EXPECT_EQ(Count(refused.err, "The file “" + At("missing.tif") +
                                     "” could not be found. (ER_filenotfound) (answered OK)"),
              1u)
        << refused.err;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("tessarelle: ", 0), 0u) << line;
    }
    EXPECT_TRUE(IndexedNumbers().empty());

    // A run that stores its page ends with 0.
    const RunResult stored = Run({std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif"});
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(IndexedNumbers().size(), 1u);
    EXPECT_EQ(Run({}).status, 0);
}

TEST_F(ProgramReport, HelpAndVersionAnswerWithoutTouchingTheStore) {
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tessarelle [OPTION]... [FILE]...\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tessarelle ", 0), 0u);
    EXPECT_EQ(Lines(version.out).size(), 1u);
    const RunResult wrong = Run({"--frobnicate"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("unknown option '--frobnicate'"), std::string::npos);
    EXPECT_FALSE(fs::exists(home_ + "/data"));
    // Nor the settings, nor the documents folder.
    EXPECT_FALSE(fs::exists(home_ + "/config"));
    EXPECT_FALSE(fs::exists(home_ + "/Documents"));
    // After "--" a name that looks like an option is a file.
    EXPECT_EQ(Run({"--", "--help"}).status, 1);
    // A read exports what it reads: its --export-musicxml names one file, wherever --read stands.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--read", "--export-musicxml"},
                                                 std::vector<std::string>{"--export-musicxml"},
                                                 std::vector<std::string>{"--export-musicxml", "--read"}}) {
        const RunResult missing = Run(args);
        EXPECT_EQ(missing.status, 2);
        const bool read = args.size() > 1;
        EXPECT_NE(missing.err.find(read ? "needs a file" : "needs two files"), std::string::npos)
            << missing.err;
    }
}

TEST_F(ProgramReport, OddCommandLinesGetALineForEveryFileLeftOut) {
    // A name that is not UTF-8, a path over the limit, an empty argument, and a JPEG named ".tif", which
    // opens by its content.
    const std::string badName = At("bad\xFF\xFEname.tif");
    WriteSmallPage(badName);
    const std::string longPath = At(std::string(1100, 'n') + ".tif");
    fs::copy_file(std::string(TESSARELLE_SOURCE_DIR) + "/documents/tests/data/pictures/plain.jpg",
                  At("photo.tif"));
    const RunResult odd = Run({badName, longPath, "", At("photo.tif")});
    EXPECT_EQ(odd.status, 1);
    EXPECT_EQ(Count(odd.err, "The file \u201c\u201d could not be found."), 1u) << odd.err;
    EXPECT_EQ(Count(odd.err, "is not UTF-8 text, so Tessarelle cannot open the file."), 1u) << odd.err;
    EXPECT_EQ(Count(odd.err, "bad\xEF\xBF\xBD\xEF\xBF\xBDname.tif"), 1u) << odd.err;
    EXPECT_EQ(Count(odd.err, "is too long. Tessarelle opens files whose path has at most"), 1u) << odd.err;
    EXPECT_EQ(IndexedNumbers().size(), 1u) << odd.err;
    EXPECT_EQ(Run({At("photo.tif")}).status, 0);
    EXPECT_EQ(IndexedNumbers().size(), 2u);

    // Files beyond the 400 the open queue holds: each is named on a line of its own.
    fs::create_directory(At("many"));
    std::vector<std::string> many;
    for (int i = 0; i < 402; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/empty%03d.bmp", i);
        WriteFile(At(name), "");
        many.push_back(At(name));
    }
    const RunResult full = Run(many);
    EXPECT_EQ(full.status, 1);
    for (int i = 400; i < 402; ++i) {
        EXPECT_EQ(Count(full.err,
                        "“" + many[size_t(i)] + "” was not opened: at most 400 files can be opened at once."),
                  1u)
            << i;
    }
    EXPECT_EQ(Count(full.err, "was not opened: at most 400"), 2u);
    EXPECT_EQ(Lines(full.err).size(), 402u);  // every empty picture is refused in a line of its own too
}

TEST_F(ProgramReport, TwoRunsOnOneStoreKeepEveryPageWithItsOwnNumber) {
    std::vector<std::string> first, second;
    for (int i = 0; i < 5; ++i) {
        first.push_back(At("a" + std::to_string(i) + ".tif"));
        second.push_back(At("b" + std::to_string(i) + ".tif"));
        WriteSmallPage(first.back());
        WriteSmallPage(second.back());
    }
    ASSERT_EQ(Run({}).status, 0);  // the store exists before the two runs start
    const pid_t a = Start(first, "a");
    const pid_t b = Start(second, "b");
    const RunResult ra = Finish(a, "a");
    const RunResult rb = Finish(b, "b");
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    const std::vector<int> numbers = IndexedNumbers();
    ASSERT_EQ(numbers.size(), 10u);
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 10u);
    for (int number : numbers) {
        EXPECT_TRUE(fs::exists(PictureOf(number))) << number;
    }
}

TEST_F(ProgramReport, ASecondRunWaitsForTheStoreAndSaysSo) {
    ASSERT_EQ(Run({}).status, 0);
    // This test holds the store's lock as another run would.
    const int holder = open((Store() + "!Index.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    WriteSmallPage(At("page.tif"));
    const pid_t waiting = Start({At("page.tif")}, "w");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(At("w.err")).find("Waiting for it to finish") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // While it waits it has read nothing and stored nothing: the index is as the first run left it.
    EXPECT_TRUE(IndexedNumbers().empty());
    close(holder);
    const RunResult result = Finish(waiting, "w");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Count(result.err, "tessarelle: Another run of Tessarelle is using the documents folder."), 1u)
        << result.err;
    EXPECT_EQ(IndexedNumbers().size(), 1u);
}

TEST_F(ProgramReport, AFullDiscStopsTheRunAndLeavesNoRecordWithoutItsPicture) {
    // One page stored before the disc fills.
    WriteSmallPage(At("earlier.tif"));
    ASSERT_EQ(Run({At("earlier.tif")}).status, 0);
    ASSERT_EQ(IndexedNumbers().size(), 1u);
    const std::string earlierPicture = ReadFile(PictureOf(IndexedNumbers()[0]));
    const std::string earlierIndex = ReadFile(Store() + "!Index");

    // Then a run in which no file may grow beyond 48 KB: the small page fits, the noisy one does not, and
    // the page after it is not taken.
    WriteSmallPage(At("p1 small.tif"));
    std::mt19937 random(7);
    std::vector<uint8_t> noise(1200 * 900);
    for (auto& bit : noise) {
        bit = random() & 1;
    }
    WriteBilevelTiff(At("p2 noisy.tif"), 1200, 900,
                     [&](uint32_t x, uint32_t y) { return noise[y * 1200 + x] != 0; });
    WriteSmallPage(At("p3 small.tif"));

    // Everything the child needs is made before the fork.
    std::vector<std::string> env = Environment();
    std::vector<std::string> argv = {std::string(TESSARELLE_BIN_DIR) + "/tessarelle", At("p1 small.tif"),
                                     At("p2 noisy.tif"), At("p3 small.tif")};
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    for (auto& e : env) {
        cenv.push_back(e.data());
    }
    cenv.push_back(nullptr);
    const std::string errPath = At("full.err");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit limit{48 * 1024, 48 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string err = ReadFile(At("full.err"));
    EXPECT_EQ(Count(err, "The picture of this page could not be saved."), 1u) << err;

    // The earlier page and the small one are there, each with its picture; nothing names a missing one.
    const std::vector<int> numbers = IndexedNumbers();
    EXPECT_EQ(numbers.size(), 2u) << err;
    for (int number : numbers) {
        EXPECT_TRUE(fs::exists(PictureOf(number))) << number;
    }
    EXPECT_EQ(ReadFile(PictureOf(numbers[0])), earlierPicture);
    // Its record too, but for the flags of the run that stored it ("Auto Read Always" selects a new page
    // for reading), which reading the index clears.
    EXPECT_EQ(WithoutRunFlags(ReadFile(Store() + "!Index").substr(kIndexHeaderBytes, kIndexRecordBytes)),
              WithoutRunFlags(earlierIndex.substr(kIndexHeaderBytes, kIndexRecordBytes)));
    // No picture file was left for a page without a record.
    size_t pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Store())) {
        pictures += entry.path().filename().string().rfind("Scan", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(pictures, numbers.size());
}

}  // namespace
