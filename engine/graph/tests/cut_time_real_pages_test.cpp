// A cut-time sign after a key signature, on a real engraved page read by the program into MusicXML in a home
// of its own: a generated horn part set by MuseScore 3 in Bravura (data/make_cut_time_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kHorn = "horn-part-cut-time-after-a-key-of-six-sharps";

class CutTimeRealPages : public ReadDumpSuite<CutTimeRealPages> {
public:
    static constexpr const char* kFolder = "cut-time-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kHorn) + "-bravura.tif"}, dir, "engine/graph/tests/data");
    }
};

// The horn's 28th bar, at a line's start, changes from 2/4 to six sharps and cut time. The cut-time sign
// stands where a seventh sharp would, on the middle line, and also reads, at a far worse cost, as a sharp
// half again as wide as the key's: the key took that reading as its seventh sign and the time signature
// went with it. The bars kept 2/4 to the next change, and each lost its second half (199 of the 220 notes
// right, 200 read).
TEST_F(CutTimeRealPages, ACutTimeSignAfterSixSharpsIsNoSeventh) {
    const std::string page = std::string(kHorn) + "-bravura.tif";
    const std::string truth = std::string("engine/graph/tests/data/") + kHorn + ".xml";
    ExpectScoredAgainst(Dir(), page, truth, 220, 220, 220);
}

}  // namespace
