// The settings store: keys made of the name and a point, the three kinds of value and their reads across
// kinds, the byte strings' hexadecimal text, values kept for a new process, damaged files read as
// defaults, and a failed write that leaves the settings as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/settings_store.h"
#include "platform/roots/roots.h"
#include "platform/settings/settings_file.h"

// Tests the settings calls against files in a fresh temporary folder that serves as the
// configuration home. Values go in through the Prefs_ setters and come back through the getters
// or, where the stored key, text or kind matters, straight from SettingsFile_Read. Further tests
// damage the file, limit its size or start this program again as a child, which learns the folder
// from an environment variable. The configuration home and the open group are shared state, so the
// fixture sets them for each test and resets them before it deletes the folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// RunChild sets this variable for the child; where it is missing, the child tests skip themselves.
constexpr char kChildHomeVariable[] = "TESSARELLE_SETTINGS_TEST_HOME";
// Holds what a file of lines must escape or encode: a newline, an equals sign, a backslash,
// accented and Japanese letters, and a character that takes two 16-bit units.
const std::u16string kOddText = u"first line\nsecond = line \\ caf\u00E9 \u65E5\u672C \U0001D11E";

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::u16string StoredText(const char16_t* key, bool currentUser, SettingKind* kind = nullptr) {
    SettingValue value;
    if (!SettingsFile_Read(currentUser, key, &value)) {
        return u"<none>";
    }
    if (kind != nullptr) {
        *kind = value.kind;
    }
    return value.text;
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tessarelle-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        Roots_SetConfigHome(home_);
        group_ = Prefs_OpenGroup(u"General settings", 0);
    }
    void TearDown() override {
        Prefs_OpenGroup(nullptr, 0);
        Roots_SetConfigHome("");
        fs::remove_all(home_);
    }
    std::string home_;
    int group_ = 0;
};

TEST_F(SettingsStore, KeysAreTheNameAndAPoint) {
    EXPECT_EQ(group_, kPrefsGroup);
    // The stored key is the name, a point and a suffix, which is empty here: "Read text" becomes
    // "Read text.".
    Prefs_SetString(group_, u"Read text", u"yes", true);
    EXPECT_TRUE(StoredText(u"Read text.", true) == u"yes");

    // Another group reads the same key: group names are not part of it.
    EXPECT_EQ(Prefs_OpenGroup(u"Global settings", 1), kPrefsGroup);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Read text", u"no", true)) == u"yes");

    // Selecting the version changes the suffix to 8.0.0, so the same name leads to another entry.
    // After switching back, "Level." does not exist and the read gives its default, -1.
    EXPECT_EQ(Prefs_SelectVersion(true), 1);
    Prefs_SetInt(group_, u"Level", 3, true);
    EXPECT_TRUE(StoredText(u"Level.8.0.0", true) == u"3");
    EXPECT_EQ(Prefs_GetInt(group_, u"Level", 0, true), 3);
    EXPECT_EQ(Prefs_SelectVersion(false), 0);
    EXPECT_EQ(Prefs_GetInt(group_, u"Level", -1, true), -1);

    // Opening a group goes back to the empty suffix.
    Prefs_SelectVersion(true);
    Prefs_OpenGroup(u"General settings", 0);
    // With the version suffix still in force, the read would look for "Read text.8.0.0" and answer
    // "no".
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Read text", u"no", true)) == u"yes");
}

TEST_F(SettingsStore, IntegersAndTextsWithDefaults) {
    EXPECT_EQ(Prefs_GetInt(group_, u"Count", 7, true), 7);
    // Includes 0 and -1, which a read could mistake for "nothing stored", and both ends of the
    // 32-bit range.
    for (int32_t value : {42, 0, -1, INT32_MAX, INT32_MIN}) {
        Prefs_SetInt(group_, u"Count", value, true);
        EXPECT_EQ(Prefs_GetInt(group_, u"Count", 7, true), value);
    }

    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"fallback", true)) == u"fallback");
    // A null default gives an empty text, not a null pointer.
    EXPECT_EQ(Prefs_GetString(group_, u"Name", nullptr, true)[0], u'\0');
    // A stored empty text must win over the default. The last text imitates the syntax of a
    // settings file, and its backslash followed by n must not come back as a newline.
    for (const std::u16string& text :
         {std::u16string(u""), std::u16string(u"True"), kOddText, std::u16string(u"a=b\n=\n\\n")}) {
        Prefs_SetString(group_, u"Name", text.c_str(), true);
        EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"fallback", true)) == text);
    }

    // One result buffer: the next read overwrites it, and passing it back as a default is safe.
    const char16_t* first = Prefs_GetString(group_, u"Name", u"x", true);
    const char16_t* second = Prefs_GetString(group_, u"Missing", first, true);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(std::u16string(second) == u"a=b\n=\n\\n");
}

