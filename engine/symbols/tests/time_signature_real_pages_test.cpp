// Time signatures on a real engraved page, read by the program into MusicXML in a home of its own: a tune in
// three sharps and 4/4 (data/tie-across-a-bar-line.xml, set by LilyPond at 24 points by
// data/make_tie_across_a_bar_line.sh), one of whose ties crosses a bar line between the stave's two lowest
// lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kTie = "tie-across-a-bar-line.tif";

class TimeSignatureRealPages : public ReadDumpSuite<TimeSignatureRealPages> {
public:
    static constexpr const char* kFolder = "time-signature-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kTie}, dir, "engine/symbols/tests/data");
    }
};

// The bar line's piece between the two upper lines stands as upright as a one, and the tie's ends below
// took the place of a four: the bar line was read as a time signature of 1/4, and two bars as one (202 of
// the 207 notes right, five fewer read). A one has its flag; the bar line stays, and every bar is read.
TEST_F(TimeSignatureRealPages, ABarLineCrossedByATieIsNoTimeSignature) {
    ExpectScoredAgainst(Dir(), kTie, "engine/symbols/tests/data/tie-across-a-bar-line.xml", 207, 207, 207);
    EXPECT_EQ(ReadDump_Count(Output(kTie), "<measure "), 20);
    EXPECT_EQ(ReadDump_Count(Output(kTie), "<beats>"), 1);
}

}  // namespace
