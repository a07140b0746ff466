// Key changes after single bar lines through the whole reading road: 13e (a key change in every bar,
// cancelling naturals before the new accidentals), engraved by LilyPond and by MuseScore, and 43e
// (LilyPond: a grand staff whose key changes after the first bar line while the lower stave's clef
// changes just before it); 72a (LilyPond: a trumpet in B flat, a horn and a piano, each in its own
// key); the cuts of 22a in data/, where three naturals take a key of three sharps back to none; and two
// tunes in C major, one whose second line opens with a high sixteenth right after the clef, one with two
// high sixteenths right after a bar line (data/sixteenths-after-clef.xml and sixteenths-after-bar-line.xml,
// set by LilyPond at 16 and 24 points); a tune whose first note, a C flat, follows the time signature, and
// one whose third line opens with an F sharp close after a key of three flats (data/
// flat-after-time-signature.xml and sharp-after-key.xml, at 16 points); and a tune in one sharp whose second
// line has a chord of beamed sixteenths, stems down, right after its first bar line (data/
// chord-after-bar-line.xml, at 24 points); a quartet whose key goes back to none after a double bar line
// and a trio whose cello has a flat eighth right after a bar line (quartet-key-cancelled.xml at 20 points,
// trio-flat-after-bar-line.xml at 16); a duet whose key of six flats becomes one sharp after a double bar
// line (duet-six-flats-cancelled.xml, at 16 points); a quartet in three sharps going back to none, its
// cello's naturals in the bass clef (quartet-bass-key-cancelled.xml, at 20 points); a duet whose four flats
// become three sharps after a double bar line (duet-flats-to-sharps.xml, at 16 points), and one whose key
// of four flats becomes three sharps and whose time becomes 3/4 after a double bar line within its third
// line, the cello's clef changing before it (duet-key-and-time-change.xml, at 20 points), and a duo whose
// one sharp becomes four after a double bar line right after the cello's clef change
// (duo-clef-before-key-change.xml, at 20 points), and a duet whose four flats go back to none there
// (duet-clef-before-cancelled-key.xml, at 16 points); a duo whose six flats become one
// (duo-six-flats-to-one.xml, at 20 points); a violin part whose three sharps become one flat after a single
// bar line (violin-part-naturals-then-one-flat.xml) and a clarinet part whose three sharps are cancelled
// after its second line's last bar line (clarinet-part-key-cancelled-at-line-end.xml), both at 20 points,
// and a piece for piano whose two sharps are cancelled so on both staves
// (piano-piece-key-cancelled-at-line-end-16pt.xml, at 16 points), and one whose two flats are cancelled
// after a single bar line, a C flat right after the naturals
// (piano-piece-flat-after-cancelling-naturals-16pt.xml, at 16 points), and one whose two sharps become one
// flat after a single bar line (piano-piece-sharps-to-one-flat-16pt.xml, at 16 points), and one going from
// no key to three flats there, a chord close after the lower stave's key
// (piano-piece-chord-after-a-key-change-16pt.xml, at 16 points), one in C whose right hand opens a bar
// with a semiquaver and a quaver (piano-piece-sixteenth-and-quaver-after-a-bar-line-16pt.xml, at 16
// points), and four in four, five and one flat and one sharp whose right hands play chords with accidentals
// (piano-piece-chromatic-chords-in-four-flats.xml, -five-flats.xml, -one-flat.xml and -one-sharp.xml, at 20
// points, and -six-flats-16pt.xml and -five-sharps-16pt.xml, at 16), and one in three sharps whose left hand
// changes to the treble clef after a bar's first beat (piano-piece-left-hand-into-the-treble-clef-16pt.xml,
// at 16 points); and an orchestral viola part at 16 points whose key changes twice within its second line
// (stages/tests/data/viola-part-key-changes-16pt.xml, made by stages/tests/data/make_clef_pages.sh), and a
// cello part in five flats and a string quartet whose three flats become one sharp after a double bar line,
// both scanned and made one-bit again (cello-part-in-five-flats-scanned.tif,
// quartet-three-flats-to-one-sharp-16pt-scanned.tif); and a brass quartet whose horn part has a flat after
// a bar's first quaver (brass-quartet-horn-flat-after-a-bars-first-note.xml, at 20 points), and a trombone
// part whose C natural is tied into a bar in six flats (trombone-part-tied-over-a-key-change.xml, at 20
// points), and a viola part whose first line ends with six naturals and a flat announcing the next line's
// key (viola-part-key-announced-at-line-end.xml, at 20 points); and three generated orchestral parts whose
// key changes at repeat signs: after a start repeat and after an end repeat (bassoon-part-key-cancelled-
// after-a-start-repeat-18pt.xml, at 18 points, flute-part-key-changing-after-an-end-repeat.xml, at 20), and
// announced after an end repeat ending a line (bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-
// musescore.xml, set by MuseScore, and again in the Bravura music font and scanned grey,
// bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-bravura-grey-scan.jpg), and a trombone part
// whose two flats are cancelled after the double bar line ending its first line, set by MuseScore in the
// Gonville music font and scanned grey
// (trombone-part-two-flats-cancelled-at-a-line-end-gonville-grey-scan.jpg), and two whose key MuseScore sets
// before a start repeat (the first bassoon part again,
// bassoon-part-key-cancelled-at-a-start-repeat-musescore.tif, and trombone-part-new-key-
// before-a-start-repeat-musescore.xml), and one whose three naturals after a single bar line stand a space
// before the bar's first note (bassoon-part-three-sharps-cancelled-a-space-before-a-note-musescore.xml), and
// a trombone part whose two flats become one sharp with no naturals before it
// (trombone-part-flats-to-one-sharp-without-naturals-musescore.xml), and a bassoon part whose three naturals
// after an end repeat have two stems in line (bassoon-part-three-sharps-cancelled-after-an-end-repeat.xml,
// at 20 points), and a trombone part whose four flats MuseScore cancels at a line break, at the first line's
// end and again after the next line's clef (trombone-part-key-cancelled-at-a-line-break-musescore.xml), and
// an oboe part whose three flats become four (oboe-part-three-flats-to-four-musescore.xml), a flute part
// and a bassoon part whose sharps become one flat a space before a B flat and a D flat
// (flute-part-four-sharps-to-one-flat-before-a-b-flat-musescore.xml and
// bassoon-part-two-sharps-to-one-flat-before-a-d-flat-musescore.xml), the flute part also in the Bravura
// music font (flute-part-four-sharps-to-one-flat-before-a-b-flat-bravura.tif), an oboe part in that font
// whose four flats become two before a start repeat
// (oboe-part-four-flats-to-two-before-a-start-repeat-bravura.xml), and the trombone part again, set by
// LilyPond at 18 points, whose three sharps become four flats at a line break
// (trombone-part-sharps-to-flats-announced-after-an-end-repeat-18pt.tif); and a trombone part in three
// flats whose first line ends with a key of four flats announced
// (trombone-part-three-flats-after-a-line-end-key-musescore.xml), and an oboe part whose three flats become
// two before a D flat (oboe-part-three-flats-to-two-before-a-d-flat-musescore.xml), and a flute part whose
// three sharps become one flat before a B natural
// (flute-part-three-sharps-to-one-flat-before-a-b-natural-musescore.xml), and a trombone part whose four
// sharps are cancelled after the double bar line ending its seventh line, set in Bravura and scanned grey
// (trombone-part-four-sharps-cancelled-at-a-line-end-bravura-grey-scan.jpg), and a flute part whose key
// becomes two flats before an E natural, scanned grey
// (flute-part-two-flats-before-an-e-natural-grey-scan.jpg), and a bassoon part in Bravura whose key of one
// flat is cancelled after a double bar line
// (bassoon-part-one-flat-cancelled-after-a-double-bar-line-bravura.xml), and a trombone part in Bravura
// whose tenor clef after a bar line keeps the key of one sharp
// (trombone-part-tenor-clef-after-a-bar-line-keeps-the-key-bravura.xml). The program's --read gives the
// MusicXML each page becomes; the pages are read side by side, each process in a home of its own.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "stages/keys/tests/key_change_measures.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

