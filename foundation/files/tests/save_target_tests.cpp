// Where a file written whole ends up: beside a plain target under a name of its own, then renamed over
// it; through a link, over the file the link leads to; into a device, a pipe or a folder, straight.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/paths.h"
#include "foundation/files/save_target.h"
#include "foundation/tests/file_test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the cycle of SaveTarget_For, a write to WritePath and then SaveTarget_Finish or
// SaveTarget_Abandon against real files. Each test first prepares what stands at the target, then
// compares the paths it is given and the state on disk with what is expected. The fixture turns
// short names into paths inside its temporary folder, as UTF-16 for the calls under test and as
// plain strings for the standard library.
class SaveTargetTest : public ::testing::Test {
protected:
    std::u16string At(const std::string& name) const { return folder_.At16(name); }
    void Write(const std::u16string& path, const std::string& text) const {
        file_test::WriteBytes(Path_ToFileSystem(path.c_str()), text);
    }
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look alike here.
    std::string Read(const std::string& name) const {
        std::ifstream in(folder_.At(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    file_test::TempFolder folder_;
    // Initialised from folder_, so it has to stay declared after it.
    const std::string home_ = folder_.path();
};

TEST_F(SaveTargetTest, APlainTargetIsWrittenBesideItAndRenamedOverItOnceWhole) {
    // The first pass creates score.xml; the second sets it to "earlier" and replaces that.
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there);
        if (there) {
            Write(At("score.xml"), "earlier");
        }
        const SaveTarget save = SaveTarget_For(At("score.xml").c_str(), u".tmp-x");
        EXPECT_EQ(save.path, At("score.xml"));
        EXPECT_EQ(save.WritePath(), At("score.xml.tmp-x"));
        Write(save.WritePath(), there ? "second" : "first");
        // Until SaveTarget_Finish the target is untouched; on the first pass "" means that it does
        // not exist yet.
        EXPECT_EQ(Read("score.xml"), there ? "earlier" : "");
        ASSERT_TRUE(SaveTarget_Finish(save));
        EXPECT_EQ(Read("score.xml"), there ? "second" : "first");
        EXPECT_FALSE(fs::exists(home_ + "/score.xml.tmp-x"));
    }
    // An abandoned write leaves the earlier file as it was.
    const SaveTarget save = SaveTarget_For(At("score.xml").c_str(), u".tmp-x");
    Write(save.WritePath(), "half");
    SaveTarget_Abandon(save);
    EXPECT_EQ(Read("score.xml"), "second");
    EXPECT_FALSE(fs::exists(home_ + "/score.xml.tmp-x"));
}

TEST_F(SaveTargetTest, ThroughALinkTheFileItLeadsToIsReplacedAndTheLinkKept) {
    fs::create_directories(home_ + "/kept");
    Write(At("kept/real.mid"), "earlier");
    // A relative link is resolved from the link's own folder, so this one leads to kept/real.mid
    // under home_.
    fs::create_symlink("kept/real.mid", home_ + "/link.mid");
    fs::create_symlink("link.mid", home_ + "/second link.mid");
    // A link to a file not made yet leads to where that file will be.
    fs::create_symlink("kept/new.mid", home_ + "/ahead.mid");
    for (const char* name : {"link.mid", "second link.mid"}) {
        SCOPED_TRACE(name);
        const SaveTarget save = SaveTarget_For(At(name).c_str(), u".tmp-midi");
        EXPECT_EQ(save.path, At("kept/real.mid"));
        // The link's name serves as the content, so the second pass cannot succeed on what the
        // first one left.
        Write(save.WritePath(), name);
        ASSERT_TRUE(SaveTarget_Finish(save));
        // symlink_status looks at the link itself; status would follow it and report a regular
        // file.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(home_ + "/" + name)));
        EXPECT_EQ(Read("kept/real.mid"), name);
    }
    const SaveTarget ahead = SaveTarget_For(At("ahead.mid").c_str(), u".tmp-midi");
    EXPECT_EQ(ahead.path, At("kept/new.mid"));
}

TEST_F(SaveTargetTest, ADevicePipeOrFolderIsWrittenStraightTo) {
    ASSERT_EQ(mkfifo((home_ + "/pipe").c_str(), 0600), 0);
    fs::create_directories(home_ + "/folder");
    fs::create_symlink("/dev/null", home_ + "/nothing");
    for (const std::u16string& target :
         {std::u16string(u"/dev/null"), At("pipe"), At("folder"), At("nothing")}) {
        const SaveTarget save = SaveTarget_For(target.c_str(), u".tmp-x");
        // For "nothing" the path stays the link's own, unlike a link to a regular file, which is
        // resolved.
        EXPECT_EQ(save.path, target);
        EXPECT_TRUE(save.temporary.empty());
        EXPECT_EQ(save.WritePath(), target);
        EXPECT_TRUE(SaveTarget_Finish(save));
    }
    // A rename onto /dev/null would have put a regular file in the device's place.
    EXPECT_TRUE(fs::is_character_file(fs::status("/dev/null")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(home_ + "/nothing")));
}

}  // namespace
