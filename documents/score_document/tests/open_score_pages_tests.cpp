// The page commands of the open score: going to a page, deleting pages, clearing the score, the time
// signature at the page start and the searches of the layout table.
#include "documents/score_document/open_score_pages.h"
#include "documents/tests/score_document_test_support.h"

namespace score_document_test {
namespace {

// Builds scores whose pages can be told apart after a cut. In stave 1 page 1 holds 0x00, page 2
// holds 0x08 twice and page 3 holds 0x10, so both the bytes left over and the page offsets show
// which page went.
class OpenScorePagesTest : public ScoreDocumentTest {
protected:
    // Three pages in stave 1 (told apart by their bar lines) and in slot 0.
    void MakeThreePageScore() {
        // Slot 0 carries only the markers, but it needs the same page breaks as the stave, because
        // a page is cut from every stream.
        SetStream(0, {kEndOfSystem, kPageBreak, kEndOfSystem, kPageBreak, kEndOfSystem, kEndOfStream});
        SetStream(1, {0x00, kEndOfSystem, kPageBreak, 0x08, 0x08, kEndOfSystem, kPageBreak, 0x10,
                      kEndOfSystem, kEndOfStream});
        // Counts slot 0 as well, so 2 means the page texts and one stave.
        MainPageBuffer.streamCount = 2;
        // Indexing fills the page starts and the page count from the streams, so it must follow
        // SetStream and the stream count. A failed ASSERT here leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(ScorePages_Index());
        ASSERT_EQ(PageStartTable.pageCount, 3);
        for (int32_t p = 0; p < 3; ++p) {
            // The number -1 means no data files. The ids 100 to 102 and the data ids 200 to 202
            // differ per page, so a list that is shifted wrongly shows up.
            ScorePages.table[p] = ScorePageEntry{-1, 300, 100 + p};
            ScorePages.pageIds[p] = 100 + p;
            ScorePages.dataIds[p] = 200 + p;
        }
    }
};

TEST_F(OpenScorePagesTest, GoToPageClampsAndAnswersWhetherThePageChanged) {
    MakeThreePageScore();
    struct Case {
        int32_t page;
        bool changed;
        int32_t current;
    };
    // The cases run in order and each starts on the page the one before it left: 0 is raised to 1,
    // 9 is lowered to 3, asking for 3 again changes nothing, and 2 moves back.
    const Case cases[] = {{0, true, 1}, {9, true, 3}, {3, false, 3}, {2, true, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(GoToPage(c.page, false, false, false), c.changed) << c.page;
        EXPECT_EQ(PageStartTable.currentPage, c.current);
    }
    // A page without data files keeps the wait picture's name until something is shown.
    EXPECT_EQ(std::string(MainPageBuffer.pictureName), std::string(kWaitPictureName));
}

TEST_F(OpenScorePagesTest, GoToPageWithoutPagesDoesNothing) {
    EXPECT_FALSE(GoToPage(1, false, false, false));
    EXPECT_EQ(PageStartTable.currentPage, 0);
}

TEST_F(OpenScorePagesTest, DeferredGoToPageLeavesTheLoadToTheIdleCallback) {
    MakeThreePageScore();
    // Static so that the capture-free lambda can reach it. It is set to 0 separately because the
    // initializer runs only once per process.
    static int registered = 0;
    registered = 0;
    ScoreDocumentServices.registerDeferredLoad = [] { ++registered; };
    EXPECT_TRUE(GoToPage(2, false, false, true));
    EXPECT_TRUE(GoToPage(3, false, false, true));
    EXPECT_EQ(PageStartTable.currentPage, 3);
    // Two deferred changes share one registration, because the idle callback repeats and a second
    // one would be redundant.
    EXPECT_EQ(registered, 1);
}

TEST_F(OpenScorePagesTest, LeavingAChangedPageBacksUpTheScoreFirst) {
    MakeThreePageScore();
    // Marks an edit that is not yet in the page's data file.
    ScoreDocumentServices.pageDataChanged = 1;
    EXPECT_TRUE(GoToPage(2, true, false, false));
    EXPECT_TRUE(std::filesystem::exists(Store() + "_BackupFile_"));
}

TEST_F(OpenScorePagesTest, DeletingAMiddlePageCutsItFromStreamsAndLists) {
    MakeThreePageScore();
    ASSERT_TRUE(GoToPage(2, false, false, false));
    // Reading does not stop the deletion of page 2; only page 1 is refused while reading, as a
    // later test shows.
    StaveServices.recognitionActive = true;
    ScoreDocumentServices.readingPage = 3;
    // With the first argument true no question is asked. No answer is queued here, and an
    // unanswered question would count as Cancel.
    DeleteCurrentPage(true, nullptr);
    EXPECT_EQ(PageStartTable.pageCount, 2);
    // Page 2 took bytes 3 to 6, its own page break included. Page 3 therefore moves from offset 7
    // to offset 3, and the break after page 1 stays.
    EXPECT_EQ(StreamOf(1), (Bytes{0x00, kEndOfSystem, kPageBreak, 0x10, kEndOfSystem, kEndOfStream}));
    EXPECT_EQ(StreamOf(0), (Bytes{kEndOfSystem, kPageBreak, kEndOfSystem, kEndOfStream}));
    EXPECT_EQ(PageStartTable.rows[1][1], 3);
    EXPECT_EQ(ScorePages.pageIds[1], 102);
    EXPECT_EQ(ScorePages.dataIds[1], 202);
    EXPECT_EQ(ScorePages.table[1].id, 102);
    // The entries above the cut move down by one, and the one freed at the end is set back to -1.
    EXPECT_EQ(ScorePages.pageIds[2], -1);
    // The page being read was to become page 3, and moves down with the pages after the cut.
    EXPECT_EQ(ScoreDocumentServices.readingPage, 2);
    // The rows agree with a fresh indexing of the streams.
    const int32_t row = PageStartTable.rows[1][1];
    ASSERT_TRUE(ScorePages_Index());
    EXPECT_EQ(PageStartTable.rows[1][1], row);
    EXPECT_EQ(PageStartTable.pageCount, 2);
}

TEST_F(OpenScorePagesTest, DeletingTheLastPageEndsTheStreams) {
    MakeThreePageScore();
    // Id 102 is the one linked to page 3, so this is the stored page whose document link the
    // deletion must clear.
    PageRecord& record = AddRecord(1, u"page", 102);
    u16copy_bounded(record.documentPath, kDocumentPathUnits, u"/somewhere/score.opt");
    record.position = 3;
    ASSERT_TRUE(GoToPage(3, false, false, false));
    Headless().QueueAnswer(1);  // yes, delete the page
    DeleteCurrentPage(false, nullptr);
    EXPECT_EQ(PageStartTable.pageCount, 2);
    EXPECT_EQ(PageStartTable.currentPage, 2);
    // The break before the deleted page stays, now followed directly by the end of the stream.
    // Such a break starts no page, which is why indexing again still gives 2.
    EXPECT_EQ(StreamOf(1),
              (Bytes{0x00, kEndOfSystem, kPageBreak, 0x08, 0x08, kEndOfSystem, kPageBreak, kEndOfStream}));
    EXPECT_EQ(PageTable.records[0].documentPath[0], 0);
    EXPECT_EQ(PageTable.records[0].position, 0);
    ASSERT_TRUE(ScorePages_Index());
    EXPECT_EQ(PageStartTable.pageCount, 2);
}

TEST_F(OpenScorePagesTest, DeletionRefusedOrCancelledChangesNothing) {
    MakeThreePageScore();
    ASSERT_TRUE(GoToPage(1, false, false, false));
    const ScoreSnapshot before = Snapshot();
    StaveServices.recognitionActive = true;
    // The refusal comes as a report and not as a question, so no answer is queued.
    DeleteCurrentPage(false, nullptr);
    EXPECT_TRUE(Reported(kErrNoDeletePage1WhileReading));
    EXPECT_EQ(Snapshot(), before);
    StaveServices.recognitionActive = false;
    Headless().QueueAnswer(2);  // no
    DeleteCurrentPage(false, nullptr);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(OpenScorePagesTest, DeletingTheOnlyPageClearsTheScoreAfterTheQuestion) {
    SetStream(1, {0x00, kEndOfSystem, kEndOfStream});
    MainPageBuffer.streamCount = 2;
    ASSERT_TRUE(ScorePages_Index());
    ASSERT_TRUE(GoToPage(1, false, false, false));
    // Unsaved changes make the deletion of the only page ask first, since it clears the whole
    // score.
    ScoreDocumentServices.documentSaved = 0;
    const ScoreSnapshot before = Snapshot();
    DeleteCurrentPage(false, nullptr);  // no scripted answer: Cancel
    EXPECT_EQ(Snapshot(), before);
    Headless().QueueAnswer(2);  // no, do not save
    DeleteCurrentPage(false, nullptr);
    EXPECT_EQ(PageStartTable.pageCount, 0);
    EXPECT_EQ(StreamOf(1), Bytes{});
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), kDefaultDocumentName);
    EXPECT_EQ(ScoreDocumentServices.documentSaved, 1);
}

TEST_F(OpenScorePagesTest, NoClearingWhileReading) {
    MakeThreePageScore();
    StaveServices.recognitionActive = true;
    EXPECT_FALSE(deleteAllPages(nullptr, true, true));
    EXPECT_TRUE(Reported(kErrNoClearWhileReading));
    EXPECT_EQ(PageStartTable.pageCount, 3);
}

TEST_F(OpenScorePagesTest, LaterStaveWinsAmongTimeSignaturesAtTheSamePlace) {
    // Staves 1 and 3 change time at the same bar of the same system; stave 2 earlier.
    SetStream(1, {0x23, 0x05, 0x00, 0x1B, 0x04, kEndOfSystem, kPageBreak, 0x00, kEndOfStream});  // 4/4, 3/8
    // The upper five bits of the first byte hold the numerator: 0x13 >> 3 = 2. The denominator is
    // 128 shifted right by the code: 5 gives 4, 4 gives 8 and 2 gives 32.
    SetStream(2, {0x13, 0x05, kEndOfSystem, kPageBreak, 0x00, kEndOfStream});                    // 2/4
    SetStream(3, {0x23, 0x05, 0x00, 0x33, 0x02, kEndOfSystem, kPageBreak, 0x00, kEndOfStream});  // 6/32
    MainPageBuffer.streamCount = 4;
    ASSERT_TRUE(ScorePages_Index());
    PageStartTable.currentPage = 2;
    FindPageTimeSignature();
    EXPECT_EQ(PageTimeSignature.numerator, 6);
    EXPECT_EQ(PageTimeSignature.denominatorCode, 2);
    // A hidden signature does not count; on page 1 nothing does.
    ScoreStreamTable.base[3][4] |= 0x80;
    // Bit 7 of the second byte hides stave 3's 6/32, so the 3/8 of stave 1 at the same place
    // counts. The 2/4 of stave 2 lies a bar earlier and loses to it.
    FindPageTimeSignature();
    EXPECT_EQ(PageTimeSignature.numerator, 3);
    PageStartTable.currentPage = 1;
    FindPageTimeSignature();
    EXPECT_EQ(PageTimeSignature.numerator, -1);
}

TEST_F(OpenScorePagesTest, HitTestWidensSmallItemsAndTakesTheNearest) {
    MainPageBuffer.itemCount = 3;
    LayoutItemTable.count = 3;
    LayoutItemTable.entries[0] = LayoutEntry{100, 102, 50, 60, 1, 0, 0};
    LayoutItemTable.entries[1] = LayoutEntry{200, 240, 50, 60, 1, 4, 0};
    LayoutItemTable.entries[2] = LayoutEntry{210, 230, 50, 60, 1, 8, 0};
    struct Case {
        int32_t x;
        int32_t y;
        int32_t expected;
    };
    // The right edge is exclusive: the first item covers 96 up to but not including 106. The other
    // two are wider than 10 and stay as they are. Both have their centre at 220, so even x = 229
    // is a tie that the first wins.
    const Case cases[] = {
        {96, 55, 0},  {105, 55, 0}, {106, 55, -1}, {95, 55, -1},  // width 2 widened by 4 on each side
        {220, 55, 1},                                             // equal distance: the first in the table
        {229, 55, 1}, {201, 55, 1}, {300, 55, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layout_HitItem(c.x, c.y, 10, nullptr), c.expected) << c.x;
    }
    // Only the entries the page buffer counts are searched.
    MainPageBuffer.itemCount = 1;
    EXPECT_EQ(Layout_HitItem(220, 55, 10, nullptr), -1);
}

TEST_F(OpenScorePagesTest, SelectPageItemFindsTheEntryOfAStreamPosition) {
    MakeThreePageScore();
    ASSERT_TRUE(GoToPage(2, false, false, false));
    MainPageBuffer.itemCount = 2;
    LayoutItemTable.count = 2;
    LayoutItemTable.entries[0] = LayoutEntry{0, 2, 0, 2, 1, 3, 0};
    LayoutItemTable.entries[1] = LayoutEntry{0, 2, 0, 2, 1, 4, 0};
    // Page 2 starts at offset 3 in stave 1, so offset 4 is its second byte, which is table entry
    // 1. Another stave or a page beyond the last gives -1.
    EXPECT_EQ(SelectPageItem(2, 1, 4, nullptr), 1);
    EXPECT_EQ(SelectPageItem(2, 0, 4, nullptr), -1);
    EXPECT_EQ(SelectPageItem(5, 1, 4, nullptr), -1);
}

}  // namespace
}  // namespace score_document_test
