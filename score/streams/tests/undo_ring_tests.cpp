// The whole-score undo ring on a real two-stave, two-page score: snapshot files and slots, undo and redo
// giving back the very bytes of each state with its view state, the ring's limit, the redo rules, a page
// number beyond the page count, a score without pages, and damaged snapshot files.
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/tests/score_document_test_support.h"
#include "foundation/files/file_refs.h"
#include "score/streams/undo_ring.h"

namespace {

using namespace score_document_test;

class UndoRingTest : public ScoreDocumentTest {
protected:
    void SetUp() override {
        ScoreDocumentTest::SetUp();
        UndoRing.undoDepth = 0;
        UndoRing.undoCurrent = 0;
        UndoRing.undoOldest = 0;
        UndoRing.undoStateSaved = 1;
        ScoreViewServices = ScoreViewServiceState{};
        Editing = EditingStateRecord{};
        MakeTwoPageScore();
        PageStartTable.currentPage = 1;
        // One trip through a backup document first, so that the score holds what a document gives back
        // (the fixture's odd page-text positions come back even).
        const std::u16string path = DocPath16("start.opt");
        ASSERT_TRUE(SaveScoreDocument(path.c_str(), true, 0, true, true, 0, true));
        ASSERT_EQ(OpenScoreDocument(path.c_str(), true, true), 1);
        PageStartTable.currentPage = 1;
    }
    void TearDown() override {
        File_SetFreeSpaceSource(nullptr);
        ScoreViewServices = ScoreViewServiceState{};
        Editing = EditingStateRecord{};
        ScoreDocumentTest::TearDown();
    }

    std::string UndoFile(const std::string& digits) const { return Store() + "Undo/Undo" + digits; }

    // An edit of the score: one more bar line in stave 2.
    static void Edit(uint8_t code) {
        Bytes stave = StreamOf(2);
        stave.insert(stave.begin() + 2, code);
        SetStream(2, stave);
        ASSERT_TRUE(ScorePages_Index());
    }

    static size_t UndoFileCount(const std::string& folder) {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            count += entry.is_regular_file() ? 1 : 0;
        }
        return count;
    }
};

TEST_F(UndoRingTest, LowDiscSpaceIsReportedAndTheSnapshotTakenAllTheSame) {
    struct Case {
        uint32_t free;
        bool reported;
    };
    static uint32_t freeSpace = 0;
    File_SetFreeSpaceSource([](const char16_t*) { return freeSpace; });
    for (const Case c : {Case{0x3FFFFF, true}, Case{0, true}, Case{0x400000, false}}) {
        SCOPED_TRACE(c.free);
        freeSpace = c.free;
        Undo_Reset();
        Headless().ClearLog();
        ASSERT_TRUE(SaveUndoSnapshot());
        EXPECT_EQ(Reported("ER_discspcr"), c.reported);
        EXPECT_EQ(AlertCount(), c.reported ? 1u : 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(UndoFile("0000")));
        EXPECT_EQ(UndoRing.undoDepth, 1);
    }
}

