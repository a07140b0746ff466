// Two voices on one stave of real engraved pages, read by the program into MusicXML in a home of its own,
// each page set by LilyPond from its MusicXML file in data/ by data/make_two_voice_pages.sh: a piece for
// piano whose upper stave holds two voices, the lower one's minims stemmed down, some hanging below the
// stave on a ledger line (lower-voice-minims.xml); pieces for piano in 2/4 and 3/4 whose lower voice rests
// a whole bar beside the upper voice's notes (lower-voice-rest-2-4.xml, lower-voice-rest-3-4.xml); and a
// piece whose upper voice's sixteenths are flagged on stems shortened inside the stave
// (upper-voice-sixteenths.xml); a piece for two voices whose quavers are flagged, not beamed
// (quavers-in-two-voices.xml); a piece for two voices whose bars end with a triplet in both
// (triplets-in-two-voices.xml); a hymn for four voices in closed score, two a stave (hymn-in-two-four.xml);
// chorales for four voices in closed score, two a stave, generated with passing quavers, rests, seconds and
// unisons between the voices (chorale-*.xml, one of them at 16 points); a piece for guitar in the treble clef
// an octave down, a melody over a bass (guitar-piece-dotted-bass-under-a-chord.xml); a piece in 3/4 whose
// lower voice rests under the upper one's notes (lower-voice-rests-under-held-notes.xml); two pieces for
// piano whose right hands' semiquavers stand close before chords holding a second
// (piano-piece-chords-after-runs-of-semiquavers.xml, piano-piece-chord-a-second-under-a-semiquaver.xml,
// piano-piece-chords-a-second-close-after-runs-in-six-flats.xml); a
// hymn whose alto holds a minim beside the soprano's dotted crotchet on its note
// (hymn-unison-of-a-minim-and-a-dotted-crotchet.xml), and a duet on one stave whose melody's crotchet stands
// beside the lower voice's dotted minim on its note
// (melody-over-held-notes-a-crotchet-beside-a-dotted-minim.xml), and a duet whose upper voice's beamed
// quavers meet the lower voice's minims on their notes (duet-quavers-beamed-on-the-other-voices-minims.xml),
// and a duet at 16 points whose narrow last bar, a minim shared by both voices, follows a quaver stemmed up
// close before the bar line (duet-ending-on-a-shared-minim-after-a-quaver-16pt.xml);
// and a duet whose semibreves are set against the other voice's notes a second off
// (duet-semibreves-touching-the-other-voices-notes-a-second-off.xml), and one whose semibreves stand on the
// other voice's minims a third off (duet-semibreves-on-the-other-voices-minims-a-third-off.xml);
// all one-bit at 300 dpi; a piece for piano as MuseScore 3 sets it, whose beamed semiquavers turn their
// stems after a chord (piano-piece-semiquaver-stemmed-down-after-a-chord-stemmed-up-musescore.xml), and a
// generated violin part of one voice as MuseScore 3 sets it in its own font and in Bravura, whose minims and
// crotchets stemmed down stand close after beamed semiquavers stemmed up a second under them
// (violin-part-minim-a-second-over-the-semiquaver-close-before-it.xml), and a horn part whose minim stands
// close after a semiquaver a second over it
// (horn-part-minim-a-second-under-the-semiquaver-close-before-it.xml), and a trumpet part whose quaver stands
// a little clear after a semiquaver a second under it, in both fonts
// (trumpet-part-quaver-a-second-close-after-a-semiquaver.xml), and a horn part whose dotted quaver stands
// five columns clear after a semiquaver a second over it, in both fonts
// (horn-part-dotted-quaver-a-second-close-after-a-semiquaver.xml); and a piece at 16 points whose upper
// voice rests above the stave over a note of the lower voice with an accent under it
// (rest-over-an-accent-16pt.xml).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kMinims = "lower-voice-minims.tif";
constexpr const char* kRestIn24 = "lower-voice-rest-2-4.tif";
constexpr const char* kRestIn34 = "lower-voice-rest-3-4.tif";
constexpr const char* kSixteenths = "upper-voice-sixteenths.tif";
constexpr const char* kRestOverAccent = "rest-over-an-accent-16pt.tif";
constexpr const char* kQuavers = "quavers-in-two-voices.tif";
constexpr const char* kTriplets = "triplets-in-two-voices.tif";
constexpr const char* kHymn = "hymn-in-two-four.tif";
constexpr const char* kChoraleBeside = "chorale-minim-beside-a-crotchet-on-its-note.tif";
constexpr const char* kChoraleAfterABarLine = "chorale-minim-and-crotchet-on-one-note-after-a-bar-line.tif";
constexpr const char* kChoraleDownStemFirst = "chorale-second-set-down-stem-first.tif";
constexpr const char* kChoraleBesideASharp = "chorale-minim-beside-a-sharpened-crotchet-16pt.tif";
constexpr const char* kChoraleRestUnderAHeldNote = "chorale-rest-of-the-bass-under-a-held-note.tif";
constexpr const char* kGuitarDottedBass = "guitar-piece-dotted-bass-under-a-chord.tif";
constexpr const char* kRestsUnderHeldNotes = "lower-voice-rests-under-held-notes.tif";
constexpr const char* kChordsAfterRuns = "piano-piece-chords-after-runs-of-semiquavers.tif";
constexpr const char* kChordASecondUnder = "piano-piece-chord-a-second-under-a-semiquaver.tif";
constexpr const char* kChordsCloseAfterRuns = "piano-piece-chords-a-second-close-after-runs-in-six-flats.tif";
constexpr const char* kUnisonBesideAMinim = "hymn-unison-of-a-minim-and-a-dotted-crotchet.tif";
constexpr const char* kCrotchetBesideADottedMinim =
    "melody-over-held-notes-a-crotchet-beside-a-dotted-minim.tif";
