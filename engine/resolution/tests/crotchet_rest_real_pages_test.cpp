// Crotchet rests with a thick middle stroke, on real engraved pages read by the program into MusicXML in a
// home of its own: generated parts set by MuseScore 3 in Bravura (data/make_crotchet_rest_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kHorn = "horn-part-crotchet-rest-opening-a-bar";
constexpr const char* kFlute = "flute-part-crotchet-rest-ending-a-bar";

std::string Page(const char* name) {
    return std::string(name) + "-bravura.tif";
}

std::string Truth(const char* name) {
    return std::string("engine/resolution/tests/data/") + name + ".xml";
}

class CrotchetRestRealPages : public ReadDumpSuite<CrotchetRestRealPages> {
public:
    static constexpr const char* kFolder = "crotchet-rest-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({Page(kHorn), Page(kFlute)}, dir, "engine/resolution/tests/data");
    }
};

// Bravura's crotchet rest has a thick middle stroke, upright, that the engine also reads as a small head on
// a stem through it. The two were taken as a sure grace note and erased before the symbols were read, and
// what was left of the rest was no rest: the horn's 31st bar lost its opening rest (215 of the 216 notes
// right, 215 read) and the flute's 37th bar its closing one (221 of 222).
TEST_F(CrotchetRestRealPages, ARestsMiddleStrokeIsNoGraceNote) {
    ExpectScoredAgainst(Dir(), Page(kHorn), Truth(kHorn), 216, 216, 216);
    ExpectScoredAgainst(Dir(), Page(kFlute), Truth(kFlute), 222, 222, 222);
}

}  // namespace
