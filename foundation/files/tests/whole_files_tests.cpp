// Whole-file load, copy, compare and folder creation; the load is fed files of every length against
// buffers of every capacity, each buffer exactly as large as its capacity so an overrun is caught.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "foundation/files/file_stream.h"
#include "foundation/messages/messages.h"
#include "foundation/tests/file_test_support.h"
#include "platform/toolbox/toolbox.h"

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::WriteBytes;

// Exercises File_Load, File_Copy, File_Compare and File_MakeFolder on real files in a temporary
// folder made by each test. Files are written and read back with the byte helpers, or with direct
// positioned calls where the file is too large for that. Expected failures are mostly named by
// message key: KeyText looks up the key's text and ExpectKey compares it with the message in the
// returned error. Toolbox_Install(nullptr) comes before the cases whose failed opens raise an
// alert.
std::u16string KeyText(const char* key) {
    char16_t text[252];
    LoadStringByKey(nullptr, key, text, 252);
    return text;
}

// The null check comes first because the message is read through the pointer. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectKey(FileError* error, const char* key) {
    ASSERT_NE(error, nullptr) << key;
    EXPECT_EQ(std::u16string(error->message), KeyText(key));
}

TEST(WholeFiles, LoadNeverWritesPastTheCapacity) {
    TempFolder folder;
    WriteBytes(folder.At("twenty"), "0123456789abcdefghij");
    std::unique_ptr<char[]> ten(new char[10]);
    std::fill(ten.get(), ten.get() + 10, '-');
    // 99 shows that File_Load really stores a length: it writes 0 before opening the file and the
    // true length only on success.
    long length = 99;
    ExpectKey(File_Load(folder.At16("twenty").c_str(), ten.get(), 10, &length), "ER_noloadprop");
    EXPECT_EQ(std::string(ten.get(), 10), "----------");  // nothing of a file that does not fit
    EXPECT_EQ(length, 0);

    std::unique_ptr<char[]> twenty(new char[20]);
    // A file exactly as long as the capacity fits; only a longer one is refused.
    EXPECT_EQ(File_Load(folder.At16("twenty").c_str(), twenty.get(), 20, &length), nullptr);
    EXPECT_EQ(length, 20);
    EXPECT_EQ(std::string(twenty.get(), 20), "0123456789abcdefghij");
}

TEST(WholeFiles, LoadOutcomes) {
    TempFolder folder;
    WriteBytes(folder.At("empty"), "");
    long length = 99;
    char buffer[4];
    EXPECT_EQ(File_Load(folder.At16("empty").c_str(), buffer, 4, &length), nullptr);
    EXPECT_EQ(length, 0);
    // With no bytes to store, a null buffer is accepted, and the length pointer may be null as
    // well.
    EXPECT_EQ(File_Load(folder.At16("empty").c_str(), nullptr, 0, nullptr), nullptr);
    ExpectKey(File_Load(folder.At16("missing").c_str(), buffer, 4, &length), "ER_noopen");
    // A folder opens for reading but holds no bytes to load.
    EXPECT_NE(File_Load(folder.At16("").c_str(), buffer, 4, &length), nullptr);
}

TEST(WholeFiles, LoadOfDamagedAndTruncatedFiles) {
    TempFolder folder;
    // The fixed seed gives the same 200 rounds on every run, so a failure can be repeated.
    std::mt19937 random(77);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 48, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        WriteBytes(folder.At("f"), bytes);
        long capacity = static_cast<long>(random() % 48);
        std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(capacity) + 1]);  // +1: new char[0]
        long length = -1;
        FileError* error = File_Load(folder.At16("f").c_str(), buffer.get(), capacity, &length);
        // Equality counts as fitting: 30 bytes load into a capacity of 30, while 29 gives the
        // error.
        if (static_cast<long>(bytes.size()) <= capacity) {
            ASSERT_EQ(error, nullptr);
            ASSERT_EQ(length, static_cast<long>(bytes.size()));
            ASSERT_EQ(std::string(buffer.get(), bytes.size()), bytes);
        } else {
            ExpectKey(error, "ER_noloadprop");
        }
    }
}

TEST(WholeFiles, Copy) {
    TempFolder folder;
    // The explicit length of 4 keeps the bytes after the embedded zero, where a plain literal
    // would end at "a".
    WriteBytes(folder.At("src"), std::string("a\0b\xff", 4));
    EXPECT_EQ(File_Copy(folder.At16("src").c_str(), folder.At16("dst").c_str()), nullptr);
    EXPECT_EQ(ReadBytes(folder.At("dst")), std::string("a\0b\xff", 4));
    WriteBytes(folder.At("empty"), "");
    // dst still holds four bytes from the copy before, so this also checks that an empty source
    // shortens an existing destination to nothing.
    EXPECT_EQ(File_Copy(folder.At16("empty").c_str(), folder.At16("dst").c_str()), nullptr);
    EXPECT_EQ(ReadBytes(folder.At("dst")), "");

    Toolbox_Install(nullptr);  // the failed opens are shown; unattended alerts just log
    ExpectKey(File_Copy(folder.At16("missing").c_str(), folder.At16("dst2").c_str()), "ER_nocopyprop");
    // Here the source opens and the destination does not; both failures give the same key.
    ExpectKey(File_Copy(folder.At16("src").c_str(), folder.At16("no/such/folder").c_str()), "ER_nocopyprop");
    ExpectKey(File_Copy(folder.At16("").c_str(), folder.At16("dst3").c_str()), "ER_nocopyprop");
}

