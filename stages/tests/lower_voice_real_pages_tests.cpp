// A lower voice on a real engraved page, read by the program into MusicXML in a home of its own, the page
// set by LilyPond from its MusicXML file in data/ by data/make_lower_voice_pages.sh: a piece for piano whose
// upper stave holds two voices, the lower one's minims stemmed down, some hanging below the stave on a
// ledger line (lower-voice-minims.xml); and pieces for piano in 2/4 and 3/4 whose lower voice rests a whole
// bar beside the upper voice's notes (lower-voice-rest-2-4.xml, lower-voice-rest-3-4.xml); all one-bit at
// 300 dpi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kMinims = "lower-voice-minims.tif";
constexpr const char* kRestIn24 = "lower-voice-rest-2-4.tif";
constexpr const char* kRestIn34 = "lower-voice-rest-3-4.tif";

class LowerVoiceRealPages : public ReadDumpSuite<LowerVoiceRealPages> {
public:
    static constexpr const char* kFolder = "lower-voice-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kMinims, kRestIn24, kRestIn34}, dir, "stages/tests/data");
    }
};

// A minim stemmed down under the ledger line below the stave stands alone in the gap between the staves,
// where the text pass traces it as a word ("id"); the word, as one over letters the engine took for open
// heads, removed the note (145 of the 146 notes right). The engine found the head on its ledger line: the
// word goes and the note stays.
TEST_F(LowerVoiceRealPages, AMinimUnderALedgerLineIsNoWord) {
    ExpectScoredAgainst(Dir(), kMinims, "stages/tests/data/lower-voice-minims.xml", 146, 146, 146);
}

// The lower voice's bar rest is a whole rest beside the upper voice's first note. In a bar shorter than a
// whole note it was timed as a whole note all the same, which no voice of the bar could hold, and it was
// dropped (57 of the 58 notes right in 2/4, 92 of 93 in 3/4). It lasts the bar and is written.
TEST_F(LowerVoiceRealPages, AWholeRestBesideTheOtherVoiceIsItsBarRest) {
    ExpectScoredAgainst(Dir(), kRestIn24, "stages/tests/data/lower-voice-rest-2-4.xml", 58, 58, 58);
    ExpectScoredAgainst(Dir(), kRestIn34, "stages/tests/data/lower-voice-rest-3-4.xml", 93, 93, 93);
}

}  // namespace