std::string DataPath(const std::string& name) {
    return ReadDump_SourceDir() + "/stages/keys/tests/data/" + name;
}

std::string PagePath(const std::string& engraver, const std::string& name) {
    return ReadDump_SourceDir() + "/tools/score_notes/pages/" + engraver + "/" + name + ".tif";
}

class KeyChangeReadPages : public ReadDumpSuite<KeyChangeReadPages> {
public:
    static constexpr const char* kFolder = "key-change-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        const std::vector<std::pair<std::string, std::string>> pages = {
            {"lilypond", "13e-KeySignatures-Cancel"},
            {"musescore", "13e-KeySignatures-Cancel"},
            {"lilypond", "43e-Multistaff-ClefDynamics"},
            {"lilypond", "72a-TransposingInstruments"}};
        std::vector<PageRun> runs;
        for (const auto& [engraver, name] : pages) {
            runs.push_back(ReadDump_MusicXmlRun(engraver + " " + name, PagePath(engraver, name),
                                                dir + "/" + engraver + "-" + name + ".xml"));
        }
        runs.push_back(
            ReadDump_MusicXmlRun("viola-part-key-changes-16pt",
                                 ReadDump_SourceDir() + "/stages/tests/data/viola-part-key-changes-16pt.tif",
                                 dir + "/viola-part-key-changes-16pt.xml"));
        for (const char* engraver : {"lilypond", "musescore"}) {
            runs.push_back(ReadDump_MusicXmlRun(std::string(engraver) + " 22a-cut",
                                                DataPath(std::string("22a-") + engraver + ".tif"),
                                                dir + "/" + engraver + "-22a-cut.xml"));
        }
        for (const char* name : {"sixteenths-after-clef",
                                 "sixteenths-after-bar-line",
                                 "flat-after-time-signature",
                                 "sharp-after-key",
                                 "chord-after-bar-line",
                                 "sharp-after-clef",
                                 "quartet-key-cancelled",
                                 "trio-flat-after-bar-line",
                                 "duet-six-flats-cancelled",
                                 "quartet-bass-key-cancelled",
                                 "duet-flats-to-sharps",
                                 "duet-key-and-time-change",
                                 "duo-clef-before-key-change",
                                 "duet-clef-before-cancelled-key",
                                 "duo-six-flats-to-one",
                                 "violin-part-naturals-then-one-flat",
                                 "clarinet-part-key-cancelled-at-line-end",
                                 "piano-piece-key-cancelled-at-line-end-16pt",
                                 "piano-piece-flat-after-cancelling-naturals-16pt",
                                 "piano-piece-sharps-to-one-flat-16pt",
                                 "piano-piece-chord-after-a-key-change-16pt",
                                 "piano-piece-sixteenth-and-quaver-after-a-bar-line-16pt",
                                 "piano-piece-chromatic-chords-in-four-flats",
                                 "piano-piece-chromatic-chords-in-five-flats",
                                 "piano-piece-chromatic-chords-in-one-flat",
                                 "piano-piece-chromatic-chords-in-one-sharp",
                                 "piano-piece-chromatic-chords-in-six-flats-16pt",
                                 "piano-piece-chromatic-chords-in-five-sharps-16pt",
                                 "piano-piece-left-hand-into-the-treble-clef-16pt",
                                 "cello-part-in-five-flats-scanned",
                                 "quartet-three-flats-to-one-sharp-16pt-scanned",
                                 "brass-quartet-horn-flat-after-a-bars-first-note",
                                 "trombone-part-tied-over-a-key-change",
                                 "viola-part-key-announced-at-line-end",
                                 "bassoon-part-key-cancelled-after-a-start-repeat-18pt",
                                 "flute-part-key-changing-after-an-end-repeat",
                                 "bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-musescore",
                                 "bassoon-part-key-cancelled-at-a-start-repeat-musescore",
                                 "trombone-part-new-key-before-a-start-repeat-musescore",
                                 "bassoon-part-three-sharps-cancelled-a-space-before-a-note-musescore",
                                 "trombone-part-flats-to-one-sharp-without-naturals-musescore",
                                 "bassoon-part-three-sharps-cancelled-after-an-end-repeat",
                                 "trombone-part-key-cancelled-at-a-line-break-musescore",
                                 "oboe-part-three-flats-to-four-musescore",
                                 "flute-part-four-sharps-to-one-flat-before-a-b-flat-musescore",
                                 "flute-part-four-sharps-to-one-flat-before-a-b-flat-bravura",
                                 "oboe-part-four-flats-to-two-before-a-start-repeat-bravura",
                                 "bassoon-part-two-sharps-to-one-flat-before-a-d-flat-musescore",
                                 "trombone-part-sharps-to-flats-announced-after-an-end-repeat-18pt",
                                 "trombone-part-three-flats-after-a-line-end-key-musescore",
                                 "oboe-part-three-flats-to-two-before-a-d-flat-musescore",
                                 "flute-part-three-sharps-to-one-flat-before-a-b-natural-musescore",
                                 "bassoon-part-one-flat-cancelled-after-a-double-bar-line-bravura",
                                 "trombone-part-tenor-clef-after-a-bar-line-keeps-the-key-bravura",
                                 "bassoon-part-three-flats-cancelled-before-a-tenor-clef-musescore",
                                 "bassoon-part-three-flats-cancelled-before-a-tenor-clef-gonville",
                                 "bassoon-part-six-eight-set-before-a-tenor-clef-musescore"}) {
            runs.push_back(
                ReadDump_MusicXmlRun(name, DataPath(std::string(name) + ".tif"), dir + "/" + name + ".xml"));
        }
        for (const char* name :
             {"bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-bravura-grey-scan",
              "trombone-part-two-flats-cancelled-at-a-line-end-gonville-grey-scan",
              "trombone-part-four-sharps-cancelled-at-a-line-end-bravura-grey-scan",
              "flute-part-two-flats-before-an-e-natural-grey-scan"}) {
            runs.push_back(
                ReadDump_MusicXmlRun(name, DataPath(std::string(name) + ".jpg"), dir + "/" + name + ".xml"));
        }
        return runs;
    }

protected:
    static std::vector<std::string> Measures(const std::string& xml, int part) {
        return KeyChangeMeasures(xml, part);
    }
    // That the named page's parts 1 to parts change the key in the measure given (from 1).
    void ExpectKeyChangeIn(const std::string& name, size_t measure, int fifths, int parts = 1) {
        ExpectKeyChange(Output(name), name, measure, fifths, parts);
    }
    // That the generated page of data/ holds no key of the fifths given (as written: "1", "-2") and scores
    // against its file as ExpectScoredAgainst checks it, no more notes read than written.
    static void ExpectNoKeyAndScored(const std::string& name, const std::string& fifths, int notes,
                                     int matched) {
        EXPECT_EQ(Output(name).find("<fifths>" + fifths + "</fifths>"), std::string::npos) << name;
        ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", notes, matched, notes);
    }
};

