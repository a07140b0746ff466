// Sharps on a real page scanned grey, read by the program into MusicXML in a home of its own: a study for
// viola at 16 points, runs of semiquavers with sharps low in the alto stave
// (data/viola-study-sharps-grey-scan-16pt.xml, the page made by data/make_sharp_scan_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStudy = "viola-study-sharps-grey-scan-16pt.jpg";

class SharpScanRealPages : public ReadDumpSuite<SharpScanRealPages> {
public:
    static constexpr const char* kFolder = "sharp-scan-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kStudy}, dir, "stages/tests/data");
    }
};

// In the fifth bar an F sharp and a G sharp semiquaver stand on the bottom line and in the space above it.
// The grey scan runs the G's sharp's lower beam and the white beside it into the bottom line, one black
// blob between the sharp's two strokes, and it was read as a filled head with the right-hand stroke for its
// stem: an F sharp crotchet between the two semiquavers, the bar overfull and its last beat lost (76 of the
// 82 notes right). A filled head's box crossed by two thin upright strokes that run on half a gap past its
// top or bottom is an accidental's, as an open head's is.
TEST_F(SharpScanRealPages, NoFilledHeadInASharpRunIntoAStaveLine) {
    ExpectScoredAgainst(Dir(), kStudy, "stages/tests/data/viola-study-sharps-grey-scan-16pt.xml", 82, 82, 82);
}

}  // namespace
