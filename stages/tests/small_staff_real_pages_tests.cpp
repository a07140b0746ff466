// Real pages of small staves, read by the program into MusicXML in a home of its own: the test suite's
// 02c, multi-bar rests of 3, 16, 12 and 3 bars, set by LilyPond at a staff size of 14 points (see
// data/make_small_staff_page.sh), a stave space of 14.5 pixels at 300 dots per inch; and three tunes of
// beamed eighths and sixteenths with chords of two notes, set at 16 points as LilyPond's PDF files and as
// a one-bit page; and a tune in the bass clef with dynamics under its notes, one-bit at 16 points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kRests = "02c-14pt.tif";
constexpr const char* kChords = "chords-16pt.pdf";
constexpr const char* kBeams = "beamed-16pt.pdf";
constexpr const char* kMinims = "minim-chords-16pt.tif";
constexpr const char* kDynamic = "dynamic-under-a-stem-16pt.tif";

class SmallStaffRealPages : public ReadDumpSuite<SmallStaffRealPages> {
public:
    static constexpr const char* kFolder = "small-staff-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kRests, kChords, kBeams, kMinims, kDynamic}, dir, "stages/tests/data");
    }
};

// The bar of a multi-bar rest stands 0.9 of a space thick on these staves (two thirds of one at 20
// points), and its right end, closed by its upright stroke, was read as two black heads on the middle
// line: the rest was dropped as one with notes in its bar, and of the 16 and the 12 bars only the two
// heads' bars were written (8 of the 34 bar rests right). The heads at the bar's end are the bar's own, and
// every bar is read.
TEST_F(SmallStaffRealPages, AMultiBarRestsEndsAreNoHeads) {
    ExpectScored(Dir(), kRests, "02c-Rests-MultiMeasureRests", 34, 34, 34);
    EXPECT_EQ(ReadDump_Count(Output(kRests), "<measure "), 34);
}

// The upper head of a chord of a third, stem up, or its lower head, stem down, has the other head against
// it and the stem running on through it; the notehead references held no such head, and three were lost
// (194 of the 197 notes right). Every note is read.
TEST_F(SmallStaffRealPages, BothHeadsOfAChordOfAThirdAreRead) {
    ExpectScoredAgainst(Dir(), kChords, "stages/tests/data/chords-16pt.xml", 197, 197, 197);
}

// A beam too short to stand alone is kept where it reaches the stem of another note, whose length is kept
// in whole spaces: at 16 points the stem's end lay up to half a space beyond it, and the first beam at the
// end of a falling group's last stem was dropped; the sixteenth before it was read as an eighth, and the
// bar's rhythm mended at the cost of other notes (287 of the 290 notes right). Every note is read.
TEST_F(SmallStaffRealPages, ABeamAtTheEndOfAStemReachesIt) {
    ExpectScoredAgainst(Dir(), kBeams, "stages/tests/data/beamed-16pt.xml", 290, 290, 290);
}

// The same for open heads: a chord of two minims a third apart, right after the fourth bar's line, matched
// no reference and was lost, its bar filled with rests (170 of the 175 notes right). The chord is read,
// and so are all the notes but a few sixteenths and eighths of the next bar.
TEST_F(SmallStaffRealPages, AChordOfTwoMinimsAThirdApartIsRead) {
    const std::string bar = ReadDump_Measure(Output(kMinims), 4);
    EXPECT_EQ(ReadDump_Count(bar, "<type>half</type>"), 2) << bar;
    EXPECT_EQ(ReadDump_Count(bar, "<rest"), 0) << bar;
    ExpectScoredAgainst(Dir(), kMinims, "stages/tests/data/minim-chords-16pt.xml", 175, 175, 175);
}

// A forte set under a crotchet whose stem goes down reaches up to the stem's end, and its top read as a flag:
// the crotchet became a quaver and the bar was filled out with a rest (77 of the 78 notes right, one more
// read). The dynamic the engine read is no flag, and every note is right.
TEST_F(SmallStaffRealPages, ADynamicUnderAStemIsNoFlag) {
    ExpectScoredAgainst(Dir(), kDynamic, "stages/tests/data/dynamic-under-a-stem-16pt.xml", 78, 78, 78);
}

}  // namespace
