// Beams on real pages, read by the program into MusicXML in a home of its own: a two-part invention for
// keyboard at 16 points scanned grey, whose quaver pairs hang on beams rising through the stave's lower
// lines (data/keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.xml), and chords in the treble
// clef at 16 points where a ledger line reaches a stem (data/treble-chords-ledger-lines-reaching-stems.xml),
// both pages made by data/make_beam_scan_pages.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kInvention = "keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.jpg";
constexpr const char* kLedgerChords = "treble-chords-ledger-lines-reaching-stems-16pt.tif";

class BeamScanRealPages : public ReadDumpSuite<BeamScanRealPages> {
public:
    static constexpr const char* kFolder = "beam-scan-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kInvention, kLedgerChords}, dir, "stages/tests/data");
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

// In bar 24 a crotchet chord, E, G, B and E, is stemmed up to the height of the first ledger line over the
// stave, and the next chord's A, the head of a second set left of its stem down, hangs on that ledger line,
// which reaches the first chord's stem end. Drawn thicker than the stave's lines, it was read as a beam: the
// chord became a quaver and a rest filled out the bar (216 of the 220 notes right, 221 read). A run on the
// row of a neighbour's outermost ledger line, no more than two rows thicker than a line, is no beam.
TEST_F(BeamScanRealPages, ALedgerLineReachingAStemIsNoBeam) {
    ExpectScoredAgainst(Dir(), kLedgerChords,
                        "stages/tests/data/treble-chords-ledger-lines-reaching-stems.xml", 220, 220, 220);
}

}  // namespace
