// Real pages that did not lie flat and square on the scanner, each read by the program into MusicXML in a
// home of its own: pages bent as a book's page curls towards the binding (committed LilyPond pages, their
// columns moved down by a sine; see data/make_bent_pages.sh), and a page laid crooked (turned; see
// data/make_turned_pages.sh). Straightened as a whole, a bent page's system leans: each stave stands a
// little right of the one above. And pages photographed (see data/make_photographed_pages.sh): a piano
// piece seen at a slant, whose bar lines and stems lean against its level stave lines, a melody seen with
// the camera turned to one side, whose stave lines run towards a point off the page, and a quartet seen
// askew, and a piano piece, a melody, a viola part and two of the test suite's pages (spanners, and a grand
// staff of one bar) photographed by a telephone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kSmallStaves = "41c-bent.tif";
constexpr const char* kTablature = "71e-bent.tif";
constexpr const char* kBowed = "41c-bowed.tif";
constexpr const char* kTurned = "11c-turned.tif";
constexpr const char* kPhotographed = "photographed-piano-musescore.tif";
constexpr const char* kKeystoned = "keystoned-melody-musescore.tif";
constexpr const char* kQuartet = "photographed-quartet-lilypond.tif";
constexpr const char* kPhone = "phone-piano-musescore.jpg";
constexpr const char* kDim = "dim-melody-musescore.jpg";
constexpr const char* kSpanners = "phone-spanners-lilypond.jpg";
constexpr const char* kGrandStaff = "phone-grand-staff-musescore.jpg";
constexpr const char* kMultiRests = "phone-multirests-musescore.jpg";
constexpr const char* kTimeSignatures = "phone-time-signatures-musescore.jpg";
constexpr const char* kBreve = "phone-breve-lilypond.jpg";
constexpr const char* kFourStaves = "phone-four-staves-musescore.jpg";
constexpr const char* kShortStave = "phone-short-stave-musescore.jpg";
constexpr const char* kViola = "phone-viola-lilypond.jpg";

class BentRealPages : public ReadDumpSuite<BentRealPages> {
public:
    static constexpr const char* kFolder = "bent-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kSmallStaves, kTablature, kBowed}, dir);
    }
};

// 41c, 28 small staves in one system, 40 pixels from the first stave's columns to the last's. Its staves'
// lines were once made again from level ends when the system's ends were lined up, so that at the right
// they lay two spaces off and the engine lost the clefs; and the bar-line pass, comparing the staves at
// the same columns, gave every stave the common-time signs of the staves far above and below it, which
// took the first notes, and dropped the final bar lines beyond its window, whose heads were read as
// chords. 42 of the 84 notes were read right, among 106 read.
TEST_F(BentRealPages, ALeaningSystemOfSmallStavesKeepsItsNotes) {
    // 76 of the 84 are read right, among 92 read.
    ExpectScored(Dir(), kSmallStaves, "41c-StaffGroups", 84, 74, 96);
}

// 71e, eight tablature staves in one system, whose frets take their values from the spacing of the
// system's onsets. Compared at the same columns, each onset of a leaning system stood apart on every stave
// and all were read as the narrowest value; and where the final bar line's thin and thick lines run
// together, the thin line's edge was read as a fret 1 standing against it, an onset of its own that split
// the last bar. Read straight, the page has 32 of its 70 notes right (the tunings it does not print cost
// the rest).
TEST_F(BentRealPages, ALeaningSystemOfTablatureKeepsItsRhythm) {
    ExpectScored(Dir(), kTablature, "71e-TabStaves", 70, 30, 63);
}

// 41c bent less: its staves' right ends reach past the final thick bar line, a head wide, which the
// engine's head search found as a head at every position of every stave. Those 302 candidates outnumbered
// the page's heads and set the head width they are measured by; every head was charged for being
// narrower, and the first notes of four staves were lost: 78 of the 84 notes were read right.
TEST_F(BentRealPages, AFinalThickBarLineDoesNotSetTheHeadWidth) {
    // 82 are now, among 84.
    ExpectScored(Dir(), kBowed, "41c-StaffGroups", 84, 81, 86);
    // Every stave keeps its final thin and thick lines. With the notes back, the system's bar lines are
    // matched from a stave near the bottom, and compared with its column alone the leaning final bar line
    // showed on too few staves.
    EXPECT_EQ(ReadDump_Count(Output(kBowed), "<bar-style>light-heavy</bar-style>"), 28);
}

class TurnedRealPages : public ReadDumpSuite<TurnedRealPages> {
public:
    static constexpr const char* kFolder = "turned-pages";
    static std::vector<PageRun> Runs(const std::string& dir) { return DataPageRuns({kTurned}, dir); }
};

