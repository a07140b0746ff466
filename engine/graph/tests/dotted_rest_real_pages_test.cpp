// Dotted rests on real engraved pages, read by the program into MusicXML in a home of its own: a bassoon part
// whose dotted quaver rests stand among dotted quavers and semiquavers
// (data/bassoon-part-dotted-quaver-rest.xml, set by MuseScore 3 in its own music font and in Bravura by
// data/make_dotted_rest_pages.sh), and an oboe part and a trombone part in 6/8 whose bars end with three
// beamed quavers and a dotted crotchet rest, set in Gonville by the same script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kMuseScore = "bassoon-part-dotted-quaver-rest-musescore.tif";
constexpr const char* kBravura = "bassoon-part-dotted-quaver-rest-bravura.tif";
constexpr const char* kOboe = "oboe-part-dotted-crotchet-rest-after-beamed-quavers";
constexpr const char* kTrombone = "trombone-part-dotted-crotchet-rest-after-beamed-quavers";

std::string Gonville(const char* name) {
    return std::string(name) + "-gonville.tif";
}

class DottedRestRealPages : public ReadDumpSuite<DottedRestRealPages> {
public:
    static constexpr const char* kFolder = "dotted-rest-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kMuseScore, kBravura, Gonville(kOboe), Gonville(kTrombone)}, dir,
                            "engine/graph/tests/data");
    }
};

// Both fonts draw the quaver rest a space and three quarters tall and set its dot in the space of its hook,
// over the rest's middle. The dot was measured from that middle: it joined the rest at a cost the reading
// did not keep, the dotted rest before the last note of the 32nd bar lost its dot, and the bar was mended at
// the cost of a semiquaver's value (279 of the 285 notes right in MuseScore's font, 283 in Bravura). A quaver
// rest's dot is measured from half a space under its top, as a longer rest's is. (MuseScore's page still
// reads four notes wrong in its 36th bar, whose two semiquaver beams are read as one.)
TEST_F(DottedRestRealPages, AQuaverRestsDotInTheSpaceOfItsHookIsRead) {
    const std::string truth = "engine/graph/tests/data/bassoon-part-dotted-quaver-rest.xml";
    ExpectScoredAgainst(Dir(), kMuseScore, truth, 285, 281, 285);
    ExpectScoredAgainst(Dir(), kBravura, truth, 285, 285, 285);
}

// Gonville's crotchet rest is narrow, and its dot stands in the space above the middle line within a dot's
// reach of the last quaver's head before the rest, on that head's row. The dot joined that head better than
// the rest: the head took it, and the rest, undotted, was followed by a quaver rest to fill the bar (the
// oboe's 27th bar: 227 of the 228 notes right, 229 read; the trombone's 34th: 197 of 198, 199 read). A dot
// after a rest is none of the heads before that rest.
TEST_F(DottedRestRealPages, ACrotchetRestsDotIsNotTheQuaverBeforeIt) {
    ExpectScoredAgainst(Dir(), Gonville(kOboe), std::string("engine/graph/tests/data/") + kOboe + ".xml", 228,
                        228, 228);
    ExpectScoredAgainst(Dir(), Gonville(kTrombone),
                        std::string("engine/graph/tests/data/") + kTrombone + ".xml", 198, 198, 198);
}

}  // namespace
