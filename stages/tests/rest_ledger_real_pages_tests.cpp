// A second voice's rest on a ledger line of its own on a real page scanned grey, read by the program into
// MusicXML in a home of its own: a two-part invention at 16 points
// (data/invention-minim-rest-on-its-own-ledger-line-grey-scan-16pt.xml, the page made by
// data/make_rest_ledger_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kInvention = "invention-minim-rest-on-its-own-ledger-line-grey-scan-16pt.jpg";

class RestLedgerRealPages : public ReadDumpSuite<RestLedgerRealPages> {
public:
    static constexpr const char* kFolder = "rest-ledger-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kInvention}, dir, "stages/tests/data");
    }
};

// Six bars in 4/4 in two systems. In the sixth the right hand's first voice runs in semiquavers over the
// second voice's minim and minim rest, and the rest, set under the stave, stands on a short ledger line
// of its own. The scan wears that line thin at its edges: its bottom row keeps only part of the line and
// the row under the rest stops short at one end, so the rest and its line were read as one shape that
// matched nothing and the rest was lost (125 of the 126 notes right). A line's worn outermost row, and a
// worn row under the rest that still runs on past it, are the line's: cut away with it, they leave the
// rest to be read.
TEST_F(RestLedgerRealPages, AMinimRestOnItsOwnLedgerLineWornByTheScanIsRead) {
    ExpectScoredAgainst(Dir(), kInvention,
                        "stages/tests/data/invention-minim-rest-on-its-own-ledger-line-grey-scan-16pt.xml",
                        126, 126, 126);
}

}  // namespace
