// Long rests on a real scanned page, read by the program into MusicXML in a home of its own: a generated
// piece for piano in two sharps and 4/4 (data/piano-piece-thick-tie-under-a-line-grey-scan.xml, set by
// LilyPond at 16 points and scanned grey by data/make_thick_tie_under_a_line.sh) whose bass ties two quavers
// under the stave's top line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kTie = "piano-piece-thick-tie-under-a-line-grey-scan.jpg";

class LongRestRealPages : public ReadDumpSuite<LongRestRealPages> {
public:
    static constexpr const char* kFolder = "long-rest-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kTie}, dir, "engine/symbols/tests/data");
    }
};

// The grey scan thickens the tie's flat top, just under the top line, into a block as wide as a semibreve
// rest and hanging from the line; the line's erasure cuts it from the tie's two ends. Read as a rest, it
// filled the bar, and nine of the bar's quavers were lost (337 of the 346 notes right, 338 read). The block
// is continued by the tie on both sides, so it is no rest, and every note is read.
TEST_F(LongRestRealPages, TheFlatTopOfAThickTieIsNoSemibreveRest) {
    ExpectScoredAgainst(Dir(), kTie,
                        "engine/symbols/tests/data/piano-piece-thick-tie-under-a-line-grey-scan.xml", 346,
                        346, 346);
}

}  // namespace
