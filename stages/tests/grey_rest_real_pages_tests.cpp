// Quaver rests on real pages scanned grey, read by the program into MusicXML in a home of its own: the
// first fourteen bars of two inventions for harpsichord at 16 points, on two staves
// (data/harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt.xml and
// data/harpsichord-invention-quaver-rests-line-to-line-grey-scan-16pt.xml, the pages made by
// data/make_grey_rest_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kInvention = "harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt.jpg";
constexpr const char* kLineToLine = "harpsichord-invention-quaver-rests-line-to-line-grey-scan-16pt.jpg";

class GreyRestRealPages : public ReadDumpSuite<GreyRestRealPages> {
public:
    static constexpr const char* kFolder = "grey-rest-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kInvention, kLineToLine}, dir, "stages/tests/data");
    }
};

// The quaver rest that opens the fourth bar hangs from the top line of the upper stave, and the grey scan
// swells the line into its tip: the rest kept two of the line's rows, grew too tall for its references and
// read as nothing, and the bar was mended with a crotchet rest after its two notes, put in a second voice
// (139 of the 140 notes right). The rest is read again without the rows that lie within the line's reach.
TEST_F(GreyRestRealPages, AQuaverRestHangingFromASwollenLineIsRead) {
    ExpectScoredAgainst(Dir(), kInvention,
                        "stages/tests/data/harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt.xml",
                        140, 140, 140);
}

// The quaver rests that open the third and the ninth bars of the lower stave run from its second line to its
// fourth, and the grey scan leaves a row of each line on the rest's head and tail: the shape took a poor
// reading of another symbol rather than none, so it was not read again, each bar was filled out with a quaver
// rest after its notes and the notes read a quaver early (142 of the 144 notes right). A shape that reads as
// no short rest is read again without the rows within a line's reach, and the rest is taken where it costs
// less.
TEST_F(GreyRestRealPages, AQuaverRestFromLineToLineTakenForASharpIsRead) {
    ExpectScoredAgainst(
        Dir(), kLineToLine,
        "stages/tests/data/harpsichord-invention-quaver-rests-line-to-line-grey-scan-16pt.xml", 144, 144,
        144);
}

}  // namespace