// 11c, turned by a degree and a half: straightened again, the upright stroke of the plus sign before the
// 3 of 5+3+1 leans a column at its top. Taken for no plus, the 3 and the 4 under it stood as a 3/4 of
// their own, and the bar of nine crotchets, cut to it, was written as a whole-bar rest: 5 of the 9 notes
// were read right. The sums are no signature the score holds, and the bars keep the length of their
// notes.
TEST_F(TurnedRealPages, ATermOfASumIsNoSignatureOfItsOwn) {
    ExpectScored(Dir(), kTurned, "11c-TimeSignatures-Complex", 9, 9, 11);
    EXPECT_EQ(ReadDump_Count(Output(kTurned), "<beats>"), 0);
}

class PhotographedRealPages : public ReadDumpSuite<PhotographedRealPages> {
public:
    static constexpr const char* kFolder = "photographed-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kPhotographed, kKeystoned, kQuartet, kPhone, kDim, kSpanners, kGrandStaff,
                             kMultiRests, kTimeSignatures, kBreve, kFourStaves, kShortStave, kViola},
                            dir);
    }
};

// Turned level, the photographed piano piece's bar lines lean four degrees and more against its staves:
// over a stave they cross seven columns, and down a grand staff's two staves more than twenty. No column
// held a bar line, so that each system was read as a bar or two of chords run together (6 bars of the 26,
// 28 of the 152 notes right among 41 read). Its strokes are now stood upright first.
TEST_F(PhotographedRealPages, BarLinesLeaningAgainstTheStavesAreStoodUpright) {
    ExpectScoredAgainst(Dir(), kPhotographed, "recognition/tests/data/photographed-piano.xml", 152, 152, 152);
    EXPECT_EQ(ReadDump_Count(Output(kPhotographed), "<measure "), 26);
}

// The melody seen with the camera turned to the left: turned level as a whole, its top staves still slope
// down to the right by two degrees and its bottom ones up by as much, the page drawn a sixteenth larger at
// its right edge than at its left. The last system's notes were lost to rests, and a bar of the page was
// read as nine more (101 of the 126 notes right among 120 read). Seen again from straight ahead, the page
// reads whole.
TEST_F(PhotographedRealPages, StaveLinesRunningTowardsAPointOffThePageAreSeenLevel) {
    ExpectScoredAgainst(Dir(), kKeystoned, "recognition/tests/data/keystoned-melody.xml", 126, 126, 126);
    EXPECT_EQ(ReadDump_Count(Output(kKeystoned), "<measure "), 24);
}

// The quartet seen askew: its first system's viola clef stands a pixel from the line that begins the
// system. Seen again from straight ahead with each new pixel taking in every pixel it touched, the paper
// between them was filled, the clef was read as part of the line, and the viola's first bars were read in
// the treble clef (173 of the 185 notes right). Strokes keep their width now.
TEST_F(PhotographedRealPages, AClefAPixelFromTheSystemsLineStaysApartFromIt) {
    ExpectScoredAgainst(Dir(), kQuartet, "recognition/tests/data/photographed-quartet.xml", 185, 185, 185);
}

// The piano piece photographed by a telephone: soft, its light falling off towards the top left corner.
// Its first stave's top line, faint there, was found anew as the page was read and was redrawn level
// from a few columns at its right end, half a space below its ink at the left: the line was not
// taken out, the treble clef was read with the line, the bar line that begins the system and the key
// signature as one shape, and the first system was read without its clefs and its three flats (106 of
// the 133 notes right).
TEST_F(PhotographedRealPages, AFaintTopLineIsFoundWhereItsInkIs) {
    ExpectScoredAgainst(Dir(), kPhone, "recognition/tests/data/phone-piano.xml", 133, 133, 133);
}

// The melody photographed by a telephone in poor light: where the light falls to half towards the top
// right corner, the bottom line of its first stave keeps ink over less than half its length. The stave
// was dropped for that line, and its four other lines, lying on it, were not taken for a stave either:
// the first system was lost (31 of the 65 notes read).
TEST_F(PhotographedRealPages, AStaveWhoseBottomLineIsFaintIsKept) {
    ExpectScoredAgainst(Dir(), kDim, "recognition/tests/data/dim-melody.xml", 65, 65, 65);
}

// The page of spanners photographed by a telephone: thickened by the blur, the slur that begins its second
// bar reaches the left side of the bar's first head, and slur and head matched a lone flat right after the
// bar line, its stem rising over half the space above its bowl. It was read as a key of one flat, and
// every B after it as a B flat (12 of the 69 notes right).
TEST_F(PhotographedRealPages, ASlursTipOnAHeadAfterABarLineIsNoKeyOfOneFlat) {
    ExpectScoredAgainst(Dir(), kSpanners, "tools/musicxml_corpus/testsuite/33a-Spanners.xml", 69, 69, 69);
    EXPECT_EQ(ReadDump_Count(Output(kSpanners), "<fifths>-1</fifths>"), 0);
}

