// Key signatures on a real page, read by the program into MusicXML in a home of its own: a cello study at
// 16 points scanned grey (data/cello-key-sharp-under-a-slur-grey-scan-16pt.xml, the page made by
// data/make_key_signature_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStudy = "cello-key-sharp-under-a-slur-grey-scan-16pt.jpg";

class KeySignatureRealPages : public ReadDumpSuite<KeySignatureRealPages> {
public:
    static constexpr const char* kFolder = "key-signature-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kStudy}, dir, "stages/tests/data");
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

}  // namespace
