// Removing and copying folder trees: the length guards, hidden entries, page folders, and above all that
// a symbolic link inside a tree is never followed out of it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/files/paths.h"
#include "foundation/tests/file_test_support.h"

namespace fs = std::filesystem;

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::U16;
using file_test::WriteBytes;

// A folder in /tmp whose path has exactly the length of pattern (ending in six X).
class ExactFolder {
public:
    explicit ExactFolder(std::string pattern) {
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ExactFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(FolderTrees, DeleteFolderLengthGuard) {
    ExactFolder eleven("/tmp/XXXXXX");
    ExactFolder twelve("/tmp/tXXXXXX");
    ASSERT_EQ(eleven.path().size(), 11u);
    ASSERT_EQ(twelve.path().size(), 12u);
    for (const ExactFolder* f : {&eleven, &twelve}) {
        fs::create_directories(f->path() + "/a/b");
        WriteBytes(f->path() + "/a/b/file", "x");
    }
    EXPECT_EQ(File_DeleteFolder(U16(eleven.path()).c_str()), 0);
    EXPECT_TRUE(fs::exists(eleven.path() + "/a/b/file"));
    EXPECT_EQ(File_DeleteFolder(U16(twelve.path()).c_str()), 0);
    EXPECT_FALSE(fs::exists(twelve.path()));

    for (const char16_t* ignored : {static_cast<const char16_t*>(nullptr), u"", u"*/tmp/whatever/a/b/c"}) {
        EXPECT_EQ(File_DeleteFolder(ignored), 0);
    }
}

TEST(FolderTrees, DeleteContentsKeepsHiddenEntries) {
    ExactFolder nineteen("/tmp/abcdefghXXXXXX");
    ExactFolder twenty("/tmp/abcdefghiXXXXXX");
    ASSERT_EQ(nineteen.path().size(), 19u);
    ASSERT_EQ(twenty.path().size(), 20u);
    for (const ExactFolder* f : {&nineteen, &twenty}) {
        WriteBytes(f->path() + "/.hidden", "h");
        WriteBytes(f->path() + "/other", "o");
        fs::create_directories(f->path() + "/sub/empty");
        WriteBytes(f->path() + "/sub/.kept", "k");
        WriteBytes(f->path() + "/sub/gone", "g");
        fs::create_directories(f->path() + "/.git/x");
    }
    File_DeleteFolderContents(U16(nineteen.path()).c_str());
    EXPECT_TRUE(fs::exists(nineteen.path() + "/other"));

    File_DeleteFolderContents(U16(twenty.path()).c_str());
    const std::string t = twenty.path();
    EXPECT_TRUE(fs::exists(t));
    EXPECT_TRUE(fs::exists(t + "/.hidden"));
    EXPECT_FALSE(fs::exists(t + "/other"));
    EXPECT_TRUE(fs::exists(t + "/sub/.kept"));  // so "sub" stays too
    EXPECT_FALSE(fs::exists(t + "/sub/gone"));
    EXPECT_FALSE(fs::exists(t + "/sub/empty"));
    EXPECT_TRUE(fs::exists(t + "/.git/x"));
}

// A tree with links that point out of it, at a folder and at a file.
struct LinkedTree {
    explicit LinkedTree(const TempFolder& root) : tree(root.At("tree")), outside(root.At("outside")) {
        fs::create_directories(outside);
        WriteBytes(outside + "/precious", "keep me");
        fs::create_directories(tree + "/sub");
        WriteBytes(tree + "/sub/file", "f");
        fs::create_directory_symlink(outside, tree + "/sub/folder-link");
        fs::create_symlink(outside + "/precious", tree + "/file-link");
    }
    void ExpectOutsideIntact() const { EXPECT_EQ(ReadBytes(outside + "/precious"), "keep me"); }
    std::string tree;
    std::string outside;
};

TEST(FolderTrees, RemovalNeverFollowsLinks) {
    {
        TempFolder root;
        LinkedTree t(root);
        File_DeleteFolder(U16(t.tree).c_str());
        EXPECT_FALSE(fs::exists(fs::symlink_status(t.tree)));
        t.ExpectOutsideIntact();
    }
    {
        TempFolder root;
        LinkedTree t(root);
        File_DeleteFolderContents(U16(t.tree).c_str());
        EXPECT_TRUE(fs::is_empty(t.tree));
        t.ExpectOutsideIntact();
    }
    {
        // The path itself a link, with and without a final "/": the link goes, not what it names.
        TempFolder root;
        LinkedTree t(root);
        for (const char* name : {"/link", "/link2"}) {
            fs::create_directory_symlink(t.outside, root.path() + name);
        }
        File_DeleteFolder(U16(root.path() + "/link").c_str());
        File_DeleteFolder(U16(root.path() + "/link2/").c_str());
        EXPECT_FALSE(fs::exists(fs::symlink_status(root.path() + "/link")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(root.path() + "/link2")));
        t.ExpectOutsideIntact();
    }
}

TEST(FolderTrees, CopyFolder) {
    TempFolder root;
    LinkedTree t(root);
    fs::create_directories(t.tree + "/deep/er/est");
    WriteBytes(t.tree + "/deep/er/est/file", "deep");
    WriteBytes(t.tree + "/\xc3\xa9t\xc3\xa9 \"odd\" $(name);", "any characters");

    const std::string dest = root.At("dest");
    fs::create_directories(dest + "/deep");
    WriteBytes(dest + "/deep/already-there", "a");
    WriteBytes(dest + "/sub", "a file where the source has a folder");
    fs::create_symlink(t.outside + "/precious", dest + "/deep-file");
    WriteBytes(t.tree + "/deep-file", "replaces the link, not its target");

    EXPECT_TRUE(File_CopyFolder(U16(t.tree).c_str(), U16(dest).c_str()));
    EXPECT_EQ(ReadBytes(dest + "/deep/er/est/file"), "deep");
    EXPECT_EQ(ReadBytes(dest + "/deep/already-there"), "a");  // folders take the copy in
    EXPECT_EQ(ReadBytes(dest + "/sub/file"), "f");
    EXPECT_EQ(ReadBytes(dest + "/\xc3\xa9t\xc3\xa9 \"odd\" $(name);"), "any characters");
    EXPECT_EQ(ReadBytes(dest + "/deep-file"), "replaces the link, not its target");
    EXPECT_FALSE(fs::is_symlink(dest + "/deep-file"));
    // Links are copied as links.
    EXPECT_TRUE(fs::is_symlink(dest + "/sub/folder-link"));
    EXPECT_EQ(fs::read_symlink(dest + "/sub/folder-link"), t.outside);
    EXPECT_TRUE(fs::is_symlink(dest + "/file-link"));
    t.ExpectOutsideIntact();

    EXPECT_FALSE(File_CopyFolder(root.At16("missing").c_str(), U16(dest).c_str()));
    EXPECT_FALSE(File_CopyFolder(U16(t.tree).c_str(), root.At16("missing").c_str()));

    // Entries that cannot be copied make the answer false; the others are still copied.
    ASSERT_EQ(mkfifo((t.tree + "/pipe").c_str(), 0600), 0);
    WriteBytes(t.tree + "/late", "l");
    EXPECT_FALSE(File_CopyFolder(U16(t.tree).c_str(), U16(dest).c_str()));
    EXPECT_EQ(ReadBytes(dest + "/late"), "l");
}

TEST(FolderTrees, PageFolders) {
    TempFolder root;
    const std::string base = root.At("pages/");
    fs::create_directories(base + "0000");
    fs::create_directories(base + "0001");
    fs::create_directories(base + "fffe");
    WriteBytes(base + "0000/Data0000", "d");
    WriteBytes(base + "0000/Data001f", "d");
    // Folder 1 holds the data files of pages 0x20 to 0x3f: Data0003 is none of them.
    WriteBytes(base + "0001/Data0021", "d");
    WriteBytes(base + "0001/Data003f", "d");
    WriteBytes(base + "0001/Data0003", "d");
    WriteBytes(base + "0001/Other", "o");
    fs::create_directories(base + "0003");
    WriteBytes(base + "0003/Data0060", "d");
    fs::create_directories(base + "fffe");
    // Names that are not four lower-case digits, and the number 0xffff, are not page folders.
    for (const char* other : {"000A", "00001", "ffff", "0x01"}) {
        fs::create_directories(base + other);
        WriteBytes(base + other + "/Data0000", "keep");
    }
    // A page folder that is a link to a folder elsewhere is not a page folder.
    fs::create_directories(root.At("elsewhere"));
    WriteBytes(root.At("elsewhere/Data0000"), "keep");
    fs::create_directory_symlink(root.At("elsewhere"), base + "0002");

    EXPECT_EQ(PageFolders_Delete(U16(base).c_str()), 0);
    EXPECT_FALSE(fs::exists(base + "0000"));
    EXPECT_FALSE(fs::exists(base + "0003"));
    EXPECT_FALSE(fs::exists(base + "fffe"));
    EXPECT_TRUE(fs::exists(base + "0001/Other"));
    EXPECT_FALSE(fs::exists(base + "0001/Data0021"));
    EXPECT_FALSE(fs::exists(base + "0001/Data003f"));
    EXPECT_TRUE(fs::exists(base + "0001/Data0003"));
    for (const char* other : {"000A", "00001", "ffff", "0x01"}) {
        EXPECT_TRUE(fs::exists(base + other + "/Data0000")) << other;
    }
    EXPECT_EQ(ReadBytes(root.At("elsewhere/Data0000")), "keep");

    // The number may also follow a name: "TDir" + four digits.
    fs::create_directories(root.At("TDir000a"));
    WriteBytes(root.At("TDir000a/Data0141"), "d");
    PageFolders_Delete(root.At16("TDir").c_str());
    EXPECT_FALSE(fs::exists(root.At("TDir000a")));

    fs::create_directories(root.At("one"));
    WriteBytes(root.At("one/Data0005"), "d");
    WriteBytes(root.At("one/Data0020"), "not one of the 32");
    PageFolder_DeleteDataFiles(root.At16("one/").c_str());
    EXPECT_FALSE(fs::exists(root.At("one/Data0005")));
    EXPECT_TRUE(fs::exists(root.At("one/Data0020")));
}

}  // namespace
