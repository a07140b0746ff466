// Open heads on real pages, read by the program into MusicXML (the pages made by
// tools/head_test_pages/make_head_test_pages.sh). Crotchets drawn with open heads: 22a's first two systems
// as MuseScore sets them. In each bar the third and fourth crotchets carry minim heads on stems, spaced as
// the first two; read as minims the bar holds six beats under its common time and the last head was lost.
// A chord of minims whose lower two heads, a third apart, touch: LilyPond's 33k scanned at 200 dpi and
// scanned light. A melody at 16 points with double flats; chords of minims and semibreves, with seconds at
// 16 points, in the bass clef (at 20 and at 16 points), and with seconds and thirds together at 16 points;
// piano pieces at 16 points with chords of minims stacked in thirds with a second; a study for cello at 16
// points with a double flat tied over a bar line under a slur; chords stacked four and five in thirds;
// chords of minims hanging from the ledger lines below the stave at 16 points; chords of semibreves holding
// a second; chords holding seconds in the bass and treble clefs at 16 points; chords reaching onto the
// ledger lines of the treble and bass staves; chords of semibreves nearly all holding a second, in both
// clefs, at 20 and at 16 points; chords of minims stacked in thirds from a ledger line at 16 points; chords
// holding seconds in the treble clef at 13 points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

std::string export22a;

class OpenHeadRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"read_dump", "tessarelle"})) {
            return;
        }
        ReadDumpRunner runner("open-head-pages");
        ASSERT_TRUE(runner.Ready());
        const std::string xml = runner.Dir() + "/22a.xml";
        const std::vector<PageRun> runs = {
            ReadDump_MusicXmlRun(
                "22a", ReadDump_SourceDir() + "/stages/heads/tests/data/22a-open-crotchets.tif", xml),
        };
        for (const auto& [key, text] : runner.Run(runs)) {
            export22a = text;
        }
    }
    void SetUp() override {
        if (export22a.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built";
        }
    }

    // The notes of one measure of the written file as "A4 quarter", in order.
    static std::vector<std::string> Notes(int number) {
        std::vector<std::string> notes;
        const size_t from = export22a.find("<measure number=\"" + std::to_string(number) + "\"");
        if (from == std::string::npos) {
            return notes;
        }
        const size_t to = export22a.find("</measure>", from);
        auto field = [](const std::string& text, const std::string& tag) {
            const size_t a = text.find("<" + tag + ">");
            const size_t b = text.find("</" + tag + ">");
            return a == std::string::npos || b == std::string::npos
                       ? std::string("-")
                       : text.substr(a + tag.size() + 2, b - a - tag.size() - 2);
        };
        for (size_t at = export22a.find("<note", from); at < to; at = export22a.find("<note", at + 1)) {
            const std::string note = export22a.substr(at, export22a.find("</note>", at) - at);
            notes.push_back(field(note, "step") + field(note, "octave") + " " + field(note, "type"));
        }
        return notes;
    }
};

TEST_F(OpenHeadRealPages, OpenHeadsSpacedAsCrotchetsFillTheBarAsCrotchets) {
    const std::vector<std::string> crotchets = {"A4 quarter", "C5 quarter", "A4 quarter", "C5 quarter"};
    // Diamond and square heads, then arrow, slashed, back slashed, normal, cluster and no heads.
    for (int bar : {3, 4, 9, 10, 11, 12, 13, 14}) {
        EXPECT_EQ(Notes(bar), crotchets) << "bar " << bar;
    }
}

