// Sharps on real pages scanned grey, read by the program into MusicXML in a home of its own: a study for
// viola at 16 points, runs of semiquavers with sharps low in the alto stave
// (data/viola-study-sharps-grey-scan-16pt.xml), and a study for guitar at 16 points with a natural and a
// sharp side by side before a note on the top line (data/guitar-study-natural-sharp-grey-scan-16pt.xml),
// the pages made by data/make_sharp_scan_pages.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStudy = "viola-study-sharps-grey-scan-16pt.jpg";
constexpr const char* kGuitar = "guitar-study-natural-sharp-grey-scan-16pt.jpg";

class SharpScanRealPages : public ReadDumpSuite<SharpScanRealPages> {
public:
    static constexpr const char* kFolder = "sharp-scan-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kStudy, kGuitar}, dir, "stages/tests/data");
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

// The first bar ends on an F sharp crotchet on the top line, after an F double sharp, so a natural and a
// sharp stand side by side before it. The grey scan runs the sharp's upper beam into the top line, a blob as
// wide as the sharp over the space below, and its lower beam into the second line, the blob between the
// sharp's strokes in that space, and the blob was read as a filled head with the right-hand stroke for its
// stem: an E crotchet beside the F sharp, the bar overfull and its other notes put in a second voice (64
// notes read for 63). The sharp's two strokes run on a whole gap past the blob above, and tell the sharp.
TEST_F(SharpScanRealPages, NoFilledHeadUnderASharpRunIntoTwoStaveLines) {
    ExpectScoredAgainst(Dir(), kGuitar, "stages/tests/data/guitar-study-natural-sharp-grey-scan-16pt.xml", 63,
                        63, 63);
}

}  // namespace
