// Fa heads on real pages, read by the program into MusicXML (pages made by
// tools/head_test_pages/make_head_test_pages.sh from the MusicXML files beside them): fa crotchets at every
// place from the second ledger line under the treble stave to the second over it, their stems up in the
// stave's lower half and down in its upper, set by LilyPond at its own staff size and at 16 points, and by
// MuseScore; fa minims and semibreves at every place, set so; two hymn tunes in seven shapes set by
// MuseScore; a melody with ghost notes set by MuseScore, whose beams meet their stems' ends, and another
// set by LilyPond at 16 points and made to look scanned; a drum groove of close-set cross heads, so; and the
// time signatures of the test suite's 11a
// as LilyPond sets them, one by a bar line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFa = "fa-heads.tif";
constexpr const char* kFaSmall = "fa-heads-16pt.tif";
constexpr const char* kFaMuseScore = "fa-heads-musescore.tif";
constexpr const char* kHymn = "seven-shape-hymn-musescore.tif";
constexpr const char* kAnotherHymn = "another-seven-shape-hymn-musescore.tif";
constexpr const char* kGhostNotes = "beamed-ghost-notes-musescore.tif";
constexpr const char* kScannedGhostNotes = "another-melody-with-ghost-notes-16pt-scanned.tif";
constexpr const char* kScannedGroove = "drum-kit-groove-set-close-16pt-scanned.tif";
constexpr const char* kOpen = "fa-minims-and-semibreves.tif";
constexpr const char* kOpenSmall = "fa-minims-and-semibreves-16pt.tif";
constexpr const char* kOpenMuseScore = "fa-minims-and-semibreves-musescore.tif";
constexpr const char* kTimeSignatures = "11a-TimeSignatures.tif";
constexpr const char* kData = "stages/heads/tests/data/";

class FaRealPages : public ReadDumpSuite<FaRealPages> {
public:
    static constexpr const char* kFolder = "fa-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<PageRun> runs =
            DataPageRuns({kFa, kFaSmall, kFaMuseScore, kOpen, kOpenSmall, kOpenMuseScore, kHymn, kAnotherHymn,
                          kGhostNotes, kScannedGhostNotes, kScannedGroove},
                         dir, "stages/heads/tests/data");
        for (PageRun& run : DataPageRuns({kTimeSignatures}, dir, "tools/score_notes/pages/lilypond"))
            runs.push_back(std::move(run));
        return runs;
    }
};

std::string Truth(const char* name) {
    return std::string(kData) + name;
}

// Nothing read a fa: the filled head's templates are ovals (6 of the 20 notes right among 11 read at 20
// points, 12 among 15 at 16, 5 among 17 by MuseScore), and the upright side and stem of a fa on a line
// read as a bar line. The engine still takes the stem of a fa just after a bar line for the second line of
// a double bar line: that line is the fa's (the first note of the fourth bar lost at 20 points and by
// MuseScore when it was not).
TEST_F(FaRealPages, FaHeadsAreRead) {
    ExpectScoredAgainst(Dir(), kFa, Truth("fa-heads.xml"), 20, 20, 20);
    ExpectScoredAgainst(Dir(), kFaSmall, Truth("fa-heads.xml"), 20, 20, 20);
    ExpectScoredAgainst(Dir(), kFaMuseScore, Truth("fa-heads.xml"), 20, 20, 20);
}

// A fa minim is the outline of the crotchet's triangle, with its stem; a semibreve the outline without one,
// its upright side on the left (LilyPond) or the right (MuseScore). A line through an outline's middle
// hides most of the paper inside it. Nothing read them before (1 of the 27 notes right among 21 read at 20
// points, none among 21 at 16, none among 18 by MuseScore; 22 among 25, 14 among 22 and 18 among 21 with
// the double bar lines a stem just after a bar line makes left whole). A semibreve off the stave, which the
// engine does not read and so cannot vouch for, stays on its ledger lines (24 among 27, 15 among 23 and 21
// among 26 when it went).
TEST_F(FaRealPages, FaMinimsAndSemibrevesAreRead) {
    ExpectScoredAgainst(Dir(), kOpen, Truth("fa-minims-and-semibreves.xml"), 27, 27, 27);
    ExpectScoredAgainst(Dir(), kOpenSmall, Truth("fa-minims-and-semibreves.xml"), 27, 16, 23);
    ExpectScoredAgainst(Dir(), kOpenMuseScore, Truth("fa-minims-and-semibreves.xml"), 27, 23, 27);
}

// A bar line before a time signature's figure reads as an outline's upright side and its stem, with the
// figure's edge for the falling side; but the figure's end row is wide, where a fa's sides meet at its point
// (a minim read there when that was not looked at: 9 of the 12 notes right among 10 read).
TEST_F(FaRealPages, ABarLineBesideAFigureIsNoFa) {
    ExpectScored(Dir(), kTimeSignatures, "11a-TimeSignatures", 12, 12, 12);
}

// In shape-note hymns MuseScore sets the notes close: a stem-down fa's triangle reaches to within a gap of
// the next note a step up, which the placement took for the partner of a displaced second (the first tune
// 28 of its 36 notes right when it was), and a beamed quaver's stem stands by a fa's level side, which is
// no beam of the fa's (the second tune 35 among 49 read when it was taken for one).
TEST_F(FaRealPages, HymnsInSevenShapes) {
    ExpectScoredAgainst(Dir(), kHymn, Truth("seven-shape-hymn.xml"), 36, 31, 37);
    ExpectScoredAgainst(Dir(), kAnotherHymn, Truth("another-seven-shape-hymn.xml"), 46, 37, 51);
}

// A beam that leaves a stem's end falls from it as a fa's long side does, with the stem down from its
// bottom left corner, but it runs on past the stem's end, and a cross head's arms read as a point and a
// level side: no fa is read among the beams and the cross heads of either page. On the scan a beam ends on
// the top line, whose reach hides its lower rows: beside a fa's level side there, only the fa's own ink
// ends at its falling side (a fa read in the beam's end when that was not looked at: 44 of the 54 notes
// right among 52 read).
TEST_F(FaRealPages, ABeamAtAStemIsNoFa) {
    ExpectScoredAgainst(Dir(), kGhostNotes, Truth("beamed-ghost-notes.xml"), 52, 44, 49);
    ExpectScoredAgainst(Dir(), kScannedGhostNotes, Truth("another-melody-with-ghost-notes.xml"), 54, 44, 51);
}

// On a scan a cross head on a line reads, over and under the line, as a fa's point and the ends of its
// sides with paper between them; but its other arms stand in the box such a fa would have, which holds
// only the fa's own ink (the groove 58 of its 121 notes right among 71 read when the box was not looked at,
// 73 among 82 as before fa heads were read, 75 among 83 since quaver rests hanging from a swollen line
// are read).
TEST_F(FaRealPages, CrossHeadsOnAScanAreNoFa) {
    ExpectScoredAgainst(Dir(), kScannedGroove, Truth("drum-kit-groove-set-close.xml"), 121, 75, 83);
}

}  // namespace
