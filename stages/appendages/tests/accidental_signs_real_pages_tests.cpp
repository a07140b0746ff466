// Accidentals and dots on real engraved pages, read by the program into MusicXML in a home of its own, each
// page set by LilyPond from its MusicXML file in data/ by data/make_accidental_pages.sh as a one-bit page at
// 300 dpi: a tune in three flats and 3/4 whose natural stands over the end of a falling beam
// (natural-beside-a-beam.xml), a tune in the bass clef and 6/8 with a sharp between a sixteenth's flags and
// an eighth's (sharp-after-flags.xml, at 24 points), and a tune in five sharps and 4/4 with chords of beamed
// sixteenths whose upper heads have sharps (sharps-in-chords.xml, at 24 points); and a piece for piano whose
// chords of crotchets are followed by grace notes opening the next bar
// (piano-piece-grace-note-after-a-dotted-chord-16pt.xml, at 16 points), and one in four flats and 2/4,
// generated, whose chords of three and four notes carry accidentals, two flats of one chord set in two
// columns, the lower note's further left (chords-with-a-lower-flat-left-of-the-upper.xml), and one such
// piece in four flats and 4/4 at 16 points, with chords of minims stacked in thirds
// (chords-with-heads-beside-a-sign-on-a-head-16pt.xml); and a generated piece for keyboard with two voices
// on each stave and raised notes (keyboard-piece-sharp-on-a-low-note.xml); and a generated piece for piano
// in two flats and 3/4 whose chords are rolled, an arpeggio's wavy line before them
// (piano-piece-rolled-chords.xml), and one such in one flat and 3/4 at 16 points
// (piano-piece-rolled-chords-16pt.xml); and a generated piece for keyboard with two voices on each stave, set
// at 600 dpi (keyboard-two-voices-a-stave-at-600-dpi.xml); and a generated piece for piano in C and 4/4 at 16
// points whose chords of minims on down stems hold a second over a third, the second's lower head set left of
// the stem and the accidentals of the chord's lower notes left of it
// (chords-with-a-sign-left-of-a-head-beside-the-stem-16pt.xml); and four bars of a generated study for guitar
// whose key turns from two sharps to five, with a natural set close against a head under a slur
// (natural-against-a-head-under-a-slur.xml); and four bars of a generated piece for piano in
// seven sharps and 3/4 whose chord on a down stem holds two seconds, a sharp left of the head set left of the
// stem (chords-with-a-sharp-left-of-a-second-beside-the-stem.xml), and four of one in seven flats and 2/4 at
// 16 points whose chord's natural stands left of such a head
// (chords-with-a-natural-left-of-a-second-beside-the-stem-16pt.xml); and four bars of a generated invention
// for keyboard in one flat and 4/4 whose right hand runs in semiquavers over a second voice's minim and minim
// rest, the rest set low on a ledger line of its own under a natural
// (keyboard-piece-natural-over-a-rest-of-the-other-voice.xml); and the last four bars of a generated study
// for cello in six flats whose slur ends through a natural's stem (natural-crossed-by-a-slurs-end.xml);
// and three generated pieces for piano scanned grey, in one flat
// (piano-piece-lower-sharp-left-of-the-upper-18pt.xml, at 18 points, set one-bit too), in G
// (piano-piece-no-dot-in-a-later-chords-signs-grey-scan.xml) and in C and 6/8 with a sharp before a chord
// (piano-piece-sharp-before-a-chord-14pt-grey-scan.xml, at 14 points); and a generated piece for piano in
// three sharps and 6/8 as MuseScore 3 sets it, long slurs passing just over the dots of high notes
// (piano-piece-dots-under-slurs-musescore.xml); and one in one flat and 2/4 at 22 points whose bass slurs a
// triplet's chords (piano-piece-slur-onto-a-chord-22pt.xml), and one in four flats and 3/4 at 24 points
// whose bass slurs a triplet from its second note (piano-piece-slur-tip-under-a-line-24pt.xml); and one in
// one flat and 2/4 as MuseScore 3 sets it, whose mf between the staves stands by a chord of the bass on a
// ledger line (piano-piece-dynamic-beside-a-ledger-line-note-musescore.xml), and one in two sharps and 3/4
// whose quaver chord is followed close by a dotted quaver rest
// (piano-piece-dotted-rest-after-chords-musescore.xml), and one in one flat and 2/4 whose bass ties an E
// sharp over the end of a line (piano-piece-sharp-tied-into-a-new-system-musescore.xml); and a generated
// oboe part in three sharps and 3/8 whose bars before two end repeats end in a quaver in a middle space,
// set by MuseScore 3 in its own music font and in Bravura (oboe-part-dotted-quaver-before-an-end-repeat.xml);
// and, as MuseScore 3 sets them, a flute part in 6/8 whose dotted quaver stands close before a natural
// (flute-part-dotted-quaver-close-before-a-natural-musescore.xml) and a trombone part in 6/8 whose semiquaver
// stands close before a dotted crotchet a step over it (trombone-part-semiquaver-before-a-dotted-crotchet-
// musescore.xml), and a violin part whose dotted quavers stand on the fifth ledger line over the stave
// (violin-part-dotted-quaver-on-the-fifth-ledger-line-musescore.xml); and a viola part whose dotted quaver
// stands close before a natural, set in Bravura and scanned grey
// (viola-part-dotted-quaver-close-before-a-natural-bravura-grey-scan.xml); and a flute part set in Bravura
// whose dotted quaver over ledger lines stands before a flat
// (flute-part-dotted-quaver-over-ledger-lines-before-a-flat-bravura.xml); and a cello part set in Emmentaler
// whose dotted quaver stands close before a natural
// (cello-part-dotted-quaver-close-before-a-natural-emmentaler.xml).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kNatural = "natural-beside-a-beam.tif";
constexpr const char* kSharp = "sharp-after-flags.tif";
constexpr const char* kChords = "sharps-in-chords.tif";
constexpr const char* kGrace = "piano-piece-grace-note-after-a-dotted-chord-16pt.tif";
constexpr const char* kStackedFlats = "chords-with-a-lower-flat-left-of-the-upper.tif";
constexpr const char* kSignOnAHead = "chords-with-heads-beside-a-sign-on-a-head-16pt.tif";
constexpr const char* kLowSharp = "keyboard-piece-sharp-on-a-low-note.tif";
constexpr const char* kRolled = "piano-piece-rolled-chords.tif";
constexpr const char* kFineScan = "keyboard-two-voices-a-stave-at-600-dpi.tif";
constexpr const char* kRolledSmall = "piano-piece-rolled-chords-16pt.tif";
constexpr const char* kSignLeftOfAHead = "chords-with-a-sign-left-of-a-head-beside-the-stem-16pt.tif";
constexpr const char* kNaturalUnderASlur = "natural-against-a-head-under-a-slur.tif";
constexpr const char* kSharpBesideASecond = "chords-with-a-sharp-left-of-a-second-beside-the-stem.tif";
constexpr const char* kNaturalBesideASecond =
    "chords-with-a-natural-left-of-a-second-beside-the-stem-16pt.tif";
