// Single faults of the corpus pages, each on a cut of a real page (tools/cut_test_pages/), read whole by
// read_dump side by side, each in a home of its own: what the stages make of the heads before the group
// is written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class CutRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("cut-pages");
        ASSERT_TRUE(runner.Ready());
        std::vector<PageRun> runs;
        for (const char* page : {"71f"}) {
            runs.push_back(
                {page,
                 {ReadDump_Tool(), ReadDump_SourceDir() + "/stages/tests/data/" + page + "-cut.tif"},
                 ""});
        }
        for (const auto& [key, text] : runner.Run(runs)) {
            pages_[key] = ReadDump_Parse(text);
        }
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    // The live notes of every group's stave 0 as "position:value.dots@left", left to right.
    static std::vector<std::string> Notes(const std::string& page) {
        std::vector<std::string> out;
        for (const DumpGroup& group : pages_[page]) {
            std::string line;
            for (const DumpNote& n : ReadDump_LiveNotes(group, group.firstStave)) {
                line += std::to_string(n.position) + ":" + std::to_string(n.value) + "." +
                        std::to_string(n.dots) + "@" + std::to_string(n.left) + " ";
            }
            out.push_back(line);
        }
        return out;
    }

    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> CutRealPages::pages_;

// Crotchets on the ledger line under the stave with lyrics right below them: the dots of the i's of
// "half-diminished", "major-minor", "major-sixth", "minor-sixth" ... stand in the space below the heads,
// where a dot of a note on a line may stand, but they are letters of the words the text reading found.
TEST_F(CutRealPages, TheDotOfAnIInALyricIsNoAugmentationDot) {
    const std::vector<std::string> expected = {
        "10:5.0@337 10:5.0@841 10:5.0@1346 10:5.0@1850 ",
        "10:5.0@241 10:5.0@770 10:5.0@1298 10:5.0@1826 ",
    };
    EXPECT_EQ(Notes("71f"), expected);
}

}  // namespace
