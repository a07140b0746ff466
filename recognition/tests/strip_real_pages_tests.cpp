// A real page cut to one system, read by the program into MusicXML in a home of its own: LilyPond's 01a
// cut to its first system, a strip six and a half times as wide as high (see data/make_strip_page.sh), as
// a scan of one line of music is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStrip = "01a-strip.tif";

class StripRealPages : public ReadDumpSuite<StripRealPages> {
public:
    static constexpr const char* kFolder = "strip-pages";
    static std::vector<PageRun> Runs(const std::string& dir) { return DataPageRuns({kStrip}, dir); }
};

// The strip's long runs across add up to three and a half times those down, but the side test weighed
// them by the page's height and width, and the strip is six and a half times as wide as high: it was
// taken for a page on its side, turned by a right angle, and read as a page without staves. Upright, its
// six bars are read: the 24 notes of the system, every one right, of the 108 of the whole piece.
TEST_F(StripRealPages, AStripOfOneSystemIsReadUpright) {
    ExpectScored(Dir(), kStrip, "01a-Pitches-Pitches", 108, 24, 24);
    EXPECT_EQ(ReadDump_Count(Output(kStrip), "<measure "), 6);
}

}  // namespace
