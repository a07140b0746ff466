// Real pages laid on the scanner on their side, read by the program into MusicXML in a home of its own
// (committed LilyPond pages turned a quarter either way, see data/make_sideways_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

struct Page {
    const char* file;
    const char* suite;
    int notes;
};

// 23a at 150 dots per inch one-bit and 11a at 150 grey, each turned anticlockwise and clockwise.
const Page kLowResolution[] = {{"23a-sideways-left.tif", "23a-Tuplets", 30},
                               {"23a-sideways-right.tif", "23a-Tuplets", 30},
                               {"11a-sideways-left.jpg", "11a-TimeSignatures", 12},
                               {"11a-sideways-right.jpg", "11a-TimeSignatures", 12}};
// 21e at 300 dots per inch, one stave of two bars, turned anticlockwise.
constexpr Page kOneStave = {"21e-sideways-left.tif", "21e-Chords-PickupMeasures", 6};

class SidewaysRealPages : public ReadDumpSuite<SidewaysRealPages> {
public:
    static constexpr const char* kFolder = "sideways-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<std::string> files;
        for (const Page& page : kLowResolution) {
            files.push_back(page.file);
        }
        files.push_back(kOneStave.file);
        return DataPageRuns(files, dir);
    }
};

// A page on its side is turned a quarter one way, the one-bit page anticlockwise and the grey one
// clockwise, so that a page laid the other way came out upside down and every note was read on the wrong
// line (23a turned anticlockwise: 13 of 30 right). The staves' clefs tell the top. Nor was a page below
// 250 dots per inch that lay on its side read at twice its size: the spaces of its staves were measured
// down its columns, across its stave lines (23a turned clockwise: 14 of 30); and a grey JPEG's resolution,
// which the file does not give, was taken from its width, the height of the page upright (11a turned
// anticlockwise: 11 of 12; turned clockwise, the page was read upside down, and no stave was found). Every
// note of each is read now.
TEST_F(SidewaysRealPages, APageOnItsSideIsReadUprightEitherWay) {
    for (const Page& page : kLowResolution) {
        ExpectScored(Dir(), page.file, page.suite, page.notes, page.notes, page.notes);
    }
}

// Its long dark runs do not show the page plainly on its side, so the side test is made again on the
// page turned by its skew as measured about level; on a page on its side that angle lines up stems at
// best, and turned by it, the single stave's upright lines broke into steps too short to count: the page
// was taken for upright and no stave was found. Every note is read.
TEST_F(SidewaysRealPages, APageOfOneStaveOnItsSideIsFoundOnItsSide) {
    ExpectScored(Dir(), kOneStave.file, kOneStave.suite, kOneStave.notes, kOneStave.notes, kOneStave.notes);
}

}  // namespace
