// A chord after an end repeat, on a real engraved page read by the program into MusicXML in a home of its
// own: a generated flute part set by MuseScore 3 in Bravura (data/make_repeat_barline_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFlute = "flute-part-minim-chord-stemmed-down-after-an-end-repeat";

class RepeatBarlineRealPages : public ReadDumpSuite<RepeatBarlineRealPages> {
public:
    static constexpr const char* kFolder = "repeat-barline-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kFlute) + "-bravura.tif"}, dir, "stages/barlines/tests/data");
    }
};

// The flute's 48th bar ends with an end repeat; the 49th holds a chord of dotted minims on E and G, its
// stem down from the left of its heads and across the stave, a space after the repeat's thick line. The
// column sweep took the stem for a third line of the bar line, which then reached the heads, and the chord
// went as ink of the bar line: the bar was read as a bar's rest (294 of the 296 notes right).
TEST_F(RepeatBarlineRealPages, AChordsStemAfterAnEndRepeatIsNoThirdLine) {
    const std::string page = std::string(kFlute) + "-bravura.tif";
    const std::string truth = std::string("stages/barlines/tests/data/") + kFlute + ".xml";
    ExpectScoredAgainst(Dir(), page, truth, 296, 296, 296);
}

}  // namespace
