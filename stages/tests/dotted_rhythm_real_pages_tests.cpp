// Dotted rhythms on a real engraved page, read by the program into MusicXML in a home of its own: a tune of
// dotted eighths and sixteenths beamed in pairs, each way round (data/dotted-pairs.xml, set by LilyPond as a
// PDF file by data/make_dotted_pairs_page.sh), each sixteenth's second beam a hook no longer than a head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kPairs = "dotted-pairs.pdf";

class DottedRhythmRealPages : public ReadDumpSuite<DottedRhythmRealPages> {
public:
    static constexpr const char* kFolder = "dotted-rhythm-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kPairs}, dir, "stages/tests/data");
    }
};

// A sixteenth's hook is too short for a beam that stands alone: it is kept as a beam when it reaches the
// stem of the pair's other note. That stem's reach was counted from its head's middle, not from the edge
// where it leaves the head, so that it seemed to end half a space short of the beam at its end: the hook
// was dropped, the pair added up to more than its beat, and the bar's rhythm was mended by dropping notes
// (82 of the 96 notes right). Every note is read.
TEST_F(DottedRhythmRealPages, ASixteenthsHookBesideADottedEighthIsABeam) {
    const std::string path = Dir() + "/" + kPairs + ".xml";
    EXPECT_TRUE(ReadDump_CheckMusicXml(path));
    const std::string figures =
        ReadDump_ScoreAgainst(path, ReadDump_SourceDir() + "/stages/tests/data/dotted-pairs.xml");
    EXPECT_EQ(ReadDump_OverallFigure(figures, "notes"), 96) << figures;
    EXPECT_EQ(ReadDump_OverallFigure(figures, "read"), 96) << figures;
    EXPECT_EQ(ReadDump_OverallFigure(figures, "matched"), 96) << figures;
}

}  // namespace
