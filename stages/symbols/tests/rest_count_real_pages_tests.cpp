// The counts of multi-bar rests on real pages set in other music fonts than the ones the figures' references
// come from, read by the program into MusicXML in a home of its own: a bassoon part whose rests of 2, 4 and 6
// bars are counted in Gonville's figures (data/bassoon-part-two-bars-rest-gonville.xml) and an oboe part
// whose rests of 5, 4, 7 and 6 bars are counted in Bravura's (data/oboe-part-four-bars-rest-bravura.xml),
// both set by MuseScore 3 (data/make_rest_count_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kGonville = "bassoon-part-two-bars-rest-gonville.tif";
constexpr const char* kBravura = "oboe-part-four-bars-rest-bravura.tif";

class RestCountRealPages : public ReadDumpSuite<RestCountRealPages> {
public:
    static constexpr const char* kFolder = "rest-count-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kGonville, kBravura}, dir, "stages/symbols/tests/data");
    }
};

// The counts of the rests, in the order they stand in a page's MusicXML.
std::string Counts(const std::string& xml) {
    std::string counts;
    const std::string tag = "<multiple-rest>";
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
        counts += xml.substr(at + tag.size(), xml.find('<', at + tag.size()) - at - tag.size()) + " ";
    }
    return counts;
}

// Gonville's 2 over the bassoon's first rest and Bravura's 4 over the oboe's second were found as no text at
// all, and a rest whose count no text gives counts ten bars: eight bars too many (283 of the 283 notes right
// but 291 read) and six (82 of 82, 88 read). Where no text gives a count, the figures are read where a count
// stands, over the middle of the rest.
TEST_F(RestCountRealPages, ACountFoundAsNoTextIsReadOverItsRest) {
    EXPECT_EQ(Counts(Output(kGonville)), "2 4 6 ");
    ExpectScoredAgainst(Dir(), kGonville, "stages/symbols/tests/data/bassoon-part-two-bars-rest-gonville.xml",
                        283, 283, 283);
    EXPECT_EQ(Counts(Output(kBravura)), "5 4 7 6 ");
    ExpectScoredAgainst(Dir(), kBravura, "stages/symbols/tests/data/oboe-part-four-bars-rest-bravura.xml", 82,
                        82, 82);
}

}  // namespace