// Every bar of 13e opens with a new key after a single bar line, and its C is natural in each: a key
// left unread keeps the sharps of the bar before.
TEST_F(KeyChangeReadPages, EveryKeyChangeOfTheCancellingPageIsRead) {
    const std::vector<std::string> expected = {"k3 C4 ", "k-5 C4 ", "k-3 C4 ", "k2 C4 ", "k-2 C4 "};
    for (const char* engraver : {"lilypond", "musescore"}) {
        EXPECT_EQ(Measures(Output(std::string(engraver) + " 13e-KeySignatures-Cancel"), 1), expected)
            << engraver;
    }
}

// Both staves of the grand staff take two sharps after the first bar line: the C and F of bars 2 and 3
// are sharp.
TEST_F(KeyChangeReadPages, AGrandStaffChangesKeyAfterASingleBarLine) {
    const std::string& xml = Output("lilypond 43e-Multistaff-ClefDynamics");
    const std::vector<std::string> upper = Measures(xml, 1), lower = Measures(xml, 2);
    ASSERT_EQ(upper.size(), 4u) << xml;
    ASSERT_EQ(lower.size(), 4u);
    EXPECT_EQ(upper[0], "C5 B4 A4 G4 ");
    EXPECT_EQ(upper[1], "k2 A4 B4 C#5 D5 ");
    EXPECT_EQ(upper[2], "D5 C#5 B4 A4 ");
    EXPECT_EQ(lower[1], "k2 F#4 G4 A4 B4 ");
    EXPECT_EQ(lower[2], "A4 B4 C#5 D5 ");
}

// Three naturals where A major's sharps stand end the key: after a single bar line in the middle of a
// system (LilyPond), and after the double bar line that ends a system whose next shows no key
// (MuseScore). The F, G and C after them are natural; the key left unread kept them sharp.
TEST_F(KeyChangeReadPages, NaturalsOnTheKeysPlacesCancelIt) {
    for (const char* engraver : {"lilypond", "musescore"}) {
        const std::vector<std::string> measures = Measures(Output(std::string(engraver) + " 22a-cut"), 1);
        size_t sharps = measures.size(), none = measures.size();
        for (size_t m = 0; m < measures.size(); ++m) {
            if (measures[m].rfind("k3 ", 0) == 0 && sharps == measures.size()) {
                sharps = m;
            }
            if (measures[m].rfind("k0 ", 0) == 0 && none == measures.size()) {
                none = m;
            }
        }
        ASSERT_LT(sharps, measures.size()) << engraver;
        ASSERT_LT(none, measures.size()) << engraver;
        EXPECT_EQ(none, sharps + 2) << engraver;
        EXPECT_EQ(measures[none].substr(0, 12), "k0 C5 D5 E5 ") << engraver;
        for (size_t m = none; m < measures.size(); ++m) {
            EXPECT_EQ(measures[m].find('#'), std::string::npos) << engraver << " measure " << m + 1;
        }
    }
    const std::vector<std::string> lilypond = Measures(Output("lilypond 22a-cut"), 1);
    ASSERT_EQ(lilypond.size(), 6u);
    EXPECT_EQ(lilypond[4], "k0 C5 D5 E5 F5 ");
    EXPECT_EQ(lilypond[5], "G5 A5 B5 C6 ");
}

// The staves' names make them instruments that transpose apart: each keeps the key printed on it, and
// the piano, with none, stays in C.
TEST_F(KeyChangeReadPages, TransposingInstrumentsKeepTheirOwnKeys) {
    const std::string& xml = Output("lilypond 72a-TransposingInstruments");
    const std::vector<std::vector<std::string>> expected = {{"k2 D4 E4 F#4 G4 ", "A4 B4 C#5 D5 "},
                                                            {"k3 A4 B4 C#5 D5 ", "E5 F#5 G#5 A5 "},
                                                            {"C4 D4 E4 F4 ", "G4 A4 B4 C5 "}};
    for (int part = 1; part <= 3; ++part) {
        EXPECT_EQ(Measures(xml, part), expected[size_t(part - 1)]) << "part " << part;
    }
}

// High sixteenths, stems down, have stems and flags that match flats where a key's flats stand. One right
// after the second line's clef was read as a key of one flat, the head over it lost and every B of the
// line read flat (84 of 88 notes right); two right after a bar line as a change to two flats, their heads
// lost and read as a rest (76 of 78). No key is read, and every note is right.
TEST_F(KeyChangeReadPages, SixteenthsAfterTheClefOrABarLineAreNoKey) {
    for (const auto& [name, notes] :
         {std::pair{"sixteenths-after-clef", 88}, {"sixteenths-after-bar-line", 78}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Output(name).find("<fifths>-"), std::string::npos);
        ExpectScoredAgainst(Dir(), name, std::string("stages/keys/tests/data/") + name + ".xml", notes, notes,
                            notes);
    }
}

// A piano piece at 16 points in C: a semiquaver and a quaver, stems down, open a bar of its right hand. The
// first one's stem and flags matched a flat below its head, the second's head another, and the rest of the
// piece was read in two flats, its heads there lost and the chord of the left hand under them too (138 of
// the 156 notes right). A head standing over a flat's columns above its window is a note's, and no key is
// read.
TEST_F(KeyChangeReadPages, ASemiquaverAndAQuaverAfterABarLineAreNoKey) {
    const std::string name = "piano-piece-sixteenth-and-quaver-after-a-bar-line-16pt";
    EXPECT_EQ(Output(name).find("<fifths>-"), std::string::npos);
    ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", 156, 156, 156);
}

// A piano piece in four flats whose right hand plays chords of three and four notes with accidentals. A
// chord right after a bar line carried a sharp where a key's F sharp stands, not close enough to its first
// head to be taken for that head's: it was read as a key of one sharp, and the bars after it in that key
// until a chord's flats were read as the four flats again (214 of the 232 notes right). The engine gives that
// sharp to the chord's head on its line, as the note's own; no key change is read.
TEST_F(KeyChangeReadPages, AChordsSharpAfterABarLineIsNoKey) {
    ExpectNoKeyAndScored("piano-piece-chromatic-chords-in-four-flats", "1", 232, 229);
}

// Another in five flats: the chord's sharp stands in the first of its columns of accidentals, a double flat
// for another of its heads beside it, more than two spaces before its first head; it was read as a key of
// one sharp until the chord that brought the five flats back (145 of the 173 notes right).
TEST_F(KeyChangeReadPages, AChordsSharpAmongItsAccidentalsIsNoKey) {
    ExpectNoKeyAndScored("piano-piece-chromatic-chords-in-five-flats", "1", 173, 171);
}

// Another in one flat: a line opens with a chord whose flat stands close after the key, where a key's second
// flat would; it was read as that second flat, and the music after it in two flats until a later line's key
// was read again (249 of the 260 notes right). The engine gives the flat to the chord's head on its line, as
// its own; the key stays one flat throughout.
TEST_F(KeyChangeReadPages, AChordsFlatCloseAfterTheKeyIsNoPartOfIt) {
    ExpectNoKeyAndScored("piano-piece-chromatic-chords-in-one-flat", "-2", 260, 257);
}

