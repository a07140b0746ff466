// Dotted rhythms on real engraved pages, read by the program into MusicXML in a home of its own, each
// page set by LilyPond from its MusicXML file in data/ by data/make_dotted_rhythm_pages.sh: a tune of
// dotted eighths and sixteenths beamed in pairs, each way round (dotted-pairs.xml), each sixteenth's second
// beam a hook no longer than a head, as the PDF file LilyPond writes and as a one-bit page at 300 dpi whose
// stave lines are 4 pixels thick; a tune in 3/8 of sixteenths, eighths and dotted eighths with flags, none
// beamed (flagged-notes.xml); and a tune of beamed eighths and sixteenths with chords, ties between
// sixteenths and a word under each note (tied-sixteenths.xml), both as one-bit pages; and a tune in the bass
// clef with accidentals, rests, ties and dynamics (dynamic-under-a-dot.xml), one-bit at 16 points; and a
// tune in four sharps and 2/4 whose dotted eighth is tied on (dot-over-a-tie.xml), one-bit; and two voices in
// 6/8 whose upper voice's dotted eighths, stems up, have their flags end on the dots
// (dotted-quavers-under-flags.xml), one-bit at 16 points; and two pieces for two voices on one stave, each in
// its own rhythm with its own rests, whose voices meet a second apart (two-voices-dotted-crotchet-beside-a-
// minim.xml, two-voices-dot-over-the-lower-head.xml), one-bit; a study for violin in 6/8 dense with
// articulations (violin-study-dot-beside-an-accent.xml), one-bit; and a melody in 3/4 with chord names
// over it, its dotted pairs beside triplets of a crotchet and a quaver under bracketed 3s
// (melody-with-crotchet-and-quaver-triplets-16pt.xml), one-bit at 16 points; and a melody dense with marks
// and words whose breath mark stands over the top line after a quaver
// (melody-with-a-breath-mark-over-the-top-line-16pt.xml), one-bit at 16 points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kPdf = "dotted-pairs.pdf";
constexpr const char* kOneBit = "dotted-pairs.tif";
constexpr const char* kFlags = "flagged-notes.tif";
constexpr const char* kTies = "tied-sixteenths.tif";
constexpr const char* kDynamic = "dynamic-under-a-dot.tif";
constexpr const char* kTie = "dot-over-a-tie.tif";
constexpr const char* kUnderFlags = "dotted-quavers-under-flags.tif";
constexpr const char* kBesideAMinim = "two-voices-dotted-crotchet-beside-a-minim.tif";
constexpr const char* kOverTheLowerHead = "two-voices-dot-over-the-lower-head.tif";
constexpr const char* kBesideAnAccent = "violin-study-dot-beside-an-accent.tif";
constexpr const char* kCrotchetQuaverTriplets = "melody-with-crotchet-and-quaver-triplets-16pt.tif";
constexpr const char* kBreathMark = "melody-with-a-breath-mark-over-the-top-line-16pt.tif";

class DottedRhythmRealPages : public ReadDumpSuite<DottedRhythmRealPages> {
public:
    static constexpr const char* kFolder = "dotted-rhythm-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kPdf, kOneBit, kFlags, kTies, kDynamic, kTie, kUnderFlags, kBesideAMinim,
                             kOverTheLowerHead, kBesideAnAccent, kCrotchetQuaverTriplets, kBreathMark},
                            dir, "stages/tests/data");
    }
};

// A sixteenth's hook is too short for a beam that stands alone: it is kept as a beam when it reaches the
// stem of the pair's other note. That stem's reach was counted from its head's middle, not from the edge
// where it leaves the head, so that it seemed to end half a space short of the beam at its end; and where
// the hook lay on a stave line, the line's ragged rows beside the stem passed for a stroke drawn across
// the stem. The hook was dropped, the pair added up to more than its beat, and the bar's rhythm was mended
// by dropping notes (82 of the 96 notes right from the PDF file, 78 from the one-bit page). Every note is
// read from both.
TEST_F(DottedRhythmRealPages, ASixteenthsHookBesideADottedEighthIsABeam) {
    for (const char* page : {kPdf, kOneBit}) {
        SCOPED_TRACE(page);
        ExpectScoredAgainst(Dir(), page, "stages/tests/data/dotted-pairs.xml", 96, 96, 96);
    }
}

// A high sixteenth's flags, stem down, lie inside the stave; where the second meets the stem on a stave
// line, the rows beside the line, reaching along it, passed for a stroke drawn across the stem, and the
// flag was dropped. An eighth's flag, stem up, ends just above its dot: the dot search took the flag's tail,
// reaching into its window from above, for ink on the dot, and lost the dot. Both values were then mended by
// the bar's rhythm, at the cost of notes (79 of the 88 right; with the flags alone mended, 86).
TEST_F(DottedRhythmRealPages, FlagsInsideTheStaveAndDotsUnderFlagsAreRead) {
    ExpectScoredAgainst(Dir(), kFlags, "stages/tests/data/flagged-notes.xml", 88, 88, 88);
}

// A tie between two sixteenths on the top space thins to a point just over the top line: the dot search
// took that end, cut off where the arc grows wider than a dot, for a dot of the note before, and the bar's
// rhythm was mended at the cost of the dotted note's own dot (271 of the 274 notes right). It is no dot.
TEST_F(DottedRhythmRealPages, TheEndOfATieIsNoDot) {
    ExpectScoredAgainst(Dir(), kTies, "stages/tests/data/tied-sixteenths.xml", 274, 274, 274);
}