constexpr const char* kNaturalOverARest = "keyboard-piece-natural-over-a-rest-of-the-other-voice.tif";
constexpr const char* kNaturalUnderASlursEnd = "natural-crossed-by-a-slurs-end.tif";
constexpr const char* kStackedSharps = "piano-piece-lower-sharp-left-of-the-upper-18pt.tif";
constexpr const char* kStackedSharpsScanned = "piano-piece-lower-sharp-left-of-the-upper-18pt-scanned.jpg";
constexpr const char* kLaterChordsSigns = "piano-piece-no-dot-in-a-later-chords-signs-grey-scan.jpg";
constexpr const char* kSharpBeforeAChord = "piano-piece-sharp-before-a-chord-14pt-grey-scan.jpg";
constexpr const char* kDotsUnderSlurs = "piano-piece-dots-under-slurs-musescore.tif";
constexpr const char* kSlurOntoAChord = "piano-piece-slur-onto-a-chord-22pt.tif";
constexpr const char* kSlurTipUnderALine = "piano-piece-slur-tip-under-a-line-24pt.tif";
constexpr const char* kDottedRestAfterAChord = "piano-piece-dotted-rest-after-chords-musescore.tif";
constexpr const char* kDynamicBesideALedgerNote =
    "piano-piece-dynamic-beside-a-ledger-line-note-musescore.tif";