// Another in one sharp: a chord after a bar line carries a natural on the F sharp's place, and a flat for
// another of its heads; the natural was read as cancelling the key, and the four bars up to the next key
// read in none (135 of the 139 notes right). The engine gives the natural to the chord's head on its line,
// and the chord's other head has an accidental of its own: the natural is the chord's, and the key stays.
TEST_F(KeyChangeReadPages, AChordsNaturalAfterABarLineIsNoCancellation) {
    ExpectNoKeyAndScored("piano-piece-chromatic-chords-in-one-sharp", "0", 139, 137);
}

// Another in six flats, at 16 points: a bar's second chord of minims has a natural and a flat before it, and
// the search for a key after the bar line, reaching past the bar's first chord, took that natural for a
// key of one sharp; the rest of the line was read in it (184 of the 215 notes right). A key stands before
// the bar's first note: accidentals after a note are no key, and the six flats stay.
TEST_F(KeyChangeReadPages, AnAccidentalAfterTheBarsFirstChordIsNoKey) {
    ExpectNoKeyAndScored("piano-piece-chromatic-chords-in-six-flats-16pt", "1", 215, 208);
}

// The piano's left hand changes to the treble clef after a bar's first beat, a chord of crotchets after the
// bar line: the search for a key after that bar line took the clef's tail for a flat, and the lower stave's
// notes after it on that line were read in one flat (251 of the 265 notes right). A row found on a clef's ink
// is no key.
TEST_F(KeyChangeReadPages, AClefsTailAfterABarsFirstNotesIsNoFlat) {
    ExpectNoKeyAndScored("piano-piece-left-hand-into-the-treble-clef-16pt", "-1", 265, 265);
}

// A note's accidental after the key is no part of it. The C flat right after the time signature was read as
// a key of one flat, and every B on the page flat (107 of 120 notes right); the F sharp set close after
// three flats as their fourth, and every D of the line flat (104 of 109). The keys are read as printed,
// and every note is right.
TEST_F(KeyChangeReadPages, ANotesAccidentalAfterTheKeyIsNoPartOfIt) {
    for (const auto& [name, notes, fifths] :
         {std::tuple{"flat-after-time-signature", 120, "0"}, {"sharp-after-key", 109, "-3"}}) {
        SCOPED_TRACE(name);
        const std::string xml = Output(name);
        const std::regex key("<fifths>([^<]*)<");
        for (auto k = std::sregex_iterator(xml.begin(), xml.end(), key); k != std::sregex_iterator(); ++k) {
            EXPECT_EQ((*k)[1].str(), fifths);
        }
        ExpectScoredAgainst(Dir(), name, std::string("stages/keys/tests/data/") + name + ".xml", notes, notes,
                            notes);
    }
}

// The stems and heads of a chord of beamed sixteenths, stems down, right after a bar line matched two flats,
// and the rest of the line was read in two flats (112 of 128 notes right). The chord is no key change.
TEST_F(KeyChangeReadPages, ABeamedChordAfterABarLineIsNoKey) {
    const std::string xml = Output("chord-after-bar-line");
    const std::regex key("<fifths>([^<]*)<");
    for (auto k = std::sregex_iterator(xml.begin(), xml.end(), key); k != std::sregex_iterator(); ++k) {
        EXPECT_EQ((*k)[1].str(), "1");
    }
    ExpectScoredAgainst(Dir(), "chord-after-bar-line", "stages/keys/tests/data/chord-after-bar-line.xml", 128,
                        128, 128);
}

// A lone sharp right after the clef with its head right against it is that note's own: a high G sharp
// opening the second line, its sharp a step above where a key's F sharp stands, was read as a key of one
// sharp, and every F of the page after it read sharp (191 of the 208 notes right). No key is read (206
// right: the sharp of an A high over the stave goes unread).
TEST_F(KeyChangeReadPages, ALoneSharpAfterTheClefIsTheFirstNotes) {
    const std::string xml = Output("sharp-after-clef");
    const std::regex key("<fifths>([^<]*)<");
    for (auto k = std::sregex_iterator(xml.begin(), xml.end(), key); k != std::sregex_iterator(); ++k) {
        EXPECT_EQ((*k)[1].str(), "0");
    }
    ExpectScoredAgainst(Dir(), "sharp-after-clef", "stages/keys/tests/data/sharp-after-clef.xml", 208, 208,
                        208);
}

}  // namespace

// Each part of a quartet in two sharps takes the naturals after the double bar line that ends its second
// line as the key going back to none, the viola's and the cello's too, whose last eighths before the bar
// line reach over the naturals with their flags: those were once taken for pieces of beams.
TEST_F(KeyChangeReadPages, EveryPartOfAQuartetTakesTheCancelledKey) {
    const std::string xml = Output("quartet-key-cancelled");
    for (int part = 1; part <= 4; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k0 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "quartet-key-cancelled", "stages/keys/tests/data/quartet-key-cancelled.xml",
                        240, 240, 240);
}

// A flat and the stem of its eighth right after a bar line stand on the places of a key of two flats'
// naturals: no cancelled key, and the cello's B and E stay flat.
TEST_F(KeyChangeReadPages, AFlatEighthAfterABarLineIsNoCancelledKey) {
    const std::string xml = Output("trio-flat-after-bar-line");
    const std::vector<std::string> cello = Measures(xml, 3);
    ASSERT_EQ(cello.size(), 16u);
    for (size_t m = 1; m < 8; ++m) {
        EXPECT_EQ(cello[m].rfind("k", 0), std::string::npos) << "measure " << m + 1 << ": " << cello[m];
    }
    ExpectScoredAgainst(Dir(), "trio-flat-after-bar-line",
                        "stages/keys/tests/data/trio-flat-after-bar-line.xml", 193, 193, 193);
}

// Six flats cancelled within a line: six naturals set close after the double bar line, then the sharp of
// the new key, which stands too far from the bar line for the search from it. Both parts change to one
// sharp there, and the naturals are no rest: the lower part's minim after them keeps its bar.
TEST_F(KeyChangeReadPages, SixFlatsCancelledBeforeTheNewKeysSharp) {
    const std::string xml = Output("duet-six-flats-cancelled");
    for (int part = 1; part <= 2; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k1 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "duet-six-flats-cancelled",
                        "stages/keys/tests/data/duet-six-flats-cancelled.xml", 118, 118, 118);
}

// Three sharps cancelled in the bass clef: the G's natural stands a step above the F's and matches the
// templates better in the F's rows; the F's, left of it, is the first of the row, and the cello's key goes
// back to none with the other parts'. The cello's first note after the end repeat of its second line, stem
// down right against the repeat's thick line, is kept.
TEST_F(KeyChangeReadPages, TheCellosNaturalsInTheBassClefCancelItsKey) {
    const std::string xml = Output("quartet-bass-key-cancelled");
    for (int part = 1; part <= 4; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k0 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "quartet-bass-key-cancelled",
                        "stages/keys/tests/data/quartet-bass-key-cancelled.xml", 248, 248, 248);
}

// Four flats cancelled before three sharps after a double bar line: the naturals are no rest, which the bar
// could not hold with its notes (its last crotchet was lost for it).
TEST_F(KeyChangeReadPages, NaturalsBeforeTheNewKeyAreNoRest) {
    const std::string xml = Output("duet-flats-to-sharps");
    for (int part = 1; part <= 2; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k3 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "duet-flats-to-sharps", "stages/keys/tests/data/duet-flats-to-sharps.xml", 133,
                        133, 133);
}