TEST_F(UndoRingTest, UndoAndRedoGiveBackEachStateWithItsViewState) {
    const ScoreSnapshot original = Snapshot();
    Editing.caret = -1;
    Editing.selectionCount = 2;
    Editing.selection[0] = 4;
    Editing.selection[1] = 9;
    Editing.headFlags[2] = 1;
    ScoreViewServices.horizontalScroll = 11;
    ScoreViewServices.verticalScroll = 22;

    ASSERT_TRUE(SaveUndoSnapshot());
    EXPECT_TRUE(std::filesystem::is_regular_file(UndoFile("0000")));
    EXPECT_EQ(UndoRing.undoDepth, 1);
    EXPECT_EQ(UndoRing.undoCurrent, 1);
    EXPECT_EQ(UndoRing.undoStateSaved, 0);
    EXPECT_TRUE(Undo_CanUndo());
    EXPECT_FALSE(Undo_CanRedo());
    const std::string header = page_store_test::ReadBytes(UndoFile("0000")).substr(0, 6);
    EXPECT_EQ(header, "Backup");

    Edit(0x00);
    const ScoreSnapshot edited = Snapshot();
    ASSERT_FALSE(edited == original);
    Editing.selectionCount = 0;
    Editing.headFlags[2] = 0;
    ScoreViewServices.horizontalScroll = 99;

    Undo_Undo();
    EXPECT_TRUE(std::filesystem::is_regular_file(UndoFile("0001")));  // the present state, for redo
    EXPECT_EQ(UndoRing.undoCurrent, 0);
    EXPECT_EQ(UndoRing.undoStateSaved, 1);
    EXPECT_TRUE(Snapshot() == original);
    EXPECT_EQ(Editing.selectionCount, 2);
    EXPECT_EQ(Editing.selection[1], 9);
    EXPECT_EQ(Editing.headFlags[2], 1);
    EXPECT_EQ(ScoreViewServices.horizontalScroll, 11);
    EXPECT_EQ(ScoreViewServices.verticalScroll, 22);
    EXPECT_EQ(ScoreViewServices.PageTidyFlag, 1);
    EXPECT_FALSE(Undo_CanUndo());
    EXPECT_TRUE(Undo_CanRedo());

    Undo_Redo();
    EXPECT_EQ(UndoRing.undoCurrent, 1);
    EXPECT_TRUE(Snapshot() == edited);
    EXPECT_EQ(Editing.selection[1], 9);  // the state at which the redone edit was made (slot 0)
    EXPECT_EQ(ScoreViewServices.horizontalScroll, 11);
    EXPECT_FALSE(Undo_CanRedo());

    // Once more round: the bytes are the same each time.
    Undo_Undo();
    EXPECT_TRUE(Snapshot() == original);
    Undo_Redo();
    EXPECT_TRUE(Snapshot() == edited);

    // Nothing left to redo: a beep and no change.
    const int beeps = Headless().Beeps();
    Undo_Redo();
    EXPECT_EQ(Headless().Beeps(), beeps + 1);
    EXPECT_EQ(UndoRing.undoCurrent, 1);
}

TEST_F(UndoRingTest, RingKeepsAtMost101StepsAndOverwritesItsFilesInTurn) {
    for (int i = 0; i < 105; ++i) {
        ASSERT_TRUE(SaveUndoSnapshot());
        if (i < 101) {
            EXPECT_EQ(UndoRing.undoDepth, i + 1);
            EXPECT_EQ(UndoRing.undoOldest, 0);
        }
    }
    EXPECT_EQ(UndoRing.undoDepth, 101);
    EXPECT_EQ(UndoRing.undoCurrent, 105 % kUndoSlots);
    EXPECT_EQ(UndoRing.undoOldest, (105 + 1) % kUndoSlots);
    EXPECT_EQ(UndoFileCount(Store() + "Undo"), static_cast<size_t>(kUndoSlots));
    EXPECT_TRUE(std::filesystem::is_regular_file(UndoFile("0065")));
    EXPECT_FALSE(std::filesystem::exists(UndoFile("0066")));

    // Undo walks back at most to the oldest slot.
    int steps = 0;
    while (Undo_CanUndo() && steps < 200) {
        Undo_Undo();
        ++steps;
    }
    // The first undo snapshots the present state, which pushes out one more of the oldest.
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(UndoRing.undoCurrent, UndoRing.undoOldest);

    // A snapshot after undos cuts off what redo could have reached.
    EXPECT_TRUE(Undo_CanRedo());
    ASSERT_TRUE(SaveUndoSnapshot());
    EXPECT_FALSE(Undo_CanRedo());

    Undo_Reset();
    EXPECT_EQ(UndoRing.undoDepth, 0);
    EXPECT_EQ(UndoFileCount(Store() + "Undo"), 0u);
    EXPECT_FALSE(Undo_CanUndo());
}