constexpr const char* kSharpTiedIntoANewSystem = "piano-piece-sharp-tied-into-a-new-system-musescore.tif";
constexpr const char* kDotBeforeANatural = "flute-part-dotted-quaver-close-before-a-natural-musescore.tif";
constexpr const char* kSemiquaverBeforeADottedCrotchet =
    "trombone-part-semiquaver-before-a-dotted-crotchet-musescore.tif";
constexpr const char* kDotOverTheFifthLedgerLine =
    "violin-part-dotted-quaver-on-the-fifth-ledger-line-musescore.tif";
constexpr const char* kDotBeforeANaturalScanned =
    "viola-part-dotted-quaver-close-before-a-natural-bravura-grey-scan.jpg";
constexpr const char* kDotReadWithAFlat =
    "flute-part-dotted-quaver-over-ledger-lines-before-a-flat-bravura.tif";
constexpr const char* kDotCloseBeforeANatural =
    "cello-part-dotted-quaver-close-before-a-natural-emmentaler.tif";
constexpr const char* kBeforeAnEndRepeat[] = {"oboe-part-dotted-quaver-before-an-end-repeat-musescore.tif",
                                              "oboe-part-dotted-quaver-before-an-end-repeat-bravura.tif"};

class AccidentalSignsRealPages : public ReadDumpSuite<AccidentalSignsRealPages> {
public:
    static constexpr const char* kFolder = "accidental-signs-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kNatural,
                             kSharp,
                             kChords,
                             kGrace,
                             kStackedFlats,
                             kSignOnAHead,
                             kLowSharp,
                             kRolled,
                             kFineScan,
                             kRolledSmall,
                             kSignLeftOfAHead,
                             kNaturalUnderASlur,
                             kSharpBesideASecond,
                             kNaturalBesideASecond,
                             kNaturalOverARest,
                             kNaturalUnderASlursEnd,
                             kStackedSharps,
                             kStackedSharpsScanned,
                             kLaterChordsSigns,
                             kSharpBeforeAChord,
                             kDotsUnderSlurs,
                             kSlurOntoAChord,
                             kSlurTipUnderALine,
                             kDynamicBesideALedgerNote,
                             kDottedRestAfterAChord,
                             kSharpTiedIntoANewSystem,
                             kBeforeAnEndRepeat[0],
                             kBeforeAnEndRepeat[1],
                             kDotBeforeANatural,
                             kSemiquaverBeforeADottedCrotchet,
                             kDotOverTheFifthLedgerLine,
                             kDotBeforeANaturalScanned,
                             kDotReadWithAFlat,
                             kDotCloseBeforeANatural},
                            dir, "stages/appendages/tests/data");
    }
};

// The stave's templates matched the natural, with the beam's end below it, and the sharp, with the flags
// beside it, for a hundred-and-twenty-eighth rest's hooks; the rest was put in the bar, and the bar's
// rhythm was mended at the cost of its last note (105 of the 106 notes right on the first page with four
// more read, 95 of 96 on the second with four more). The accidental is no rest, and every note is right.
TEST_F(AccidentalSignsRealPages, AnAccidentalIsNoShortRest) {
    ExpectScoredAgainst(Dir(), kNatural, "stages/appendages/tests/data/natural-beside-a-beam.xml", 106, 106,
                        106);
    ExpectScoredAgainst(Dir(), kSharp, "stages/appendages/tests/data/sharp-after-flags.xml", 96, 96, 96);
}

// The engine gives a chord's sharp to its upper head; the search for the lower head's own sign, a third
// below, found the lower half of that sharp and read it as a flat (184 of the 188 notes right). The lower
// heads keep the key's pitch, and every note is right.
TEST_F(AccidentalSignsRealPages, AChordsSharpIsItsUpperHeadsAlone) {
    ExpectScoredAgainst(Dir(), kChords, "stages/appendages/tests/data/sharps-in-chords.xml", 188, 188, 188);
}