// Four flats, then naturals, three sharps and 3/4 after a double bar line, the cello's clef changing to the
// bass clef right before it: the bar line and the last notes before it stay, and the new key and time
// start the next bar.
TEST_F(KeyChangeReadPages, ANewKeyAndTimeAfterADoubleBarLineStartTheirBar) {
    const std::string xml = Output("duet-key-and-time-change");
    for (int part = 1; part <= 2; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k3 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "duet-key-and-time-change",
                        "stages/keys/tests/data/duet-key-and-time-change.xml", 183, 183, 183);
}

// One sharp becomes four after a double bar line right after the cello's change to the bass clef: the
// bar-line pass clears what a key leaves no room for from a clef just before it, and the double bar line
// between them went with it, on the cello's stave and then, outvoted, on the viola's, and the bars on either
// side ran together. Bar lines stand where they are, and every note is right.
TEST_F(KeyChangeReadPages, AClefChangeBeforeADoubleBarLineLeavesTheBarLine) {
    const std::string xml = Output("duo-clef-before-key-change");
    for (int part = 1; part <= 2; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k4 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "duo-clef-before-key-change",
                        "stages/keys/tests/data/duo-clef-before-key-change.xml", 211, 211, 211);
}

// Four flats cancelled after a double bar line right after the cello's change to the bass clef, 3/4 after
// the naturals: the room the bar-line pass keeps after a clef for its key and time held the naturals too,
// which went, and the cello stayed in four flats. Both parts go back to none.
TEST_F(KeyChangeReadPages, NaturalsAfterAClefChangeCancelTheKey) {
    const std::string xml = Output("duet-clef-before-cancelled-key");
    for (int part = 1; part <= 2; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k0 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "duet-clef-before-cancelled-key",
                        "stages/keys/tests/data/duet-clef-before-cancelled-key.xml", 200, 200, 200);
}

// Six flats become one after a double bar line: naturals on the five places that go, then the B flat that
// stays, beyond the reach of the search from the bar line. Both parts change to one flat there.
TEST_F(KeyChangeReadPages, NaturalsOnTheFlatsThatGoLeaveTheFirst) {
    const std::string xml = Output("duo-six-flats-to-one");
    for (int part = 1; part <= 2; ++part) {
        const std::vector<std::string> measures = Measures(xml, part);
        ASSERT_EQ(measures.size(), 16u) << "part " << part;
        EXPECT_EQ(measures[8].rfind("k-1 ", 0), 0u) << "part " << part << ": " << measures[8];
    }
    ExpectScoredAgainst(Dir(), "duo-six-flats-to-one", "stages/keys/tests/data/duo-six-flats-to-one.xml", 208,
                        208, 208);
}

// Three naturals and a flat after a single bar line within the violin part's third line take its three
// sharps to one flat. The flat's bowl reads as a head over the lone flat, which took it for that head's ink:
// the key was left unread and the bar's B, G and F were read sharp (134 of 138 notes right). The key is read
// in bar 21 and every note is right.
TEST_F(KeyChangeReadPages, ALoneFlatAfterCancellingNaturalsIsTheNewKey) {
    ExpectKeyChangeIn("violin-part-naturals-then-one-flat", 21, -1);
    EXPECT_EQ(Measures(Output("violin-part-naturals-then-one-flat"), 1)[20].substr(0, 8), "k-1 Bb4 ");
    ExpectScoredAgainst(Dir(), "violin-part-naturals-then-one-flat",
                        "stages/keys/tests/data/violin-part-naturals-then-one-flat.xml", 138, 138, 138);
}

// The clarinet part's third line shows no key: its three sharps are cancelled by naturals after the second
// line's last bar line, which the key search did not look after, and the third line was read in three
// sharps (110 of 123 notes right). The key goes to none at bar 24 and every note is right.
TEST_F(KeyChangeReadPages, NaturalsAfterALinesLastBarLineCancelTheKey) {
    ExpectKeyChangeIn("clarinet-part-key-cancelled-at-line-end", 24, 0);
    ExpectScoredAgainst(Dir(), "clarinet-part-key-cancelled-at-line-end",
                        "stages/keys/tests/data/clarinet-part-key-cancelled-at-line-end.xml", 123, 123, 123);
}

// The piano piece's fourth line ends with two naturals after its last bar line on both staves. On the upper
// stave the naturals were looked for as wide as the line's sharps, and the first, on the top line, matched
// no template at that width: the upper stave's fifth line was read in two sharps (305 of 316 notes right).
// A row of naturals not found whole is looked for again at the width of a stave space. Both staves go to
// no key at bar 33 and every note is right.
TEST_F(KeyChangeReadPages, NaturalsNarrowerThanTheSharpsBeforeThemAreFound) {
    ExpectKeyChangeIn("piano-piece-key-cancelled-at-line-end-16pt", 33, 0, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-key-cancelled-at-line-end-16pt",
                        "stages/keys/tests/data/piano-piece-key-cancelled-at-line-end-16pt.xml", 316, 316,
                        316);
}

// Two naturals after a bar line within the piano piece's fifth line cancel its two flats; on the lower stave
// a C flat follows them. That flat was found as a key of one flat, refused as the note's own, and the
// naturals were then not looked for: the lower stave went on in two flats (297 of 304 notes right). Both
// staves go to no key at bar 33; 302 notes are right (two of the upper stave's second bar are not).
TEST_F(KeyChangeReadPages, NaturalsBeforeANotesFlatStillCancelTheKey) {
    ExpectKeyChangeIn("piano-piece-flat-after-cancelling-naturals-16pt", 33, 0, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-flat-after-cancelling-naturals-16pt",
                        "stages/keys/tests/data/piano-piece-flat-after-cancelling-naturals-16pt.xml", 304,
                        304, 304);
}

// Two naturals and a flat after a bar line within the piano piece's third line take its two sharps to one
// flat. On the lower stave the flat's bowl, read as a head right against the last natural, made the
// naturals that head's own, and the lower stave went on in two sharps (320 of 325 notes right). Both
// staves take one flat at bar 21; 324 notes are right (a grace note of the last bar is read as an eighth).
TEST_F(KeyChangeReadPages, AHeadOnTheNewKeysFlatLeavesTheNaturalsAKeyChange) {
    ExpectKeyChangeIn("piano-piece-sharps-to-one-flat-16pt", 21, -1, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-sharps-to-one-flat-16pt",
                        "stages/keys/tests/data/piano-piece-sharps-to-one-flat-16pt.xml", 325, 324, 326);
}

// Three flats after a bar line within the piano piece's fourth line; on the lower stave a chord of dotted
// minims stands close after them, where a fourth flat would, and one of its heads matched one. The head over
// that fourth "flat" made the whole row the chord's ink, and the lower stave went on with no key until the
// next line (297 of 302 notes right). The row is taken without its last accidental: both staves take
// three flats at bar 29, and every note is right.
TEST_F(KeyChangeReadPages, AChordCloseAfterAKeyLeavesTheKey) {
    ExpectKeyChangeIn("piano-piece-chord-after-a-key-change-16pt", 29, -3, 2);
    ExpectScoredAgainst(Dir(), "piano-piece-chord-after-a-key-change-16pt",
                        "stages/keys/tests/data/piano-piece-chord-after-a-key-change-16pt.xml", 302, 302,
                        302);
}

