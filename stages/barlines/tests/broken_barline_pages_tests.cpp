// Dotted, dashed, tick and short bar lines on real engraved pages: 46a and 46b of the public MusicXML test
// suite cut from the corpus pages (tools/cut_test_pages/make_cut_test_pages.sh), read whole by
// read_dump side by side. Each bar line that ends a bar is found where the engraver drew it; the dotted
// line inside a bar of 46b is not a bar line. 14a's bar lines run from a one-line stave down through a
// five-line one: both staves are cut into the same bars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class BrokenBarlinePages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("broken-barline-pages");
        ASSERT_TRUE(runner.Ready());
        std::map<std::string, std::string> paths;
        for (const char* page : {"46a-lilypond", "46a-musescore", "46b-lilypond", "14a-musescore"}) {
            paths[page] = ReadDump_SourceDir() + "/stages/barlines/tests/data/" + page + ".tif";
        }
        for (const auto& [page, dump] : runner.DumpPages(paths)) {
            pages_[page] = ReadDump_Parse(dump);
        }
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }
    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> BrokenBarlinePages::pages_;

// The left edges of every bar line of each system, measured on the cut pages; the broken ones are marked.
TEST_F(BrokenBarlinePages, EveryBarLineWhereItWasDrawn) {
    struct Page {
        const char* name;
        std::vector<std::vector<int>> systems;
    };
    const Page pages[] = {
        // dotted 1068, dashed 1385 | tick 1300, short 1648
        {"46a-lilypond", {{755, 1068, 1385, 1696, 2016, 2338}, {539, 915, 1300, 1648, 2358}}},
        // dotted 708, dashed 873, tick 1863, short 2029
        {"46a-musescore", {{377, 543, 708, 873, 1038, 1191, 1349, 1533, 1698, 1863, 2029, 2358}}},
        // the dotted line in the middle of the bar is not one
        {"46b-lilypond", {{2358}}},
    };
    for (const Page& p : pages) {
        const DumpPage& systems = pages_[p.name];
        ASSERT_EQ(systems.size(), p.systems.size()) << p.name;
        for (size_t g = 0; g < systems.size(); ++g) {
            std::vector<int> found;
            std::string text;
            for (const DumpSymbol& s : systems[g].symbols) {
                if (ReadDump_IsBarLine(s)) {
                    found.push_back(s.left);
                    text += std::to_string(s.kind) + "@" + std::to_string(s.left) + " ";
                }
            }
            ASSERT_EQ(found.size(), p.systems[g].size()) << p.name << " system " << g << ": " << text;
            for (size_t k = 0; k < found.size(); ++k) {
                EXPECT_NEAR(found[k], p.systems[g][k], 6) << p.name << " system " << g << ": " << text;
            }
        }
    }
}

// 14a (MuseScore): the one-line stave shows nothing the bar-line finder can take, the five-line stave under
// it each bar line whole; both staves get the four bar lines, and the five-line stave's notes their bars.
TEST_F(BrokenBarlinePages, BarLinesThroughAOneLineStave) {
    const DumpPage& systems = pages_["14a-musescore"];
    ASSERT_EQ(systems.size(), 1u);
    const DumpGroup& g = systems[0];
    const std::vector<int> expected = {850, 1355, 1860, 2339};
    for (int stave = 0; stave < 2; ++stave) {
        std::vector<int> found;
        for (const DumpSymbol& s : g.symbols) {
            if (s.stave == stave && ReadDump_IsBarLine(s)) {
                found.push_back(s.left);
            }
        }
        ASSERT_EQ(found.size(), expected.size()) << "stave " << stave;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_NEAR(found[k], expected[k], 6) << "stave " << stave << " bar line " << k;
        }
    }
    // A semibreve, two minims, two minims, a semibreve.
    std::vector<int> bars;
    for (const DumpNote& n : g.notes) {
        if (n.stave == 1) {
            int bar = 1;
            for (const int x : expected) {
                bar += x < n.left ? 1 : 0;
            }
            bars.push_back(bar);
        }
    }
    EXPECT_EQ(bars, (std::vector<int>{1, 2, 2, 3, 3, 4}));
}

}  // namespace
