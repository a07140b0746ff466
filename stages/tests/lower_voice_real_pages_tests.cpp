// A lower voice on a real engraved page, read by the program into MusicXML in a home of its own, the page
// set by LilyPond from its MusicXML file in data/ by data/make_lower_voice_pages.sh: a piece for piano whose
// upper stave holds two voices, the lower one's minims stemmed down, some hanging below the stave on a
// ledger line (lower-voice-minims.xml), one-bit at 300 dpi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kMinims = "lower-voice-minims.tif";

class LowerVoiceRealPages : public ReadDumpSuite<LowerVoiceRealPages> {
public:
    static constexpr const char* kFolder = "lower-voice-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kMinims}, dir, "stages/tests/data");
    }
};

// A minim stemmed down under the ledger line below the stave stands alone in the gap between the staves,
// where the text pass traces it as a word ("id"); the word, as one over letters the engine took for open
// heads, removed the note (145 of the 146 notes right). The engine found the head on its ledger line: the
// word goes and the note stays.
TEST_F(LowerVoiceRealPages, AMinimUnderALedgerLineIsNoWord) {
    ExpectScoredAgainst(Dir(), kMinims, "stages/tests/data/lower-voice-minims.xml", 146, 146, 146);
}

}  // namespace
