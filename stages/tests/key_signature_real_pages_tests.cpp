// Key signatures on real pages, read by the program into MusicXML in a home of its own: a cello study and a
// violin study at 16 points scanned grey (data/cello-key-sharp-under-a-slur-grey-scan-16pt.xml and
// data/violin-key-sharps-grey-scan-16pt.xml, the pages made by data/make_key_signature_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStudy = "cello-key-sharp-under-a-slur-grey-scan-16pt.jpg";
constexpr const char* kSevenSharps = "violin-key-sharps-grey-scan-16pt.jpg";

class KeySignatureRealPages : public ReadDumpSuite<KeySignatureRealPages> {
public:
    static constexpr const char* kFolder = "key-signature-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kStudy, kSevenSharps}, dir, "stages/tests/data");
    }
};

// Ten bars in 2/4 and three sharps, bass clef, in two systems. The slur of the second system's first bar
// starts against the key's third sharp; on the scan the sharp's stroke, the slur and the top line close a
// loop that the pixel search took for a minim, the stroke its stem. That minim cut the key to two sharps
// as the first note's accidental and filled the bar: its seven notes were lost and the G sharps of the
// bars after it read G (52 of the 62 notes right, 56 read). A head only the search found that starts in
// the ink of a key's last accidental is that accidental's: the key keeps it and the head goes.
TEST_F(KeySignatureRealPages, ASlurStartingAgainstTheKeysLastSharpMakesNoMinim) {
    ExpectScoredAgainst(Dir(), kStudy, "stages/tests/data/cello-key-sharp-under-a-slur-grey-scan-16pt.xml",
                        62, 61, 62);
}

// Four bars in 4/4 and seven sharps, treble clef, in one system. The scan thickens the middle of the key's
// A sharp into a blob that the engine read as a flagged head about half a head wide, the sharp's right
// stroke its stem. The search for the key leaves what the engine read alone near the start of the stave, so
// it stopped before that sharp, and the blob, hugging the fourth, cut the key to three sharps: the A and B
// sharps of the first two bars read A and B (35 of the 43 notes right). A head that narrow is a sharp's
// middle: it hides no sharp and makes none a note's, and the key keeps its seven.
TEST_F(KeySignatureRealPages, ASharpsMiddleReadAsAHeadLeavesTheKeyItsSevenSharps) {
    ExpectScoredAgainst(Dir(), kSevenSharps, "stages/tests/data/violin-key-sharps-grey-scan-16pt.xml", 43, 43,
                        43);
}

}  // namespace
