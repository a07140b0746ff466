// Accidentals on a real engraved page, read by the program into MusicXML in a home of its own: a tune in D
// major (data/flags-before-heads.xml, set by LilyPond by data/make_flags_before_heads.sh) whose eighths,
// stems up, stand just left of a higher note's head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFlags = "flags-before-heads.tif";

class AccidentalsRealPages : public ReadDumpSuite<AccidentalsRealPages> {
public:
    static constexpr const char* kFolder = "accidental-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kFlags}, dir, "engine/resolution/tests/data");
    }
};

// With the stave lines and the stems taken out, an eighth's flag is a curved stroke of its own, which the
// symbol finder also offers as a natural; it stands just left of the next head, so that the head took it
// as its accidental and the key's C sharp became C (29 of the 32 notes right). A stroke that starts at a
// stem's end is that stem's flag, and every note keeps its key's sharp.
TEST_F(AccidentalsRealPages, AFlagLeftOfAHeadIsNoAccidental) {
    const std::string path = Dir() + "/" + kFlags + ".xml";
    EXPECT_TRUE(ReadDump_CheckMusicXml(path));
    const std::string figures = ReadDump_ScoreAgainst(
        path, ReadDump_SourceDir() + "/engine/resolution/tests/data/flags-before-heads.xml");
    EXPECT_EQ(ReadDump_OverallFigure(figures, "notes"), 32) << figures;
    EXPECT_EQ(ReadDump_OverallFigure(figures, "read"), 32) << figures;
    EXPECT_EQ(ReadDump_OverallFigure(figures, "matched"), 32) << figures;
    EXPECT_EQ(ReadDump_Count(Output(kFlags), "<accidental>natural</accidental>"), 0);
}

}  // namespace
