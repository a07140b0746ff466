// Transposing a stave in place: keys and their respelling, notes with and without a key, chord frames,
// and a failure that leaves the stave as it was.
#include "output/niff/guitar_grids.h"
#include "output/readers/transposer.h"
#include "output/tests/output_test_support.h"
#include "score/items/chord_symbol_codec.h"

namespace output_test {
namespace {

class TransposerTest : public OutputTest {
protected:
    void Transpose(const CInterval& interval, bool keepPitches = false) {
        CTransposer transposer(interval);
        transposer.SetStream(ScoreStreamTable.base[1], 1);
        transposer.Transpose(keepPitches);
    }
};

TEST_F(TransposerTest, DMajorUpAMinorSecondBecomesEFlatMajor) {
    // F (bottom space + 1 = position 13) without accidental: F sharp in D major.
    MakeStave(Join({Clef(1), Key(2), Note(13), Bar(0), kSystemEnd, kStreamEnd}));
    Transpose(CInterval(1, -1));
    const ScoreItem* base = ScoreStreamTable.base[1];
    EXPECT_EQ(base[2], 0x32);                 // three flats
    EXPECT_EQ(base[3 + kChordHeadSize], 14);  // G, no accidental
}

TEST_F(TransposerTest, AugmentedUnisonWithoutKeyMarksEveryNote) {
    MakeStave(Join({Clef(1), Note(14), Note(16), Bar(0), kSystemEnd, kStreamEnd}));
    Transpose(CInterval(0, 1));
    const ScoreItem* base = ScoreStreamTable.base[1];
    // Same staff positions, each with a written sharp (index 2).
    EXPECT_EQ(base[2 + kChordHeadSize], 14 | (2 << 5));
    EXPECT_EQ(base[2 + 6 + kChordHeadSize], 16 | (2 << 5));
}

TEST_F(TransposerTest, MajorSecondMovesOneStepAndKeepPitchesKeepsNotes) {
    MakeStave(Join({Clef(1), Note(14), ChordSymbol(3, 0, 3), Bar(0), kSystemEnd, kStreamEnd}));
    Transpose(CInterval(1, 0), true);
    const ScoreItem* base = ScoreStreamTable.base[1];
    EXPECT_EQ(base[2 + kChordHeadSize], 14);
    int root = 0;
    int bass = 0;
    int quality = 0;
    ChordSymbol_Fields(base + 8, itemLength(base + 8), &root, &bass, &quality);
    EXPECT_EQ(root, 6);  // D becomes E
    Transpose(CInterval(1, 0), false);
    EXPECT_EQ(ScoreStreamTable.base[1][2 + kChordHeadSize], 15);
}

TEST_F(TransposerTest, FailureLeavesTheStaveAsItWas) {
    // A chord symbol whose root index is out of range fails when it is rewritten, after the note before
    // it was already moved.
    Bytes bad = ChordSymbol(3, 0, 3);
    bad[8] = 31;
    MakeStave(Join({Clef(1), Note(14), bad, Bar(0), kSystemEnd, kStreamEnd}));
    const Bytes before = score_document_test::StreamOf(1);
    EXPECT_FALSE(TransposeStave(1, CInterval(1, 0), false));
    EXPECT_EQ(score_document_test::StreamOf(1), before);
    EXPECT_TRUE(Reported(kErrTranspose));
}

TEST_F(TransposerTest, TablatureChordsAreRefingeredInTheStream) {
    // Open E on the lowest string and fret 2 on the next, moved up a major second: frets 2 and 4; the walk
    // goes on over the rewritten chord to the next one.
    ChordSpec low;
    low.positions = {0 * 32 + 0, 1 * 32 + 2};
    ChordSpec next;
    next.positions = {2 * 32 + 0};
    MakeScore({StaveSpec{Join({Clef(8), Chord(low), Chord(next), Bar(0), kSystemEnd, kStreamEnd}), u"Tab", 6,
                         true}});
    Transpose(CInterval(1, 0));
    const Bytes stream = score_document_test::StreamOf(1);
    ASSERT_GE(stream.size(), 2u + 7u + 6u);
    EXPECT_EQ(stream[2 + kChordHeadSize], 0 * 32 + 2);
    EXPECT_EQ(stream[2 + kChordHeadSize + 1], 1 * 32 + 4);
    EXPECT_EQ(stream[9 + kChordHeadSize], 2 * 32 + 2);
    EXPECT_EQ(ScoreStream_Check(ScoreStreamTable.base[1], ScoreStreamTable.used[1], nullptr), nullptr);
}

TEST_F(TransposerTest, DamagedStavesAreRefusedUnchanged) {
    const Bytes good = Join({Clef(1), Key(2), Note(13), ChordSymbol(3, 18, 3), Note(16, 6), Bar(0),
                             kSystemEnd, Clef(7), Key(-3), Note(12, 7), Bar(0), kSystemEnd, kStreamEnd});
    const std::vector<std::string> copies =
        page_store_test::MutatedCopies(std::string(good.begin(), good.end()), 77, 60);
    for (const std::string& copy : copies) {
        ResetScoreState();
        MakeStave(Bytes(copy.begin(), copy.end()));
        const Bytes before = score_document_test::StreamOf(1);
        if (!TransposeStave(1, CInterval(1, -1), false)) {
            EXPECT_EQ(score_document_test::StreamOf(1), before);
        }
    }
}

TEST_F(TransposerTest, OpenEMajorFrameUpTwo) {
    CGuitarGrid grid(6);
    const int frets[6] = {0, 2, 2, 1, 0, 0};
    for (int s = 0; s < 6; ++s) {
        grid.frets[size_t(s)] = frets[s];
        grid.played[size_t(s)] = 1;
    }
    EXPECT_NEAR(grid.Cost(), 69.7, 0.1);
    const int position = Refinger(grid, 2);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(grid.frets, (std::vector<int32_t>{2, 4, 4, 3, 2, 2}));
}

TEST_F(TransposerTest, HighFretsAreFoldedIntoTheWindow) {
    CGuitarGrid grid(6);
    grid.frets = {3, 0, 0, 0, 0, 9};
    grid.played = {1, 0, 0, 0, 0, 1};
    EXPECT_EQ(grid.Position(), 2);
    Refinger(grid, 0);
    // Fret 9 lies above 2 + 5: it leaves its string and finds no free string between the others.
    EXPECT_FALSE(grid.played[5]);
    EXPECT_EQ(grid.displacedCount, 1);
    EXPECT_EQ(grid.displaced[0], 9 + 24);
}

}  // namespace
}  // namespace output_test