// A viola part in five sharps set by LilyPond at 16 points and photographed by a telephone: the grace note
// that opens its third bar, its stem and slash blurred together, matched a lone flat after the bar line, on
// the B flat's place. It was read as a key of one flat without the naturals that cancel five sharps,
// and the bars up to the next line lost their sharps (58 of the 74 notes right).
TEST_F(PhotographedRealPages, AGraceNoteAfterABarLineIsNoKeyOfOneFlat) {
    ExpectScoredAgainst(Dir(), kViola, "recognition/tests/data/phone-viola.xml", 74, 70, 75);
    EXPECT_EQ(ReadDump_Count(Output(kViola), "<fifths>-1</fifths>"), 0);
}

// The grand staff of one bar photographed by a telephone: the bottom line of its upper stave is lost from
// the stave's start to past its clef, so that its five lines were found only after the clef, over 31 of its
// 35 spacings. A stave that short is taken only when its lines do not go on past its ends, and its other
// four lines, with the brace before them, went on. The stave was found as three lines with a stave of two
// over them; the three were made whole, the two stayed, and the time signature's figure on them was read
// as a rest of four bars (10 notes and rests read for 2, in 10 bars).
TEST_F(PhotographedRealPages, AShortStaveWhoseBottomLineIsLostUnderItsClefIsOneStave) {
    ExpectScoredAgainst(Dir(), kGrandStaff,
                        "tools/musicxml_corpus/testsuite/43c-MultiStaff-DifferentKeysAfterBackup.xml", 2, 2,
                        2);
    EXPECT_EQ(ReadDump_Count(Output(kGrandStaff), "<measure "), 2);
}

// Multi-bar rests photographed by a telephone: the blur fills out the flag of the one in the count 15
// until it is as wide as the stem, which it stands past three fifths of the figure, where a four's upright
// stands. The music font's figures refused the count, and the text reader's reading of it, 415, stood: the
// page was read with 400 bars of rest too many.
TEST_F(PhotographedRealPages, ABlurredOneInTheCountOverAMultiBarRestIsNoFour) {
    ExpectScoredAgainst(Dir(), kMultiRests, "tools/musicxml_corpus/testsuite/02c-Rests-MultiMeasureRests.xml",
                        34, 34, 34);
    EXPECT_EQ(ReadDump_Count(Output(kMultiRests), "<multiple-rest>15</multiple-rest>"), 1);
}

// A time signature in every bar, photographed by a telephone: the thin bar lines break up, and none holds a
// run through the stave in any of its columns. Their pieces beside the signatures after them were taken
// for strokes of digits the signatures had not read, and those signatures were dropped: 5 of the 11 were
// written, and 10 of the 12 notes read right among 16, the bars filled out with rests.
TEST_F(PhotographedRealPages, ABrokenBarLineBesideATimeSignatureIsNoDigitOfIt) {
    ExpectScoredAgainst(Dir(), kTimeSignatures, "tools/musicxml_corpus/testsuite/11a-TimeSignatures.xml", 12,
                        12, 12);
    EXPECT_EQ(ReadDump_Count(Output(kTimeSignatures), "<time"), 11);
}

// A breve photographed by a telephone: the blur fills the paper between each of its bars and the head, so
// that bar and rim make one stroke too wide for a bar, and the breve was read as a semibreve, its bar filled
// out with rests (10 of the 11 notes right among 14).
TEST_F(PhotographedRealPages, ABrevesBarsBlurredIntoItsHeadAreStillItsBars) {
    ExpectScoredAgainst(Dir(), kBreve,
                        "tools/musicxml_corpus/testsuite/11d-TimeSignatures-ComplexMultiple.xml", 11, 11, 11);
    EXPECT_EQ(ReadDump_Count(Output(kBreve), "<type>breve</type>"), 1);
}

// Four staves of rests photographed by a telephone: the search found the third stave as two lines over
// three. The three were made a stave of five, their two lost lines put back where the two found lines lay,
// and those two stayed a stave of their own, which split the system in two (12 rests read for 8, 6 of them
// right).
TEST_F(PhotographedRealPages, TwoLinesFoundApartOfAStaveMadeWholeAreThatStaves) {
    ExpectScoredAgainst(Dir(), kFourStaves, "tools/musicxml_corpus/testsuite/43g-MultiStaff-PartSymbol.xml",
                        8, 8, 8);
    EXPECT_EQ(ReadDump_Count(Output(kFourStaves), "<measure "), 8);
}

// A last system of one bar photographed by a telephone: the blur runs its clef and time signature together
// with its lines, and its five lines were found only after them, the chain less than 32 spacings long. The
// lines before it, inked under the clef and time signature for more than half of 8 spacings, were taken
// for lines going on past its end, as a longer stave's do past a beam, and the stave was refused (2 bars
// read of 3, 4 of the 7 notes right); they end at the paper before the stave's start.
TEST_F(PhotographedRealPages, AShortLastStaveWhoseClefIsBlurredIntoItsLinesIsFound) {
    ExpectScoredAgainst(Dir(), kShortStave, "tools/musicxml_corpus/testsuite/46j-EmptyMeasure.xml", 7, 7, 8);
    EXPECT_EQ(ReadDump_Count(Output(kShortStave), "<measure "), 3);
}

}  // namespace
