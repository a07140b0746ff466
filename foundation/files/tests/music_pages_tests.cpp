// The documents tree at start-up: a fresh account, a second run, the take-over of older page stores and
// the clear flag, with the data home, program folder and data files all in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/files/paths.h"
#include "foundation/tests/file_test_support.h"
#include "platform/roots/roots.h"

namespace fs = std::filesystem;

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::WriteBytes;

// Everything under a folder: kind, contents and modification time of each entry.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Keyed by path, because the iterator's order is unspecified and two snapshots of the same
    // tree could otherwise differ.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info;
        // lstat describes a symbolic link itself, not its target. With the time down to
        // nanoseconds, a file rewritten with the same bytes still shows up as changed.
        lstat(entry.path().c_str(), &info);
        std::string description = std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) +
                                  "." + std::to_string(info.st_mtim.tv_nsec);
        if (entry.is_regular_file()) {
            description += " " + ReadBytes(entry.path());
        }
        entries[entry.path().string()] = description;
    }
    return entries;
}

class MusicPages : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_.At("bin"));
        Roots_SetDataHome(root_.At("home/.local/share"));  // a fresh account: not even the data home exists
        Roots_SetExecutableFolder(root_.At("bin"));
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        // Has to come after the three roots are set, so that the folders are worked out from them;
        // TearDown keeps the same order.
        File_InitFolders();
    }
    // The roots outlive the fixture, while root_ is destroyed right after this, so they must not
    // go on naming it.
    void TearDown() override {
        Roots_SetDataHome("");
        Roots_SetExecutableFolder("");
        Roots_SetResources("");
        File_InitFolders();
    }
    // Spelt out instead of asked of the path functions, so that a store in the wrong place fails
    // the tests.
    std::string Store() const { return root_.At("home/.local/share/Quorvalen/MusicPages_v5"); }
    std::string DefaultIndex() const {
        return ReadBytes(std::string(TESSARELLE_SOURCE_DIR) + "/resources/Default MusicPages/!Index");
    }
    void ExpectFolders() const {
        for (const char* name : {"Saved", "PDF", "Transfers", "Working Documents"}) {
            EXPECT_TRUE(fs::is_directory(Store() + "/" + name)) << name;
        }
    }
    TempFolder root_;
};

TEST_F(MusicPages, FreshAccountIsSeededAndASecondRunChangesNothing) {
    EXPECT_FALSE(MusicPages_Setup(false));
    ExpectFolders();
    // Makes sure the default index was really read; two unreadable files might otherwise compare
    // equal on the next line.
    ASSERT_EQ(DefaultIndex().size(), 13u);
    EXPECT_EQ(ReadBytes(Store() + "/!Index"), DefaultIndex());

    // Covers the whole temporary root, not just the store, so a stray file written beside the
    // program or in the data home is noticed too.
    const auto before = Snapshot(root_.path());
    EXPECT_TRUE(MusicPages_Setup(false));
    EXPECT_EQ(Snapshot(root_.path()), before);
}

TEST_F(MusicPages, TakesOverThePageStoreBesideTheProgram) {
    const std::string old = root_.At("bin/MusicPages");
    fs::create_directories(old + "/Dir0");
    fs::create_directories(old + "/Saved");
    WriteBytes(old + "/!Index", "old index");
    WriteBytes(old + "/Dir0/Data0000", "page");
    WriteBytes(old + "/Saved/Song.svt", "song");

    // False is the answer whenever the store had to be set up, by seeding, take-over or clearing;
    // true means that it was already there, as on the second call below.
    EXPECT_FALSE(MusicPages_Setup(false));
    ExpectFolders();
    EXPECT_EQ(ReadBytes(Store() + "/!Index"), "old index");
    EXPECT_EQ(ReadBytes(Store() + "/Dir0/Data0000"), "page");
    EXPECT_EQ(ReadBytes(Store() + "/Saved/Song.svt"), "song");
    // The source beside the program goes once all of it has been copied, unlike the one in the
    // documents folder in the next test.
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(MusicPages_Setup(false));
}

TEST_F(MusicPages, TakesOverAnOlderStoreInTheDocumentsFolder) {
    const std::string old = root_.At("home/.local/share/Quorvalen/MusicPages");
    fs::create_directories(old);
    // The index is what marks a folder as a page store. The one beside the program has only
    // "stray", so it is passed over, neither copied nor removed.
    WriteBytes(old + "/!Index", "documents index");
    // A folder beside the program without an index is not a page store.
    fs::create_directories(root_.At("bin/MusicPages"));
    WriteBytes(root_.At("bin/MusicPages/stray"), "s");

    EXPECT_FALSE(MusicPages_Setup(false));
    EXPECT_EQ(ReadBytes(Store() + "/!Index"), "documents index");
    EXPECT_TRUE(fs::exists(old + "/!Index"));  // this source stays
    EXPECT_TRUE(fs::exists(root_.At("bin/MusicPages/stray")));
    EXPECT_FALSE(fs::exists(Store() + "/stray"));
}

TEST_F(MusicPages, AnOldStoreThatCannotBeCopiedWholeIsKept) {
    const std::string old = root_.At("bin/MusicPages");
    fs::create_directories(old);
    WriteBytes(old + "/!Index", "old index");
    // A pipe is an entry that the copy cannot take over. The index still arrives in the new store,
    // but the old folder must stay, since removing it would lose what was not copied.
    ASSERT_EQ(mkfifo((old + "/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(MusicPages_Setup(false));
    EXPECT_EQ(ReadBytes(Store() + "/!Index"), "old index");
    EXPECT_TRUE(fs::exists(old + "/!Index"));
}

TEST_F(MusicPages, ClearStartsAfresh) {
    MusicPages_Setup(false);
    // One file added and one changed: the first shows that old contents go, the second that the
    // index is seeded again and not merely left in place.
    WriteBytes(Store() + "/Saved/Song.svt", "song");
    WriteBytes(Store() + "/!Index", "changed");
    EXPECT_FALSE(MusicPages_Setup(true));
    ExpectFolders();
    EXPECT_FALSE(fs::exists(Store() + "/Saved/Song.svt"));
    EXPECT_EQ(ReadBytes(Store() + "/!Index"), DefaultIndex());
}

}  // namespace
