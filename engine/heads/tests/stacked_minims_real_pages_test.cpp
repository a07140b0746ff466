// Chords of minims whose outer pair stands a third apart on a ledger line, on real engraved pages read by
// the program into MusicXML in a home of its own: generated oboe and violin parts set by MuseScore 3 in
// Bravura (data/make_stacked_minim_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kOboe = "oboe-part-minim-chord-down-to-a-ledger-line";
constexpr const char* kViolin = "violin-part-minims-a-third-apart-on-ledger-lines";

std::string Bravura(const char* name) {
    return std::string(name) + "-bravura.tif";
}

std::string Truth(const char* name) {
    return std::string("engine/heads/tests/data/") + name + ".xml";
}

class StackedMinimsRealPages : public ReadDumpSuite<StackedMinimsRealPages> {
public:
    static constexpr const char* kFolder = "stacked-minim-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({Bravura(kOboe), Bravura(kViolin)}, dir, "engine/heads/tests/data");
    }
};

// The oboe's 21st bar ends with minims on A, E and C, the C on the ledger line under the stave a third
// below the E; the violin's 16th opens with minims on A and C, both on ledger lines. Bravura's minim has a
// small hollow, which the ledger line runs through and the other head's rim cuts into: the outer head was
// not read (274 of the oboe's 275 notes right; 265 of the violin's 267, 266 read).
TEST_F(StackedMinimsRealPages, TheOuterMinimOfAThirdOnALedgerLineIsRead) {
    ExpectScoredAgainst(Dir(), Bravura(kOboe), Truth(kOboe), 275, 275, 275);
    ExpectScoredAgainst(Dir(), Bravura(kViolin), Truth(kViolin), 267, 267, 267);
}

}  // namespace