constexpr const char* kQuaversOnMinim = "duet-quavers-beamed-on-the-other-voices-minims.tif";
constexpr const char* kLastBarAfterAQuaver = "duet-ending-on-a-shared-minim-after-a-quaver-16pt.tif";
constexpr const char* kSemibrevesASecondOff =
    "duet-semibreves-touching-the-other-voices-notes-a-second-off.tif";
constexpr const char* kSemibrevesOnMinims = "duet-semibreves-on-the-other-voices-minims-a-third-off.tif";
constexpr const char* kSemiquaverAfterAnUpChord =
    "piano-piece-semiquaver-stemmed-down-after-a-chord-stemmed-up-musescore.tif";
constexpr const char* kMinimAfterASemiquaver =
    "violin-part-minim-a-second-over-the-semiquaver-close-before-it-musescore.tif";
constexpr const char* kMinimAfterASemiquaverBravura =
    "violin-part-minim-a-second-over-the-semiquaver-close-before-it-bravura.tif";
constexpr const char* kMinimUnderASemiquaver =
    "horn-part-minim-a-second-under-the-semiquaver-close-before-it-musescore.tif";
constexpr const char* kQuaverAfterASemiquaver =
    "trumpet-part-quaver-a-second-close-after-a-semiquaver-musescore.tif";
constexpr const char* kQuaverAfterASemiquaverBravura =
    "trumpet-part-quaver-a-second-close-after-a-semiquaver-bravura.tif";
constexpr const char* kDottedQuaverAfterASemiquaver =
    "horn-part-dotted-quaver-a-second-close-after-a-semiquaver-musescore.tif";
constexpr const char* kDottedQuaverAfterASemiquaverBravura =
    "horn-part-dotted-quaver-a-second-close-after-a-semiquaver-bravura.tif";

