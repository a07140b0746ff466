// Beams that are no slurs, on real engraved pages read by the program into MusicXML in a home of its own:
// generated parts in which a semiquaver rest stands close before a beamed group, set by MuseScore 3
// (data/make_beam_beside_rest_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kOboe = "oboe-part-semiquaver-rest-under-a-natural-before-two-semiquavers";
constexpr const char* kClarinet = "clarinet-part-semiquaver-rest-before-three-beamed-semiquavers";

std::string Page(const char* name, const char* font) {
    return std::string(name) + "-" + font + ".tif";
}

std::string Truth(const char* name) {
    return std::string("engine/objects/tests/data/") + name + ".xml";
}

class BeamBesideRestRealPages : public ReadDumpSuite<BeamBesideRestRealPages> {
public:
    static constexpr const char* kFolder = "beam-beside-rest-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({Page(kOboe, "musescore"), Page(kOboe, "gonville"), Page(kClarinet, "bravura")},
                            dir, "engine/objects/tests/data");
    }
};

// The oboe's second bar, in 3/4, ends with a semiquaver rest, two beamed semiquavers and another rest; the
// first rest stands under the natural of the first semiquaver, its upper hook less than half a space
// before that note's stem. The upper beam, half a space thick, was followed across the stem onto the rest's
// hook and taken for a slur, which took the hook with it: the rest was read as a quaver rest (218 of the 219
// notes right).
TEST_F(BeamBesideRestRealPages, ABeamIsNotFollowedOntoTheHookOfASemiquaverRestBeforeIt) {
    ExpectScoredAgainst(Dir(), Page(kOboe, "musescore"), Truth(kOboe), 219, 219, 219);
    ExpectScoredAgainst(Dir(), Page(kOboe, "gonville"), Truth(kOboe), 219, 219, 219);
}

// The clarinet's 44th bar: a semiquaver rest close before three beamed semiquavers, the same fault in
// Bravura (227 of the 228 notes right).
TEST_F(BeamBesideRestRealPages, ABeamIsNotFollowedOntoTheHookOfASemiquaverRestInBravura) {
    ExpectScoredAgainst(Dir(), Page(kClarinet, "bravura"), Truth(kClarinet), 228, 228, 228);
}

}  // namespace
