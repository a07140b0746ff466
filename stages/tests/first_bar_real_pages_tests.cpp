// The length of a piece's first bar on real engraved pages, read by the program into MusicXML in a home of
// its own, each page set by LilyPond from its MusicXML file in data/ by data/make_first_bar_pages.sh, one-bit
// at 300 dpi: tunes that open on a pickup no standard signature gives, a semiquaver in 6/8
// (pickup-of-a-semiquaver-in-six-eight.xml), a dotted quaver in 2/4
// (pickup-of-a-dotted-quaver-in-two-four.xml), a quaver and a semiquaver in 6/8
// (pickup-of-a-quaver-and-a-semiquaver-in-six-eight.xml); and tunes that open in a metre no standard
// signature gives and change to a longer one, 5/4 then 3/2 (five-four-then-three-two.xml), 5/8 then 6/8
// (five-eight-then-six-eight.xml); and a tune in 6/8 that opens on a quaver and ends a quaver short
// (tune-in-six-eight-whose-last-bar-gives-a-quaver-pickup-back.xml).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kSemiquaver = "pickup-of-a-semiquaver-in-six-eight.tif";
constexpr const char* kDottedQuaver = "pickup-of-a-dotted-quaver-in-two-four.tif";
constexpr const char* kQuaverAndSemiquaver = "pickup-of-a-quaver-and-a-semiquaver-in-six-eight.tif";
constexpr const char* kFiveFour = "five-four-then-three-two.tif";
constexpr const char* kFiveEight = "five-eight-then-six-eight.tif";
constexpr const char* kShortLastBar = "tune-in-six-eight-whose-last-bar-gives-a-quaver-pickup-back.tif";

class FirstBarRealPages : public ReadDumpSuite<FirstBarRealPages> {
public:
    static constexpr const char* kFolder = "first-bar-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns(
            {kSemiquaver, kDottedQuaver, kQuaverAndSemiquaver, kFiveFour, kFiveEight, kShortLastBar}, dir,
            "stages/tests/data");
    }
};

// A pickup of a semiquaver or of a dotted quaver has a length no standard signature gives: the page's
// first bar was given the first standard length after it, a full bar, and the export filled it out with
// rests the page does not show (30 notes right of 36 read in 6/8, of 32 in 2/4). A quaver and a semiquaver
// were read right, but the correction, which edits a bar toward its signature, made the semiquaver a
// quaver, and the pickup's own length was taken back only when a standard signature gives it (30 of the
// 31 notes right). A first bar shorter than its signature by a whole number of semiquavers is a pickup of
// that length, its notes as read.
TEST_F(FirstBarRealPages, APickupOfSemiquaversKeepsItsOwnLength) {
    ExpectScoredAgainst(Dir(), kSemiquaver, "stages/tests/data/pickup-of-a-semiquaver-in-six-eight.xml", 30,
                        30, 30);
    ExpectScoredAgainst(Dir(), kDottedQuaver, "stages/tests/data/pickup-of-a-dotted-quaver-in-two-four.xml",
                        30, 30, 30);
    ExpectScoredAgainst(Dir(), kQuaverAndSemiquaver,
                        "stages/tests/data/pickup-of-a-quaver-and-a-semiquaver-in-six-eight.xml", 31, 31, 31);
}

// A first bar of 5/4 or 5/8, a length no standard signature gives, was given the length of the first
// longer standard bar after it, 3/2 or 6/8: the export filled it out with rests, and the bars after it in
// the opening metre too (49 notes right of 52 read in 5/4, 40 of 41 among 43 in 5/8). A first bar as long
// as the signature it is read in keeps that length.
TEST_F(FirstBarRealPages, AnOpeningMetreOfNoStandardLengthIsKeptBeforeALongerOne) {
    ExpectScoredAgainst(Dir(), kFiveFour, "stages/tests/data/five-four-then-three-two.xml", 49, 49, 49);
    ExpectScoredAgainst(Dir(), kFiveEight, "stages/tests/data/five-eight-then-six-eight.xml", 41, 41, 41);
}

// The last bar gives the quaver of the pickup back: a crotchet, a dotted quaver, a semiquaver and a quaver,
// five quavers' time. The correction, which edits a bar toward its signature, made the semiquaver a quaver
// and still fell short of 6/8, at a length no standard signature gives (40 of the 41 notes right). Edits
// that leave a last bar short mend nothing: it keeps its notes as read.
TEST_F(FirstBarRealPages, ALastBarTheEditsLeaveShortKeepsItsNotesAsRead) {
    ExpectScoredAgainst(Dir(), kShortLastBar,
                        "stages/tests/data/tune-in-six-eight-whose-last-bar-gives-a-quaver-pickup-back.xml",
                        41, 41, 41);
}

}  // namespace