// Stored texts and defaults are cut alike: 600 and 700 units both come back as 511.
TEST_F(SettingsStore, LongTextsReadBackTheirFirst511Units) {
    const std::u16string text(600, u'w');
    Prefs_SetString(group_, u"Long", text.c_str(), true);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Long", u"", true)) == text.substr(0, 511));
    const std::u16string longDefault(700, u'd');
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Absent", longDefault.c_str(), true)) ==
                longDefault.substr(0, 511));
}

TEST_F(SettingsStore, ScopesAreSeparate) {
    Prefs_SetString(group_, u"Name", u"current user", true);
    // Neither scope falls back on the other: the text was written for the current user, so the
    // read for any user gives its default.
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"none", false)) == u"none");
    Prefs_SetString(group_, u"Name", u"any user", false);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"none", true)) == u"current user");
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"none", false)) == u"any user");
}

TEST_F(SettingsStore, ReadsAcrossKinds) {
    Prefs_SetInt(group_, u"Number", -15, true);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Number", u"", true)) == u"-15");

    const uint8_t bytes[] = {0x01, 0xAB};
    Prefs_SetBytes(group_, u"Bytes", bytes, 2, true);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Bytes", u"", true)) == u"01AB");
    // Bytes do not read as an integer, although their text "01AB" begins with digits.
    EXPECT_EQ(Prefs_GetInt(group_, u"Bytes", 99, true), 99);

    // The whole text must be an optional sign and digits within the 32-bit range. 2147483648 is
    // one too large and gives the default 99, not a wrapped or clamped number; a blank at either
    // end has the same effect.
    const struct {
        const char16_t* text;
        int32_t expected;
    } kTexts[] = {
        {u"17", 17},
        {u"-17", -17},
        {u"+5", 5},
        {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"2147483648", 99},
        {u"12 ", 99},
        {u" 12", 99},
        {u"abc", 99},
        {u"", 99},
        {u"-", 99},
        {u"99999999999999999999999", 99},
    };
    for (const auto& c : kTexts) {
        Prefs_SetString(group_, u"Text", c.text, true);
        EXPECT_EQ(Prefs_GetInt(group_, u"Text", 99, true), c.expected);
    }
}

TEST_F(SettingsStore, BytesAreStoredAsHexadecimalText) {
    const uint8_t bytes[] = {0x01, 0xAB};
    Prefs_SetBytes(group_, u"Bytes", bytes, 2, true);
    // Starts as a different kind, so kBytes can only come from the read.
    SettingKind kind = SettingKind::kText;
    EXPECT_TRUE(StoredText(u"Bytes.", true, &kind) == u"01AB");
    EXPECT_EQ(kind, SettingKind::kBytes);

    uint8_t dest[8] = {};
    // The length goes in as the capacity of dest and comes out as the number of bytes copied.
    int length = sizeof dest;
    EXPECT_EQ(Prefs_GetBytes(group_, u"Bytes", dest, &length, nullptr, 0, true), kPrefsBytesOk);
    ASSERT_EQ(length, 2);
    EXPECT_EQ(dest[0], 0x01);
    EXPECT_EQ(dest[1], 0xAB);

    // Too small for what is stored: length tells the stored size.
    uint8_t one[1] = {0x55};
    length = 1;
    EXPECT_EQ(Prefs_GetBytes(group_, u"Bytes", one, &length, nullptr, 0, true), kPrefsBytesStoredTooLong);
    EXPECT_EQ(length, 2);
    // Nothing is copied in this case, not even the part that would fit.
    EXPECT_EQ(one[0], 0x55);

    // Too small for the default: nothing changes.
    const uint8_t defaults[] = {0x0A, 0x0B, 0x0C};
    length = 2;
    // The default is measured even though the key exists and its 2 stored bytes would fit: 3
    // default bytes exceed the capacity of 2.
    EXPECT_EQ(Prefs_GetBytes(group_, u"Bytes", dest, &length, defaults, 3, true), kPrefsBytesDefaultTooLong);
    EXPECT_EQ(length, 2);

    // A missing key gives the default bytes and stores them.
    length = sizeof dest;
    EXPECT_EQ(Prefs_GetBytes(group_, u"Fresh", dest, &length, defaults, 3, true), kPrefsBytesOk);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(dest[2], 0x0C);
    EXPECT_TRUE(StoredText(u"Fresh.", true) == u"0A0B0C");

    // A missing key without a default changes nothing.
    length = sizeof dest;
    EXPECT_EQ(Prefs_GetBytes(group_, u"Nothing", dest, &length, nullptr, 0, true), kPrefsBytesOk);
    // The answer is kPrefsBytesOk here too; the length, still at the capacity of 8, shows that
    // nothing was copied.
    EXPECT_EQ(length, static_cast<int>(sizeof dest));
    EXPECT_TRUE(StoredText(u"Nothing.", true) == u"<none>");
}

