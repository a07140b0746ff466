// Beams on a real page scanned grey, read by the program into MusicXML in a home of its own: a two-part
// invention for keyboard at 16 points whose quaver pairs hang on beams rising through the stave's lower
// lines (data/keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.xml, the page made by
// data/make_beam_scan_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kInvention = "keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.jpg";

class BeamScanRealPages : public ReadDumpSuite<BeamScanRealPages> {
public:
    static constexpr const char* kFolder = "beam-scan-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kInvention}, dir, "stages/tests/data");
    }
};

// In bar 9 the upper stave's C sharp and F sharp quavers hang on stems down from a beam that rises from
// the stave's bottom line to the line above it, and the grey scan runs beam and lines together: each half
// of the beam was found on its own, neither reaching both stems, so the C sharp was read as a crotchet that
// filled the bar and the F sharp was dropped (118 of the 120 notes right). Collinearity is now measured from
// the beam's own strips rather than from the pieces of stem at its ends, and the halves join into one beam.
TEST_F(BeamScanRealPages, AQuaverBeamMergedWithStaveLinesJoinsItsStems) {
    ExpectScoredAgainst(Dir(), kInvention,
                        "stages/tests/data/keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.xml",
                        120, 120, 120);
}

}  // namespace
