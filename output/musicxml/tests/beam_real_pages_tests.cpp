// The beams of real engraved pages read by the program into MusicXML in a home of its own: generated horn
// and trumpet parts set by MuseScore 3 in Bravura (stages/tests/data), whose dotted quavers and quavers
// stand beamed to semiquavers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/tests/musicxml_reading.h"
#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kData = "stages/tests/data";
const char* const kParts[] = {"horn-part-dotted-quaver-a-second-close-after-a-semiquaver",
                              "trumpet-part-quaver-a-second-close-after-a-semiquaver"};

class BeamRealPages : public ReadDumpSuite<BeamRealPages> {
public:
    static constexpr const char* kFolder = "beam-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns(
            {std::string(kParts[0]) + "-bravura.tif", std::string(kParts[1]) + "-bravura.tif"}, dir, kData);
    }
};

// Each beam level took the state of the quavers' beam: a semiquaver after a dotted quaver ended a second
// beam that nothing had begun, where the file gives it a hook. Every note now carries the beams of its file.
TEST_F(BeamRealPages, EveryNoteCarriesTheBeamsOfItsFile) {
    for (const char* part : kParts) {
        SCOPED_TRACE(part);
        const std::string truth = ReadDump_SourceText(std::string(kData) + "/" + part + ".xml");
        const std::string read = Output(std::string(part) + "-bravura.tif");
        const std::vector<std::string> written = output_test::BeamLines(truth);
        ASSERT_GT(written.size(), 150u);
        EXPECT_EQ(output_test::BeamLines(read), written);
    }
}

}  // namespace