TEST_F(SettingsStore, BytesReadFromTexts) {
    const struct {
        const char16_t* text;
        std::vector<uint8_t> expected;
    } kCases[] = {
        {u"0aff", {0x0A, 0xFF}}, {u"", {}},
        {u"01ZZ02", {0x01}},  // decoding ends at the first pair that is not hexadecimal
        {u"123", {0x12}},     // an odd digit at the end is not a byte
        {u"\u00E9\u00E9", {}},
    };
    for (const auto& c : kCases) {
        Prefs_SetString(group_, u"Text", c.text, true);
        uint8_t dest[8] = {};
        int length = sizeof dest;
        // Passed to show that a stored text keeps the default out, even if it is empty or decodes
        // to no bytes at all.
        const uint8_t defaults[] = {0x77};
        EXPECT_EQ(Prefs_GetBytes(group_, u"Text", dest, &length, defaults, 1, true), kPrefsBytesOk);
        EXPECT_EQ(std::vector<uint8_t>(dest, dest + length), c.expected);
    }
    // The marker text itself means "nothing stored".
    Prefs_SetString(group_, u"Text", u"0_Bad_Registry_Bytes_0", true);
    uint8_t dest[2] = {};
    int length = 2;
    const uint8_t defaults[] = {0x42};
    EXPECT_EQ(Prefs_GetBytes(group_, u"Text", dest, &length, defaults, 1, true), kPrefsBytesOk);
    EXPECT_EQ(length, 1);
    // As with a missing key, the default was also stored, so it has replaced the marker.
    EXPECT_TRUE(StoredText(u"Text.", true) == u"42");
}

TEST_F(SettingsStore, LongByteStringsComeBackWhole) {
    // 600 bytes make 1200 hexadecimal digits, far more than the 511 units a text read returns, so
    // byte reads must not be cut at that limit.
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    Prefs_SetBytes(group_, u"Blob", bytes.data(), static_cast<int>(bytes.size()), true);
    std::vector<uint8_t> dest(1000);
    int length = static_cast<int>(dest.size());
    EXPECT_EQ(Prefs_GetBytes(group_, u"Blob", dest.data(), &length, nullptr, 0, true), kPrefsBytesOk);
    ASSERT_EQ(length, 600);
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + length), bytes);
}

// ---- a new process ----

// Runs this test program again with only the named child test, the settings root passed on.
int RunChild(const std::string& home, const char* test) {
    // The DISABLED_ prefix keeps the child tests out of an ordinary run. Here the filter picks one
    // by its full name, and the extra flag allows it to run.
    const std::string filter = std::string("--gtest_filter=SettingsStoreChild.DISABLED_") + test;
    // On Linux this link names the running program, so the child is the same binary however the
    // parent was started.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments = {self, filter, "--gtest_also_run_disabled_tests"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    // Without this entry the child test would be skipped, and the child would still exit with 0.
    environment.push_back(std::string(kChildHomeVariable) + "=" + home);
    // These arrays point into the strings, so the string vectors must be complete first: adding to
    // them later could move the texts. Both arrays end with a null pointer, as posix_spawn
    // requires.
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno, so anything but 0 is a
    // failure.
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    // A child killed by a signal has no exit code; it is reported as -1, so a crash cannot pass
    // for success.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The two halves of the new-process test, each run in its own child. The fixture neither creates
// nor deletes the folder, which belongs to the parent and must outlive both children.
class SettingsStoreChild : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = getenv(kChildHomeVariable);
        if (home == nullptr) {
            GTEST_SKIP() << "runs only as a child of SettingsStore.NewProcessReadsWhatAnotherWrote";
        }
        Roots_SetConfigHome(home);
        group_ = Prefs_OpenGroup(u"General settings", 0);
    }
    void TearDown() override { Roots_SetConfigHome(""); }
    int group_ = 0;
};

