// A real page of small staves, read by the program into MusicXML in a home of its own: the test suite's
// 02c, multi-bar rests of 3, 16, 12 and 3 bars, set by LilyPond at a staff size of 14 points (see
// data/make_small_staff_page.sh), a stave space of 14.5 pixels at 300 dots per inch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kRests = "02c-14pt.tif";

class SmallStaffRealPages : public ReadDumpSuite<SmallStaffRealPages> {
public:
    static constexpr const char* kFolder = "small-staff-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kRests}, dir, "stages/tests/data");
    }
};

// The bar of a multi-bar rest stands 0.9 of a space thick on these staves (two thirds of one at 20
// points), and its right end, closed by its upright stroke, was read as two black heads on the middle
// line: the rest was dropped as one with notes in its bar, and of the 16 and the 12 bars only the two
// heads' bars were written (8 of the 34 bar rests right). The heads at the bar's end are the bar's own, and
// every bar is read.
TEST_F(SmallStaffRealPages, AMultiBarRestsEndsAreNoHeads) {
    ExpectScored(Dir(), kRests, "02c-Rests-MultiMeasureRests", 34, 34, 34);
    EXPECT_EQ(ReadDump_Count(Output(kRests), "<measure "), 34);
}

}  // namespace