class TwoVoicesRealPages : public ReadDumpSuite<TwoVoicesRealPages> {
public:
    static constexpr const char* kFolder = "two-voice-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kMinims,
                             kRestIn24,
                             kRestIn34,
                             kSixteenths,
                             kRestOverAccent,
                             kQuavers,
                             kTriplets,
                             kHymn,
                             kChoraleBeside,
                             kChoraleAfterABarLine,
                             kChoraleDownStemFirst,
                             kChoraleBesideASharp,
                             kChoraleRestUnderAHeldNote,
                             kGuitarDottedBass,
                             kRestsUnderHeldNotes,
                             kChordsAfterRuns,
                             kChordASecondUnder,
                             kChordsCloseAfterRuns,
                             kUnisonBesideAMinim,
                             kCrotchetBesideADottedMinim,
                             kQuaversOnMinim,
                             kLastBarAfterAQuaver,
                             kSemibrevesASecondOff,
                             kSemibrevesOnMinims,
                             kSemiquaverAfterAnUpChord,
                             kMinimAfterASemiquaver,
                             kMinimAfterASemiquaverBravura,
                             kMinimUnderASemiquaver,
                             kQuaverAfterASemiquaver,
                             kQuaverAfterASemiquaverBravura,
                             kDottedQuaverAfterASemiquaver,
                             kDottedQuaverAfterASemiquaverBravura},
                            dir, "stages/tests/data");
    }
};

// A minim stemmed down under the ledger line below the stave stands alone in the gap between the staves,
// where the text pass traces it as a word ("id"); the word, as one over letters the engine took for open
// heads, removed the note (145 of the 146 notes right). The engine found the head on its ledger line: the
// word goes and the note stays.
TEST_F(TwoVoicesRealPages, AMinimUnderALedgerLineIsNoWord) {
    ExpectScoredAgainst(Dir(), kMinims, "stages/tests/data/lower-voice-minims.xml", 146, 146, 146);
}

// The lower voice's bar rest is a whole rest beside the upper voice's first note. In a bar shorter than a
// whole note it was timed as a whole note all the same, which no voice of the bar could hold, and it was
// dropped (57 of the 58 notes right in 2/4, 92 of 93 in 3/4). It lasts the bar and is written.
TEST_F(TwoVoicesRealPages, AWholeRestBesideTheOtherVoiceIsItsBarRest) {
    ExpectScoredAgainst(Dir(), kRestIn24, "stages/tests/data/lower-voice-rest-2-4.xml", 58, 58, 58);
    ExpectScoredAgainst(Dir(), kRestIn34, "stages/tests/data/lower-voice-rest-3-4.xml", 93, 93, 93);
}

// The upper voice's stems are shortened, and a sixteenth's two flags lie inside the stave. Of the angles
// the stem scan tried, two saw both flags alike; the steepest saw the lower one thickened along its tail
// and the upper one thinned, counted one stroke there, and won as the thicker angle: the sixteenths were
// read as eighths (117 of the 119 notes right). The steep angle must be thicker than the thicker of those
// that see two strokes alike.
TEST_F(TwoVoicesRealPages, ASixteenthsFlagsInsideTheStaveAreTwo) {
    ExpectScoredAgainst(Dir(), kSixteenths, "stages/tests/data/upper-voice-sixteenths.xml", 119, 119, 119);
}

// The upper voice's crotchet rest above the stave and the accent under the lower voice's minim below it
// share columns: the articulation stage, which lets the surer of a symbol and a mark in the same columns
// stand, dropped the rest, and the bar was then mended at the cost of the lower voice's half rest and its
// minim's value (155 of the 158 notes right). A rest and a mark that share no rows both stay.
TEST_F(TwoVoicesRealPages, ARestAboveTheStaveLeavesTheAccentBelow) {
    ExpectScoredAgainst(Dir(), kRestOverAccent, "stages/tests/data/rest-over-an-accent-16pt.xml", 158, 158,
                        158);
}

// Eight flagged quavers in each voice fill a bar of 4/4. The rhythm correction read them as triplets set
// against each other, one voice's a row after the other's, each taken for the other voice's confirmation:
// such a reading outweighed the bar as read, the page's metre came to three crotchets, and every bar lost
// notes to fit it (60 of the 82 notes right). Only a tuplet of the other voice's that starts where the
// run starts, of the same count and length, confirms it.
TEST_F(TwoVoicesRealPages, FlaggedQuaversInTwoVoicesAreNoTriplets) {
    ExpectScoredAgainst(Dir(), kQuavers, "stages/tests/data/quavers-in-two-voices.xml", 82, 82, 82);
}