const std::vector<std::string> kChordPages = {"33k-200dpi.tif", "33k-light.tif"};
constexpr const char* kDoubleFlats = "melody-with-double-flats-16pt.tif";
constexpr const char* kOpenChords = "open-head-chords.tif";
constexpr const char* kOpenSeconds = "open-head-seconds-16pt.tif";
constexpr const char* kBassSemibreves = "semibreve-chords-in-the-bass-clef.tif";
constexpr const char* kOpenClusters = "open-head-clusters-16pt.tif";
constexpr const char* kBassMinims = "minim-chords-in-the-bass-clef-16pt.tif";
constexpr const char* kBassStacks = "semibreve-stacks-in-the-bass-clef.tif";
constexpr const char* kLedgerSeconds = "minim-seconds-on-ledger-lines-16pt.tif";
constexpr const char* kPianoSeconds = "piano-chords-with-seconds-16pt.tif";
constexpr const char* kTiedDoubleFlat = "tied-double-flat-under-a-slur-16pt.tif";
constexpr const char* kPianoStacks = "piano-chords-of-minims-stacked-in-thirds-16pt.tif";
constexpr const char* kLongStacks = "chords-stacked-four-and-five-in-thirds.tif";
constexpr const char* kLongStacks16 = "chords-stacked-four-and-five-in-thirds-16pt.tif";
constexpr const char* kHangingMinims = "minim-chords-hanging-under-the-stave-16pt.tif";
constexpr const char* kSemibreveSeconds = "semibreve-chords-with-seconds.tif";
constexpr const char* kSemibreveSeconds16 = "semibreve-chords-with-seconds-16pt.tif";
constexpr const char* kBassSeconds = "bass-chords-with-seconds-16pt.tif";
constexpr const char* kLowBassSeconds = "low-bass-chords-with-seconds-16pt.tif";
constexpr const char* kHighTrebleChords = "treble-chords-over-the-stave.tif";
constexpr const char* kTrebleSeconds = "treble-chords-with-seconds-16pt.tif";
constexpr const char* kTrebleLedgerChords = "treble-chords-on-the-ledger-lines.tif";
constexpr const char* kBassLedgerChords = "bass-chords-on-the-ledger-lines.tif";
constexpr const char* kBeamsOverABassChord = "piano-beams-over-a-bass-chord-16pt.tif";
constexpr const char* kBassClusters = "semibreve-clusters-in-the-bass-clef.tif";
constexpr const char* kBassClusters16 = "semibreve-clusters-in-the-bass-clef-16pt.tif";
constexpr const char* kTrebleClusters = "semibreve-clusters-in-the-treble-clef.tif";
constexpr const char* kTrebleClusters16 = "semibreve-clusters-in-the-treble-clef-16pt.tif";
constexpr const char* kLedgerStacks = "treble-chords-of-minims-stacked-onto-the-ledger-lines-16pt.tif";
constexpr const char* kSmallSeconds = "small-treble-chords-with-seconds-13pt.tif";

class ChordHeadRealPages : public ReadDumpSuite<ChordHeadRealPages> {
public:
    static constexpr const char* kFolder = "chord-head-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<std::string> pages = kChordPages;
        pages.push_back(kDoubleFlats);
        pages.push_back(kOpenChords);
        pages.push_back(kOpenSeconds);
        pages.push_back(kBassSemibreves);
        pages.push_back(kOpenClusters);
        pages.push_back(kBassMinims);
        pages.push_back(kBassStacks);
        pages.push_back(kLedgerSeconds);
        pages.push_back(kPianoSeconds);
        pages.push_back(kTiedDoubleFlat);
        pages.push_back(kPianoStacks);
        pages.push_back(kLongStacks);
        pages.push_back(kLongStacks16);
        pages.push_back(kHangingMinims);
        pages.push_back(kSemibreveSeconds);
        pages.push_back(kSemibreveSeconds16);
        pages.push_back(kBassSeconds);
        pages.push_back(kLowBassSeconds);
        pages.push_back(kHighTrebleChords);
        pages.push_back(kTrebleSeconds);
        pages.push_back(kTrebleLedgerChords);
        pages.push_back(kBassLedgerChords);
        pages.push_back(kBeamsOverABassChord);
        for (const char* page : {kBassClusters, kBassClusters16, kTrebleClusters, kTrebleClusters16,
                                 kLedgerStacks, kSmallSeconds}) {
            pages.push_back(page);
        }
        return DataPageRuns(pages, dir, "stages/heads/tests/data");
    }
};

// The middle head of the chord (E4, G4, C5) was lost, 22 of the 23 notes read: at 200 dpi the rims where
// it touches the head below ran on below it as a thin upright stroke, and with the stem that made two,
// the mark of an accidental; on the light scan the white between the two heads' rims matched the
// engine's pedal sign, which kept the head search off the place.
TEST_F(ChordHeadRealPages, TheMiddleHeadOfAChordOfTouchingMinimsIsRead) {
    for (const std::string& file : kChordPages) {
        SCOPED_TRACE(file);
        ExpectScored(Dir(), file, "33k-Tie-Types", 23, 23, 23);
    }
}

