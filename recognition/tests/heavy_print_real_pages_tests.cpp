// Heavy prints scanned one-bit too dark, read by the program into MusicXML: the test suite's 01a and 13a
// set by LilyPond, blurred, grainy and thresholded at four fifths of white, which thickens every stroke
// (see data/make_heavy_print_page.sh). And a melody photographed by a telephone, whose blur thickens its
// lines as heavy ink does (see data/make_photographed_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kPitches = "01a-heavy-print-lilypond.tif";
constexpr const char* kKeys = "13a-heavy-print-lilypond.tif";
constexpr const char* kPhone = "phone-violin-lilypond.jpg";

class HeavyPrintRealPages : public ReadDumpSuite<HeavyPrintRealPages> {
public:
    static constexpr const char* kFolder = "heavy-print-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kPitches, kKeys, kPhone}, dir);
    }
};

// Two pairs of 01a's notes, high on their ledger lines or with accidentals close before them, were each
// read as one minim, and two notes were added beside others: 104 of 108 notes right.
TEST_F(HeavyPrintRealPages, HeavyInkIsReadThinned) {
    ExpectScored(Dir(), kPitches, "01a-Pitches-Pitches", 108, 108, 108);
}

// 13a's key signatures, the gaps between their sharps and flats closed up by the ink, were read as chords
// of minims beside the notes of the bars: 73 notes read, 38 of them right.
TEST_F(HeavyPrintRealPages, TheSignsOfAHeavyPrintAreReadForWhatTheyAre) {
    ExpectScored(Dir(), kKeys, "13a-KeySignatures", 46, 39, 49);
}

// A melody in seven sharps set by LilyPond at 16 points and photographed: a JPEG of 203 dpi, read at twice
// its size, where the blur has made its stave lines five pixels thick, a quarter of their gap. Lines so
// thick at 406 dpi were not taken for heavy ink, and unthinned its clefs and key signatures were not read:
// every note lost its sharp (20 of 89 notes right).
TEST_F(HeavyPrintRealPages, ALowResolutionPhotographReadAtTwiceItsSizeIsThinned) {
    ExpectScoredAgainst(Dir(), kPhone, "recognition/tests/data/phone-violin.xml", 89, 86, 91);
}

}  // namespace
