// Repeat signs on real engraved pages, read by the program into MusicXML in a home of its own: a trombone
// part whose minim stands close after an end repeat (data/trombone-part-minim-close-after-an-end-repeat.xml,
// set by MuseScore 3 in Bravura and in Gonville by data/make_repeat_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kBravura = "trombone-part-minim-close-after-an-end-repeat-bravura.tif";
constexpr const char* kGonville = "trombone-part-minim-close-after-an-end-repeat-gonville.tif";

class RepeatRealPages : public ReadDumpSuite<RepeatRealPages> {
public:
    static constexpr const char* kFolder = "repeat-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kBravura, kGonville}, dir, "stages/tests/data");
    }
};

// The 32nd bar opens with an A minim stemmed down, its stem a space after the end repeat's thick line. An
// earlier pass took the stem for the last line of a repeat on both sides, and the end repeat the engine
// read took that pass's right edge: the minim's stem stood on the bar line, the minim was removed, and the
// bar was read as a bar rest (184 of the 185 notes right, in both fonts). The end repeat ends at its own
// thick line.
TEST_F(RepeatRealPages, AMinimCloseAfterAnEndRepeatIsKept) {
    const std::string truth = "stages/tests/data/trombone-part-minim-close-after-an-end-repeat.xml";
    ExpectScoredAgainst(Dir(), kBravura, truth, 185, 185, 185);
    ExpectScoredAgainst(Dir(), kGonville, truth, 185, 185, 185);
}

}  // namespace