// The dot search of the crotchet chord that ends bar 35 reached past the bar line and took the small head
// of the grace note opening bar 36 for a dot; the bar then held too much, and the dot of its dotted chord
// was dropped instead (318 of 323 notes right). A dot is looked for only up to the bar line, and every note
// is right.
TEST_F(AccidentalSignsRealPages, ADotIsLookedForOnlyUpToTheBarLine) {
    ExpectScoredAgainst(Dir(), kGrace,
                        "stages/appendages/tests/data/piano-piece-grace-note-after-a-dotted-chord-16pt.xml",
                        323, 323, 323);
}

// A chord's two flats stand in two columns, the upper note's close to the heads and the lower note's
// further left, its stem rising past the upper flat's bowl. The upper flat's mark reached a space below its
// bowl, as a sharp's would, and the lower note's search, meeting that mark first, stopped there: the lower
// note lost its flat, and the note after it on that line in the bar with it (227 of the 229 notes right).
// The flat's mark ends under its bowl, and every note is right.
TEST_F(AccidentalSignsRealPages, TheLowerFlatLeftOfTheUpperOneIsTheLowerNotes) {
    ExpectScoredAgainst(Dir(), kStackedFlats,
                        "stages/appendages/tests/data/chords-with-a-lower-flat-left-of-the-upper.xml", 229,
                        229, 229);
}

// The engine gives some of a chord's accidentals to their heads without naming their ink, and such a sign
// stands on its head's own box. A head whose short stem stood within a sign's box was taken for a reading of
// the sign's strokes and went: the chord's next head up in that column, or its head set beside it across the
// stem, whose stem is the chord's and runs along that box's edge, went too, the top minim of four stacked
// in thirds among them (215 of the 221 notes right, 216 read). They stay; and with the other minim of a
// second taken further beside the head a step from it, every note is read.
TEST_F(AccidentalSignsRealPages, AChordsHeadsBesideASignOnItsHeadStay) {
    ExpectScoredAgainst(Dir(), kSignOnAHead,
                        "stages/appendages/tests/data/chords-with-heads-beside-a-sign-on-a-head-16pt.xml",
                        221, 221, 221);
}

// A sharp before a low note of the treble stave's lower voice, hanging under a ledger line, its right stem
// rising higher than its left: the sign's best window stood high on it, and the left strip of its ink profile
// reached the right stem, which filled more of the strip's rows than the left one. The tests for the space
// between the stems then looked at nothing, the sign scored no better as a sharp than as a natural, under the
// pass mark, and the note and those after it in the bar lost their sharp (163 of the 167 notes right). The
// space between the stems is tested, and every note is right.
TEST_F(AccidentalSignsRealPages, ASharpSeenHighOnItsStemsIsRead) {
    ExpectScoredAgainst(Dir(), kLowSharp,
                        "stages/appendages/tests/data/keyboard-piece-sharp-on-a-low-note.xml", 167, 167, 167);
}

// The wavy line that rolls a chord comes near the sharp's references where it meets a stave line or a
// ledger line, and the engine gave its head a sharp (172 of the 178 notes right). A sharp stands on two
// uprights and the wavy line on one: every note is right.
TEST_F(AccidentalSignsRealPages, AnArpeggiosWavyLineIsNoSharp) {
    ExpectScoredAgainst(Dir(), kRolled, "stages/appendages/tests/data/piano-piece-rolled-chords.xml", 178,
                        178, 178);
}

// At 600 dpi a stave line's remains, where a flag's tail crosses it, stand a few pixels wider than the tail,
// and the tail under them was taken for a dot its tail ends on: semiquavers were read dotted, and the bars
// mended around them (278 of the 294 notes right, with seven fewer read). The ink under a tail's neck must
// widen by a unit at least, and 293 notes are right.
TEST_F(AccidentalSignsRealPages, AStaveLinesRemainsOnAFlagsTailAreNoDot) {
    ExpectScoredAgainst(Dir(), kFineScan,
                        "stages/appendages/tests/data/keyboard-two-voices-a-stave-at-600-dpi.xml", 294, 294,
                        294);
}

// The turns of the wavy line that rolls a chord look like the hooks of a 128th rest, and the line was
// matched as one: the bar then held too much, and the chord after it was given up for rests (241 of the 245
// notes right, with two more read). A hooked rest leans right going up and the wavy line stands upright:
// every note is right.
TEST_F(AccidentalSignsRealPages, AnArpeggiosWavyLineIsNoShortRest) {
    ExpectScoredAgainst(Dir(), kRolledSmall,
                        "stages/appendages/tests/data/piano-piece-rolled-chords-16pt.xml", 245, 245, 245);
}

