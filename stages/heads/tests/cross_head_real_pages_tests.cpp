// Cross heads on real pages, read by the program into MusicXML (pages made by
// tools/head_test_pages/make_head_test_pages.sh from the MusicXML files beside them): a drum kit's groove
// set by LilyPond, the hi-hat in crosses in the space over the stave, alone or in a chord with the snare
// drum's head, the bass drum under them stems down; another, the hi-hat on the first ledger line over the
// stave, at 16 points, again ten bars of it on one system, and at 20 points made to look scanned; a melody
// with ghost notes set by MuseScore; and circled crosses in the spaces, set by LilyPond at 20 and 16
// points and by MuseScore.
// A cross head is exported unpitched at its place, which the scorer takes for its pitch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kGroove = "drum-kit-groove.tif";
constexpr const char* kLedgerGroove = "drum-kit-groove-on-a-ledger-line-16pt.tif";
constexpr const char* kGhostNotes = "melody-with-ghost-notes-musescore.tif";
constexpr const char* kCloseGroove = "drum-kit-groove-set-close-16pt.tif";
constexpr const char* kScannedGroove = "drum-kit-groove-on-a-ledger-line-scanned.tif";
constexpr const char* kCircled = "circled-crosses.tif";
constexpr const char* kCircledSmall = "circled-crosses-16pt.tif";
constexpr const char* kCircledMuseScore = "circled-crosses-musescore.tif";

class CrossHeadRealPages : public ReadDumpSuite<CrossHeadRealPages> {
public:
    static constexpr const char* kFolder = "cross-head-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kGroove, kLedgerGroove, kGhostNotes, kCloseGroove, kScannedGroove, kCircled,
                             kCircledSmall, kCircledMuseScore},
                            dir, "stages/heads/tests/data");
    }
};

// Nothing read the crosses: the groove's hi-hat was lost where no snare drum's head shared its stem (68 of
// the 100 notes read, all right), the ledger groove's everywhere (78 of 162 right among 89), and the
// melody's ghost notes came out as rests or wrong notes (43 of 57 among 56). At 16 points a beamed cross's
// stem joins the arm it leaves over most of that arm's rows, whose edge then stands still as a stem's: the
// cross was taken for a slur beside a stem while every arm had to lean (133 of the ledger groove's 162).
TEST_F(CrossHeadRealPages, CrossHeadsAreReadWithTheirStems) {
    ExpectScoredAgainst(Dir(), kGroove, "stages/heads/tests/data/drum-kit-groove.xml", 100, 100, 100);
    ExpectScoredAgainst(Dir(), kLedgerGroove, "stages/heads/tests/data/drum-kit-groove-on-a-ledger-line.xml",
                        162, 158, 158);
    ExpectScoredAgainst(Dir(), kGhostNotes, "stages/heads/tests/data/melody-with-ghost-notes.xml", 57, 55,
                        58);
}

}  // namespace

namespace {

// Ten bars of a groove on one system at 16 points, the hi-hat in quavers on the first ledger line over the
// stave: the ledger lines, 8 pixels apart, were taken for a sixth line of the stave, and a six-line stave
// is read as tablature: 2 notes of the 121 read, none right. They are no line of it.
TEST_F(CrossHeadRealPages, LedgerLinesCloseTogetherAreNoLineOfTheStave) {
    ExpectScoredAgainst(Dir(), kCloseGroove, "stages/heads/tests/data/drum-kit-groove-set-close.xml", 121,
                        113, 113);
}

}  // namespace

namespace {

// The ledger-line groove made to look scanned: the scan's blur widens the strokes, which stay joined
// further from the crossing and leave less paper between them near their ends, and thickens the ledger line
// through it, over the rows just beside it where the crossing was looked for; the crosses on it were lost
// (70 of the 162 notes right among 82 read). The first groove's last four crosses are read since too (96 of
// its 100 notes before).
TEST_F(CrossHeadRealPages, CrossHeadsOnAScanAreRead) {
    ExpectScoredAgainst(Dir(), kScannedGroove, "stages/heads/tests/data/drum-kit-groove-on-a-ledger-line.xml",
                        162, 132, 133);
}

}  // namespace

namespace {

// Circled crosses: nothing read a cross inside a ring, whose middle row is ring, paper, crossing, paper,
// ring, as an open head's is none (23 of the 38 notes right among 31 read by LilyPond at 20 points, 9
// among 23 at 16, 20 among 33 by MuseScore). At 16 points the cross evaluator rates the strokes inside the
// ring alone, as a cross without its stem: a ring that closes about them is sure (23 among 31 while it was
// rated as the cross is).
TEST_F(CrossHeadRealPages, CircledCrossesAreRead) {
    const char* truth = "stages/heads/tests/data/circled-crosses.xml";
    ExpectScoredAgainst(Dir(), kCircled, truth, 38, 36, 37);
    ExpectScoredAgainst(Dir(), kCircledSmall, truth, 38, 33, 37);
    ExpectScoredAgainst(Dir(), kCircledMuseScore, truth, 38, 30, 31);
}

}  // namespace
