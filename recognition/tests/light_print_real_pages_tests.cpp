// A light print scanned one-bit, read by the program into MusicXML: a melody set by MuseScore, whose staff
// lines are a pixel or two thick, blurred, grainy and thresholded (see data/make_light_print_page.sh). The
// bottom line of each stave is left as dashes over about half its length, and the page's staves were
// dropped for their weakest line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kMelody = "light-print-melody-musescore.tif";

class LightPrintRealPages : public ReadDumpSuite<LightPrintRealPages> {
public:
    static constexpr const char* kFolder = "light-print-pages";
    static std::vector<PageRun> Runs(const std::string& dir) { return DataPageRuns({kMelody}, dir); }
};

// No staves were found on the page, and it was not read.
TEST_F(LightPrintRealPages, StavesWithALineBrokenIntoDashesAreRead) {
    ExpectScoredAgainst(Dir(), kMelody, "recognition/tests/data/light-print-melody.xml", 75, 75, 75);
}

}  // namespace
