// Hymns for four voices in closed score on real engraved pages, read by the program into MusicXML in a home
// of its own, each page set by LilyPond from its MusicXML file in data/ (the soprano and the alto on the
// treble stave, the tenor and the bass on the bass stave, stems up and down, words under the treble
// stave): a hymn in 6/8 with three verses (hymn-with-three-verses.xml, made by
// data/make_dotted_rhythm_pages.sh) and one in 4/4 with three verses whose tenor's minims stand on ledger
// lines over the bass stave (hymn-with-high-tenor-minims.xml), both one-bit at 16 points; and one in 4/4
// whose tenor's minims stand side by side on the bass stave's top line
// (hymn-with-tenor-minims-on-the-top-line.xml), and one in 3/2 with no words whose tenor's minims stand in
// the space over the bass stave (hymn-with-tenor-minims-over-the-top-line.xml), and one in 4/4 with no words
// whose soprano has a quaver after a dotted crotchet (hymn-with-quavers-after-dotted-crotchets.xml),
// one-bit (these four made by data/make_two_voice_pages.sh); and one in 3/4 at 16 points with one verse,
// starting on an upbeat, its phrases ending on held chords under fermatas, whose soprano and alto meet on
// one note in quavers (hymn-with-a-unison-of-quavers-16pt.xml, generated, made by
// data/make_two_voice_pages.sh too); and one in 3/4 in open score, generated, the soprano, the alto and the
// tenor (in the treble clef an octave down) and the bass each on a stave of its own with the verse under it
// (hymn-in-open-score-with-words-under-every-stave.xml, made by data/make_two_voice_pages.sh); and the last
// five bars of one in 3/4 whose tenor's crotchet stands beside the bass's dotted minim on its note
// (hymn-crotchet-beside-a-dotted-minim-on-its-note.xml, generated, made by data/make_two_voice_pages.sh);
// and the first five bars of one in 3/4 with three verses whose tenor's quaver, stem up, shares its head with
// the bass's dotted minim, stem down (hymn-tenor-quaver-on-the-bass-dotted-minims-head.xml, generated, made
// by data/make_two_voice_pages.sh); and one in 4/4 at 16 points whose tenor's minim stands beside the bass's
// crotchet on its note (hymn-minim-beside-a-crotchet-on-its-note-16pt.xml, generated, made by
// data/make_two_voice_pages.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kThreeVerses = "hymn-with-three-verses.tif";
constexpr const char* kHighTenor = "hymn-with-high-tenor-minims.tif";
constexpr const char* kTopLineTenor = "hymn-with-tenor-minims-on-the-top-line.tif";
constexpr const char* kOverTopLineTenor = "hymn-with-tenor-minims-over-the-top-line.tif";
constexpr const char* kDottedCrotchets = "hymn-with-quavers-after-dotted-crotchets.tif";
constexpr const char* kUnisonOfQuavers = "hymn-with-a-unison-of-quavers-16pt.tif";
constexpr const char* kOpenScore = "hymn-in-open-score-with-words-under-every-stave.tif";
constexpr const char* kCrotchetBesideMinim = "hymn-crotchet-beside-a-dotted-minim-on-its-note.tif";
constexpr const char* kQuaverOnADottedMinim = "hymn-tenor-quaver-on-the-bass-dotted-minims-head.tif";
constexpr const char* kMinimBesideCrotchet = "hymn-minim-beside-a-crotchet-on-its-note-16pt.tif";

class HymnRealPages : public ReadDumpSuite<HymnRealPages> {
public:
    static constexpr const char* kFolder = "hymn-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns(
            {kThreeVerses, kHighTenor, kTopLineTenor, kOverTopLineTenor, kDottedCrotchets, kUnisonOfQuavers,
             kOpenScore, kCrotchetBesideMinim, kQuaverOnADottedMinim, kMinimBesideCrotchet},
            dir, "stages/tests/data");
    }
};

// The tenor's and the bass's dotted eighths stand a third apart over the bass stave, the tenor's dot a step
// above the bass's: the search for the bass's dot, its window cutting the tenor's dot below that dot's thin
// top row, took the rest of it for a dot with no space above, and so found none; and the soprano's dotted
// eighths, stems up, lost the dots their flags' tails end on (264 of the 267 notes right). Every dot is read.
TEST_F(HymnRealPages, StackedDotsOfTwoVoicesAreEachVoicesOwn) {
    ExpectScoredAgainst(Dir(), kThreeVerses, "stages/tests/data/hymn-with-three-verses.xml", 267, 267, 267);
}

// The tenor's minims, stems up, stand high over the bass stave on their ledger lines, where the engine did
// not find them all; the notehead stage found the rest, and the placement rules took each for a letter of
// the words over the stave, as an open head off the stave whose stem points away from it, and removed it
// (178 of the 181 notes right). A head on its ledger lines is no letter.
TEST_F(HymnRealPages, MinimsOnTheirLedgerLinesOverTheStaveStay) {
    ExpectScoredAgainst(Dir(), kHighTenor, "stages/tests/data/hymn-with-high-tenor-minims.xml", 181, 181,
                        181);
}

