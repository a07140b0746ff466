// Heavy prints scanned one-bit too dark, read by the program into MusicXML: the test suite's 01a and 13a
// set by LilyPond, blurred, grainy and thresholded at four fifths of white, which thickens every stroke
// (see data/make_heavy_print_page.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kPitches = "01a-heavy-print-lilypond.tif";
constexpr const char* kKeys = "13a-heavy-print-lilypond.tif";

class HeavyPrintRealPages : public ReadDumpSuite<HeavyPrintRealPages> {
public:
    static constexpr const char* kFolder = "heavy-print-pages";
    static std::vector<PageRun> Runs(const std::string& dir) { return DataPageRuns({kPitches, kKeys}, dir); }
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

}  // namespace