// Each bar of 3/4 ends with a triplet of quavers in both voices, the lower voice's notes aligned with the
// upper's. The written file lost the last note of the second voice's triplet in every bar (56 of the 64
// notes right): the read-ahead that counts the tuplet's notes timed the first voice's triplet, still open, at
// full length, ran past the bar's end and stopped at two.
TEST_F(TwoVoicesRealPages, TripletsOfBothVoicesEndingABarKeepEveryNote) {
    ExpectScoredAgainst(Dir(), kTriplets, "stages/tests/data/triplets-in-two-voices.xml", 64, 64, 64);
}

// Two voices' crotchets over one head each after the bar line, the lower voice's next crotchet close behind:
// the upper voice's crotchet was written as one that only comes near the lower's, for the lower voice's
// next note was the last the chord writer held back, and the two were timed one after the other (119 of
// the 129 notes right). A chord that continues a run is near only when one of its own notes came near.
TEST_F(TwoVoicesRealPages, TheUpperVoicesCrotchetSoundsWithTheLowerOne) {
    ExpectScoredAgainst(Dir(), kHymn, "stages/tests/data/hymn-in-two-four.xml", 129, 126, 129);
}

// The tenor's crotchet and the bass's minim on one note: the minim is set beside the crotchet, against its
// stem, and was taken for a ring on that stem and removed (258 of the 269 notes right).
TEST_F(TwoVoicesRealPages, AMinimBesideACrotchetOnItsNoteIsTheOtherVoices) {
    ExpectScoredAgainst(Dir(), kChoraleBeside,
                        "stages/tests/data/chorale-minim-beside-a-crotchet-on-its-note.xml", 269, 259, 264);
}

// The same right after a bar line. With the minim kept, it was timed after the crotchet instead of with it
// (the two heads side by side do not overlap), the bar read as one voice and lost its last four notes;
// before, it lost the minim (251 of the 254 notes right).
TEST_F(TwoVoicesRealPages, TheTwoHeadsOfOneNoteInTwoVoicesSoundTogether) {
    ExpectScoredAgainst(Dir(), kChoraleAfterABarLine,
                        "stages/tests/data/chorale-minim-and-crotchet-on-one-note-after-a-bar-line.xml", 254,
                        254, 254);
}

// The alto's crotchet, stem down, with the soprano's next quaver a second above close after it: the two
// were taken for a second set side by side and timed together, and the bar was filled out with a rest
// that is not there (175 of the 183 notes right, 180 read).
TEST_F(TwoVoicesRealPages, AnUpStemNoteASecondAfterADownStemOneComesNext) {
    ExpectScoredAgainst(Dir(), kChoraleDownStemFirst,
                        "stages/tests/data/chorale-second-set-down-stem-first.xml", 183, 180, 181);
}

// At 16 points, the soprano's minim set beside the alto's crotchet a second below, whose sharp stands left of
// the minim: the engine named no ink for the sharp, which lies on the crotchet's head, and the minim touching
// that head was taken for a stem in the sharp and removed (225 of the 227 notes right).
TEST_F(TwoVoicesRealPages, AMinimBesideASharpenedCrotchetIsNoStemInItsSharp) {
    ExpectScoredAgainst(Dir(), kChoraleBesideASharp,
                        "stages/tests/data/chorale-minim-beside-a-sharpened-crotchet-16pt.xml", 227, 227,
                        227);
}

// The bass's dotted crotchet rest, set alone after its quaver while the tenor holds a dotted crotchet, was
// given the tenor's voice by its place across the bar: the tenor ran past the bar's end there and the bar
// lost its last four notes (243 of the 254 notes right, 248 read). The tenor still sounds when the bass's
// quaver ends, so the rest is the bass's.
TEST_F(TwoVoicesRealPages, ARestAfterAQuaverUnderAHeldNoteIsTheMovingVoices) {
    ExpectScoredAgainst(Dir(), kChoraleRestUnderAHeldNote,
                        "stages/tests/data/chorale-rest-of-the-bass-under-a-held-note.xml", 254, 252, 253);
}