// A melody at 16 points with double flats and double sharps. The two stems of a double flat stand less than
// a stave space apart and run up beyond its bowls: the white between them, closed by the stave lines above
// and below, was read as a minim a step above the flat's note, two minims too many in all, and the notes
// after the second were lost from its bar (85 of the 87 notes right among 89 read).
TEST_F(ChordHeadRealPages, TheWhiteBetweenADoubleFlatsStemsIsNoMinim) {
    ExpectScoredAgainst(Dir(), kDoubleFlats, "stages/heads/tests/data/melody-with-double-flats-16pt.xml", 87,
                        87, 87);
}

// Chords of minims and semibreves in thirds. A semibreve on the first ledger line below the stave, under
// one on the bottom line, has the ledger line through its hollow and was read as a minim with no stem,
// which the stems' settling dropped: twice, 156 of the 158 notes right.
TEST_F(ChordHeadRealPages, ASemibreveOnALedgerLineUnderAnotherStays) {
    ExpectScoredAgainst(Dir(), kOpenChords, "stages/heads/tests/data/open-head-chords.xml", 158, 158, 158);
}

// Chords of minims and semibreves with seconds at 16 points. The head of a second set beside a semibreve,
// against its rim, read as a minim with no stem and was dropped with the stems' settling: 124 of the 131
// notes right (129, the other head of a second taken further beside a head a step away; 130 now, such a
// head cut too wide getting a twin as wide as the head beside it; one head of a second on the ledger lines
// below the stave is still lost).
TEST_F(ChordHeadRealPages, TheOtherHeadOfASecondBesideASemibreveStays) {
    ExpectScoredAgainst(Dir(), kOpenSeconds, "stages/heads/tests/data/open-head-seconds-16pt.xml", 131, 130,
                        130);
}

// Chords of minims and semibreves in the bass clef. A semibreve on the first ledger line above the stave, a
// third over another, took the rims of the heads below it for a stroke of a space and was read as a minim
// (153 of the 155 notes right).
TEST_F(ChordHeadRealPages, ASemibreveOverAnotherIsNoMinimForTheRimsBelowIt) {
    ExpectScoredAgainst(Dir(), kBassSemibreves,
                        "stages/heads/tests/data/semibreve-chords-in-the-bass-clef.xml", 155, 155, 155);
}

// Chords of minims and semibreves with seconds and thirds at 16 points. A semibreve with the other head of
// a second against its right side took that head's rim for a stem and was read as a minim, and the chord's
// semibreves beside it were lost with it (126 of the 136 notes right; 133, the rest mostly heads of seconds
// on the ledger lines below the stave; all now, those heads cut too wide getting twins as wide as the heads
// beside them, and two semibreves a third apart, neither taken, taken together).
TEST_F(ChordHeadRealPages, TheRimOfASecondsOtherHeadIsNoStem) {
    ExpectScoredAgainst(Dir(), kOpenClusters, "stages/heads/tests/data/open-head-clusters-16pt.xml", 136, 136,
                        136);
}

// Chords of minims and semibreves in the bass clef at 16 points. The white inside a minim on the first
// ledger line below the stave, between the heads a third above and below it and crossed by its ledger
// line, matched a pedal mark; the mark kept the head search off the place, and the head was lost (158 of
// the 160 notes right).
TEST_F(ChordHeadRealPages, AMinimBetweenTwoHeadsOnALedgerLineIsNoPedalMark) {
    ExpectScoredAgainst(Dir(), kBassMinims, "stages/heads/tests/data/minim-chords-in-the-bass-clef-16pt.xml",
                        160, 160, 160);
}

// Semibreves stacked in thirds in the bass clef. The lowest, on a ledger line under two others, took their
// rims for a stroke of two spaces up its side and was read as a minim: written so once, and dropped with the
// stems' settling once (128 of the 130 notes right).
TEST_F(ChordHeadRealPages, ASemibreveUnderAStackIsNoMinimForItsRims) {
    ExpectScoredAgainst(Dir(), kBassStacks, "stages/heads/tests/data/semibreve-stacks-in-the-bass-clef.xml",
                        130, 130, 130);
}

