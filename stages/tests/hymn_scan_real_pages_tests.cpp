// Hymns on real pages scanned grey, read by the program into MusicXML in a home of its own: four voices in
// closed score at 16 points, the soprano and the alto on the treble stave, the tenor and the bass on the
// bass stave, the verses between them (data/hymn-ending-on-semibreves-a-third-apart-grey-scan-16pt.xml, the
// page made by data/make_hymn_scan_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kSemibreves = "hymn-ending-on-semibreves-a-third-apart-grey-scan-16pt.jpg";

class HymnScanRealPages : public ReadDumpSuite<HymnScanRealPages> {
public:
    static constexpr const char* kFolder = "hymn-scan-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kSemibreves}, dir, "stages/tests/data");
    }
};

// The last bar's soprano and alto are semibreves a third apart in the treble stave's spaces, reaching from
// line to line, and on the scan their thick sides run together into two upright blocks, matched as two
// blocks of four bars side by side; the heads across the blocks' join were taken for the gap between them
// and went, and the bar was read as a bar's rest (70 of the 72 notes right). A head reaching past both
// blocks' outer sides is now a head around them, and the blocks go as its sides.
TEST_F(HymnScanRealPages, SemibrevesAThirdApartAreNoChurchRests) {
    ExpectScoredAgainst(Dir(), kSemibreves,
                        "stages/tests/data/hymn-ending-on-semibreves-a-third-apart-grey-scan-16pt.xml", 72,
                        72, 72);
}

}  // namespace
