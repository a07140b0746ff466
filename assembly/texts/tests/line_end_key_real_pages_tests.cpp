// A key and time announced at a line's end under a slur, on a real engraved page read by the program into
// MusicXML in a home of its own: a generated clarinet part set by MuseScore 3 in Bravura
// (data/make_line_end_key_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kClarinet = "clarinet-part-key-cancelled-at-a-line-end-under-a-slur";

class LineEndKeyRealPages : public ReadDumpSuite<LineEndKeyRealPages> {
public:
    static constexpr const char* kFolder = "line-end-key-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({std::string(kClarinet) + "-bravura.tif"}, dir, "assembly/texts/tests/data");
    }
};

// The clarinet's third line ends with a double bar line, three naturals and 2/4, announcing the fourth
// line's key of none; a slur from the line's last chord runs on over them. The slur's end and the top of the
// third natural, above the stave, were read as an "A", taken for a chord symbol over the line's last chord
// though a bar line stands between; the chord symbol then took the naturals and the time's 2 under it as
// its own ink. The key stayed three sharps to the end of the page (174 of the 218 notes right). A chord
// symbol names a note of its own bar: the key is cancelled and every note is right.
TEST_F(LineEndKeyRealPages, NaturalsAnnouncedUnderASlurAreNoChordSymbol) {
    const std::string page = std::string(kClarinet) + "-bravura.tif";
    const std::string xml = Output(page);
    EXPECT_NE(xml.find("<fifths>0</fifths>"), std::string::npos);
    ExpectScoredAgainst(Dir(), page, std::string("assembly/texts/tests/data/") + kClarinet + ".xml", 218, 218,
                        218);
}

}  // namespace