// Chords of three minims on down stems, a second over a third: the second's lower head is set left of the
// stem, and the chord's lowest note, a third under it, has its sharp or flat left of that head, over whose
// rows the sign reaches. The lowest note's search met that head at once and found nothing: the B flat of bar
// 5 and the F sharp of bar 11 were read without theirs (117 of the 120 notes right). The note's window ends
// before the head, and 119 notes are right; the E flat of bar 5, a second over that head, whose flat stands
// left of it too, is still read without it.
TEST_F(AccidentalSignsRealPages, ASignLeftOfAChordsHeadBesideTheStemIsTheNoteAThirdUnder) {
    ExpectScoredAgainst(
        Dir(), kSignLeftOfAHead,
        "stages/appendages/tests/data/chords-with-a-sign-left-of-a-head-beside-the-stem-16pt.xml", 120, 119,
        120);
}

// Bar 2 ends in a beamed run of demisemiquavers under a slur, D sharp, E, F natural: the natural stands close
// against the E's head, the top of its left stem touching the slur. Where the curve crosses a stroke its
// rows were left on the page, so the natural's stem kept the slur's thickness on top of it, grew taller than
// any natural and matched none; the F was read as F sharp (37 of the 38 notes right). The curve's rows
// are left only where a stroke goes on through it, and every note is right.
TEST_F(AccidentalSignsRealPages, ANaturalWhoseStemTouchesASlurIsRead) {
    ExpectScoredAgainst(Dir(), kNaturalUnderASlur,
                        "stages/appendages/tests/data/natural-against-a-head-under-a-slur.xml", 38, 38, 38);
}

// Bar 2's second chord, G sharp, B sharp, C sharp and D sharp on a down stem, sets the C sharp left of the
// stem and the B sharp's sharp left of that head; the engine gave the sharp to the B, but its ink was taken
// to lie left of the B's own head, and the G's search found its lower half there and read a flat (76 of the
// 77 notes right, the G read G flat). In the other piece bar 2's chord G flat, B flat, C flat, D natural has
// the C left of the stem and the D's natural left of it; the C's search took that natural for its own (56 of
// 57, the C read C natural). A chord's signs stand left of a head set against the stem's left side, and every
// note is right.
TEST_F(AccidentalSignsRealPages, AChordsSignLeftOfItsSecondBesideTheStemIsItsOwnHeadsAlone) {
    ExpectScoredAgainst(
        Dir(), kSharpBesideASecond,
        "stages/appendages/tests/data/chords-with-a-sharp-left-of-a-second-beside-the-stem.xml", 77, 77, 77);
    ExpectScoredAgainst(
        Dir(), kNaturalBesideASecond,
        "stages/appendages/tests/data/chords-with-a-natural-left-of-a-second-beside-the-stem-16pt.xml", 57,
        57, 57);
}

// Bar 1's F quaver on beat 3 carries a natural, cancelling the F sharp before it, and the second voice's
// minim rest stands under that head on a ledger line of its own. The engine gave the natural to the head
// with the head's box, and the pass that drops an accidental whose columns a symbol holds took the rest
// under the head for the natural's ink: the F was read F sharp (89 of the 90 notes right). A rest in the
// head's columns is the other voice's and holds none of the natural's ink, and every note is right.
TEST_F(AccidentalSignsRealPages, ANaturalOverTheOtherVoicesRestIsRead) {
    ExpectScoredAgainst(
        Dir(), kNaturalOverARest,
        "stages/appendages/tests/data/keyboard-piece-natural-over-a-rest-of-the-other-voice.xml", 90, 90, 90);
}

// Bar 3 holds a beam of semiquavers D flat, C flat, A natural, B flat, a slur below the heads from the C to
// the A. The natural stands against the A's head, and the slur's thin end, turning up there, runs through the
// natural's right stem. The slur's walk predicted the curve across the stem, missed it beyond by a row and
// stopped; the curve's end stayed joined to the natural, which matched no sign, and the A and the A later in
// the bar were read as A flat (21 of the 23 notes right). Past a stroke the walk takes the curve's run a row
// off its prediction and follows the curve to its end, the end is erased, and every note is right.
TEST_F(AccidentalSignsRealPages, ANaturalWhoseStemASlursEndCrossesIsRead) {
    ExpectScoredAgainst(Dir(), kNaturalUnderASlursEnd,
                        "stages/appendages/tests/data/natural-crossed-by-a-slurs-end.xml", 23, 23, 23);
}