// Chords of minims holding seconds at 16 points. A minim on the first ledger line below the stave, left of
// its chord's stem, with the other head of its second against the stem's right side: its box, measured
// with the stave's head width, reached past the stem, which ran through the inner columns over the stave,
// and the head was taken for the bowl of a time signature's numeral and lost (127 of the 133 notes right;
// 132 now, with the other heads of seconds taken further).
TEST_F(ChordHeadRealPages, AHeadOnALedgerLineIsNoNumeralOfTheStave) {
    ExpectScoredAgainst(Dir(), kLedgerSeconds,
                        "stages/heads/tests/data/minim-seconds-on-ledger-lines-16pt.xml", 133, 132, 132);
}

// The first nine bars of a piano piece at 16 points. In the last bar a chord of minims, E flat, G, A flat
// and C, stands on a down stem that runs from the C on the second ledger line over the stave to its bottom
// line; the G, the lower head of the second, sits left of the stem, against it, over the top line. Its box,
// measured with the stave's head width, reached over the stem, which inked the inner columns on every row
// of the stave, and the head was taken for the bowl of a time signature's numeral and lost (156 of the 158
// notes right). A column inked down the whole stave that runs on beyond an outer line is a stem, not a
// numeral's ink. The B flat of another chord, the other minim of a second, is taken further beside the head
// a step from it, and every note is read.
TEST_F(ChordHeadRealPages, AMinimLeftOfAStemThroughTheStaveIsNoNumeral) {
    ExpectScoredAgainst(Dir(), kPianoSeconds, "stages/heads/tests/data/piano-chords-with-seconds-16pt.xml",
                        158, 158, 158);
}

// The first eight bars of a study for cello in seven flats at 16 points. The semiquaver C double flat that
// ends the first bar is tied over the bar line, and a slur starts on it over the tie: the sliver of white
// between the two curves, closed where they leave the head's rim, was read as a minim above and right of
// the head, with that rim for a stem of a space. The slur was taken for starting on that minim, and the
// curves came out crossed: the double flat lost its tie, the next bar's C started one instead and read as
// the key's C flat (66 of the 67 notes right). An open head whose longest stroke is such a stub, half over
// a stemmed black head a little below it, is no head.
TEST_F(ChordHeadRealPages, TheWhiteBetweenATieAndASlurLeavingAHeadIsNoMinim) {
    ExpectScoredAgainst(Dir(), kTiedDoubleFlat, "stages/heads/tests/data/tied-double-flat-under-a-slur.xml",
                        67, 67, 67);
}

// A piano piece in five sharps at 16 points. A chord of minims, F sharp, G sharp, A sharp and C sharp, stands
// on a down stem from the second ledger line over the stave to below its top line, the G sharp left of the
// stem: the A sharp on the first ledger line, between the heads a third above and below it, has both their
// rims through its hollow and the ledger line across it, and measured far past a free minim's limit: the
// head was lost (172 of the 173 notes right). The middle of three minims stacked in thirds over the same
// columns is taken further, as the middle semibreve is.
TEST_F(ChordHeadRealPages, TheMiddleOfThreeMinimsStackedInThirdsIsRead) {
    ExpectScoredAgainst(Dir(), kPianoStacks,
                        "stages/heads/tests/data/piano-chords-of-minims-stacked-in-thirds-16pt.xml", 173, 173,
                        173);
}

// Chords of semibreves and minims stacked four and five in thirds, on the stave and on the ledger lines
// below and over it. Each inner head has the rims of heads a third above and below it cut into its
// outline, and only the middle of three was taken further: the inner heads of the longer stacks were lost
// (55 of the 66 notes right at both sizes). An inner head whose neighbours are inner heads in turn is taken
// when the chain ends on a taken head each way.
TEST_F(ChordHeadRealPages, TheInnerHeadsOfLongerStacksAreRead) {
    const std::string truth = "stages/heads/tests/data/chords-stacked-four-and-five-in-thirds.xml";
    ExpectScoredAgainst(Dir(), kLongStacks, truth, 66, 66, 66);
    ExpectScoredAgainst(Dir(), kLongStacks16, truth, 66, 66, 66);
}

