// An octave clef's figure on a real page scanned grey, read by the program into MusicXML in a home of its
// own: a guitar study at 16 points (data/guitar-study-octave-clef-figure-broken-grey-scan-16pt.xml, the page
// made by data/make_octave_clef_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStudy = "guitar-study-octave-clef-figure-broken-grey-scan-16pt.jpg";

class OctaveClefRealPages : public ReadDumpSuite<OctaveClefRealPages> {
public:
    static constexpr const char* kFolder = "octave-clef-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kStudy}, dir, "stages/tests/data");
    }
};

// Thirteen bars in 4/4 in five systems, each starting with a treble clef an octave down. On the scan the
// lower loop of the fifth system's small 8 is broken by two pixels at its foot, so only its upper hole was
// left: that clef was read as a plain treble clef and its nineteen notes an octave high (130 of the 149
// notes right). A hole of the figure whose other loop closes once a short break of its stroke is bridged,
// row by row beyond the hole, is the figure.
TEST_F(OctaveClefRealPages, AFigureWhoseLowerLoopIsBrokenAtItsFootStillLowersTheClef) {
    ExpectScoredAgainst(Dir(), kStudy,
                        "stages/tests/data/guitar-study-octave-clef-figure-broken-grey-scan-16pt.xml", 149,
                        149, 150);
}

}  // namespace