// At 16 points the upper curl of the alto clef opening the viola part's second and last lines, with the
// curl's right edge below it, read as a grace note on its stem: taken for sure, it was cut out of the clef,
// which went unread with the key after it. The line's key changes after it went unread too (they cancel
// that key), and its notes were read in the key before (154 of 182 notes right). Every line's clef and key
// are read: the key changes in bars 16, 21 and 22, and 178 notes are right (a double flat's note and three
// whole-bar rests printed for dotted minim rests are not).
TEST_F(KeyChangeReadPages, AnAltoClefsUpperCurlIsNoGraceNote) {
    ExpectKeyChangeIn("viola-part-key-changes-16pt", 16, -1);
    ExpectKeyChangeIn("viola-part-key-changes-16pt", 21, 3);
    ExpectKeyChangeIn("viola-part-key-changes-16pt", 22, -3);
    ExpectScoredAgainst(Dir(), "viola-part-key-changes-16pt",
                        "stages/tests/data/viola-part-key-changes-16pt.xml", 182, 179, 182);
}

// A key of five sharps opens the piano piece's second line, and its first chord, an E sharp under G and A
// sharp, has its sharp where a sixth sharp of the key would stand, over two of the key's steps on. The row
// took it for its sixth: the line was read in six sharps, and its E naturals as E sharps (277 of 288 notes
// right). A key's accidentals stand evenly, and the line keeps five sharps. The G sharp's head, set left of
// the chord's down stem, is read; the E sharp's sign stands left of that head, and the E's search, meeting
// the head at once, gave it to no note (287 notes right, the E read as E natural). The window of a note
// ends before a head of its chord set left of the stem a third from it, and every note is right.
TEST_F(KeyChangeReadPages, ANotesSharpBeyondTheKeysStepIsNoPartOfIt) {
    ExpectScoredAgainst(Dir(), "piano-piece-chromatic-chords-in-five-sharps-16pt",
                        "stages/keys/tests/data/piano-piece-chromatic-chords-in-five-sharps-16pt.xml", 288,
                        288, 288);
}

// The cello part in five flats, scanned: the key's fourth flat, on the middle line, had its bowl read as a
// head, which stood over the columns of the fifth flat set lower and close after it, and that flat was
// taken for a note's stem and flags under the head. The second line's key was read as four flats and its G
// flats as Gs (70 of 73 notes right). A head within the window of one of the key's flats is that flat's
// bowl: every line keeps five flats.
TEST_F(KeyChangeReadPages, AFlatsBowlOverTheNextFlatLeavesTheKeyWhole) {
    EXPECT_EQ(Output("cello-part-in-five-flats-scanned").find("<fifths>-4</fifths>"), std::string::npos);
    ExpectScoredAgainst(Dir(), "cello-part-in-five-flats-scanned",
                        "stages/keys/tests/data/cello-part-in-five-flats.xml", 73, 73, 73);
}

// The quartet's three naturals after the double bar line, scanned: on the second violin's and the cello's
// staves they matched no natural whole, and their strokes were read as a rest of a 128th and one of a 64th
// before the new key. The bars after the line were filled out with rests from a 128th to a crotchet (161
// of 165 notes right among 175 read). No rest stands between a bar line and the key after it.
TEST_F(KeyChangeReadPages, ScannedNaturalsBeforeANewKeyAreNoRests) {
    ExpectKeyChangeIn("quartet-three-flats-to-one-sharp-16pt-scanned", 9, 1, 4);
    EXPECT_EQ(Output("quartet-three-flats-to-one-sharp-16pt-scanned").find("<type>128th</type>"),
              std::string::npos);
    ExpectScoredAgainst(Dir(), "quartet-three-flats-to-one-sharp-16pt-scanned",
                        "stages/keys/tests/data/quartet-three-flats-to-one-sharp-16pt.xml", 165, 163, 165);
}

// The horn's G flat after a bar's first quaver, in a key of one flat: the flat's stem and bowl matched the
// natural on the key's place, and the key was taken as cancelled after the bar line, the B flats of the bars
// after read as B (145 of the 147 notes right). A sign after the bar's first note is that note's.
TEST_F(KeyChangeReadPages, AFlatAfterABarsFirstNoteCancelsNoKey) {
    ExpectScoredAgainst(Dir(), "brass-quartet-horn-flat-after-a-bars-first-note",
                        "stages/keys/tests/data/brass-quartet-horn-flat-after-a-bars-first-note.xml", 147,
                        147, 147);
}

// The trombone's C natural, in two sharps, is tied over the bar line into a bar in six flats; the tied note
// carries no accidental of its own. The new key gave it its C flat (46 of the 47 notes right). A note tied
// over a key change keeps its pitch.
TEST_F(KeyChangeReadPages, ANoteTiedOverAKeyChangeKeepsItsPitch) {
    ExpectKeyChangeIn("trombone-part-tied-over-a-key-change", 4, -6);
    ExpectScoredAgainst(Dir(), "trombone-part-tied-over-a-key-change",
                        "stages/keys/tests/data/trombone-part-tied-over-a-key-change.xml", 47, 47, 47);
}

// The viola part's first line ends, after its last bar line, with six naturals and a flat: the next line's
// key of one flat announced. The key search took naturals there only with nothing after them, and the
// flat's bowl, read as a half note with the last natural its own, made a bar of its own: six bars read for
// five, though all 59 notes were right. Naturals cancelling the whole key there, followed by the new key,
// are read as that key's change, and nothing among them is music: five bars, the key changing in the third.
TEST_F(KeyChangeReadPages, ANewKeyAnnouncedAtALinesEndIsNoBar) {
    ExpectKeyChangeIn("viola-part-key-announced-at-line-end", 3, -1);
    EXPECT_EQ(Measures(Output("viola-part-key-announced-at-line-end"), 1).size(), 5u);
    ExpectScoredAgainst(Dir(), "viola-part-key-announced-at-line-end",
                        "stages/keys/tests/data/viola-part-key-announced-at-line-end.xml", 59, 59, 59);
}

// A key changes at repeat signs as it does at single bar lines. LilyPond sets the bassoon's four naturals
// right after the dots of a start repeat and the flute's new flat after an end repeat; MuseScore announces
// the bassoon's cancelled three sharps after the end repeat ending a line, the next line showing no key.
// Only clefs and double bar lines were looked after for a key, and single bar lines: the old key held to
// the next change, and 246 of the first bassoon's 298 notes were right, 387 of the flute's 397 and 221 of
// the second bassoon's 244; the first bassoon's naturals were read as a rest of a 128th too.
TEST_F(KeyChangeReadPages, AKeyChangesAtRepeatSigns) {
    ExpectKeyChangeIn("bassoon-part-key-cancelled-after-a-start-repeat-18pt", 10, 0);
    ExpectScoredAgainst(Dir(), "bassoon-part-key-cancelled-after-a-start-repeat-18pt",
                        "stages/keys/tests/data/bassoon-part-key-cancelled-after-a-start-repeat-18pt.xml",
                        298, 298, 298);
    ExpectKeyChangeIn("flute-part-key-changing-after-an-end-repeat", 29, -1);
    ExpectScoredAgainst(Dir(), "flute-part-key-changing-after-an-end-repeat",
                        "stages/keys/tests/data/flute-part-key-changing-after-an-end-repeat.xml", 397, 397,
                        397);
    const std::string musescore = "bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-musescore";
    ExpectKeyChangeIn(musescore, 37, 0);
    ExpectScoredAgainst(Dir(), musescore, "stages/keys/tests/data/" + musescore + ".xml", 244, 244, 244);
    // The same part set in Bravura and scanned grey: the end repeat's thick line ends in a blurred column,
    // so the bar-line search ended the repeat a column short of the thick line the engine measured. The
    // two were taken for different bar lines, the engine's thin-thick line stood as the final bar line, and
    // the naturals after it went unread (221 of the 244 notes right).
    const std::string scan = "bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-bravura-grey-scan";
    ExpectKeyChangeIn(scan, 37, 0);
    ExpectScoredAgainst(Dir(), scan, "stages/keys/tests/data/" + musescore + ".xml", 244, 244, 244);
    // A trombone part set in Gonville and scanned grey: two naturals after the double bar line ending its
    // first line cancel its two flats. The bar line has two records; the search after the first ran before
    // the key in force was known and read the first natural as a key of one flat, and the search after the
    // second read the naturals, which match better, but the flat held, and the next lines read in one flat
    // (261 of the 268 notes right). The flat read on the naturals goes with them.
    const std::string lineEnd = "trombone-part-two-flats-cancelled-at-a-line-end-gonville-grey-scan";
    ExpectKeyChangeIn(lineEnd, 12, 0);
    ExpectScoredAgainst(Dir(), lineEnd,
                        "stages/keys/tests/data/trombone-part-two-flats-cancelled-at-a-line-end.xml", 268,
                        267, 268);
}

