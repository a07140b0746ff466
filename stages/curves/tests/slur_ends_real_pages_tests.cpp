// Where slurs begin and end on a real engraved page read by the program into MusicXML in a home of its
// own: a generated cello part set by MuseScore 3 in Bravura (data/make_slur_end_pages.sh).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kCello = "cello-part-slurs-over-rising-runs";

class SlurEndsRealPages : public ReadDumpSuite<SlurEndsRealPages> {
public:
    static constexpr const char* kFolder = "slur-end-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kCello) + "-bravura.tif"}, dir, "stages/curves/tests/data");
    }
};

// The slur ends of each measure of a MusicXML file, a letter a note or chord in order: 's' a slur starts
// there, 'e' one ends, 'b' both, '-' neither. Rests are left out.
std::vector<std::string> SlurEndsByMeasure(const std::string& xml) {
    std::vector<std::string> out;
    const std::regex note("<note[ >][\\s\\S]*?</note>");
    for (const std::string& text : ReadDump_Measures(xml)) {
        std::string ends;
        for (auto n = std::sregex_iterator(text.begin(), text.end(), note); n != std::sregex_iterator();
             ++n) {
            const std::string head = n->str();
            if (head.find("<rest") != std::string::npos) {
                continue;
            }
            const bool starts = head.find("<slur type=\"start\"") != std::string::npos;
            const bool stops = head.find("<slur type=\"stop\"") != std::string::npos;
            const char mark = starts && stops ? 'b' : starts ? 's' : stops ? 'e' : '-';
            if (head.find("<chord") != std::string::npos && !ends.empty()) {
                if (mark != '-') {
                    ends.back() = ends.back() == '-' || ends.back() == mark ? mark : 'b';
                }
                continue;
            }
            ends += mark;
        }
        out.push_back(ends);
    }
    return out;
}

// Every one of the part's twenty slurs begins and ends on its own notes. Six of them began or ended on the
// note beside their own: each rises over a higher note after its first, or clears a tenuto or a staccato
// over its head, so that its end stood further above its own head than beside its neighbour's, which took
// it.
TEST_F(SlurEndsRealPages, SlursOverRisingRunsLandOnTheirOwnNotes) {
    const std::string truthPath = std::string("stages/curves/tests/data/") + kCello + ".xml";
    const std::string page = std::string(kCello) + "-bravura.tif";
    ExpectScoredAgainst(Dir(), page, truthPath, 211, 211, 211);
    const std::vector<std::string> written = SlurEndsByMeasure(ReadDump_SourceText(truthPath));
    const std::vector<std::string> read = SlurEndsByMeasure(Output(page));
    ASSERT_EQ(read.size(), written.size());
    for (size_t m = 0; m < written.size(); ++m) {
        EXPECT_EQ(read[m], written[m]) << "measure " << m + 1;
    }
}

}  // namespace