TEST_F(UndoRingTest, RedoRulesAtTheEndsOfTheRing) {
    struct Case {
        int32_t current, oldest, depth;
        bool canUndo, canRedo;
    };
    const Case kCases[] = {
        {101, 0, 101, true, false},  // the newest slot: (101 + 1) mod 102 is the oldest
        {0, 0, 0, false, false},     // empty ring
        {5, 0, 10, true, true},     {9, 0, 10, true, false},  // the slot after holds no snapshot
        {0, 50, 60, true, true},                              // wrapped round
        {50, 50, 60, false, true},
    };
    for (const Case& c : kCases) {
        UndoRing.undoCurrent = c.current;
        UndoRing.undoOldest = c.oldest;
        UndoRing.undoDepth = c.depth;
        EXPECT_EQ(Undo_CanUndo(), c.canUndo) << c.current << " " << c.oldest;
        EXPECT_EQ(Undo_CanRedo(), c.canRedo) << c.current << " " << c.oldest;
    }
}

int32_t PageAskedFor = 0;

TEST_F(UndoRingTest, RestoredPageIsCutToThePageCountAndTheCaretReturns) {
    ASSERT_TRUE(SaveUndoSnapshot());
    UndoRing.slots[0].page = 9;
    UndoRing.slots[0].caret = 0;
    PageAskedFor = 0;
    ScoreViewServices.GoToPage = [](int32_t page) { PageAskedFor = page; };
    // The layout table after the reopen still names the chord of stave 1.
    LayoutItemTable_Clear();
    LayoutItemTable_Add(10, 20, 10, 20, 0, 1, 4);
    Undo_Undo();
    EXPECT_EQ(PageAskedFor, 2);
    EXPECT_EQ(Editing.caret, 0);
    EXPECT_EQ(Editing.currentKind, kItemChord);
    EXPECT_EQ(Editing.currentItemLength, 6);
    EXPECT_EQ(Editing.itemToShow, -1);
}

TEST_F(UndoRingTest, ScoreWithoutPagesTakesNoSnapshot) {
    ASSERT_TRUE(SaveUndoSnapshot());
    PageStartTable.pageCount = 0;
    EXPECT_FALSE(SaveUndoSnapshot());
    EXPECT_EQ(UndoRing.undoDepth, 0);
    EXPECT_EQ(UndoRing.undoStateSaved, 1);
    EXPECT_FALSE(std::filesystem::exists(UndoFile("0000")));
    const int beeps = Headless().Beeps();
    Undo_Undo();
    EXPECT_EQ(Headless().Beeps(), beeps + 1);
}

TEST_F(UndoRingTest, DamagedSnapshotFilesAreRefusedWithoutHarm) {
    ASSERT_TRUE(SaveUndoSnapshot());
    const std::string good = page_store_test::ReadBytes(UndoFile("0000"));
    Edit(0x00);
    ASSERT_TRUE(SaveUndoSnapshot());
    int restored = 0;
    for (const std::string& damaged : page_store_test::MutatedCopies(good, 7, 40)) {
        page_store_test::WriteBytes(UndoFile("0000"), damaged);
        UndoRing.undoCurrent = 0;
        Editing.caret = 5;
        UndoRing.slots[0].caret = -1;
        Undo_Restore(false);
        // Whatever the reader made of it, the view state came back and the streams are walkable.
        EXPECT_EQ(Editing.caret, -1);
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            const Bytes stream = StreamOf(slot);
            EXPECT_EQ(ScoreStream_Check(stream.data(), static_cast<int32_t>(stream.size()), nullptr),
                      nullptr);
        }
        restored += Snapshot().pageCount > 0 ? 1 : 0;
    }
    EXPECT_GT(restored, 0);
}

}  // namespace
