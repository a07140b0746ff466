// The program itself, run as a user would with a fresh home: the real engraved page, turned 1.5 degrees
// and greyed, opened from the command line, must be stored as a one-bit upright page whose stave lines
// are level.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/page_store/page_image_files.h"
#include "foundation/memory_blocks.h"
#include "recognition/page_pixels.h"
#include "recognition/tests/prep_test_support.h"

namespace {

namespace fs = std::filesystem;

// Gives the test a home directory of its own, so that what the program stores starts empty and
// goes away with the directory in TearDown.
class PreparedByProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarelle-prepared-XXXXXX";
        // mkdtemp writes the chosen name over the six X characters in place, so the pattern has to
        // be a writable array and is copied into home_ only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
    }
    void TearDown() override {
        Mem_Free(&page_);
        fs::remove_all(home_);
    }

    // Starts the program with the picture as its one argument, waits for it to end, and returns
    // its exit code. A failed start or an end by signal gives -1, so neither can pass for the 0 of
    // a good run.
    int Run(const std::string& picture) {
        // The child gets just these five variables and inherits nothing, so the settings and data
        // folders of whoever runs the tests stay out of it.
        std::vector<std::string> env = {"HOME=" + home_, "XDG_DATA_HOME=" + home_ + "/data",
                                        "XDG_CONFIG_HOME=" + home_ + "/config", "LANG=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
        std::vector<std::string> argv = {std::string(TESSARELLE_BIN_DIR) + "/tessarelle", picture};
        // These hold pointers into the strings of argv and env, which must therefore stay
        // unchanged until the spawn. Both lists end in a null pointer, as posix_spawn finds their
        // length by it.
        std::vector<char*> cargv, cenv;
        for (std::string& a : argv) {
            cargv.push_back(a.data());
        }
        cargv.push_back(nullptr);
        for (std::string& e : env) {
            cenv.push_back(e.data());
        }
        cenv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, cargv[0], nullptr, nullptr, cargv.data(), cenv.data()) != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The stored page's sprite area, unpacked from its page image file.
    bool LoadStoredPage(PixelPlane* plane) {
        std::ifstream in(home_ + "/data/Quorvalen/MusicPages_v5/Dir0000/Scan0000", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened leaves bytes empty and is turned away here too, before
        // the header is read.
        if (bytes.size() < size_t(kPackedHeaderBytes) || bytes.compare(0, 10, "Compressed") != 0) {
            return false;
        }
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        // The unpacked size is stored low byte first: bytes 16, 39, 0, 0 give 16 + 39 * 256 =
        // 10000. The top byte is widened to unsigned before its shift; if its high bit is set the
        // result is negative and the next test refuses it.
        const int32_t unpacked =
            int32_t(data[11] | data[12] << 8 | data[13] << 16 | uint32_t(data[14]) << 24);
        if (unpacked <= 0 || !Mem_Alloc(&page_, unpacked)) {
            return false;
        }
        if (!Rle_Unpack(data + kPackedHeaderBytes, int32_t(bytes.size()) - kPackedHeaderBytes,
                        static_cast<uint8_t*>(page_), unpacked, nullptr)) {
            return false;
        }
        return Plane_OfArea(&page_, 300, plane);
    }

    std::string home_;
    // Held by the fixture so that the block outlives LoadStoredPage, while the test still reads
    // pixels through the plane.
    void* page_ = nullptr;
};

TEST_F(PreparedByProgram, TurnedGreyPageIsStoredUprightAndOneBitDeep) {
    if (!fs::exists(std::string(TESSARELLE_BIN_DIR) + "/tessarelle")) {
        GTEST_SKIP() << "the program is not built in this build folder";
    }
    const std::string picture = home_ + "/turned page.jpg";
    fs::copy_file(std::string(TESSARELLE_SOURCE_DIR) + "/recognition/tests/data/skewed_grey_page.jpg",
                  picture);
    ASSERT_EQ(Run(picture), 0);
    EXPECT_TRUE(fs::exists(picture));  // the user's picture is never touched
    PixelPlane page;
    ASSERT_TRUE(LoadStoredPage(&page));
    EXPECT_EQ(page.bits, 1);
    EXPECT_GT(page.width, page.height);
    const auto [left, right] = prep_test::LinesLeftAndRight(page);
    // Three systems of five lines make 15. Both counts are asserted before the loop, because it
    // indexes the two lists with the same i.
    ASSERT_EQ(left.size(), 15u);
    ASSERT_EQ(right.size(), 15u);
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_LE(std::abs(left[i] - right[i]), 1) << "line " << i;
    }
}

}  // namespace
