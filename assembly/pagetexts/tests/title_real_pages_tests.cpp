// The title of a real engraved page read by the program into MusicXML in a home of its own: a generated
// trumpet part set by MuseScore 3 in Bravura (data/make_title_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kTrumpet = "trumpet-part-titled-in-one-word";

class TitleRealPages : public ReadDumpSuite<TitleRealPages> {
public:
    static constexpr const char* kFolder = "title-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kTrumpet) + "-bravura.tif"}, dir, "assembly/pagetexts/tests/data");
    }
};

// The part's title is the one word "Suite", no taller than a third of an inch. Its S looks like a 5, and
// the page-number reader took the word for page 5: the score had no title. A number made only of such
// letters must stand alone.
TEST_F(TitleRealPages, AOneWordTitleIsNoPageNumber) {
    const std::string page = std::string(kTrumpet) + "-bravura.tif";
    ExpectScoredAgainst(Dir(), page, std::string("assembly/pagetexts/tests/data/") + kTrumpet + ".xml", 194,
                        194, 194);
    EXPECT_NE(Output(page).find("<work-title>Suite</work-title>"), std::string::npos);
}

}  // namespace