TEST_F(SettingsStoreChild, DISABLED_Write) {
    Prefs_SetInt(group_, u"Count", 42, true);
    Prefs_SetString(group_, u"Name", kOddText.c_str(), true);
    const uint8_t bytes[] = {0x01, 0xAB};
    // Stored for any user, unlike the two values before it, so that both scopes are carried to the
    // next process.
    Prefs_SetBytes(group_, u"Bytes", bytes, 2, false);
}

TEST_F(SettingsStoreChild, DISABLED_Read) {
    EXPECT_EQ(Prefs_GetInt(group_, u"Count", 0, true), 42);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"", true)) == kOddText);
    uint8_t dest[4] = {};
    int length = sizeof dest;
    EXPECT_EQ(Prefs_GetBytes(group_, u"Bytes", dest, &length, nullptr, 0, false), kPrefsBytesOk);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(dest[1], 0xAB);
}

TEST_F(SettingsStore, NewProcessReadsWhatAnotherWrote) {
    // RunChild waits for the child to end, so the writer has finished before the reader starts; a
    // failed write stops the test here.
    ASSERT_EQ(RunChild(home_, "Write"), 0);
    ASSERT_EQ(RunChild(home_, "Read"), 0);
    // And this process, which wrote nothing, reads the same.
    EXPECT_EQ(Prefs_GetInt(group_, u"Count", 0, true), 42);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"", true)) == kOddText);
    EXPECT_TRUE(StoredText(u"Bytes.", false) == u"01AB");
}

// ---- damage and failure ----

TEST_F(SettingsStore, DamagedFileReadsAsDefaults) {
    Prefs_SetInt(group_, u"Count", 42, true);
    Prefs_SetString(group_, u"Name", kOddText.c_str(), true);
    const uint8_t bytes[] = {0x01, 0xAB};
    Prefs_SetBytes(group_, u"Bytes", bytes, 2, true);
    const std::string path = SettingsFile_Path(true);
    // The undamaged contents stay in memory, because each round below damages a new copy of them.
    const std::string sound = ReadWhole(path);

    // True only if all three reads act as if their keys were missing: -1, the default text, and a
    // length still at 4 because no default bytes are given.
    auto readAll = [&] {
        const int32_t count = Prefs_GetInt(group_, u"Count", -1, true);
        const std::u16string name = Prefs_GetString(group_, u"Name", u"default", true);
        uint8_t dest[4] = {};
        int length = sizeof dest;
        const int answer = Prefs_GetBytes(group_, u"Bytes", dest, &length, nullptr, 0, true);
        return count == -1 && name == u"default" && answer == kPrefsBytesOk && length == 4;
    };
    // Tries each cut from the empty file to one byte short of the whole. Even entries that lie
    // complete before the cut must not be used.
    for (size_t length = 0; length < sound.size(); ++length) {
        WriteWhole(path, sound.substr(0, length));
        EXPECT_TRUE(readAll()) << "cut to " << length;
    }
    for (size_t at = 0; at < sound.size(); ++at) {
        // A zero, a line end, an escape sign and two bytes that upset UTF-8: 0xC3 needs a
        // following byte, and 0xFF never occurs in it.
        for (char replacement : {'\0', '\n', '\\', '\xC3', '\xFF'}) {
            std::string mutated = sound;
            mutated[at] = replacement;
            WriteWhole(path, mutated);
            readAll();  // any answer, but no fault under the sanitizers
        }
    }
    WriteWhole(path, "\x89PNG garbage\n\n\xFF");
    EXPECT_TRUE(readAll());
    // Damage must not be permanent: the next write has to leave a file that can be read again.
    Prefs_SetInt(group_, u"Count", 5, true);
    EXPECT_EQ(Prefs_GetInt(group_, u"Count", -1, true), 5);
}

TEST_F(SettingsStore, FailedWriteKeepsTheOldSettings) {
    Prefs_SetString(group_, u"Name", u"old", true);
    const std::string path = SettingsFile_Path(true);
    const std::string before = ReadWhole(path);

    // Root may write anywhere, so the failure comes from a limit on the size of the files written.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. While it is
    // ignored, the write fails with an error instead.
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // The limit is the present size, so the old contents would just fit and the longer value
    // cannot. Only the soft limit is lowered, which lets an ordinary user raise it again.
    limit.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Prefs_SetString(group_, u"Name", u"a new and much longer value", true);
    // The limit and the signal handler are put back before the checks, so that the test program's
    // own output and later tests are not affected.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadWhole(path), before);
    EXPECT_TRUE(std::u16string(Prefs_GetString(group_, u"Name", u"", true)) == u"old");
    size_t files = 0;
    // Counts what lies beside the settings: a failed write must not leave a partial or temporary
    // file behind.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

}  // namespace