// The first eight bars of a piano piece at 18 points. In bar 6 a chord of the bass, A sharp and E sharp a
// fourth over it, sets its two sharps in columns, the lower note's left of the upper one's, which reaches
// down over the lower head's rows. The lower note's search met the upper sharp first and stopped, and the A
// sharp read as A (168 of the 169 notes right); scanned grey, it found its sharp, but the sign was dropped
// as too far from a doubtful head. The search goes on past the other head's sign, and a sign behind it is
// the chord's further column: every note is right on both.
TEST_F(AccidentalSignsRealPages, TheLowerSharpLeftOfTheUpperOneIsTheLowerNotes) {
    const std::string truth =
        "stages/appendages/tests/data/piano-piece-lower-sharp-left-of-the-upper-18pt.xml";
    ExpectScoredAgainst(Dir(), kStackedSharps, truth, 169, 169, 169);
    ExpectScoredAgainst(Dir(), kStackedSharpsScanned, truth, 169, 169, 169);
}

// A piano piece scanned grey. In bar 2 the bass's crotchet chord of C flat and E stands before a chord of
// quavers whose flat and sharp the engine gave their heads without their ink, stacked in two columns left
// of it. A stroke end of the flat, two and a half gaps right of the crotchets, was taken for their dot, and
// the bar's other crotchets read as quavers to make up for it (331 of the 335 notes right). The dot window
// ends before such signs, and every note is right.
TEST_F(AccidentalSignsRealPages, NoDotIsTakenFromALaterChordsSigns) {
    ExpectScoredAgainst(
        Dir(), kLaterChordsSigns,
        "stages/appendages/tests/data/piano-piece-no-dot-in-a-later-chords-signs-grey-scan.xml", 335, 335,
        335);
}

// A piano piece at 14 points, scanned grey. In bar 21 the bass's chord of D sharp and D stands on a beam of
// quavers; the engine gave its sharp to the D sharp without naming the ink. The white between the sharp's
// strokes, an F's place, was read as a minim, a stroke its stem: the bar was overfull, and its last three
// notes were lost (254 of the 258 notes right, 257 read). That open head stands in the sharp's columns and is
// narrower than a head; it goes, and the bar is read.
TEST_F(AccidentalSignsRealPages, TheWhiteInsideASharpTheEngineGaveAHeadIsNoMinim) {
    ExpectScoredAgainst(Dir(), kSharpBeforeAChord,
                        "stages/appendages/tests/data/piano-piece-sharp-before-a-chord-14pt-grey-scan.xml",
                        258, 257, 258);
}

// A piano piece as MuseScore 3 sets it. In bars 4 and 5 a long slur passes over the dotted notes high on
// the treble stave, its underside touching the top of each dot, and the dots were read as part of the slur:
// the two notes lost their dots, and a rest or a shorter note made up each bar (242 of the 251 notes right,
// 258 read). A dot pressed under ink crossing its window is found, and one under a sloping slur stands
// alone: 246 are right. Bar 7's dot, which the slur runs through, is still lost, as are the values of the
// bass notes whose stems a slur crosses.
TEST_F(AccidentalSignsRealPages, DotsUnderASlurAreRead) {
    ExpectScoredAgainst(Dir(), kDotsUnderSlurs,
                        "stages/appendages/tests/data/piano-piece-dots-under-slurs-musescore.xml", 251, 246,
                        257);
}

// A piano piece at 22 points. In bar 16 the bass slurs a triplet of a note and two chords, the slur coming
// down steeply onto the last chord's upper head. Its end, between two lines over that head, was taken for
// the dot of the chord before: that chord read as dotted, and the bar's last crotchet was lost to make up
// for it (260 of the 263 notes right). A dot stands clear of the later heads, and every note is right.
TEST_F(AccidentalSignsRealPages, TheEndOfASlurOverTheNextHeadIsNoDot) {
    ExpectScoredAgainst(Dir(), kSlurOntoAChord,
                        "stages/appendages/tests/data/piano-piece-slur-onto-a-chord-22pt.xml", 263, 263, 263);
}

