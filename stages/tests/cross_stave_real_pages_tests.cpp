// Heads of a beam that crosses between the staves of a grand staff, on real pages: one system each of 43d
// as LilyPond sets it and of 43i as MuseScore sets it (tools/grand_staff_pages/make_grand_staff_pages.sh),
// read whole by read_dump. Every head must stand, before the group is written, on the stave it is drawn
// on and at its place there, whichever stave's chord the engine gave it to: a head left with its chord's
// stave is spelt with that stave's clef. The pages are read side by side, each in a home of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class CrossStaveRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("cross-stave-pages");
        ASSERT_TRUE(runner.Ready());
        std::map<std::string, std::string> paths;
        for (const char* page : {"43d", "43i"}) {
            paths[page] = ReadDump_SourceDir() + "/stages/tests/data/" + page + "-cut.tif";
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

    // The staff positions of the live heads of one stave, left to right (heads of a column low to high),
    // as "position@left".
    static std::string Heads(const std::string& page, int stave) {
        std::map<std::pair<int, int>, int> byPlace;
        for (const DumpGroup& group : pages_[page]) {
            for (const DumpNote& n : ReadDump_LiveNotes(group, stave)) {
                byPlace[{n.left / 10, n.position}] = n.left;
            }
        }
        std::string text;
        for (const auto& [place, left] : byPlace) {
            text += std::to_string(place.second) + "@" + std::to_string(left) + " ";
        }
        return text;
    }

    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> CrossStaveRealPages::pages_;

TEST_F(CrossStaveRealPages, HeadsStandOnTheStaveTheyAreDrawnOn) {
    struct Case {
        const char* page;
        int stave;
        const char* heads;
    };
    // Positions count half spaces upwards, 12 the bottom line and 20 the top line of the stave. 43d:
    // the upper stave (treble, bass from bar 2) holds E4 E4 C5 E4 B4 and the chord C4 E4 G4 above the
    // bass lines; the lower stave (treble throughout) holds three A3 and the chords C3 E3 G3 C4 below
    // it. 43i: E4 E4 C5 E4 B4 above, the three A3 on the top line of the bass stave below.
    const Case cases[] = {
        {"43d", 0, "12@619 12@857 17@981 12@1095 16@1333 22@1700 24@1702 26@1700 "},
        {"43d", 1,
         "8@476 8@714 8@1190 3@1557 5@1557 7@1557 10@1557 3@1795 5@1795 7@1795 10@1795 7@1914 10@1914 "
         "12@1916 14@1914 "},
        {"43i", 0, "12@449 12@675 17@788 12@901 16@1127 "},
        {"43i", 1, "20@336 20@562 20@1014 "},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(pages_[c.page].size(), 1u) << c.page << ": one system of two staves";
        EXPECT_EQ(pages_[c.page][0].staves, 2) << c.page;
        EXPECT_EQ(Heads(c.page, c.stave), c.heads) << c.page << " stave " << c.stave;
    }
}

}  // namespace