// The bass's dotted crotchet on the bottom line, stemmed down, has its dot under the stave, right under the
// melody's chord of quavers on the top lines, stemmed up: the search for the chord's marks beyond the stave
// on its heads' side took the dot for a staccato, and the bass's crotchet lost it (126 of the 127 notes
// right). A dot just after a head stemmed the other way, on its rows, is that head's.
TEST_F(TwoVoicesRealPages, TheBasssDotUnderTheMelodysChordIsNoStaccato) {
    ExpectScoredAgainst(Dir(), kGuitarDottedBass,
                        "stages/tests/data/guitar-piece-dotted-bass-under-a-chord.xml", 127, 127, 127);
}

// The lower voice rests under the upper voice's notes. Its minim rests stand on ledger lines of their own
// under the stave, and with the line cut away a minim rest has the shape of a semibreve rest: they were read
// as semibreve rests. Its semibreve rest for a whole bar hangs under the upper voice's dotted minim, with no
// note before or after it in the bar, and was taken for the stave's one-bar rest, which a bar of notes does
// not keep (39 of the 45 notes right). The line under a rest makes it a minim rest, and a rest with a note
// over it rests for its own voice.
TEST_F(TwoVoicesRealPages, TheLowerVoicesRestsUnderHeldNotesAreItsOwn) {
    ExpectScoredAgainst(Dir(), kRestsUnderHeldNotes,
                        "stages/tests/data/lower-voice-rests-under-held-notes.xml", 45, 45, 45);
}

// A run of semiquavers stemmed down ends close before a crotchet chord, also stemmed down, whose lower head
// of a second is set left of its stem and reaches back over the run's last head: the two were taken to sound
// together, the semiquaver was timed with the chord in a voice of its own, and its bar filled out with a rest
// (199 of the 201 notes right, 203 read). A semiquaver stemmed up stands close before a chord stemmed down
// whose head a second below it is set left of the chord's stem: the two were taken for a second between two
// voices (163 of the 164 notes right). Heads on stems far apart are notes of their own.
TEST_F(TwoVoicesRealPages, AChordsHeadBeyondItsStemIsNoPartOfTheNoteBefore) {
    ExpectScoredAgainst(Dir(), kChordsAfterRuns,
                        "stages/tests/data/piano-piece-chords-after-runs-of-semiquavers.xml", 201, 201, 201);
    ExpectScoredAgainst(Dir(), kChordASecondUnder,
                        "stages/tests/data/piano-piece-chord-a-second-under-a-semiquaver.xml", 164, 164, 164);
}

// A piece for piano in six flats whose runs of semiquavers, stemmed down, end close before crotchet chords
// also stemmed down, the lower head of each chord's second set left of its stem in the columns of the run's
// last head, the two stems about a head and two fifths apart: that head went with the semiquaver in one
// bar, and in another the whole chord was timed with the semiquaver (194 of the 196 notes right, 197 read).
// Stems more than five quarters of a head apart are two stems, and the head is its chord's.
TEST_F(TwoVoicesRealPages, AChordsHeadBeyondItsStemCloseAfterARunIsItsChords) {
    ExpectScoredAgainst(Dir(), kChordsCloseAfterRuns,
                        "stages/tests/data/piano-piece-chords-a-second-close-after-runs-in-six-flats.xml",
                        196, 196, 196);
}

// The alto's minim, stemmed down on its left, touches the soprano's dotted crotchet on its note, stemmed up
// on its right: the crotchet was timed after the minim, the bar overflowed and the rhythm search dropped its
// last notes (126 of the 131 notes right, 128 read). Set touching with their stems outside, they sound
// together.
TEST_F(TwoVoicesRealPages, AMinimTouchingADottedCrotchetOnItsNoteSoundsWithIt) {
    ExpectScoredAgainst(Dir(), kUnisonBesideAMinim,
                        "stages/tests/data/hymn-unison-of-a-minim-and-a-dotted-crotchet.xml", 131, 131, 131);
}