// A piano piece at 24 points. In bar 18 the bass's triplet of quavers has a slur from its second note, whose
// tip comes down under a stave line over that note's head: a stroke two or three pixels wide slanting across
// the rows under the line. It was taken for the first note's dot; the triplet no longer fitted its bar, and
// the bar's last two notes were lost (312 of the 316 notes right, 314 read). A dot inks most of its rows, and
// every note is right.
TEST_F(AccidentalSignsRealPages, ASlursTipUnderALineIsNoDot) {
    ExpectScoredAgainst(Dir(), kSlurTipUnderALine,
                        "stages/appendages/tests/data/piano-piece-slur-tip-under-a-line-24pt.xml", 316, 316,
                        316);
}

// A piano piece as MuseScore 3 sets it. In bar 17 an mf stands between the staves at the start of the bar,
// and the bass's chords on E hold their upper head on a ledger line above the stave, at the height of the
// mf: the f lay in that head's accidental search and was read as a flat, and both E's of the bar read as E
// flat (258 of the 260 notes right). A sign inside a word of dynamic letters is the word's letter.
TEST_F(AccidentalSignsRealPages, TheLetterOfADynamicIsNoFlat) {
    ExpectScoredAgainst(
        Dir(), kDynamicBesideALedgerNote,
        "stages/appendages/tests/data/piano-piece-dynamic-beside-a-ledger-line-note-musescore.xml", 260, 260,
        260);
}

// A piano piece as MuseScore 3 sets it. In bar 11 a quaver chord is followed close by a dotted quaver rest,
// and the rest's dot lay in the dot search of the chord's heads: the chord was read dotted, its bar ran
// over, and the bar lost its last notes (311 of the 316 notes right, 315 read). A dot stands before the
// rest that follows its note.
TEST_F(AccidentalSignsRealPages, TheDotOfARestAfterAChordIsTheRests) {
    ExpectScoredAgainst(Dir(), kDottedRestAfterAChord,
                        "stages/appendages/tests/data/piano-piece-dotted-rest-after-chords-musescore.xml",
                        316, 315, 316);
}

// A piano piece as MuseScore 3 sets it. At the end of the first line the bass ties an E sharp into the
// first bar of the second, and MuseScore does not print the sharp again there. The key the new line repeats
// set the E back to the key's, and the tied note read as an E (248 of the 250 notes right). A note tied into
// a new line keeps its accidental, as over a bar line. (The note still wrong is a rest of the treble read
// after the note it stands before.)
TEST_F(AccidentalSignsRealPages, ANoteTiedIntoANewLineKeepsItsSharp) {
    ExpectScoredAgainst(Dir(), kSharpTiedIntoANewSystem,
                        "stages/appendages/tests/data/piano-piece-sharp-tied-into-a-new-system-musescore.xml",
                        250, 249, 250);
}

// An oboe part as MuseScore 3 sets it: two bars before an end repeat end in a dotted quaver, a semiquaver
// and a quaver in a middle space of the stave. MuseScore's music font and Bravura set the repeat's dots most
// of a space before its lines, and the repeat's dot in the quaver's space was taken for the quaver's. The
// bar then ran a semiquaver long, and the dotted quaver lost its dot (116 of the 118 notes right in
// MuseScore's font, 114 in Bravura). The quaver's dots are looked for only up to the repeat's.
TEST_F(AccidentalSignsRealPages, TheDotsOfAnEndRepeatAreNoDotOfTheNoteBefore) {
    for (const char* page : kBeforeAnEndRepeat) {
        ExpectScoredAgainst(Dir(), page,
                            "stages/appendages/tests/data/oboe-part-dotted-quaver-before-an-end-repeat.xml",
                            118, 118, 118);
    }
}