// MuseScore sets a key that changes where a repeat starts before the repeat's bar line, right after the
// last note of the bar before, with no bar line before the key: the first bassoon part's four naturals, and
// the trombone's four naturals and three sharps. Keys were looked for only after bar lines and clefs: the
// old key held, and 246 of the bassoon's 298 notes were right and 237 of the trombone's 248. The key is
// written where it is printed, at the end of the bar before the repeat.
TEST_F(KeyChangeReadPages, AKeySetBeforeAStartRepeatIsRead) {
    const std::string bassoon = "bassoon-part-key-cancelled-at-a-start-repeat-musescore";
    const auto endsWith = [](const std::string& measure, const std::string& key) {
        return measure.size() >= key.size() &&
               measure.compare(measure.size() - key.size(), key.size(), key) == 0;
    };
    const std::vector<std::string> bassoonBars = Measures(Output(bassoon), 1);
    ASSERT_GE(bassoonBars.size(), 10u);
    EXPECT_TRUE(endsWith(bassoonBars[8], "k0 ")) << bassoonBars[8];
    ExpectScoredAgainst(Dir(), bassoon,
                        "stages/keys/tests/data/bassoon-part-key-cancelled-after-a-start-repeat-18pt.xml",
                        298, 298, 298);
    const std::string trombone = "trombone-part-new-key-before-a-start-repeat-musescore";
    const std::vector<std::string> tromboneBars = Measures(Output(trombone), 1);
    ASSERT_GE(tromboneBars.size(), 34u);
    EXPECT_TRUE(endsWith(tromboneBars[32], "k3 ")) << tromboneBars[32];
    ExpectScoredAgainst(Dir(), trombone, "stages/keys/tests/data/" + trombone + ".xml", 248, 248, 248);
    // An oboe part in the Bravura music font whose four flats become two: the flats' bowls, nearly filled,
    // were found as heads, which left no room for a key before the repeat, and the four flats held to the
    // line's end (108 of the 112 notes right). The key is looked for after the last of the engine's notes.
    const std::string oboe = "oboe-part-four-flats-to-two-before-a-start-repeat-bravura";
    const std::vector<std::string> oboeBars = Measures(Output(oboe), 1);
    ASSERT_GE(oboeBars.size(), 26u);
    EXPECT_TRUE(endsWith(oboeBars[23], "k-2 ")) << oboeBars[23];
    ExpectScoredAgainst(Dir(), oboe, "stages/keys/tests/data/" + oboe + ".xml", 112, 112, 112);
}

// Key changes as MuseScore sets them, each page's key change read in the measure given and its notes scored
// against its file: notes, right, read.
TEST_F(KeyChangeReadPages, KeyChangesAsMuseScoreSetsThem) {
    struct Case {
        const char* name;
        size_t measure;
        int fifths;
        int notes, matched, read;
        const char* truth = nullptr;  // the file scored against, when not the page's own
    } const cases[] = {
        // Three naturals after a single bar line a space before the bar's first note. That note was taken
        // for one hugging them, as a note's own accidentals do: measured from the end of the window the last
        // natural matched in, a space wide, it stood within six tenths of a space. The key kept its sharps to
        // the next change (305 notes right). The gap is measured from the naturals' ink. (A crotchet rest is
        // read in a bar that has none.)
        {"bassoon-part-three-sharps-cancelled-a-space-before-a-note-musescore", 3, 0, 318, 318, 319},
        // Two flats turned into one sharp with the sharp alone after the bar line, no naturals first. A lone
        // sign turning the kind of the key was taken for the music's own ink (a grace note's stem and slash
        // match a flat), and the flats held to the next change (314 right). A sign with nothing between it
        // and the bar line is the key.
        {"trombone-part-flats-to-one-sharp-without-naturals-musescore", 3, 1, 327, 327, 327},
        // Four flats cancelled at a line break twice: four naturals after the double bar line ending the
        // second line, and four again after the third line's clef. Both rows were also read, doubtfully, as
        // four flats: after the bar line that reading came first and put the naturals' key out, and after
        // the clef it stood alone. The flats held to the end of the page (124 right). The naturals, matching
        // better, are read as naturals in both places.
        {"trombone-part-key-cancelled-at-a-line-break-musescore", 18, 0, 178, 177, 182},
        // Three flats becoming four after a bar line, the flats matching the naturals' template a little
        // better than the flats' own: the first three were taken for naturals cancelling the key, and the
        // bars after lost their flats (271 right). A row of the key's own kind longer than the key is the key
        // of more of them.
        {"oboe-part-three-flats-to-four-musescore", 28, -4, 277, 276, 277},
        // Four sharps turned into one flat after a bar line, the flat alone a space before the bar's first
        // note, a B flat on the flat's line. The engine gives the flat to that note as its own, and the
        // flat's window starts within two spaces of the head: the flat was taken for the note's accidental
        // twice, by the key search and by the bar lines' pass, and the bars to the line's end kept the
        // sharps (267 right). A lone sign owned by the first head after it is that note's only when the
        // head stands right after its ink.
        {"flute-part-four-sharps-to-one-flat-before-a-b-flat-musescore", 24, -1, 277, 276, 277},
        // The same flute part in the Bravura music font. Its flat stands a little further from the bar line,
        // and the window its template matched in starts a column inside its stem: that column was taken for
        // ink between the bar line and the flat, which makes a lone sign turning the key's kind the music's
        // own, and the sharps held to the line's end (267 right). The columns looked at end before the
        // window.
        {"flute-part-four-sharps-to-one-flat-before-a-b-flat-bravura", 24, -1, 277, 276, 277,
         "flute-part-four-sharps-to-one-flat-before-a-b-flat-musescore"},
        // Two sharps turned into one flat, the bar's first note a D flat with its own flat between the key's
        // and its head: the engine gives it both flats, and the key was read as that note's accidental (273
        // right).
        {"bassoon-part-two-sharps-to-one-flat-before-a-d-flat-musescore", 10, -1, 285, 279, 285},
        // Three flats becoming two after a bar line with no natural, the bar's first note a D flat with its
        // own flat set against it, between the places of the key's two: the engine gives the head a flat,
        // and the key's accidentals were taken for the head's, the bar read in three flats (240 right). The
        // sign standing right before the head is the head's own.
        {"oboe-part-three-flats-to-two-before-a-d-flat-musescore", 6, -2, 242, 242, 242},
        // Three sharps becoming one flat with no naturals, the bar's first note a B natural: the engine
        // gave the head both the key's flat and its own natural, and read the two as a natural flat, a B
        // flat (118 right). A sign standing left of the head's natural is none of its accidental.
        {"flute-part-three-sharps-to-one-flat-before-a-b-natural-musescore", 31, -1, 119, 119, 119},
    };
    for (const Case& c : cases) {
        ExpectKeyChangeIn(c.name, c.measure, c.fifths);
        ExpectScoredAgainst(
            Dir(), c.name,
            std::string("stages/keys/tests/data/") + (c.truth != nullptr ? c.truth : c.name) + ".xml",
            c.notes, c.matched, c.read);
    }
}