// The melody's crotchet, stemmed up, stands beside the lower voice's dotted minim on its note, the minim's
// head set just right of it and its dot after both: the crotchet was read dotted too, its bar overflowed and
// lost the melody's last two crotchets (58 of the 61 notes right, 59 read). The dot is the right head's.
TEST_F(TwoVoicesRealPages, ADotAfterTwoHeadsOnOneNoteIsTheRightOnes) {
    ExpectScoredAgainst(Dir(), kCrotchetBesideADottedMinim,
                        "stages/tests/data/melody-over-held-notes-a-crotchet-beside-a-dotted-minim.xml", 61,
                        61, 61);
}

// The upper voice's quaver, beamed and stemmed up, meets the lower voice's minim, stemmed down, on its note
// in six bars, and the two share the minim's open head. The beamed stem's head was read open, a minim, so
// the upper voice ran a crotchet and a half over its bar (39 of the 52 notes right). An open head that is
// also another voice's minim, stemmed the other way with neither flags nor beams, takes the value of the
// flags and beams on its own stem.
TEST_F(TwoVoicesRealPages, AQuaverOnTheOtherVoicesMinimTakesItsValueFromItsBeams) {
    ExpectScoredAgainst(Dir(), kQuaversOnMinim,
                        "stages/tests/data/duet-quavers-beamed-on-the-other-voices-minims.xml", 52, 52, 52);
}

// The last bar but one ends on a quaver stemmed up close before the bar line, its stem across the stave,
// and the last bar is narrow: one dotted minim shared by both voices before the final bar line. The column
// sweep read the stem and the bar line as a double bar line, and the lining up of the bar lines, stepping
// on from it past the narrow bar, left out the final one: the double bar line closed the piece, the notes
// after it went and the last bar with them (58 of the 61 notes right). A stem of a chord the engine read is
// no line of a bar line. (The note still missed is the lower voice's minim rest in the seventh bar.)
TEST_F(TwoVoicesRealPages, AStemBeforeTheLastBarLineLeavesTheLastBar) {
    ExpectScoredAgainst(Dir(), kLastBarAfterAQuaver,
                        "stages/tests/data/duet-ending-on-a-shared-minim-after-a-quaver-16pt.xml", 61, 60,
                        60);
}

// In a run of beamed semiquavers whose stems turn, a chord stemmed up is followed close by a semiquaver
// stemmed down a second under its upper head, clear of the chord by two fifths of a head. The two were taken
// for a second between two voices, sounding together: the semiquaver went to a voice of its own and the
// bar was filled out with a rest (283 of the 284 notes right, 285 read). Heads of a second between voices are
// set touching or nearly so; one clear of the chord by more than a third of a head is its next note.
TEST_F(TwoVoicesRealPages, ADownStemNoteClearAfterAnUpStemChordComesNext) {
    ExpectScoredAgainst(
        Dir(), kSemiquaverAfterAnUpChord,
        "stages/tests/data/piano-piece-semiquaver-stemmed-down-after-a-chord-stemmed-up-musescore.xml", 284,
        284, 284);
}

// A semibreve set right against the other voice's note a second off, touching its head, stands in a column
// of its own, clear of that note's. It was timed after it, in the same voice: the lower voice's semibreve
// after the upper voice's crotchet overflowed the bar, and it and the bar's last three notes went for rests;
// the upper voice's semibreve before the lower voice's two minims took the whole bar, the minims lost (62 of
// the 68 notes right, 65 read). Touching a second off, the two sound together, as stemmed heads do.
TEST_F(TwoVoicesRealPages, ASemibreveTouchingTheOtherVoicesNoteASecondOffSoundsWithIt) {
    ExpectScoredAgainst(Dir(), kSemibrevesASecondOff,
                        "stages/tests/data/duet-semibreves-touching-the-other-voices-notes-a-second-off.xml",
                        68, 68, 68);
}

