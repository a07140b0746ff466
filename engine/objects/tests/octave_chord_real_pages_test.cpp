// An octave chord's stem taken for a bar line, on real engraved pages read by the program into MusicXML in a
// home of its own: a generated oboe part set by MuseScore 3 (data/make_octave_chord_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kOboe = "oboe-part-octave-chord-stemmed-down-after-a-beamed-group";

std::string Page(const char* font) {
    return std::string(kOboe) + "-" + font + ".tif";
}

class OctaveChordRealPages : public ReadDumpSuite<OctaveChordRealPages> {
public:
    static constexpr const char* kFolder = "octave-chord-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({Page("musescore"), Page("gonville")}, dir, "engine/objects/tests/data");
    }
};

// The oboe's 44th bar, in 2/2: four beamed semiquavers, then an octave chord of crotchets on F sharp, its
// stem down from the top space to two spaces below the stave, the semiquavers' beams inked against it. The
// stem crosses every space of the stave as a bar line does, and was taken for one; a stem found there was
// cut back to the beams' end, level with its upper head. The chord was read as one quaver (215 of the 217
// notes right).
TEST_F(OctaveChordRealPages, AnOctaveChordsStemIsNoBarLine) {
    const std::string truth = std::string("engine/objects/tests/data/") + kOboe + ".xml";
    ExpectScoredAgainst(Dir(), Page("musescore"), truth, 217, 217, 217);
    ExpectScoredAgainst(Dir(), Page("gonville"), truth, 217, 217, 217);
}

}  // namespace
