// Piano studies for learners on real engraved pages, read by the program into MusicXML in a home of its
// own, each page set by LilyPond from its MusicXML file in data/ (made by data/make_study_pages.sh),
// one-bit: fingering over the right hand and under the left, slurs, staccato, accents, tenuto, dynamics,
// hairpins and pedal marks. The left hand's chords of crotchets are stemmed down, and the fingering under
// each is set beside the end of its stem: at 20 points a column of paper from it
// (piano-study-with-fingering.xml), at 16 points meeting it (piano-study-with-fingering-16pt.xml). And, at 16
// points, fingering beside flagged stems: a melody in the bass clef with fingering, slurs, articulations and
// dynamics (melody-with-fingering-16pt.xml), a piano piece on two staves with fingering, chords, dynamics,
// slurs and pedal marks (piano-piece-with-fingering-16pt.xml), and three more such pieces. And a violin
// study at 16 points whose minim chord, a third wide, follows a triplet of crotchets
// (violin-study-minim-chord-after-a-triplet-16pt.xml).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kFingering = "piano-study-with-fingering.tif";
constexpr const char* kFingering16 = "piano-study-with-fingering-16pt.tif";
constexpr const char* kMelody = "melody-with-fingering-16pt.tif";
constexpr const char* kPiano = "piano-piece-with-fingering-16pt.tif";
constexpr const char* kPianoByTheLines = "piano-piece-with-fingering-by-the-lines-16pt.tif";
constexpr const char* kPianoAtTheEnds = "piano-piece-with-fingering-at-the-stem-ends-16pt.tif";
constexpr const char* kPianoOverTheEnd = "piano-piece-with-fingering-over-a-stems-end-16pt.tif";
constexpr const char* kViolinChord = "violin-study-minim-chord-after-a-triplet-16pt.tif";
constexpr const char* kFolder = "fingering-pages";

class StudyRealPages : public ReadDumpSuite<StudyRealPages> {
public:
    static constexpr const char* kFolder = "study-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kFingering, kFingering16, kMelody, kPiano, kPianoByTheLines, kPianoAtTheEnds,
                             kPianoOverTheEnd, kViolinChord},
                            dir, "stages/tests/data");
    }
};

// A fingering's 4 beside the end of a down stem rises from it to the right as a flag does: the chords
// were read as eighths, and each bar's rhythm was then mended at the cost of its other notes (152 of the
// 159 notes right at 20 points, 143 of the 148 at 16). The chords are crotchets.
TEST_F(StudyRealPages, AFingeringBesideAStemsEndIsNoFlag) {
    ExpectScoredAgainst(Dir(), kFingering, "stages/tests/data/piano-study-with-fingering.xml", 159, 159, 160);
    ExpectScoredAgainst(Dir(), kFingering16, "stages/tests/data/piano-study-with-fingering-16pt.xml", 148,
                        148, 148);
}

// A digit set beside a stem's end, against the stem on the rows of the outermost flag, read there with
// that flag as one stroke across the stem, and the flag was dropped: three semiquavers read as quavers,
// their bars overfull and their last notes lost (119 of 124 notes right).
TEST_F(StudyRealPages, AFingeringAgainstAStemsEndLeavesItsFlag) {
    ExpectScoredAgainst(Dir(), kMelody, "stages/tests/data/melody-with-fingering-16pt.xml", 124, 124, 124);
}

// A digit set a pixel off a flagged stem, beside its inner flag, read with that flag as a stroke across the
// stem as well: a chord of semiquavers read as quavers, its bar overfull and its last note lost (220 of the
// 223 notes right).
TEST_F(StudyRealPages, AFingeringBesideAFlagLeavesIt) {
    ExpectScoredAgainst(Dir(), kPiano, "stages/tests/data/piano-piece-with-fingering-16pt.xml", 223, 223,
                        223);
}

// A digit a pixel off a flagged stem where a stave line crosses the stem beside the flag: the line joins the
// stem on both sides, and the digit was taken for a stroke running on through it; a chord of semiquavers read
// as quavers and the bar's last note was lost (270 of the 273 notes right).
TEST_F(StudyRealPages, AStaveLineThroughTheStemLeavesADigitApart) {
    ExpectScoredAgainst(Dir(), kPianoByTheLines,
                        "stages/tests/data/piano-piece-with-fingering-by-the-lines-16pt.xml", 273, 273, 273);
}

// A digit against the end of a quaver chord's stem, reaching only five rows past the end, fell short of the
// quarter of a head's width asked of it, and its flag was dropped: both heads of the chord read as crotchets
// (202 of the 204 notes right).
TEST_F(StudyRealPages, ADigitALittlePastTheStemsEndLeavesItsFlag) {
    ExpectScoredAgainst(Dir(), kPianoAtTheEnds,
                        "stages/tests/data/piano-piece-with-fingering-at-the-stem-ends-16pt.xml", 204, 204,
                        204);
}

// A digit over the end of a quaver chord's stem, the bar of its 4 crossing the stem beside the flag and its
// top level with the stem's end: the flag went as a stroke across the stem, the chord read as crotchets and
// a dotted crotchet before it lost its dot to fit the bar (259 of the 262 notes right). The flag at the
// stem's very end is the outermost, where no stroke stands.
TEST_F(StudyRealPages, AFlagAtTheStemsEndIsNoStrokeAcrossIt) {
    ExpectScoredAgainst(Dir(), kPianoOverTheEnd,
                        "stages/tests/data/piano-piece-with-fingering-over-a-stems-end-16pt.xml", 262, 262,
                        262);
}

// A minim chord a third wide over the stave, stemmed down on the left, a ledger line between its heads: the
// engine gave the lower head a stem of a space up on the right, the upper head's outline, and the two heads'
// stems were taken for stems that cross; both heads were dropped, and without the minim the triplet before
// it was read as three plain crotchets (34 of the 36 notes right). A stub the engine settled a head on, no
// longer than the space to the one head beside it in its columns, whose own stem runs back past it, turns
// to that stem: the heads are one chord.
TEST_F(StudyRealPages, AStubStemUnderAChordsHeadTurnsToTheChordsStem) {
    ExpectScoredAgainst(Dir(), kViolinChord,
                        "stages/tests/data/violin-study-minim-chord-after-a-triplet-16pt.xml", 36, 36, 36);
}

}  // namespace
