// File references to and from 16-bit paths, free space, and data forks.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <string>

#include "foundation/files/file_refs.h"
#include "foundation/tests/file_test_support.h"
#include "platform/roots/roots.h"

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::U16;
using file_test::WriteBytes;

TEST(FileRefs, ToAndFromPaths) {
    TempFolder folder;
    WriteBytes(folder.At("\xc3\xa9t\xc3\xa9"), "x");
    FSSpec spec;
    EXPECT_EQ(Path_ToFSSpec(&spec, folder.At16("\xc3\xa9t\xc3\xa9").c_str()), kRefOk);
    EXPECT_EQ(spec.path, folder.At("\xc3\xa9t\xc3\xa9"));
    char16_t out[1024];
    EXPECT_EQ(Path_FromFSSpec(spec, out, 1024), kRefOk);
    EXPECT_EQ(std::u16string(out), folder.At16("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(Path_FromFSRef(spec, out, 1024), kRefOk);

    // A file yet to be made in an existing folder has a reference; one in a missing folder has none.
    EXPECT_EQ(Path_ToFSSpec(&spec, folder.At16("new.mid").c_str()), kRefOk);
    EXPECT_EQ(spec.path, folder.At("new.mid"));
    EXPECT_EQ(Path_ToFSSpec(&spec, folder.At16("none/new.mid").c_str()), kRefFolderNotFound);
    EXPECT_EQ(Path_ToFSSpec(&spec, folder.At16("").c_str()), kRefOk);  // the folder itself

    // A path that does not fit, or has no 16-bit form, is refused rather than cut or guessed.
    FSSpec longer{folder.path()};
    char16_t small[4];
    EXPECT_EQ(Path_FromFSSpec(longer, small, 4), kRefBadName);
    EXPECT_EQ(small[0], 0);
    FSSpec bad{"/tmp/\xff"};
    EXPECT_EQ(Path_FromFSSpec(bad, out, 1024), kRefBadName);
    EXPECT_EQ(Path_FromFSSpec(FSSpec{}, out, 1024), kRefFileNotFound);
}

TEST(FileRefs, FreeSpace) {
    TempFolder folder;
    struct statvfs volume;
    ASSERT_EQ(statvfs(folder.path().c_str(), &volume), 0);
    uint64_t bytes = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    uint32_t expected = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
    uint32_t answered = File_FreeSpace(folder.At16("").c_str());
    if (expected == 0xFFFFFFFFu) {
        EXPECT_EQ(answered, 0xFFFFFFFFu);  // more than 4 GiB free
    } else {
        EXPECT_NEAR(static_cast<double>(answered), static_cast<double>(expected), 64.0 * 1024 * 1024);
    }
    EXPECT_EQ(File_FreeSpace(folder.At16("no/such/place").c_str()), 0x80000000u);

    // Without a path, the page store's volume.
    Roots_SetDataHome(folder.path());
    File_InitFolders();
    std::filesystem::create_directories(folder.At("Quorvalen/MusicPages_v5"));
    EXPECT_NE(File_FreeSpace(nullptr), 0x80000000u);
    Roots_SetDataHome(folder.At("missing"));
    File_InitFolders();
    EXPECT_EQ(File_FreeSpace(nullptr), 0x80000000u);
    Roots_SetDataHome("");
    File_InitFolders();
}

TEST(FileRefs, DataForks) {
    TempFolder folder;
    WriteBytes(folder.At("f"), "0123456789");
    FileFork fork = 99;
    EXPECT_FALSE(File_OpenDataFork(folder.At("missing").c_str(), &fork));
    EXPECT_EQ(fork, -1);
    ASSERT_TRUE(File_OpenDataFork(folder.At("f").c_str(), &fork));
    EXPECT_TRUE(File_SetForkSize(fork, 4));
    EXPECT_FALSE(File_SetForkSize(fork, -1));
    EXPECT_TRUE(File_CloseFork(fork));
    EXPECT_EQ(ReadBytes(folder.At("f")), "0123");
    EXPECT_FALSE(File_CloseFork(-1));
}

TEST(FileRefs, NoApplicationRegistry) {
    FSSpec spec;
    EXPECT_EQ(GetFSSpecFromAppCreator(0x4F53544E, &spec), kRefAppNotFound);
}

}  // namespace
