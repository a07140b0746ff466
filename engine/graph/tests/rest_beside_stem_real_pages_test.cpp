// Rests beside stems on real engraved pages, read by the program into MusicXML in a home of its own: a
// cello part whose minim rest follows two beamed quavers
// (data/cello-part-minim-rest-after-a-beamed-quaver-pair.xml, set by MuseScore 3 in Gonville and in Bravura
// by data/make_rest_beside_stem_pages.sh), and a trumpet part whose minim rest stands close after two beamed
// quavers, set in Bravura and scanned grey
// (data/trumpet-part-minim-rest-close-after-a-quaver-pair-bravura-grey-scan.xml).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kGonville = "cello-part-minim-rest-after-a-beamed-quaver-pair-gonville.tif";
constexpr const char* kBravura = "cello-part-minim-rest-after-a-beamed-quaver-pair-bravura.tif";
constexpr const char* kGreyScan = "trumpet-part-minim-rest-close-after-a-quaver-pair-bravura-grey-scan.jpg";

class RestBesideStemRealPages : public ReadDumpSuite<RestBesideStemRealPages> {
public:
    static constexpr const char* kFolder = "rest-beside-stem-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kGonville, kBravura, kGreyScan}, dir, "engine/graph/tests/data");
    }
};

// The 38th bar, in 3/4, ends a line with two beamed quavers and a minim rest on the middle line, set some
// 13 columns (0.6 of a space) after the second quaver's up-stem. A stem within 0.6 of a space of a long
// rest's ends was taken to cross it, the rest gave way to the stem, and the bar was filled out with two
// crotchet rests (225 of the 226 notes right, 227 read, in both fonts).
TEST_F(RestBesideStemRealPages, AMinimRestSetClearAfterAQuaversStemIsKept) {
    const std::string truth = "engine/graph/tests/data/cello-part-minim-rest-after-a-beamed-quaver-pair.xml";
    ExpectScoredAgainst(Dir(), kGonville, truth, 226, 226, 226);
    ExpectScoredAgainst(Dir(), kBravura, truth, 226, 226, 226);
}

// A trumpet part's 30th bar, in 3/4: two beamed quavers and a minim rest on the middle line, set close after
// the second quaver's up-stem. On the grey scan the rest stands under three tenths of a space from that stem,
// which was taken to cross it: the rest gave way, and the bar was filled out with two crotchet rests (183 of
// the 184 notes right, 185 read). Only a stem within a fifth of a space of a long rest's ends crosses it.
TEST_F(RestBesideStemRealPages, AMinimRestCloseAfterAQuaversStemOnAGreyScanIsKept) {
    ExpectScoredAgainst(
        Dir(), kGreyScan,
        "engine/graph/tests/data/trumpet-part-minim-rest-close-after-a-quaver-pair-bravura-grey-scan.xml",
        184, 184, 184);
}

}  // namespace
