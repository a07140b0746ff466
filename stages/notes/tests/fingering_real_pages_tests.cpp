// Fingering beside flagged stems on real pages, read by the program into MusicXML (the pages made by
// data/make_fingering_pages.sh, set by LilyPond at 16 points from the MusicXML files beside them): a melody
// in the bass clef with fingering, slurs, articulations and dynamics, and a piano piece on two staves with
// fingering, chords, dynamics, slurs and pedal marks, and three more such pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kMelody = "melody-with-fingering-16pt.tif";
constexpr const char* kPiano = "piano-piece-with-fingering-16pt.tif";
constexpr const char* kPianoByTheLines = "piano-piece-with-fingering-by-the-lines-16pt.tif";
constexpr const char* kPianoAtTheEnds = "piano-piece-with-fingering-at-the-stem-ends-16pt.tif";
constexpr const char* kPianoOverTheEnd = "piano-piece-with-fingering-over-a-stems-end-16pt.tif";

class FingeringRealPages : public ReadDumpSuite<FingeringRealPages> {
public:
    static constexpr const char* kFolder = "fingering-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kMelody, kPiano, kPianoByTheLines, kPianoAtTheEnds, kPianoOverTheEnd}, dir,
                            "stages/notes/tests/data");
    }
};

// A digit set beside a stem's end, against the stem on the rows of the outermost flag, read there with
// that flag as one stroke across the stem, and the flag was dropped: three semiquavers read as quavers,
// their bars overfull and their last notes lost (119 of 124 notes right).
TEST_F(FingeringRealPages, AFingeringAgainstAStemsEndLeavesItsFlag) {
    ExpectScoredAgainst(Dir(), kMelody, "stages/notes/tests/data/melody-with-fingering-16pt.xml", 124, 124,
                        124);
}

// A digit set a pixel off a flagged stem, beside its inner flag, read with that flag as a stroke across the
// stem as well: a chord of semiquavers read as quavers, its bar overfull and its last note lost (220 of the
// 223 notes right).
TEST_F(FingeringRealPages, AFingeringBesideAFlagLeavesIt) {
    ExpectScoredAgainst(Dir(), kPiano, "stages/notes/tests/data/piano-piece-with-fingering-16pt.xml", 223,
                        223, 223);
}

// A digit a pixel off a flagged stem where a stave line crosses the stem beside the flag: the line joins the
// stem on both sides, and the digit was taken for a stroke running on through it; a chord of semiquavers read
// as quavers and the bar's last note was lost (270 of the 273 notes right).
TEST_F(FingeringRealPages, AStaveLineThroughTheStemLeavesADigitApart) {
    ExpectScoredAgainst(Dir(), kPianoByTheLines,
                        "stages/notes/tests/data/piano-piece-with-fingering-by-the-lines-16pt.xml", 273, 273,
                        273);
}

// A digit against the end of a quaver chord's stem, reaching only five rows past the end, fell short of the
// quarter of a head's width asked of it, and its flag was dropped: both heads of the chord read as crotchets
// (202 of the 204 notes right).
TEST_F(FingeringRealPages, ADigitALittlePastTheStemsEndLeavesItsFlag) {
    ExpectScoredAgainst(Dir(), kPianoAtTheEnds,
                        "stages/notes/tests/data/piano-piece-with-fingering-at-the-stem-ends-16pt.xml", 204,
                        204, 204);
}

// A digit over the end of a quaver chord's stem, the bar of its 4 crossing the stem beside the flag and its
// top level with the stem's end: the flag went as a stroke across the stem, the chord read as crotchets and
// a dotted crotchet before it lost its dot to fit the bar (259 of the 262 notes right). The flag at the
// stem's very end is the outermost, where no stroke stands.
TEST_F(FingeringRealPages, AFlagAtTheStemsEndIsNoStrokeAcrossIt) {
    ExpectScoredAgainst(Dir(), kPianoOverTheEnd,
                        "stages/notes/tests/data/piano-piece-with-fingering-over-a-stems-end-16pt.xml", 262,
                        262, 262);
}

}  // namespace
