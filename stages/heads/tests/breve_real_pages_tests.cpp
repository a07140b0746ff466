// Breves on real pages, read by the program into MusicXML (pages made by
// tools/head_test_pages/make_head_test_pages.sh from the MusicXML files beside them): a hymn in 4/2 set by
// LilyPond, a breve closing each line, the last two on the ledger line under the stave; breves alone and in
// chords of a third and a fifth set by MuseScore, and others at 16 points by LilyPond; dotted breves in 6/2
// at 16 points, in the treble and the bass clef; dotted breves beside semibreves, and another hymn, made to
// look scanned; a melody with octave lines made to look scanned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kHymn = "hymn-with-breves.tif";
constexpr const char* kChant = "chant-with-breves-musescore.tif";
constexpr const char* kDotted = "dotted-breves-16pt.tif";
constexpr const char* kScanned = "dotted-breves-scanned.tif";
constexpr const char* kScannedHymn = "another-hymn-with-breves-scanned.tif";
constexpr const char* kChords = "breves-in-chords-16pt.tif";
constexpr const char* kMelody = "melody-with-octave-lines-scanned.tif";
constexpr const char* kBassDotted = "dotted-breves-in-the-bass-clef-16pt.tif";
constexpr const char* kRuns = "runs-down-onto-a-natural-16pt.tif";

class BreveRealPages : public ReadDumpSuite<BreveRealPages> {
public:
    static constexpr const char* kFolder = "breve-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns(
            {kHymn, kChant, kDotted, kScanned, kScannedHymn, kChords, kMelody, kBassDotted, kRuns}, dir,
            "stages/heads/tests/data");
    }
};

// Nothing read a breve: each bar that held one came out as a bar's rest (27 of the hymn's 30 notes right,
// 12 of the chant's 20 among 18 read), and a bar of a breve and a semibreve as the semibreve and rests (8 of
// the dotted breves' 20 among 16). A breve on a ledger line went even once rated: a head off the stave
// that no stem reaches stays only when the engine read it too, and the engine reads no breve (28 of the
// hymn's 30, 17 of the dotted breves' 20 among 26). At 16 points a ledger line is drawn thicker than the
// stave's lines, and beside a breve on it the line was taken for ink outside the bars (17 of the dotted
// breves' 20 among 26 again).
TEST_F(BreveRealPages, BrevesAreRead) {
    ExpectScoredAgainst(Dir(), kHymn, "stages/heads/tests/data/hymn-with-breves.xml", 30, 30, 30);
    ExpectScoredAgainst(Dir(), kChant, "stages/heads/tests/data/chant-with-breves.xml", 20, 20, 20);
    ExpectScoredAgainst(Dir(), kDotted, "stages/heads/tests/data/dotted-breves.xml", 20, 20, 20);
}

}  // namespace

namespace {

// On a scan the page is turned a little and the stave's model of a line may stand a few rows off the line
// the page draws through a breve on it: the hollow was looked for on the line's own rows and the breve lost
// (16 of the dotted breves' 18 notes right among 21 read; 6 among 16 before breves were read). On the
// other hymn the search rated a filled head inside the breve in the space under the top line, which the
// search's duplicate pass keeps over a breve (31 of its 32 notes; 29 before breves were read).
TEST_F(BreveRealPages, BrevesOnAScanAreRead) {
    ExpectScoredAgainst(Dir(), kScanned, "stages/heads/tests/data/dotted-breves-and-semibreves.xml", 18, 18,
                        18);
    ExpectScoredAgainst(Dir(), kScannedHymn, "stages/heads/tests/data/another-hymn-with-breves.xml", 32, 32,
                        32);
}

}  // namespace

namespace {

// Breves in chords at 16 points: the engine read a little head at the top of a chord of a fifth, on the
// line, as a quaver on a stem, and the value stage took both breves for open heads on that stem (20 of the
// 22 notes right among 21 read; 18 before breves were read). A head the engine read inside a breve's bars
// is the breve's own.
TEST_F(BreveRealPages, AHeadTheEngineReadInsideABreveIsTheBreves) {
    ExpectScoredAgainst(Dir(), kChords, "stages/heads/tests/data/breves-in-chords.xml", 22, 22, 22);
}

}  // namespace

namespace {

// No breve on a scanned melody: a filled head whose stem leaves its left side downwards, just before a bar
// line whose edge the scan left rough. Rated a step under the head, the stem and the bar line stood upright
// alike over the band, the head's lower edge read as one rim and a speck on the bar line as the other; the
// head the engine had read there went as the breve's own (128 of the 130 notes right among 129). A breve's
// rims are alike and its hollow narrower.
TEST_F(BreveRealPages, AFilledHeadBeforeARoughBarLineIsNoBreve) {
    ExpectScoredAgainst(Dir(), kMelody, "stages/heads/tests/data/melody-with-octave-lines.xml", 130, 130,
                        130);
}

}  // namespace

namespace {

// Dotted breves in the bass clef at 16 points: the accidental search of a semibreve just after a breve on
// its line looked into the breve's right bar and rim, and read them as a double sharp (18 of the 19 notes
// right; 6 among 12 read before breves were read). A breve ends the window as a stem does.
TEST_F(BreveRealPages, TheNextNotesAccidentalIsNotInsideABreve) {
    ExpectScoredAgainst(Dir(), kBassDotted, "stages/heads/tests/data/dotted-breves-in-the-bass-clef.xml", 19,
                        19, 19);
}

}  // namespace

namespace {

// No breve on a melody in three flats at 16 points whose runs of semiquavers, stemmed down, end on the G
// line just before an E with its natural (two bars of twelve; quavers in the others). The last stem,
// running on under the head to its beams, and the natural's right stroke stood upright alike a head's room
// apart, the head's lower edge and the natural's left stroke read as the rims; the breve took the
// semiquaver as its own and went later itself, so the bar lost it (96 of the 100 notes right among 98
// read). A beam runs off a stem's end outside it; a breve's bars end in paper.
TEST_F(BreveRealPages, AStemWithItsBeamBesideANaturalIsNoBreve) {
    ExpectScoredAgainst(Dir(), kRuns, "stages/heads/tests/data/runs-down-onto-a-natural.xml", 100, 100, 100);
}

}  // namespace
