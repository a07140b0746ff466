// Quaver rests on a real page scanned grey, read by the program into MusicXML in a home of its own: the
// first fourteen bars of an invention for harpsichord at 16 points, on two staves
// (data/harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt.xml, the page made by
// data/make_grey_rest_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kInvention = "harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt.jpg";

class GreyRestRealPages : public ReadDumpSuite<GreyRestRealPages> {
public:
    static constexpr const char* kFolder = "grey-rest-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kInvention}, dir, "stages/tests/data");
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

}  // namespace
