// Texts that meet the music on a real page, read by the program into MusicXML in a home of its own: a
// wind quintet at 16 points scanned grey (data/wind-quintet-grey-scan-16pt.xml, the page made by
// data/make_text_clash_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kQuintet = "wind-quintet-grey-scan-16pt.jpg";

class TextClashRealPages : public ReadDumpSuite<TextClashRealPages> {
public:
    static constexpr const char* kFolder = "text-clash-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kQuintet}, dir, "stages/tests/data");
    }
};

// A speck just right of the oboe's first bar line, in its stave, reads as an ornament's word and goes to
// the flute's note above it; the word, as a mark's word the music keeps, unmade the bar line it met. The
// oboe's first two bars ran together, and its rests and notes that follow were set a bar early (87 of the
// 90 notes right). A bar line stays under any text.
TEST_F(TextClashRealPages, AnOrnamentsWordInTheStaveLeavesTheBarLine) {
    ExpectScoredAgainst(Dir(), kQuintet, "stages/tests/data/wind-quintet-grey-scan-16pt.xml", 90, 90, 90);
}

}  // namespace
