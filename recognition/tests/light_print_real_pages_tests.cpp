// Light prints scanned one-bit, read by the program into MusicXML: a melody, a piano piece, a string
// quartet and test suite pages set by MuseScore (01a, 11a, 21c, 22a, 41f), whose staff lines are a pixel
// or two thick, blurred, grainy and thresholded (22a also blurred more and thresholded darker), and a
// quartet so set and scanned grey at 150 dpi (see data/make_light_print_page.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kMelody = "light-print-melody-musescore.tif";
constexpr const char* kLighter = "lighter-print-melody-musescore.tif";
constexpr const char* kPiano = "light-print-piano-musescore.tif";
constexpr const char* kPitches = "01a-light-print-musescore.tif";
constexpr const char* kTurned = "01a-turned-light-print-musescore.tif";
constexpr const char* kQuartet = "light-print-quartet-musescore.tif";
constexpr const char* kStudy = "light-print-piano-study-musescore.tif";
constexpr const char* kSloping = "light-print-melody-turned-musescore.tif";
constexpr const char* kQuick = "quartet-150-dpi-musescore.jpg";
constexpr const char* kChords = "21c-light-print-musescore.tif";
constexpr const char* kGroups = "41f-light-print-musescore.tif";
constexpr const char* kSignatures = "11a-light-print-musescore.tif";
constexpr const char* kSignaturesLighter = "11a-lighter-print-musescore.tif";
constexpr const char* kHeads = "22a-light-print-musescore.tif";
constexpr const char* kHeadsHeavy = "22a-heavy-print-musescore.tif";

class LightPrintRealPages : public ReadDumpSuite<LightPrintRealPages> {
public:
    static constexpr const char* kFolder = "light-print-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kMelody, kLighter, kPiano, kPitches, kTurned, kQuartet, kStudy, kSloping, kQuick,
                             kChords, kGroups, kSignatures, kSignaturesLighter, kHeads, kHeadsHeavy},
                            dir);
    }
};

// The bottom line of each of the melody's staves is left as dashes over about half its length, and the
// page's staves were dropped for their weakest line: no staves were found, and the page was not read.
TEST_F(LightPrintRealPages, StavesWithALineBrokenIntoDashesAreRead) {
    ExpectScoredAgainst(Dir(), kMelody, "recognition/tests/data/light-print-melody.xml", 75, 75, 75);
}

// Printed lighter, the melody's staves each lose one or two lines from margin to margin, and no stave is
// left with five: the search found them as staves of fewer lines, and no whole stave gave the gap the lost
// lines are put back at. 36 notes were read, 1 of them right.
TEST_F(LightPrintRealPages, StavesThatAllLostLinesAreRead) {
    ExpectScoredAgainst(Dir(), kLighter, "recognition/tests/data/light-print-melody.xml", 75, 75, 75);
}

// The piano piece's staves lost lines too, and the bar lines, which run from the top of each system to its
// foot, meet either fit of a stave's lines over its height: the fit whose lost lines kept some ink is the
// stave. 102 of its 200 notes were read right, among 130 read.
TEST_F(LightPrintRealPages, TheStavesOfASystemThatLostLinesAreRead) {
    ExpectScoredAgainst(Dir(), kPiano, "recognition/tests/data/light-print-piano.xml", 200, 188, 201);
}

// The piano piece's last bar stands alone on a short system, half the page wide, whose staves lost lines
// and which the search left no record of: their lines, over half the length of the others', were not
// looked for, and the bar was lost (188 of 200 notes right, among 190 read).
TEST_F(LightPrintRealPages, AShortLastSystemThatLostLinesIsRead) {
    ExpectScoredAgainst(Dir(), kPiano, "recognition/tests/data/light-print-piano.xml", 200, 199, 201);
}

// 01a's broken lines are in places no more than dots some pixels apart, which the clean-up took for specks
// and removed: no staves were found on the page.
TEST_F(LightPrintRealPages, TheDotsOfABrokenLineAreKept) {
    ExpectScored(Dir(), kPitches, "01a-Pitches-Pitches", 108, 99, 104);
}

// Laid crooked, 01a is turned level by the program, and the dots of its broken lines, each a pixel or two,
// were lost in the turn where the mix of the four pixels round a new one was less than half ink: no staves
// were found.
TEST_F(LightPrintRealPages, TheDotsOfABrokenLineAreKeptWhenThePageIsTurned) {
    ExpectScored(Dir(), kTurned, "01a-Pitches-Pitches", 108, 108, 108);
}

// The quartet's later systems lost lines, and the search left no record of them to say where their staves
// end: rebuilt at the ends of the first system's staves, which is set in for the part names, they started
// right of the line that joins each system's staves, so that every stave of those systems stood alone and
// was read as the first part's (282 notes read, 112 of them right).
TEST_F(LightPrintRealPages, StavesRebuiltFromTheirLinesAloneEndWhereTheirLinesDo) {
    ExpectScoredAgainst(Dir(), kQuartet, "recognition/tests/data/light-print-quartet.xml", 210, 210, 210);
}