// The key's windows keep the width of the best matches found after the anchors searched before. On the
// trombone part the searches after the bar lines of its first line, the four flats announced at its end
// among them, left them 27 pixels wide, the space being 21, and no window so wide matched a flat of the
// three after the clef: the page was read in C to the first line's end (141 of the 151 notes right). A sign
// a window so wide misses is looked for again in windows a space wide.
TEST_F(KeyChangeReadPages, TheKeyAfterTheClefIsReadAfterWiderWindowsOfTheLine) {
    const std::string name = "trombone-part-three-flats-after-a-line-end-key-musescore";
    ExpectKeyChangeIn(name, 1, -3);
    ExpectKeyChangeIn(name, 9, -4);
    ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", 151, 151, 151);
}

// On the grey scan of a trombone part the double bar line ending its seventh line binarises to a line of
// four pixels and one of two: the first, twice as wide as the second, was taken for a start repeat's
// thick line, and no key was looked for after it. The four naturals announcing the next line's key of none
// were never read, and the last lines kept four sharps (276 of the 312 notes right). A repeat's thick line
// is at least two units wide.
TEST_F(KeyChangeReadPages, ADoubleBarLineOfUnequalLinesOnAGreyScanAnchorsTheNaturalsAfterIt) {
    const std::string name = "trombone-part-four-sharps-cancelled-at-a-line-end-bravura-grey-scan";
    ExpectKeyChangeIn(name, 39, 0);
    ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", 312, 310, 312);
}

// On the grey scan of a flute part the key of two flats set after a bar line is followed by an E natural.
// The E flat matched the flats' template just short of the pass mark, and the lower half of the natural
// matched it better, three spaces on: the row's second flat was taken there, against the head, as the
// note's own, and no key was read (195 of the 201 notes right). A sign a step after the one before is the
// key's next.
TEST_F(KeyChangeReadPages, TheKeysNextFlatOnAGreyScanIsTheOneAStepOn) {
    const std::string name = "flute-part-two-flats-before-an-e-natural-grey-scan";
    ExpectKeyChangeIn(name, 4, -2);
    ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", 201, 200, 202);
}

// A bassoon part in Bravura: the key of one flat goes to none after the double bar line before its 28th bar,
// in the tenor clef, with a natural; the time becomes 6/8. The bar line was taken before the clef that opens
// its line, the key in force not known yet, and Bravura's natural matched the flat's template: a key of one
// flat was read there. Read again with the key known, the natural cancelled the key, but the flat stayed and
// the B stayed flat to the end (183 of the 202 notes right). A key read before the line's own is doubtful,
// and gives way to the naturals.
TEST_F(KeyChangeReadPages, ANaturalReadAsAFlatBeforeTheKeyInForceWasKnownGivesWay) {
    const std::string name = "bassoon-part-one-flat-cancelled-after-a-double-bar-line-bravura";
    ExpectKeyChangeIn(name, 28, 0);
    ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", 202, 202, 202);
}

// A trombone part in Bravura in one sharp changes to the tenor clef after the bar line ending its 25th bar,
// the key not shown again. Bravura's C clef has a thin bar and a bracket beside its thick one, which the
// search for naturals after the bar line took for a natural cancelling the key: the F sharps of the tenor
// clef's bars were read as F naturals (204 of the 206 notes right). Naturals within a clef's columns are its
// strokes.
TEST_F(KeyChangeReadPages, TheStrokesOfAClefAfterABarLineCancelNoKey) {
    const std::string name = "trombone-part-tenor-clef-after-a-bar-line-keeps-the-key-bravura";
    ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", 206, 206, 206);
}

// The bassoon's three naturals after the end repeat stand so close that the second's right stem and the
// third's left one line up into one stroke as tall as the stave, which was read as a single bar line: an
// empty bar came in after the repeat, and the key stayed in three sharps (221 of the 244 notes right, a bar
// too many). No bar line stands within a key.
TEST_F(KeyChangeReadPages, NaturalStemsInLineWithinAKeyAreNoBarLine) {
    const std::string name = "bassoon-part-three-sharps-cancelled-after-an-end-repeat";
    ExpectKeyChangeIn(name, 37, 0);
    EXPECT_EQ(Measures(Output(name), 1).size(), 44u);
    ExpectScoredAgainst(Dir(), name, "stages/keys/tests/data/" + name + ".xml", 244, 244, 244);
}

// LilyPond announces the trombone's change from three sharps to four flats after the end repeat ending a
// line: three naturals, then the flats. The flats, within reach of the repeat, were taken for a key
// announced there and nothing was read of the signs; their ink became a bar of rests after the repeat
// (327 of the 327 notes right, but 336 read and a bar too many). The announced key is read with the
// naturals before it.
TEST_F(KeyChangeReadPages, AKeyOfTheOtherKindAnnouncedAfterNaturalsAtALinesEndIsNoBar) {
    const std::string name = "trombone-part-sharps-to-flats-announced-after-an-end-repeat-18pt";
    EXPECT_EQ(Measures(Output(name), 1).size(), 39u);
    ExpectScoredAgainst(
        Dir(), name, "stages/keys/tests/data/trombone-part-flats-to-one-sharp-without-naturals-musescore.xml",
        327, 327, 327);
}

// MuseScore sets the bassoon's change from three flats to none, with its change to the tenor clef, within a
// line: three naturals after the bar line, in the bass clef's places, then the new clef against the last of
// them. The clef was taken to stand over the naturals, they were no key, and the flats held for the rest of
// the page (193 of the 229 notes right). A clef that begins past the middle of the last sign's window
// stands after the row.
TEST_F(KeyChangeReadPages, NaturalsSetBeforeAChangedClefCancelTheKey) {
    for (const char* font : {"musescore", "gonville"}) {
        const std::string name =
            std::string("bassoon-part-three-flats-cancelled-before-a-tenor-clef-") + font;
        ExpectKeyChangeIn(name, 35, 0);
        ExpectScoredAgainst(
            Dir(), name, "stages/keys/tests/data/bassoon-part-three-flats-cancelled-before-a-tenor-clef.xml",
            229, 229, 229);
    }
}

// The other bassoon's time becomes 6/8 with its change to the tenor clef, and MuseScore sets the 6/8 before
// the clef, against it. A sign found on the time's figures, the clef after it, is no key: the five sharps
// hold over the bar (231 of the 231 notes right, and a rest read too many in the 27th bar; taken for a key,
// the sign cost the bar's two sharps).
TEST_F(KeyChangeReadPages, ATimeSetBeforeAChangedClefIsNoKey) {
    const std::string name = "bassoon-part-six-eight-set-before-a-tenor-clef-musescore";
    ExpectScoredAgainst(Dir(), name,
                        "stages/keys/tests/data/bassoon-part-six-eight-set-before-a-tenor-clef.xml", 231, 231,
                        232);
}