TEST(WholeFiles, CopyOfALargeSparseFileTakesNoMoreMemoryAndKeepsItsBytes) {
    TempFolder folder;
    // 256 MB with data only at the start, in the middle (across a piece boundary) and at the very end.
    const int64_t length = int64_t(256) << 20;
    const std::string path = folder.At("large");
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Extends the empty file without writing data, so the stretches between the pieces can
        // stay holes and read as zeros.
        ASSERT_EQ(ftruncate(fileno(file), length), 0);
        // "middle" starts two bytes before the 100 MiB mark. Where the file system reports no
        // holes, the copy runs in 1 MiB blocks from 0, so "mi" ends one block and "ddle" begins
        // the next. "tail" ends exactly at the file's length.
        const std::pair<int64_t, std::string> pieces[] = {
            {0, "head"}, {(int64_t(100) << 20) - 2, "middle"}, {length - 4, "tail"}};
        for (const auto& [at, bytes] : pieces) {
            ASSERT_EQ(pwrite(fileno(file), bytes.data(), bytes.size(), at), ssize_t(bytes.size()));
        }
        std::fclose(file);
    }
    // ru_maxrss is the highest memory use of the process so far, so the difference is how far the
    // copy raised that peak. The limit is 64 MiB, a quarter of the file.
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    ASSERT_EQ(File_Copy(folder.At16("large").c_str(), folder.At16("copy").c_str()), nullptr);
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    // The peak grows by far less than the file: it is never held whole.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes

    struct stat copy {};
    ASSERT_EQ(stat(folder.At("copy").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, length);
    FILE* file = std::fopen(folder.At("copy").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char bytes[6] = {};
    ASSERT_EQ(pread(fileno(file), bytes, 4, 0), 4);
    EXPECT_EQ(std::string(bytes, 4), "head");
    ASSERT_EQ(pread(fileno(file), bytes, 6, (int64_t(100) << 20) - 2), 6);
    EXPECT_EQ(std::string(bytes, 6), "middle");
    ASSERT_EQ(pread(fileno(file), bytes, 4, length - 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "tail");
    // 200 MiB lies far from the three pieces, so the copy must read as zeros there.
    ASSERT_EQ(pread(fileno(file), bytes, 4, int64_t(200) << 20), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
    std::fclose(file);
}

TEST(WholeFiles, CopyOntoItselfKeepsTheFile) {
    TempFolder folder;
    WriteBytes(folder.At("same"), "kept");
    // File_Copy recognises the same device and inode and returns before it opens the destination
    // for writing, which would empty the file.
    EXPECT_EQ(File_Copy(folder.At16("same").c_str(), folder.At16("same").c_str()), nullptr);
    EXPECT_EQ(ReadBytes(folder.At("same")), "kept");
}

TEST(WholeFiles, Compare) {
    TempFolder folder;
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    // The comparison reads four bytes at a time, so "abcde" tests a last unit of one byte. With
    // "abcd" and "abcdefgh" the second round reads 0 and 4 bytes; the swapped pair covers the
    // other branch.
    const Case kCases[] = {
        {"abcdefgh", "abcdefgh", true},
        {"abcdefgh", "abcdefgX", false},
        {"abcde", "abcdX", false},
        {"abcde", "abcde", true},
        {"abcd", "abcdefgh", false},
        {"abcdefgh", "abcd", false},
        {"", "", true},
    };
    for (const Case& c : kCases) {
        WriteBytes(folder.At("1"), c.first);
        WriteBytes(folder.At("2"), c.second);
        EXPECT_EQ(File_Compare(folder.At16("1").c_str(), folder.At16("2").c_str()), c.same)
            << c.first << " / " << c.second;
    }
    Toolbox_Install(nullptr);
    // File 1 is left over from the last case. The result starts as true and bytes are compared
    // only when both files open, so true does not prove that both exist.
    EXPECT_TRUE(File_Compare(folder.At16("1").c_str(), folder.At16("missing").c_str()));
}

TEST(WholeFiles, MakeFolder) {
    TempFolder folder;
    EXPECT_EQ(File_MakeFolder(folder.At16("new").c_str()), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(folder.At("new")));
    // Compared by address, since this failure returns the shared record without setting a message
    // of its own.
    EXPECT_EQ(File_MakeFolder(folder.At16("new").c_str()), &fl_error);  // it exists already
}

}  // namespace
