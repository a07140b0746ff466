// Real pages enlarged to 600 dots per inch (committed LilyPond pages with every row and column doubled, see
// data/make_enlarged_pages.sh), each read by the program into MusicXML in a home of its own. The skew
// measurement samples the lines of its score some rows apart: on these pages the edges of the level
// staves all fell between the sampled rows, level scored next to nothing, and the coarse search turned the
// page by six degrees, so that the staves were read slanting and most notes were lost (31c: 4 of 12
// right, 21d: 4 of 9). The angles about level score above the turn found, and the page is left level:
// every note of both is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

struct Page {
    const char* file;   // in recognition/tests/data
    const char* suite;  // the page's MusicXML in the test suite
};
const Page kPages[] = {{"31c-600dpi.tif", "31c-MetronomeMarks"},
                       {"21d-600dpi.tif", "21d-Chords-SchubertStabatMater"}};

class EnlargedRealPages : public ReadDumpSuite<EnlargedRealPages> {
public:
    static constexpr const char* kFolder = "enlarged-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<PageRun> runs;
        for (const Page& page : kPages) {
            runs.push_back(ReadDump_MusicXmlRun(page.file,
                                                ReadDump_SourceDir() + "/recognition/tests/data/" + page.file,
                                                dir + "/" + page.file + ".xml"));
        }
        return runs;
    }
};

TEST_F(EnlargedRealPages, EveryNoteIsRead) {
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.file);
        const std::string path = Dir() + "/" + page.file + ".xml";
        EXPECT_TRUE(ReadDump_CheckMusicXml(path));
        const std::string figures = ReadDump_ScoreAgainstSuite(path, page.suite);
        EXPECT_NE(figures.find("overall: "), std::string::npos) << figures;
        EXPECT_NE(figures.find("F1 1.000 pitch F1 1.000"), std::string::npos) << figures;
    }
}

}  // namespace