// A flute part as MuseScore 3 sets it: a dotted quaver, its stem up, stands close before the natural of the
// next note. The dot search ends where that natural may begin, and every window a gap wide took in the
// quaver's stem: the dot went unread, and the bar was mended at the cost of the next note's value (269 of the
// 271 notes right). The last windows end at the limit, narrower, and the dot is read.
TEST_F(AccidentalSignsRealPages, ADotCloseBeforeTheNextNotesSignIsRead) {
    ExpectScoredAgainst(
        Dir(), kDotBeforeANatural,
        "stages/appendages/tests/data/flute-part-dotted-quaver-close-before-a-natural-musescore.xml", 271,
        271, 271);
}

// A trombone part as MuseScore 3 sets it: a beamed group's last semiquaver, its stem up, stands a step under
// a dotted crotchet, stem down, set close after it, and the semiquaver took the crotchet's dot as its own
// (177 of the 178 notes right, 182 read). A head a step over the note whose stem runs the other way is the
// next chord's. (The bar is still written in two voices, with three rests more than the page shows.)
TEST_F(AccidentalSignsRealPages, TheNextChordsDotIsNotTheNotesBeforeIt) {
    ExpectScoredAgainst(
        Dir(), kSemiquaverBeforeADottedCrotchet,
        "stages/appendages/tests/data/trombone-part-semiquaver-before-a-dotted-crotchet-musescore.xml", 178,
        178, 181);
}

// A violin part's B flat on the fifth ledger line over the stave, a dotted quaver before an A sharp
// semiquaver, has its dot in the space over that line, which the dot search never looked at: the quaver was
// read undotted and the semiquaver as a quaver to fill the bar (188 of the 190 notes right). The space over
// a note's line is looked at however far over the stave it lies.
TEST_F(AccidentalSignsRealPages, TheDotOverTheFifthLedgerLineIsRead) {
    ExpectScoredAgainst(
        Dir(), kDotOverTheFifthLedgerLine,
        "stages/appendages/tests/data/violin-part-dotted-quaver-on-the-fifth-ledger-line-musescore.xml", 190,
        190, 190);
}

// A viola part set in Bravura and scanned grey: a dotted quaver, its stem down, stands close before the
// natural of the semiquaver after it. The dot search ends where that natural may begin, and the scan left
// the last window clear of the quaver's head two columns narrower than three quarters of a gap, the widest
// dot: no window clear of the head was looked at, the dot went unread and the semiquaver was read as a
// quaver (220 of the 222 notes right). Windows ending at the limit are looked at down to half a gap wide.
TEST_F(AccidentalSignsRealPages, ADotCloseBeforeTheNextNotesSignIsReadOnAGreyScan) {
    ExpectScoredAgainst(
        Dir(), kDotBeforeANaturalScanned,
        "stages/appendages/tests/data/viola-part-dotted-quaver-close-before-a-natural-bravura-grey-scan.xml",
        222, 222, 222);
}

// A flute part set in Bravura: the dotted A over the fourth ledger line above the stave, a quaver beamed to
// an E flat semiquaver. The text reading took the dot and the flat for a word (a quotation mark and a b),
// the dot was taken for a letter's, and the quaver was read as a semiquaver (223 of the 225 notes right). A
// word that holds most of an accidental found on its own ink is music. (The page's dotted crotchet rest in
// its 33rd bar is read since its thick middle stroke is no grace note.)
TEST_F(AccidentalSignsRealPages, ADotReadWithTheNextNotesFlatAsAWordIsTheNotes) {
    ExpectScoredAgainst(
        Dir(), kDotReadWithAFlat,
        "stages/appendages/tests/data/flute-part-dotted-quaver-over-ledger-lines-before-a-flat-bravura.xml",
        225, 225, 225);
}

// A cello part set in Emmentaler: its first bar's dotted quaver C, beamed to a B natural semiquaver, sets
// its dot two columns clear of the natural. The dot search ended a gap and a quarter before the semiquaver's
// head, where a sharp would begin, and the natural, narrower, began eight columns later: the last window
// ended on the dot's last column, the dot went unread and the quaver was read as a semiquaver (204 of the
// 205 notes right). Before a lone natural the search ends a gap before the head.
TEST_F(AccidentalSignsRealPages, ADotCloseBeforeANaturalIsRead) {
    ExpectScoredAgainst(
        Dir(), kDotCloseBeforeANatural,
        "stages/appendages/tests/data/cello-part-dotted-quaver-close-before-a-natural-emmentaler.xml", 205,
        205, 205);
}

}  // namespace