// Chords of minims hanging from the ledger lines below the stave at 16 points, their stem up on the right.
// The top head of one took the outline of the head under it for a stub of stem down on its left, and the
// chord's heads were taken for notes whose stems cross and dropped: 51 of the 54 notes right. Heads over
// the same columns, one on the other's stem, are one chord.
TEST_F(ChordHeadRealPages, AChordHangingFromTheLedgerLinesIsNoCrossingOfStems) {
    ExpectScoredAgainst(Dir(), kHangingMinims,
                        "stages/heads/tests/data/minim-chords-hanging-under-the-stave.xml", 54, 54, 54);
}

// Chords of semibreves holding a second, its heads either side of where the stem would stand. The head a
// second from the one beside it has that head's rim against its own and measured past a free semibreve's
// limit: 25 of the 28 notes were right at 20 points and 27 at 16. Beside a taken head a step away and a
// head's width aside it is taken further, as the middle of a stack is. At 20 points the C on the first
// ledger line under a D, whose ledger line reaches out past it, was cut too wide and lost; it gets a twin as
// wide as the D, cut back from its far edge.
TEST_F(ChordHeadRealPages, TheOtherHeadOfASecondOfSemibrevesIsRead) {
    const std::string truth = "stages/heads/tests/data/semibreve-chords-with-seconds.xml";
    ExpectScoredAgainst(Dir(), kSemibreveSeconds, truth, 28, 28, 28);
    ExpectScoredAgainst(Dir(), kSemibreveSeconds16, truth, 28, 28, 28);
}

// Chords holding seconds in the bass clef at 16 points, their heads either side of one stem. The heads of
// a chord of minims were read with stems on the far sides of their two columns, back to back, or the left
// column's with a stem down on its left beside the right column's stem up between them; the two columns
// were taken for notes whose stems cross and the chord was dropped (185 of the 191 notes right, and 201 of
// 209 on a page reaching down onto the ledger lines). Heads side by side whose stems stand back to back, or
// one of whose stems stands between them and runs past the other, do not cross. The middle of three
// semibreves on the ledger lines below the stave, on the first ledger line, and heads between a third and
// a fourth are taken further as well, and the other minim of a second.
TEST_F(ChordHeadRealPages, TheTwoColumnsOfAChordWithASecondAreOneChord) {
    ExpectScoredAgainst(Dir(), kBassSeconds, "stages/heads/tests/data/bass-chords-with-seconds.xml", 191, 191,
                        191);
    ExpectScoredAgainst(Dir(), kLowBassSeconds, "stages/heads/tests/data/low-bass-chords-with-seconds.xml",
                        209, 209, 209);
}

// Chords reaching onto the ledger lines over the treble stave. A semibreve on the first ledger line, a third
// under the head above it and a fourth over the one below, has the ledger line through its hollow and the
// rim of the head above cut into it, and was lost twice (222 of the 224 notes right). A rejected head a
// third from a taken head on one side and a fourth from one on the other, over the same columns, is taken
// as the middle of three in thirds is.
TEST_F(ChordHeadRealPages, AHeadBetweenAThirdAndAFourthIsRead) {
    ExpectScoredAgainst(Dir(), kHighTrebleChords, "stages/heads/tests/data/treble-chords-over-the-stave.xml",
                        224, 224, 224);
}

// Chords holding seconds in the treble clef at 16 points. A semibreve chord, C, D, F and A, the C left of
// the others: the D, the other head of the second, was taken beside the C only after the stacks' middles
// had been looked for, and the F between the D and the A was lost with it; the chord was read as a minim C
// and two rests (194 of the 198 notes right). The stacks are looked for again once the seconds are taken.
TEST_F(ChordHeadRealPages, AStackEndingOnASecondsOtherHeadIsRead) {
    ExpectScoredAgainst(Dir(), kTrebleSeconds, "stages/heads/tests/data/treble-chords-with-seconds.xml", 198,
                        198, 198);
}

// Chords reaching onto the ledger lines on either side of the treble and of the bass stave. The lowest of
// three semibreves stacked in thirds from the first ledger line below the stave, C, E and G, has the line
// through its hollow and the rim of the head above cut into it, and was read as a minim or lost, and the
// middle one with it (177 of the 180 notes right on the treble page, 223 of 226 on the bass page). The
// outer head of a stack of three or more semibreves is taken a little further, and the middles that it
// ends after it.
TEST_F(ChordHeadRealPages, TheOuterSemibreveOfAStackOnALedgerLineIsRead) {
    ExpectScoredAgainst(Dir(), kTrebleLedgerChords,
                        "stages/heads/tests/data/treble-chords-on-the-ledger-lines.xml", 180, 180, 180);
    ExpectScoredAgainst(Dir(), kBassLedgerChords,
                        "stages/heads/tests/data/bass-chords-on-the-ledger-lines.xml", 226, 226, 226);
}

