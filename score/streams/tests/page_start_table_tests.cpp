// Indexing the pages of the open score from the page-break items of its streams, the 400-page limit and
// the rebuild of one column.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/toolbox/headless_toolbox.h"
#include "score/streams/page_start_table.h"

namespace {

class PageStartTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto toolbox = std::make_unique<HeadlessToolbox>();
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        saved_ = StreamVersion();
        SetStreamVersion(kStreamVersionCurrent);
        Clear();
        PageStartTable = {};
    }
    void TearDown() override {
        Clear();
        SetStreamVersion(saved_);
    }

    static void Clear() {
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            ScoreStream_Free(slot);
            ScoreStreamTable.used[slot] = 0;
        }
    }

    static void SetStream(int slot, const std::vector<uint8_t>& bytes) {
        ScoreStream_Free(slot);
        ScoreStreamTable.used[slot] = 0;
        ASSERT_TRUE(ScoreStream_Reserve(slot, static_cast<int32_t>(bytes.size())));
        std::memcpy(ScoreStreamTable.base[slot], bytes.data(), bytes.size());
        ScoreStreamTable.used[slot] = static_cast<int32_t>(bytes.size());
    }

    // pages - 1 page breaks, each page one bar line and one end of system.
    static std::vector<uint8_t> Pages(int pages) {
        std::vector<uint8_t> bytes;
        for (int p = 0; p < pages; ++p) {
            if (p > 0) {
                bytes.push_back(kPageBreak);
            }
            bytes.push_back(0x00);
            bytes.push_back(kEndOfSystem);
        }
        bytes.push_back(kEndOfStream);
        return bytes;
    }

    bool Reported(const char* key) const {
        for (const HeadlessLogEntry& entry : toolbox_->Log()) {
            if (entry.key == key) {
                return true;
            }
        }
        return false;
    }

    HeadlessToolbox* toolbox_ = nullptr;
    uint8_t saved_ = kStreamVersionCurrent;
};

TEST_F(PageStartTableTest, StreamsWithoutPageBreaksMakeOnePage) {
    SetStream(1, {0x09, 0x00, 0x00, kEndOfSystem, kEndOfStream});
    PageStartTable.rows[1][1] = 77;  // stale rows above the page count are not touched
    ASSERT_TRUE(ScorePages_Index());
    EXPECT_EQ(PageStartTable.pageCount, 1);
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        EXPECT_EQ(PageStartTable.rows[0][slot], 0);
    }
    EXPECT_EQ(PageStartTable.rows[1][1], 77);
}

TEST_F(PageStartTableTest, RowsStartAfterEachPageBreak) {
    // Slot 0 (page texts) with a text item on each page; the 2-byte header of version 5 is 3 bytes.
    SetStream(0, {0x2F, 0x01, 0x00, 0x41, kPageBreak, 0x2F, 0x01, 0x00, 0x42, kEndOfStream});
    SetStream(1, {0x09, 0x00, 0x00, kEndOfSystem, kPageBreak, 0x00, kEndOfSystem, kPageBreak, 0x00,
                  kEndOfSystem, kEndOfStream});
    // A break directly before the end of the stream starts no page.
    SetStream(2, {0x00, kEndOfSystem, kPageBreak, kEndOfStream});
    ASSERT_TRUE(ScorePages_Index());
    EXPECT_EQ(PageStartTable.pageCount, 3);
    EXPECT_EQ(PageStartTable.rows[1][0], 5);
    EXPECT_EQ(PageStartTable.rows[1][1], 5);
    EXPECT_EQ(PageStartTable.rows[2][1], 8);
    EXPECT_EQ(PageStartTable.rows[1][2], 0);
    EXPECT_FALSE(Reported(kErrTooManyPages));
}

TEST_F(PageStartTableTest, FourHundredPagesFitAndTheNextBreakOverflows) {
    SetStream(1, Pages(400));
    ASSERT_TRUE(ScorePages_Index());
    EXPECT_EQ(PageStartTable.pageCount, 400);
    EXPECT_EQ(PageStartTable.rows[399][1], 399 * 3);
    EXPECT_FALSE(Reported(kErrTooManyPages));

    // The 400th break in slot 2 stops the index there; slot 3 keeps its old column.
    SetStream(2, Pages(401));
    SetStream(3, Pages(2));
    PageStartTable.rows[1][3] = 1234;
    EXPECT_FALSE(ScorePages_Index());
    EXPECT_TRUE(Reported(kErrTooManyPages));
    EXPECT_EQ(PageStartTable.rows[399][2], 399 * 3);
    EXPECT_EQ(PageStartTable.rows[1][3], 1234);
}

TEST_F(PageStartTableTest, IndexStaveRebuildsOneColumn) {
    SetStream(1, Pages(5));
    SetStream(2, Pages(5));
    ASSERT_TRUE(ScorePages_Index());
    ASSERT_EQ(PageStartTable.pageCount, 5);
    const int32_t before[5] = {0, 3, 6, 9, 12};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(PageStartTable.rows[row][1], before[row]);
    }
    // Three bytes stored on page 2 of stave 1 move the starts of pages 3 to 5 by three.
    std::vector<uint8_t> edited = Pages(5);
    edited.insert(edited.begin() + 4, {0x09, 0x00, 0x3A});
    SetStream(1, edited);
    PageStartTable.pageCount = 1;
    PageStartTable_IndexStave(1);
    EXPECT_EQ(PageStartTable.pageCount, 1);  // the page count is not this routine's business
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(PageStartTable.rows[row][1], before[row] + (row >= 2 ? 3 : 0)) << row;
        EXPECT_EQ(PageStartTable.rows[row][2], before[row]);
    }
    PageStartTable_IndexStave(-1);
    PageStartTable_IndexStave(kStreamSlots);
}

TEST_F(PageStartTableTest, DamagedStreamsEndTheWalkSafely) {
    // A text item whose length runs past the used length hides what follows it.
    SetStream(1, {0x00, kPageBreak, 0x00, 0x07, 0xFF, 0x00, kPageBreak, 0x00});
    ASSERT_TRUE(ScorePages_Index());
    EXPECT_EQ(PageStartTable.pageCount, 2);
    EXPECT_EQ(PageStartTable.rows[1][1], 2);
    // A page break as the last used byte has no page after it.
    SetStream(1, {0x00, kPageBreak});
    ASSERT_TRUE(ScorePages_Index());
    EXPECT_EQ(PageStartTable.pageCount, 1);
}

}  // namespace
