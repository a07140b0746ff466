// Rests touched by slurs on a real page, read by the program into MusicXML in a home of its own: a generated
// piece for piano in four sharps and 6/8 as MuseScore 3 sets it
// (data/piano-piece-rests-under-long-slurs-musescore.xml, made by data/make_rests_under_long_slurs.sh), whose
// long slurs pass over the bass's crotchet rests, and one in one flat and 3/4 whose bass slur runs through a
// quaver rest's hook (data/piano-piece-quaver-rest-on-a-slur-musescore.xml, made by the same script).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kRests = "piano-piece-rests-under-long-slurs-musescore.tif";
constexpr const char* kQuaverRest = "piano-piece-quaver-rest-on-a-slur-musescore.tif";

class RestsUnderSlursRealPages : public ReadDumpSuite<RestsUnderSlursRealPages> {
public:
    static constexpr const char* kFolder = "rests-under-slurs-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kRests, kQuaverRest}, dir, "engine/symbols/tests/data");
    }
};

// In bars 4 and 10 a long slur of the bass passes over a crotchet rest and touches its top, and the two are
// one component: too wide to be read, or reading as nothing, it lost the rest, and the bar was filled out
// after its notes (233 of the 236 notes right, 238 read). The rest's columns, holding more ink than the
// slur's, are read alone, less the slur's rows over it, and both rests are read. (The note still wrong is a
// tie's end over the last bar line, whose sharp is not printed again.)
TEST_F(RestsUnderSlursRealPages, ARestASlurTouchesIsRead) {
    ExpectScoredAgainst(Dir(), kRests,
                        "engine/symbols/tests/data/piano-piece-rests-under-long-slurs-musescore.xml", 236,
                        235, 236);
}

// In bar 5 the bass's slur runs on through the hook of a quaver rest. The rest's columns of little ink, its
// hook's edges and its stem's foot, went with the slur's, and what was left read as nothing (329 of the 330
// notes right). The rest's block takes in the columns beside it that hold ink off the slur's rows.
TEST_F(RestsUnderSlursRealPages, AQuaverRestASlurRunsThroughIsRead) {
    ExpectScoredAgainst(Dir(), kQuaverRest,
                        "engine/symbols/tests/data/piano-piece-quaver-rest-on-a-slur-musescore.xml", 330, 330,
                        330);
}

}  // namespace