// The first eight bars of a piano piece at 16 points. In the last bar semiquavers are beamed under the
// treble stave, and under their beams a chord of the bass, A and C, stands on the bass stave's top line and
// ledger line with a tenuto over it. The engine also gave the C to the treble stave, four gaps below its
// lines on the beams and the tenuto as ledger lines, and it was read as a D of the semiquaver G's chord
// (170 notes read of 169). Of one head read from two staves, the one farther from its stave goes.
TEST_F(ChordHeadRealPages, AHeadUnderTheTrebleBeamsStaysOnTheBass) {
    ExpectScoredAgainst(Dir(), kBeamsOverABassChord,
                        "stages/heads/tests/data/piano-beams-over-a-bass-chord-16pt.xml", 169, 169, 169);
}

// Chords of two to five semibreves, nearly all holding a second, many on the ledger lines. The other head
// of a second touches the head beside it, and the edge the finder took for its near side lay inside that
// head: cut too wide, it measured far from the references and was lost. Two semibreves a third apart with
// nothing else taken over them (C and E on the ledger lines over the bass stave, E and G under the
// treble's F) each have the other's rim cut into them and were lost together, and in the bass clef a chord
// of D, E and F inside the stave, all three lost, was read as a four-bar rest, and three bars more came
// into the line. Before: 39 of the 51 notes right at 16 points and 45 at 20 points in the bass clef, 40 and
// 42 of 49 in the treble. Such a head gets a twin as wide as the head beside it, cut back from its far edge,
// and two semibreves a third apart are taken together when they measure near enough; the dense chords left
// (E, G, A and B under the bass stave; G, B, C, D and F in it) keep inner heads that both a second and a
// third cut into.
TEST_F(ChordHeadRealPages, TheHeadsOfSemibreveClustersAreRead) {
    const std::string bass = "stages/heads/tests/data/semibreve-clusters-in-the-bass-clef.xml";
    const std::string treble = "stages/heads/tests/data/semibreve-clusters-in-the-treble-clef.xml";
    ExpectScoredAgainst(Dir(), kBassClusters16, bass, 51, 43, 44);
    ExpectScoredAgainst(Dir(), kBassClusters, bass, 51, 46, 46);
    ExpectScoredAgainst(Dir(), kTrebleClusters16, treble, 49, 48, 48);
    ExpectScoredAgainst(Dir(), kTrebleClusters, treble, 49, 49, 49);
}

// Chords in the treble clef at 16 points. In bar 27 five minims, C, E, G, B and E, stand stacked from the
// ledger line under the stave on one stem up. The C, on the ledger line and cut into by the E's rim,
// measured too far from the references and was lost; the stem, left without a head at its end, was dropped,
// and the other four heads with it (191 of the 195 notes right). A stem whose heads, two or more on one
// side, end within a space and a half of its end, holding no other stem, stays, and its heads with it.
TEST_F(ChordHeadRealPages, AStemWhoseChordLostItsEndHeadKeepsTheOthers) {
    ExpectScoredAgainst(Dir(), kLedgerStacks,
                        "stages/heads/tests/data/treble-chords-of-minims-stacked-onto-the-ledger-lines.xml",
                        195, 194, 194);
}

// Chords in the treble clef at 13 points. In bar 16 a chord of semibreves, A, B and C, stands on the ledger
// lines over the stave, the B set left of the others: the A and the C, a third apart with the lines through
// them and cut into by each other's rims and the B's, measured too far from the references to be taken as a
// pair, and the B, cut too wide as the ledger line runs on from its left side, had no taken head beside it.
// All three were lost and the bar read as a rest (181 of the 187 notes right). Two semibreves a third apart
// with the head of the step between them beside them are taken together with it.
TEST_F(ChordHeadRealPages, ASemibreveClusterOnTheLedgerLinesIsRead) {
    ExpectScoredAgainst(Dir(), kSmallSeconds, "stages/heads/tests/data/small-treble-chords-with-seconds.xml",
                        187, 184, 184);
}

}  // namespace
