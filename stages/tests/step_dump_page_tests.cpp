// The step pictures on a real engraved page (03d of the bar-line pages, rendered by LilyPond at 300 dpi):
// read_dump with the recognition display on reads exactly what it reads with it off, and the picture of
// each group's appendage step shows the dot bands, in colour 11, across every dots mark it found. A
// picture folder that cannot be made stops read_dump with the fault's key before it reads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tests/png_pixels.h"
#include "tools/read_dump/read_dump_runner.h"

namespace fs = std::filesystem;

namespace {

std::string Page() {
    return ReadDump_SourceDir() + "/stages/barlines/tests/data/03d.tif";
}

// The picture of the group's appendage step, or "" when there is none.
std::string AppendagePicture(const fs::path& folder, int firstStave) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "-group%02d-appendages.png", firstStave);
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() > std::strlen(suffix) && name.ends_with(suffix)) {
            return e.path().string();
        }
    }
    return {};
}

TEST(StepPicturesOnARealPage, TheReadIsTheSameAndTheDotBandsAreShown) {
    if (!ReadDump_Built()) {
        GTEST_SKIP() << "read_dump is not built";
    }
    ReadDumpRunner runner("step-pictures");
    ASSERT_TRUE(runner.Ready());
    const fs::path pictures = fs::path(runner.Dir()) / "pictures";
    auto out = runner.Run({PageRun{"off", {ReadDump_Tool(), Page()}, ""},
                           PageRun{"on", {ReadDump_Tool(), "--dump-png", pictures.string(), Page()}, ""}});
    ASSERT_FALSE(out["off"].empty());
    EXPECT_EQ(out["on"], out["off"]) << "the display changed what was read";

    const DumpPage page = ReadDump_Parse(out["off"]);
    int dotted = 0;
    for (const DumpGroup& group : page) {
        const std::string png = AppendagePicture(pictures, group.firstStave);
        ASSERT_FALSE(png.empty()) << "no appendage picture for the group at stave " << group.firstStave;
        const PngPixels p = Png_ReadWithImageMagick(png, runner.Dir() + "/read");
        ASSERT_TRUE(p.ok) << png;
        for (const DumpNote& n : group.notes) {
            for (const DumpNoteMark& m : n.marks) {
                if (n.doubt > kDumpLiveDoubt || m.code < 32 || m.code > 34) {
                    continue;
                }
                // The band that found the dots runs across them: its top and bottom edges are red rows
                // over the whole mark, a space and the lines' thickness apart (a band is at most a gap and
                // a half high at 300 dpi, some 40 pixels on these pages).
                ASSERT_TRUE(m.left >= 0 && m.right < p.width && m.left <= m.right);
                std::vector<int> edges;
                for (int y = 0; y < p.height; ++y) {
                    bool across = true;
                    for (int x = m.left; x <= m.right && across; ++x) {
                        across = p.Is(x, y, 221, 0, 0);
                    }
                    if (across) {
                        edges.push_back(y);
                    }
                }
                bool band = false;
                for (size_t a = 0; a < edges.size(); ++a) {
                    for (size_t b = a + 1; b < edges.size(); ++b) {
                        band = band || (edges[b] - edges[a] >= 10 && edges[b] - edges[a] <= 80);
                    }
                }
                EXPECT_TRUE(band) << "stave " << n.stave << ", dots at " << m.left << "-" << m.right;
                ++dotted;
            }
        }
    }
    EXPECT_GE(dotted, 2) << "the dotted minims of bars 5 and 11";
}

TEST(StepPicturesOnARealPage, AFolderThatCannotBeMadeIsReportedByItsKey) {
    if (!ReadDump_Built()) {
        GTEST_SKIP() << "read_dump is not built";
    }
    ReadDumpRunner runner("step-pictures-blocked");
    ASSERT_TRUE(runner.Ready());
    const std::string file = runner.Dir() + "/plain";
    std::ofstream(file) << "a file where the folder should be";
    const std::string errors = runner.Dir() + "/errors.txt";
    const pid_t pid = Process_Start({ReadDump_Tool(), "--dump-png", file + "/pictures", Page()},
                                    Process_HomeEnvironment(runner.Dir() + "/home"), "/dev/null", errors);
    EXPECT_EQ(Process_Wait(pid), 1);
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("(ER_stepfolder)"), std::string::npos) << said;
    EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
}

}  // namespace
