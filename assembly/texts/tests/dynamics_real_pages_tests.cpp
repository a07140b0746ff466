// Dynamics on real engraved pages read by the program into MusicXML in a home of its own: a violin part
// with a dynamic under the first note of every bar, set by MuseScore 3 in its own font and in Bravura
// (data/make_dynamics_pages.sh).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kViolin = "violin-part-sudden-accents-among-dynamics";

class DynamicsRealPages : public ReadDumpSuite<DynamicsRealPages> {
public:
    static constexpr const char* kFolder = "dynamics-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kViolin) + "-musescore.tif", std::string(kViolin) + "-bravura.tif"},
                            dir, "assembly/texts/tests/data");
    }
};

// The marks of the dynamics elements of each measure of a MusicXML file, joined by spaces, measure by
// measure; a dynamic read as words only counts as none.
std::vector<std::string> DynamicsByMeasure(const std::string& xml) {
    std::vector<std::string> out;
    const std::regex dynamics("<dynamics[^>]*>\\s*<([a-z]+)\\s*/>");
    for (const std::string& text : ReadDump_Measures(xml)) {
        std::string marks;
        for (auto d = std::sregex_iterator(text.begin(), text.end(), dynamics); d != std::sregex_iterator();
             ++d) {
            marks += (marks.empty() ? "" : " ") + (*d)[1].str();
        }
        out.push_back(marks);
    }
    return out;
}

// Of the twenty-four dynamics, the eight sudden accents written "sf" and "sfz" were not read as dynamics:
// the playback words name them as accents, not as loudness, and the word list of expressions did not hold
// them. Those of the first line came out as words, those of the second were lost. Each is now the dynamic of
// its bar, and the notes read as before.
TEST_F(DynamicsRealPages, SuddenAccentsAreDynamics) {
    const std::string truthPath = std::string("assembly/texts/tests/data/") + kViolin + ".xml";
    const std::vector<std::string> written = DynamicsByMeasure(ReadDump_SourceText(truthPath));
    ASSERT_EQ(written.size(), 24u);
    for (const char* font : {"musescore", "bravura"}) {
        SCOPED_TRACE(font);
        const std::string page = std::string(kViolin) + "-" + font + ".tif";
        ExpectScoredAgainst(Dir(), page, truthPath, 76, 76, 76);
        EXPECT_EQ(DynamicsByMeasure(Output(page)), written);
    }
}

}  // namespace