// A low dotted eighth's dot, under the stave, has a dynamic below it whose box reaches up into the rows the
// dot search looks through: the search took the dynamic, which the engine had read, for something on the
// dot, and left the note undotted; the bar's rhythm was then mended at the cost of the next sixteenth (162
// of the 164 notes right). The dot is read.
TEST_F(DottedRhythmRealPages, ADynamicUnderADotLeavesItTheNotes) {
    ExpectScoredAgainst(Dir(), kDynamic, "stages/tests/data/dynamic-under-a-dot.xml", 164, 164, 164);
}

// A dotted eighth's tie leaves the head just under its dot: the dot was kept with the rows of the window it
// was found in, which the tie crosses, and was then taken for the tie's end and dropped; the bar's rhythm
// was mended at the cost of the tied sixteenth (66 of the 68 notes right). The dot is read.
TEST_F(DottedRhythmRealPages, ATieUnderADotLeavesItTheNotes) {
    ExpectScoredAgainst(Dir(), kTie, "stages/tests/data/dot-over-a-tie.xml", 68, 68, 68);
}

// In two voices the upper voice's dotted eighths high on the stave are stemmed up, and the flag's tail ends
// on the dot, touching it or only beside its top: the dot search took the tail and the dot for one piece of
// ink reaching in from above, and lost the dot; the bar's rhythm was then mended at the cost of the next
// notes (44 of the 48 notes right). Under the tail's end the dot is read.
TEST_F(DottedRhythmRealPages, TheDotUnderAFlagsTailIsRead) {
    ExpectScoredAgainst(Dir(), kUnderFlags, "stages/tests/data/dotted-quavers-under-flags.xml", 48, 48, 48);
}

// Two voices a second apart: the upper voice's minim on a line stemmed up, the lower voice's dotted crotchet
// in the space under it set to its right and stemmed down, and the crotchet's dot past both heads in its
// space. The minim's dot search, finding nothing in the space over it, took the crotchet's dot from the space
// under it: the minim was read dotted, its voice ran past the bar's end, and the bar's rhythm was mended at
// the cost of the lower voice's last notes (104 of the 109 notes right among 106 read). A dot in the space of
// a head set just right of a line note's is that head's.
TEST_F(DottedRhythmRealPages, TheDottedCrotchetBesideAMinimKeepsItsDot) {
    ExpectScoredAgainst(Dir(), kBesideAMinim,
                        "stages/tests/data/two-voices-dotted-crotchet-beside-a-minim.xml", 109, 109, 109);
}

// The upper voice's dotted minim on a line stemmed up, the lower voice's crotchet in the space under it set
// to its right and stemmed down: the minim's dot, in the space over it past both heads, stands over the
// crotchet's head as a staccato would, and the engine read it as the crotchet's staccato. The minim was read
// undotted, and its bar mended at the cost of the lower voice's minim (121 of the 123 notes right). A
// staccato standing where the dot of an undotted head stemmed the other way stands is that head's dot.
TEST_F(DottedRhythmRealPages, ADotOverTheLowerVoicesHeadIsTheUpperNotes) {
    ExpectScoredAgainst(Dir(), kOverTheLowerHead, "stages/tests/data/two-voices-dot-over-the-lower-head.xml",
                        123, 123, 123);
}

// A dotted crotchet high on ledger lines, an accent over the next note at its dot's height: the text reading
// read the dot and the accent as the word "‘>", the quotation mark counted as a letter, and the dot was
// taken for the dot of an i in it. The crotchet was read undotted (97 of the 99 notes right among 101
// read). A word of marks without a letter holds no letter's dot. (The other dotted crotchet on ledger
// lines, in bar 11, still loses its dot: its tenuto and the fermata beside it read as "TD".)
TEST_F(DottedRhythmRealPages, ADotBesideAnAccentIsNoLettersDot) {
    ExpectScoredAgainst(Dir(), kBesideAnAccent, "stages/tests/data/violin-study-dot-beside-an-accent.xml", 99,
                        98, 100);
}

// A melody at 16 points whose bracketed 3s over a crotchet and a flagged quaver stand on the line of the
// chord names, where the text reading took them for words ("c34", "cod", "ro"): the pair was no tuplet
// without its number, and the bars were mended by stripping the dotted pairs' dots (bar 15) or by dropping
// the bar's last notes (bar 13, a sextuplet and two bracketed triplets), 93 of the 98 notes right among 95
// read. Such a pair is a triplet of its own, doubtful without its number, and every note is read.
TEST_F(DottedRhythmRealPages, ACrotchetAndAFlaggedQuaverAreATripletWithoutTheirNumber) {
    ExpectScoredAgainst(Dir(), kCrotchetQuaverTriplets,
                        "stages/tests/data/melody-with-crotchet-and-quaver-triplets-16pt.xml", 98, 98, 98);
}

// A breath mark stands over the top line just after a quaver on the fourth line, its thin tail running down
// through the line to end a pixel or two wider just under it, where the quaver's dot would stand: the dot
// search took the tail's end for a dot, the quaver was read dotted, and the bar's rhythm was mended by
// reading a later quaver as a semiquaver (66 of the 68 notes right). A blob that hangs from a stroke running
// into it for more rows than it is tall, no wider than the stroke, is the stroke's end, and the quaver is
// read undotted.
TEST_F(DottedRhythmRealPages, TheEndOfABreathMarksTailIsNoDot) {
    ExpectScoredAgainst(Dir(), kBreathMark,
                        "stages/tests/data/melody-with-a-breath-mark-over-the-top-line-16pt.xml", 68, 68, 68);
}

}  // namespace
