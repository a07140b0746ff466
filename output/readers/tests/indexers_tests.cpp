// The system index: bars, signature queues and lengths after the merge; staves that disagree.
#include "output/readers/indexers.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

// Runs the indexer over small scores and checks the record it keeps for a system on a stave.
// Signatures found on one stave are merged into the records of the others, and bar lengths and
// start positions follow from the merged signatures.
class IndexerTest : public OutputTest {};

bool Same(const FileExporting::CTimeSig& a, int n, int d) {
    return FileExporting::CTimeSig::Equals(a, FileExporting::CTimeSig(n, d, false));
}

TEST_F(IndexerTest, TwoBarsOfThreeFour) {
    MakeStave(Join({Clef(1), Time(3, 5), Note(16, 6), Note(16), Bar(0), Note(16, 6), Note(16), Bar(0),
                    kSystemEnd, kStreamEnd}));
    CTSReaderIndexer index;
    index.Run();
    const SystemRecord* record = index.FindSystem(0, 1, -1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->bars, 2);
    ASSERT_EQ(record->barTimeSignatures.size(), 2u);
    EXPECT_TRUE(Same(record->barTimeSignatures[0], 3, 4));
    // 0/1 marks a bar that brings no signature of its own; the 3/4 of the first bar stays in
    // force, so the system lasts 2 x 3/4 = 3/2.
    EXPECT_TRUE(Same(record->barTimeSignatures[1], 0, 1));
    EXPECT_TRUE(Same(record->timeSignature, 3, 4));
    EXPECT_TRUE(CBeatCounter::IsEqual(record->length, CBeatCounter(3, 2)));
    EXPECT_EQ(index.TotalBars(), 2);
}

TEST_F(IndexerTest, LaterStaveSignaturesWinAndSystemsFollowEachOther) {
    const Bytes first = Join({Clef(1), Note(16, 7), Bar(0), Note(16, 7), Bar(0), kSystemEnd, kPageEnd,
                              Clef(1), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd});
    // Only this stave carries the 2/4. The first stave has a whole note in the same bar, yet its
    // record also comes out at 3/2, because the length follows the merged signature and not the
    // notes.
    const Bytes second = Join({Clef(7), Note(16, 7), Bar(0), Time(2, 5), Note(16, 6), Bar(0), kSystemEnd,
                               kPageEnd, Clef(7), Note(16, 6), Bar(0), kSystemEnd, kStreamEnd});
    MakeScore({StaveSpec{first}, StaveSpec{second, u"Bass"}});
    CTSReaderIndexer index;
    index.Run();
    for (int staff = 1; staff <= 2; ++staff) {
        const SystemRecord* record = index.FindSystem(0, staff, -1);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->barTimeSignatures.size(), 2u);
        EXPECT_TRUE(Same(record->barTimeSignatures[1], 2, 4)) << staff;
        // One bar of 4/4 and one of 2/4.
        EXPECT_TRUE(CBeatCounter::IsEqual(record->length, CBeatCounter(3, 2)));
        const SystemRecord* next = index.FindSystem(1, staff, -1);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->page, 1);
        // The start position is the summed length of the systems before it, here just the 3/2 of
        // the first system.
        EXPECT_TRUE(CBeatCounter::IsEqual(next->startPosition, CBeatCounter(3, 2)));
        EXPECT_TRUE(Same(next->timeSignature, 2, 4));
    }
    // The second system starts after the end-of-system code and the page break.
    EXPECT_EQ(ScoreStreamTable.base[1][index.FindSystem(1, 1, -1)->streamOffset], 0x09);
    // Bars are counted once for the score, not once per stave: two in the first system and one in
    // the second.
    EXPECT_EQ(index.TotalBars(), 3);
}

TEST_F(IndexerTest, ScoresWithoutStavesHaveNoBars) {
    score_document_test::SetStream(0, kStreamEnd);
    MainPageBuffer.streamCount = 1;
    CTSReaderIndexer index;
    index.Run();
    EXPECT_EQ(index.TotalBars(), 0);
    // A system that was not indexed yields null, so a caller has to test the result before using
    // it.
    EXPECT_EQ(index.FindSystem(0, 1, -1), nullptr);
}

TEST_F(IndexerTest, StavesOutOfStepAreRefused) {
    // The first stave has two systems and the second only one, so their records cannot be paired
    // and Run throws.
    MakeScore({StaveSpec{Join(
                   {Clef(1), Note(16, 7), Bar(0), kSystemEnd, Note(16, 7), Bar(0), kSystemEnd, kStreamEnd})},
               StaveSpec{Join({Clef(7), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}), u"Bass"}});
    CTSReaderIndexer index;
    EXPECT_THROW(index.Run(), CNiffWriterError);
}

TEST_F(IndexerTest, PageTextStartsAreBoundedByTheStaves) {
    // Slot 0 has more page breaks than the stave: the extra pages are not recorded.
    MakeScore({StaveSpec{Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd})}},
              Join({PageText(kTextTitle, u"T"), kPageEnd, kPageEnd, kPageEnd, kPageEnd, kStreamEnd}));
    CTSReaderIndexer index;
    index.Run();
    EXPECT_EQ(index.PageTextStart(0), 0);
    // A page beyond those of the staves answers with the used length of slot 0, the end of the
    // page texts, rather than the offset after the first page break.
    EXPECT_EQ(index.PageTextStart(1), ScoreStreamTable.used[0]);
}

}  // namespace
}  // namespace output_test
