// Fa heads on real pages, read by the program into MusicXML (pages made by
// tools/head_test_pages/make_head_test_pages.sh from the MusicXML files beside them): fa crotchets at every
// place from the second ledger line under the treble stave to the second over it, their stems up in the
// stave's lower half and down in its upper, set by LilyPond at its own staff size and at 16 points, and by
// MuseScore; two hymn tunes in seven shapes set by MuseScore; and a melody with ghost notes set by
// MuseScore, whose beams meet their stems' ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFa = "fa-heads.tif";
constexpr const char* kFaSmall = "fa-heads-16pt.tif";
constexpr const char* kFaMuseScore = "fa-heads-musescore.tif";
constexpr const char* kHymn = "seven-shape-hymn-musescore.tif";
constexpr const char* kAnotherHymn = "another-seven-shape-hymn-musescore.tif";
constexpr const char* kGhostNotes = "beamed-ghost-notes-musescore.tif";
constexpr const char* kData = "stages/heads/tests/data/";

class FaRealPages : public ReadDumpSuite<FaRealPages> {
public:
    static constexpr const char* kFolder = "fa-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kFa, kFaSmall, kFaMuseScore, kHymn, kAnotherHymn, kGhostNotes}, dir,
                            "stages/heads/tests/data");
    }
};

std::string Truth(const char* name) {
    return std::string(kData) + name;
}

// Nothing read a fa: the filled head's templates are ovals (6 of the 20 notes right among 11 read at 20
// points, 12 among 15 at 16, 5 among 17 by MuseScore), and the upright side and stem of a fa on a line
// read as a bar line.
TEST_F(FaRealPages, FaHeadsAreRead) {
    ExpectScoredAgainst(Dir(), kFa, Truth("fa-heads.xml"), 20, 19, 19);
    ExpectScoredAgainst(Dir(), kFaSmall, Truth("fa-heads.xml"), 20, 20, 20);
    ExpectScoredAgainst(Dir(), kFaMuseScore, Truth("fa-heads.xml"), 20, 19, 19);
}

// In shape-note hymns MuseScore sets the notes close: a stem-down fa's triangle reaches to within a gap of
// the next note a step up, which the placement took for the partner of a displaced second (the first tune
// 26 of its 36 notes right when it was), and a beamed quaver's stem stands by a fa's level side, which is
// no beam of the fa's (the second tune 30 among 40 read when it was taken for one). Their minims and
// semibreves in outline are not read.
TEST_F(FaRealPages, HymnsInSevenShapes) {
    ExpectScoredAgainst(Dir(), kHymn, Truth("seven-shape-hymn.xml"), 36, 29, 37);
    ExpectScoredAgainst(Dir(), kAnotherHymn, Truth("another-seven-shape-hymn.xml"), 46, 36, 50);
}

// A beam that leaves a stem's end falls from it as a fa's long side does, with the stem down from its
// bottom left corner; but it runs on past the stem's end (a fa read there when it did not look: 44 of the
// 52 notes right among 50 read).
TEST_F(FaRealPages, ABeamAtAStemIsNoFa) {
    ExpectScoredAgainst(Dir(), kGhostNotes, Truth("beamed-ghost-notes.xml"), 52, 44, 49);
}

}  // namespace
