// Rests beside stems on real engraved pages, read by the program into MusicXML in a home of its own: a
// cello part whose minim rest follows two beamed quavers
// (data/cello-part-minim-rest-after-a-beamed-quaver-pair.xml, set by MuseScore 3 in Gonville and in Bravura
// by data/make_rest_beside_stem_pages.sh), and a trumpet part whose minim rest stands close after two beamed
// quavers, set in Bravura and scanned grey
// (data/trumpet-part-minim-rest-close-after-a-quaver-pair-bravura-grey-scan.xml), and an oboe part and a
// clarinet part whose minim rest stands close after a semiquaver, level with its head, set in Bravura.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kGonville = "cello-part-minim-rest-after-a-beamed-quaver-pair-gonville.tif";
constexpr const char* kBravura = "cello-part-minim-rest-after-a-beamed-quaver-pair-bravura.tif";
constexpr const char* kGreyScan = "trumpet-part-minim-rest-close-after-a-quaver-pair-bravura-grey-scan.jpg";
constexpr const char* kOboe = "oboe-part-minim-rest-level-with-a-semiquavers-head";
constexpr const char* kClarinet = "clarinet-part-minim-rest-level-with-a-semiquavers-head";

std::string Bravura(const char* name) {
    return std::string(name) + "-bravura.tif";
}

std::string Truth(const char* name) {
    return std::string("engine/graph/tests/data/") + name + ".xml";
}

class RestBesideStemRealPages : public ReadDumpSuite<RestBesideStemRealPages> {
public:
    static constexpr const char* kFolder = "rest-beside-stem-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kGonville, kBravura, kGreyScan, Bravura(kOboe), Bravura(kClarinet)}, dir,
                            "engine/graph/tests/data");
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

// The oboe's 51st bar, in 3/4, ends with two beamed semiquavers and a minim rest on the middle line, set
// close after the second one's up-stem and level with its head; the clarinet's 16th, in 3/4, so. A tenuto
// also reads there, right of the stem's bottom end, as a tenuto under a stem down would stand: it was taken
// for that stem's, over the rest, and the bar was filled out with two crotchet rests (246 of the oboe's 247
// notes right, 248 read; 271 of the clarinet's 272, 273 read). A stem's end that holds its head is no end
// for a sign.
TEST_F(RestBesideStemRealPages, AMinimRestLevelWithASemiquaversHeadIsNoTenutoOfItsStem) {
    ExpectScoredAgainst(Dir(), Bravura(kOboe), Truth(kOboe), 247, 247, 247);
    ExpectScoredAgainst(Dir(), Bravura(kClarinet), Truth(kClarinet), 272, 272, 272);
}

}  // namespace
