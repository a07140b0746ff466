// The shared in-place edits: byte moves that refuse to pass the reserved block or the used length, page
// start rows that stay within the table, and layout entries and page-image records opened and removed
// at the 4,096-entry limit.
#include <gtest/gtest.h>

#include "score/tests/editing_test_support.h"

namespace {

using namespace editing_test;

class StreamEditsTest : public EditingTest {};

TEST_F(StreamEditsTest, ByteMovesStayWithinTheBlockAndTheUsedLength) {
    SetStream(1, {1, 2, 3, 4});
    // The free bytes left in the block: an insertion of exactly this many fits, and one byte more
    // is refused.
    const int32_t room = ScoreStreamTable.size[1] - ScoreStreamTable.used[1];
    EXPECT_FALSE(ScoreStream_OpenBytes(1, 2, room + 1));
    // With 4 bytes in use, offset 5 lies past the end even though the block has room.
    EXPECT_FALSE(ScoreStream_OpenBytes(1, 5, 1));
    EXPECT_FALSE(ScoreStream_OpenBytes(1, -1, 1));
    EXPECT_FALSE(ScoreStream_OpenBytes(kStreamSlots, 0, 1));
    EXPECT_EQ(StreamOf(1), (Bytes{1, 2, 3, 4}));
    // Filling the block to its last byte moves the old byte 2, value 3, up by the full room.
    ASSERT_TRUE(ScoreStream_OpenBytes(1, 2, room));
    EXPECT_EQ(ScoreStreamTable.used[1], 4 + room);
    EXPECT_EQ(StreamOf(1)[2 + room], 3);

    SetStream(1, {1, 2, 3, 4});
    // Bytes 3 and 4 are asked for, but the last used byte is 3, so nothing may be removed.
    EXPECT_FALSE(ScoreStream_RemoveBytes(1, 3, 2));
    EXPECT_FALSE(ScoreStream_RemoveBytes(1, -1, 1));
    ASSERT_TRUE(ScoreStream_RemoveBytes(1, 1, 2));
    EXPECT_EQ(StreamOf(1), (Bytes{1, 4}));
}

TEST_F(StreamEditsTest, PageRowsMoveWithinTheTableAndNeverRow0) {
    PageStartTable = {};
    PageStartTable.rows[1][3] = 10;
    PageStartTable.rows[kMaxScorePages - 1][3] = 20;
    // The range starts at row 0 and runs past the table; row 0 keeps its 0, while row 1 and the
    // last row gain 4.
    PageStartRows_Shift(3, 0, kMaxScorePages + 5, 4);
    EXPECT_EQ(PageStartTable.rows[0][3], 0);
    EXPECT_EQ(PageStartTable.rows[1][3], 14);
    EXPECT_EQ(PageStartTable.rows[kMaxScorePages - 1][3], 24);
    PageStartRows_Shift(kStreamSlots, 1, 1, 4);
    PageStartRows_Shift(-1, 1, 1, 4);
    EXPECT_EQ(PageStartTable.rows[1][3], 14);
}

TEST_F(StreamEditsTest, EntriesAndRecordsOpenAndCloseAtTheLimit) {
    for (int32_t i = 0; i < kLayoutTableMaxCount; ++i) {
        // Each position equals its index, so a later check can tell which entry has moved where.
        LayoutItemTable.entries[i] = LayoutEntry{0, 0, 0, 0, 1, i, 0};
        MainPageBuffer.itemRects[i] = PageItemRect{i, i, 0, 0};
    }
    LayoutItemTable.count = kLayoutTableMaxCount;
    MainPageBuffer.itemCount = kLayoutTableMaxCount;
    EXPECT_FALSE(LayoutEntries_Open(kLayoutTableMaxCount + 1));
    // Opening in a full table drops the last entry: the count stays put and the final slot now
    // holds position count - 2.
    ASSERT_TRUE(LayoutEntries_Open(10));
    ASSERT_TRUE(PageItemRecords_Open(10, -5, -5, 0, 0));
    EXPECT_EQ(LayoutItemTable.count, kLayoutTableMaxCount);
    EXPECT_EQ(MainPageBuffer.itemCount, kLayoutTableMaxCount);
    EXPECT_EQ(LayoutItemTable.entries[11].position, 10);
    EXPECT_EQ(LayoutItemTable.entries[kLayoutTableMaxCount - 1].position, kLayoutTableMaxCount - 2);
    EXPECT_EQ(MainPageBuffer.itemRects[10].left, -5);
    EXPECT_EQ(MainPageBuffer.itemRects[11].left, 10);

    // Since the opening at 10, entry i above it holds position i - 1. Entry 101 therefore keeps
    // 100, while entry 102 goes from 101 to 108.
    LayoutEntries_ShiftPositions(1, 100, 7, 101);
    EXPECT_EQ(LayoutItemTable.entries[101].position, 100);
    EXPECT_EQ(LayoutItemTable.entries[102].position, 108);
    EXPECT_EQ(LayoutItemTable.entries[100].position, 99);

    LayoutEntries_Remove(10);
    PageItemRecords_Remove(10);
    EXPECT_EQ(LayoutItemTable.count, kLayoutTableMaxCount - 1);
    EXPECT_EQ(MainPageBuffer.itemCount, kLayoutTableMaxCount - 1);
    EXPECT_EQ(LayoutItemTable.entries[10].position, 10);
    EXPECT_EQ(MainPageBuffer.itemRects[10].left, 10);
    // The count is now one below the limit, so this index is out of range and changes nothing.
    LayoutEntries_Remove(kLayoutTableMaxCount);
    PageItemRecords_Remove(-1);
    EXPECT_EQ(LayoutItemTable.count, kLayoutTableMaxCount - 1);
}

}  // namespace
