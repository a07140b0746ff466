// Outline heads of other shapes on real pages, read by the program into MusicXML: minims and semibreves in
// the shapes of shape-note music (do, re, mi, la, ti) and in the triangle, diamond, square and inverted
// triangle, at places from the second ledger line under the treble stave to the second over it, set by
// LilyPond at its own staff size and at 16 points, and by MuseScore (made by
// tools/head_test_pages/make_head_test_pages.sh from the MusicXML file beside them); two hymn tunes in seven
// shapes set by MuseScore; the test suite's 22a as LilyPond and MuseScore set it (the pages of the reading
// figure); and a generated bassoon part set small in Bravura whose slur over a bar line closes paper as an
// outline does (data/make_slur_over_bar_line_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kOpen = "outline-minims-and-semibreves.tif";
constexpr const char* kOpenSmall = "outline-minims-and-semibreves-16pt.tif";
constexpr const char* kOpenMuseScore = "outline-minims-and-semibreves-musescore.tif";
constexpr const char* kHymn = "seven-shape-hymn-musescore.tif";
constexpr const char* kAnotherHymn = "another-seven-shape-hymn-musescore.tif";
constexpr const char* kSlurOverBar = "bassoon-part-slur-over-a-bar-line-at-a-small-size-bravura.tif";
constexpr const char* kData = "stages/heads/tests/data/";

class OutlineRealPages : public ReadDumpSuite<OutlineRealPages> {
public:
    static constexpr const char* kFolder = "outline-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<PageRun> runs =
            DataPageRuns({kOpen, kOpenSmall, kOpenMuseScore, kHymn, kAnotherHymn, kSlurOverBar}, dir,
                         "stages/heads/tests/data");
        // The two engravers' 22a share a name: each is read under its engraver's.
        for (const char* engraver : {"lilypond", "musescore"}) {
            const std::string key = std::string("22a-") + engraver;
            runs.push_back(ReadDump_MusicXmlRun(
                key, ReadDump_SourceDir() + "/tools/score_notes/pages/" + engraver + "/22a-Noteheads.tif",
                dir + "/" + key + ".xml"));
        }
        return runs;
    }
};

std::string Truth(const char* name) {
    return std::string(kData) + name;
}

// The music font's references read an oval; of the other shapes' outlines they read few, and those as often
// filled heads (19, 18 and 17 of the 45 notes right at 20 and 16 points and by MuseScore before). A minim's
// stem down from its left end, across the stave, reads to the engine as a bar line, and just after a bar
// line as the second line of a double bar line: the head went under either (33, 20 and 39 right when it went
// under a bar line, 35, 21 and 40 under a double one). A semibreve off the stave, which the engine cannot
// vouch for, stays on its ledger lines (36, 21 and 40 when it went).
TEST_F(OutlineRealPages, MinimsAndSemibrevesOfOtherShapesAreRead) {
    ExpectScoredAgainst(Dir(), kOpen, Truth("outline-minims-and-semibreves.xml"), 45, 37, 43);
    ExpectScoredAgainst(Dir(), kOpenSmall, Truth("outline-minims-and-semibreves.xml"), 45, 21, 39);
    ExpectScoredAgainst(Dir(), kOpenMuseScore, Truth("outline-minims-and-semibreves.xml"), 45, 41, 44);
}

// A hymn tune's minims and semibreves in seven shapes (31 of the first tune's 36 notes right among 37 read,
// 37 of the second's 46 among 51, before).
TEST_F(OutlineRealPages, HymnsInSevenShapes) {
    ExpectScoredAgainst(Dir(), kHymn, Truth("seven-shape-hymn.xml"), 36, 34, 35);
    ExpectScoredAgainst(Dir(), kAnotherHymn, Truth("another-seven-shape-hymn.xml"), 46, 42, 46);
}

// 22a writes a bar of each of its shapes, its last two notes open, and then a bar of open notes of each
// (107 and 90 of the 114 notes right among 109 and 105 read before).
TEST_F(OutlineRealPages, TheHeadsOf22aAreRead) {
    ExpectScored(Dir(), "22a-lilypond", "22a-Noteheads", 114, 111, 113);
    ExpectScored(Dir(), "22a-musescore", "22a-Noteheads", 114, 105, 111);
}

// The bassoon's second line: a slur from the 26th bar's minim over the 27th's semibreve to the 28th's dotted
// minim crosses the bar line between them at the top line and runs down into the top space, and with the
// second line under it closes a triangle of paper against the bar line. The outline search took it for a
// minim stemmed down along the bar line, which then went as that minim's stem: the two bars were read as one,
// the dotted minim and its four semiquavers lost (218 of the 223 notes right). A slanting stroke running on
// past the stem's side is no outline's: every note is right.
TEST_F(OutlineRealPages, ASlurOverABarLineClosesNoOutlineHead) {
    ExpectScoredAgainst(Dir(), kSlurOverBar, Truth("bassoon-part-slur-over-a-bar-line-at-a-small-size.xml"),
                        223, 223, 223);
}

}  // namespace
