// Ledger lines on a real engraved page, read by the program into MusicXML in a home of its own: a generated
// piece for brass quartet at 16 points (data/brass-quartet-horn-note-over-a-piano-mark-16pt.xml, set by
// LilyPond by data/make_ledger_pages.sh) whose horn holds a note on the ledger line under its stave with a
// "p" under it, close over the trombone's stave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kHornOverPiano = "brass-quartet-horn-note-over-a-piano-mark-16pt.tif";

class LedgerRealPages : public ReadDumpSuite<LedgerRealPages> {
public:
    static constexpr const char* kFolder = "ledger-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kHornOverPiano}, dir, "engine/objects/tests/data");
    }
};

// In the second system the horn's dotted minim hangs on the ledger line under its stave, and the "p" under
// it stands between the horn's stave and the trombone's. The strokes of the p, each about a space long and
// set offset from the one above, lay where the trombone's first three ledger lines above its stave would,
// and the chain they made reached the horn's ledger line as the trombone's fourth: the horn's note was also
// the trombone's, a B flat held for the bar, and the trombone's own quavers and rests of the bar were lost
// (167 of the 172 notes right, 168 read). A line two spaces or more out is a ledger line only where it runs
// under the same head as the line inside it, and the trombone's chain stops at the p's foot.
TEST_F(LedgerRealPages, ThePiecesOfAPianoMarkCarryNoLedgerLinesToTheStaveAbove) {
    ExpectScoredAgainst(Dir(), kHornOverPiano,
                        "engine/objects/tests/data/brass-quartet-horn-note-over-a-piano-mark-16pt.xml", 172,
                        172, 172);
}

}  // namespace