// The middle system of a piano study lost the top line of its upper stave and the bottom line of its lower
// one whole, and its bar lines, running from stave to stave, meet either fit of both: the staves were left
// with four lines, as tablature, and the system was not read (121 of 202 notes right).
TEST_F(LightPrintRealPages, WhereASystemsBarLinesStopSaysWhereItsStavesLie) {
    ExpectScoredAgainst(Dir(), kStudy, "recognition/tests/data/light-print-piano-study.xml", 202, 202, 202);
}

// The melody lies a seventh of a degree crooked, too little to be turned level, and its staves slope by
// six pixels over their length; one of them lost its two lowest lines whole. Rebuilt flat, the stave's
// bar line at its right end, six pixels higher, did not meet its fit well enough to say where the stave
// lay, and the stave was left with three lines: its system was read as rests (66 of 108 notes right).
TEST_F(LightPrintRealPages, StavesRebuiltOnASlopingPageKeepTheSlope) {
    ExpectScoredAgainst(Dir(), kSloping, "recognition/tests/data/light-print-melody-turned.xml", 108, 108,
                        108);
}

// A quartet set by MuseScore and scanned grey at 150 dpi, read at twice its size: at the start of the second
// system the thinnest lines of the first two staves break up as far as the clef and the key, and the search
// started those staves there, right of the line that begins the system, which then joined neither to the
// staves below it. The first stood alone as a system of its own and the parts of the rest of the page were
// read into the wrong staves (146 of 185 notes right, among 201 read).
TEST_F(LightPrintRealPages, StavesWhoseThinnestLinesBreakUpAtTheSystemsStartAreJoinedIntoIt) {
    ExpectScoredAgainst(Dir(), kQuick, "recognition/tests/data/quartet-150-dpi.xml", 185, 185, 185);
}

// 21c's only stave lost its bottom line, a pixel thick, from margin to margin, and with no other stave on
// the page to give the gap it was left with four lines: its three-note chords, thickened into blocks
// between the lines, were read as four-bar rests (25 read, none of its 21 notes right).
TEST_F(LightPrintRealPages, APagesOnlyStaveThatLostALineIsRead) {
    ExpectScored(Dir(), kChords, "21c-Chords-ThreeNotesDuration", 21, 21, 21);
}

// 41f's five staves of one short bar each lost a line from margin to margin; the search took a stave of
// four lines under 32 spacings long for a piece of a longer stave, and no staves were found on the page.
TEST_F(LightPrintRealPages, ShortStavesThatLostALineAreRead) {
    ExpectScored(Dir(), kGroups, "41f-StaffGroups-Overlapping", 5, 5, 5);
}

// 11a's first stave lost its bottom line from margin to margin and ends with the time signature of the
// next system, not a bar line, and the lost line kept no ink: with the page's one whole stave alone to give
// the gap, it was left with four lines and read as tablature (19 notes read, none of the 12 right). Its
// bar lines, which run on over the lost line, say where it lies.
TEST_F(LightPrintRealPages, AStaveThatLostALineIsPlacedByTheBarLinesAlongIt) {
    ExpectScored(Dir(), kSignatures, "11a-TimeSignatures", 12, 12, 12);
}

// Printed lighter, 11a's second stave kept three whole lines and two broken into dashes, and the search
// left no record of it: with one whole stave on the page to give the gap, the lines were not looked for
// and the second system was lost (6 of 12 notes read).
TEST_F(LightPrintRealPages, AStaveMissedBesideOneWholeStaveIsFound) {
    ExpectScored(Dir(), kSignaturesLighter, "11a-TimeSignatures", 12, 12, 12);
}

// 22a's fifth stave lost its two top lines from margin to margin, and its bar lines, which run on over
// them, stop at the lines of that fit; but two of its down stems stop at the lines of another, and the
// stave was left with three lines: its bars were lost (55 notes right among 73 read).
TEST_F(LightPrintRealPages, AStaveThatLostLinesIsPlacedByItsBarLinesThoughStemsStopAtOtherLines) {
    ExpectScored(Dir(), kHeads, "22a-Noteheads", 114, 85, 106);
}

// Printed heavier, 22a's fifth stave lost its two top lines too, and its down stems stop four pixels above
// the lines a gap lower, within the fifth of a gap that a bar line was let off by: taken for bar lines of
// that fit, they left the stave's own unsure, and its bars were lost (66 notes right among 101 read).
TEST_F(LightPrintRealPages, StemsThatStopNearALineAreNoBarLines) {
    ExpectScored(Dir(), kHeadsHeavy, "22a-Noteheads", 114, 90, 109);
}

}  // namespace