// Two of the tenor's minims side by side on the bass stave's top line, stems up, read by the text pass as a
// word ("aa"), which as a word over open heads removed both (120 of the 122 notes right). A head the engine
// found on the stave's lines is no letter.
TEST_F(HymnRealPages, MinimsOnTheTopLineAreNoWord) {
    ExpectScoredAgainst(Dir(), kTopLineTenor, "stages/tests/data/hymn-with-tenor-minims-on-the-top-line.xml",
                        122, 122, 122);
}

// The tenor's minims in the space over the bass stave, stems up and shortened to two spaces and a half as the
// upper voice's stems are there, read by the text pass with their neighbours as words ("dad", "ddd"), which
// as words over open heads removed them (170 of the 176 notes right). A stem two spaces long away from the
// stave is no letter's ascender.
TEST_F(HymnRealPages, ShortenedStemsOverTheStaveAreNoLetters) {
    ExpectScoredAgainst(Dir(), kOverTopLineTenor,
                        "stages/tests/data/hymn-with-tenor-minims-over-the-top-line.xml", 176, 176, 176);
}

// The soprano's quaver after its dotted crotchet stands close beside the alto's next crotchet, and the
// score has it sounding with that crotchet: the MusicXML writer set it there, over the dot, and filled the
// voice with a rest after it (121 of 121 notes right, 123 read). It comes after the dot.
TEST_F(HymnRealPages, AQuaverAfterADottedCrotchetComesAfterTheDot) {
    ExpectScoredAgainst(Dir(), kDottedCrotchets,
                        "stages/tests/data/hymn-with-quavers-after-dotted-crotchets.xml", 121, 121, 121);
}

// The soprano's and the alto's quavers on one note share one head, the soprano's stem up from its right with
// its flag, the alto's down from its left, its flag curling up close under the head to the up-stem's
// column: the up-stem ran on down through the head into that flag, a stem with its head in its middle and
// none at either end, and went, and the soprano's quaver with it (162 of the 164 notes right, 163 read). The
// stem ends at its head, and the one head is two notes. (The one note left is the alto's C on its ledger line
// beside the soprano's D a second above, read as a small note a step too low.)
TEST_F(HymnRealPages, AUnisonOfQuaversIsTwoNotes) {
    ExpectScoredAgainst(Dir(), kUnisonOfQuavers, "stages/tests/data/hymn-with-a-unison-of-quavers-16pt.xml",
                        164, 163, 164);
}

// The words under each stave stand between it and the next stave of the system, and the reading of stave
// names took them for names standing between two staves, as a piano's name does: the first system's words
// became the parts' names, and in the second system the words under the tenor sent the bass to a fifth
// stream, past the page's four, where its music was lost and its bars became bars of rest (132 of the 152
// notes right, 159 read). Words over the music between staves name no stave.
TEST_F(HymnRealPages, WordsBetweenTheStavesNameNoStave) {
    ExpectScoredAgainst(Dir(), kOpenScore,
                        "stages/tests/data/hymn-in-open-score-with-words-under-every-stave.xml", 152, 152,
                        152);
}

// The tenor's E, a crotchet stemmed up, stands beside the bass's E, a dotted minim stemmed down, set just
// right of it: the crotchet's stem up from its right and the minim's down from its left stand on one column,
// each ending where it joins its head, and the minim's, starting a few rows higher, passes the crotchet's
// side too. The two were taken for two readings of one stem and only the minim's stayed; the crotchet went
// with its own, and the tenor's bar with it (44 of the 47 notes right). Stems that meet end to end are two.
TEST_F(HymnRealPages, ACrotchetBesideAMinimOnItsNoteKeepsItsStem) {
    ExpectScoredAgainst(Dir(), kCrotchetBesideMinim,
                        "stages/tests/data/hymn-crotchet-beside-a-dotted-minim-on-its-note.xml", 47, 47, 47);
}

// In the third bar the tenor's D, a quaver stemmed up and beamed to the next, and the bass's D, a dotted
// minim stemmed down, share one open head with one dot after it. Both notes found the dot: the tenor's
// quaver was read dotted, its bar ran a semiquaver over, and the rhythm search cut the tenor's dotted
// crotchet to fit (50 of the 52 notes right, 53 read). The dot is the note's whose voice needs it to last
// as long as the other voice of the bar: the bass's.
TEST_F(HymnRealPages, ADotOnAHeadOfTwoVoicesIsTheVoiceThatNeedsIt) {
    ExpectScoredAgainst(Dir(), kQuaverOnADottedMinim,
                        "stages/tests/data/hymn-tenor-quaver-on-the-bass-dotted-minims-head.xml", 52, 52, 52);
}

// In bar 13 the tenor's G, a minim stemmed up, stands beside the bass's G, a crotchet stemmed down, set just
// right of it: the minim's stem up from its right and the crotchet's down from its left ink one stroke, which
// the stem finder took whole beside the crotchet's own stem. The two stems were rivals, the crotchet went
// with the minim it shared the whole with, and neither head was read (195 of the 197 notes right). The
// stroke's part past the crotchet is the crotchet's stem, and the rest is the minim's.
TEST_F(HymnRealPages, AMinimBesideACrotchetOnItsNoteKeepsBothStems) {
    ExpectScoredAgainst(Dir(), kMinimBesideCrotchet,
                        "stages/tests/data/hymn-minim-beside-a-crotchet-on-its-note-16pt.xml", 197, 197, 197);
}

}  // namespace
