// The beams of real engraved pages read by the program into MusicXML in a home of its own: generated horn
// and trumpet parts set by MuseScore 3 in Bravura (stages/tests/data), whose dotted quavers and quavers
// stand beamed to semiquavers.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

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

// The beams of each note that is neither a chord's further head nor a grace note, "1 end, 2 backward
// hook", note by note.
std::vector<std::string> BeamsByNote(const std::string& xml) {
    std::vector<std::string> out;
    const std::regex note("<note(?: [^>]*)?>([\\s\\S]*?)</note>");
    const std::regex beam("<beam number=\"(\\d)\">([a-z ]+)</beam>");
    for (auto n = std::sregex_iterator(xml.begin(), xml.end(), note); n != std::sregex_iterator(); ++n) {
        const std::string body = (*n)[1].str();
        if (body.find("<chord/>") != std::string::npos || body.find("<grace") != std::string::npos) {
            continue;
        }
        std::string beams;
        for (auto b = std::sregex_iterator(body.begin(), body.end(), beam); b != std::sregex_iterator();
             ++b) {
            beams += (beams.empty() ? "" : ", ") + (*b)[1].str() + " " + (*b)[2].str();
        }
        out.push_back(beams);
    }
    return out;
}

// Each beam level took the state of the quavers' beam: a semiquaver after a dotted quaver ended a second
// beam that nothing had begun, where the file gives it a hook. Every note now carries the beams of its file.
TEST_F(BeamRealPages, EveryNoteCarriesTheBeamsOfItsFile) {
    for (const char* part : kParts) {
        SCOPED_TRACE(part);
        const std::string truth = ReadDump_SourceText(std::string(kData) + "/" + part + ".xml");
        const std::string read = Output(std::string(part) + "-bravura.tif");
        const std::vector<std::string> written = BeamsByNote(truth);
        ASSERT_GT(written.size(), 150u);
        EXPECT_EQ(BeamsByNote(read), written);
    }
}

}  // namespace