// The upper voice's semibreve stands on the lower voice's minim a third under it, the minim's stem running
// down from its left side past both heads: the stem was read as the semibreve's own, and the semibreve as a
// minim of the lower voice's chord (64 of the 66 notes right). A chord's heads are of one width, and the
// semibreve's is half as wide again as the minim's.
TEST_F(TwoVoicesRealPages, ASemibreveOnTheOtherVoicesMinimKeepsItsValue) {
    ExpectScoredAgainst(Dir(), kSemibrevesOnMinims,
                        "stages/tests/data/duet-semibreves-on-the-other-voices-minims-a-third-off.xml", 66,
                        66, 66);
}

// A violin part of one voice: a bar's four beamed semiquavers, stemmed up, end on an A, and the dotted minim
// after it, a B flat stemmed down, stands close on its right, clear of it by a third of a head (in Bravura by
// a little less); later a crotchet B flat so after an A. The two were taken for a second between two voices,
// sounding together: the minim went to a second voice that began on the last semiquaver, and the bar was
// filled out with rests (211 of the 211 notes right, 215 read, in both fonts). Heads of a second between two
// voices are set touching; a note more than a sixth of a head clear after the other's comes next, unless
// the other voice already has a head in that note's column.
TEST_F(TwoVoicesRealPages, ADownStemNoteClearAfterALoneUpStemNoteComesNext) {
    for (const char* page : {kMinimAfterASemiquaver, kMinimAfterASemiquaverBravura}) {
        ExpectScoredAgainst(
            Dir(), page,
            "stages/tests/data/violin-part-minim-a-second-over-the-semiquaver-close-before-it.xml", 211, 211,
            211);
    }
}

// A trumpet part's bar of 6/8 in three sharps: a beamed group stemmed up ends on a G sharp and a B
// semiquaver, and the next group's first quaver, a C sharp stemmed down, stands some six columns clear after
// the B, less than a quarter of a head. The two were timed together as a second between two voices, and the G
// sharp was read as a quaver to fill the bar (224 of the 225 notes right, in both fonts). Six columns clear
// is the next note.
TEST_F(TwoVoicesRealPages, AQuaverALittleClearAfterASemiquaverASecondUnderItComesNext) {
    for (const char* page : {kQuaverAfterASemiquaver, kQuaverAfterASemiquaverBravura}) {
        ExpectScoredAgainst(Dir(), page,
                            "stages/tests/data/trumpet-part-quaver-a-second-close-after-a-semiquaver.xml",
                            225, 225, 225);
    }
}

// A horn part's bar of 3/4: a dotted quaver and a G semiquaver stemmed up and beamed, then an F sharp dotted
// quaver stemmed down, beamed to a semiquaver, whose head stands five columns clear after the G's, a second
// under it. The two were timed together as a second between two voices; the G took the F sharp's dot and the
// bar was mended at the cost of the last semiquaver's value (201 of the 203 notes right, in both fonts). Five
// columns, a fifth of a head, is clear: two voices set their second touching or nearly so.
TEST_F(TwoVoicesRealPages, ADottedQuaverAFifthOfAHeadAfterASemiquaverASecondOverItComesNext) {
    for (const char* page : {kDottedQuaverAfterASemiquaver, kDottedQuaverAfterASemiquaverBravura}) {
        ExpectScoredAgainst(Dir(), page,
                            "stages/tests/data/horn-part-dotted-quaver-a-second-close-after-a-semiquaver.xml",
                            203, 203, 203);
    }
}

// A horn part's bar of 3/4 in six flats: a dotted quaver G and a D flat semiquaver, stemmed up and beamed,
// then a C flat minim stemmed down, set close after the semiquaver a second under it, the heads touching as a
// second between two voices is set. The two were timed together: the minim went to a second voice that began
// on the semiquaver, and the bar was filled out with rests (190 of the 191 notes right, 193 read). Only the
// minim after the semiquaver fills the bar, and it follows it.
TEST_F(TwoVoicesRealPages, AMinimASecondCloseUnderASemiquaverFollowsItWhenOnlyThatFillsTheBar) {
    ExpectScoredAgainst(Dir(), kMinimUnderASemiquaver,
                        "stages/tests/data/horn-part-minim-a-second-under-the-semiquaver-close-before-it.xml",
                        191, 191, 191);
}

}  // namespace
