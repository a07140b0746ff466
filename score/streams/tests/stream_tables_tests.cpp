// Growing, shrinking and freeing stream slots, and the memory failure that leaves a slot as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "foundation/messages/messages.h"
#include "platform/toolbox/headless_toolbox.h"
#include "score/streams/stream_tables.h"

namespace {

// Each test works on the two global stream tables, which outlive a test, so the fixture empties
// them both before and after it. The tests set used by hand, playing the part of the code that
// writes into a stream, because reserving room leaves that count alone.
class StreamTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto toolbox = std::make_unique<HeadlessToolbox>();
        // The raw pointer has to be taken before the move, which hands ownership over and leaves
        // the local unique_ptr empty.
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        Clear();
    }
    void TearDown() override { Clear(); }

    static void Clear() {
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            ScoreStream_Free(slot);
            RecogStream_Free(slot);
            // Freeing a slot keeps its used count, so it is zeroed here; a stale count would enter
            // the next test's size sums.
            ScoreStreamTable.used[slot] = 0;
            RecogStreamTable.used[slot] = 0;
        }
    }

    HeadlessToolbox* toolbox_ = nullptr;
};

TEST_F(StreamTablesTest, FirstReserveMakesTheSlotLive) {
    ASSERT_TRUE(ScoreStream_Reserve(3, 10));
    EXPECT_NE(ScoreStreamTable.handle[3], nullptr);
    EXPECT_EQ(ScoreStreamTable.base[3], ScoreStreamTable.handle[3]);
    // A first reserve gives exactly the size asked for, without the four spare bytes that growth
    // adds.
    EXPECT_EQ(ScoreStreamTable.size[3], 10);
    EXPECT_EQ(ScoreStreamTable.used[3], 0);
    EXPECT_EQ(RecogStreamTable.handle[3], nullptr);  // the tables are separate
}

TEST_F(StreamTablesTest, GrowthKeepsFourSpareBytes) {
    ASSERT_TRUE(ScoreStream_Reserve(1, 20));
    ScoreStreamTable.used[1] = 10;
    // 20 - (10 + 6) = 4 spare: nothing changes, not even for a request of 0.
    ScoreStream base = ScoreStreamTable.base[1];
    ASSERT_TRUE(ScoreStream_Reserve(1, 6));
    EXPECT_EQ(ScoreStreamTable.size[1], 20);
    ASSERT_TRUE(ScoreStream_Reserve(1, 0));
    EXPECT_EQ(ScoreStreamTable.size[1], 20);
    EXPECT_EQ(ScoreStreamTable.base[1], base);
    // 20 - (10 + 7) = 3 spare: grows to used + delta + 4.
    ASSERT_TRUE(ScoreStream_Reserve(1, 7));
    // 10 used + 7 asked + 4 spare = 21.
    EXPECT_EQ(ScoreStreamTable.size[1], 21);
}

TEST_F(StreamTablesTest, ContentSurvivesGrowthAndShrinking) {
    ASSERT_TRUE(RecogStream_Reserve(0, 4));
    std::memcpy(RecogStreamTable.base[0], "\x09\x00\x3A\x80", 4);
    RecogStreamTable.used[0] = 4;
    ASSERT_TRUE(RecogStream_Reserve(0, 5000));
    EXPECT_GE(RecogStreamTable.size[0], 5004);
    EXPECT_EQ(std::memcmp(RecogStreamTable.base[0], "\x09\x00\x3A\x80", 4), 0);
    ASSERT_TRUE(RecogStream_Reserve(0, -4000));
    // The growth before gave 4 + 5000 + 4 = 5008 bytes, and a negative request is taken off the
    // size, not off the used count: 1008 remain.
    EXPECT_EQ(RecogStreamTable.size[0], 5008 - 4000);
    EXPECT_EQ(std::memcmp(RecogStreamTable.base[0], "\x09\x00\x3A\x80", 4), 0);
    // A shrink never cuts into the bytes in use.
    ASSERT_TRUE(RecogStream_Reserve(0, -100000));
    EXPECT_EQ(RecogStreamTable.size[0], 4);
    EXPECT_EQ(std::memcmp(RecogStreamTable.base[0], "\x09\x00\x3A\x80", 4), 0);
}

TEST_F(StreamTablesTest, FreeingTwiceDoesNothingTheSecondTime) {
    ASSERT_TRUE(ScoreStream_Reserve(64, 8));
    ScoreStreamTable.used[64] = 8;
    ScoreStream_Free(64);
    EXPECT_EQ(ScoreStreamTable.handle[64], nullptr);
    EXPECT_EQ(ScoreStreamTable.base[64], nullptr);
    EXPECT_EQ(ScoreStreamTable.used[64], 8);  // left for the caller
    ScoreStream_Free(64);
    EXPECT_EQ(ScoreStreamTable.handle[64], nullptr);
}

TEST_F(StreamTablesTest, ImpossibleSlotsAreRefused) {
    EXPECT_FALSE(ScoreStream_Reserve(-1, 4));
    // Valid slots run from 0 to kStreamSlots - 1, so this is the first index past the end.
    EXPECT_FALSE(ScoreStream_Reserve(kStreamSlots, 4));
    ScoreStream_Free(-1);
    ScoreStream_Free(1000);
    // A refused slot raises no alert, unlike a failure of memory.
    EXPECT_TRUE(toolbox_->Log().empty());
}

TEST_F(StreamTablesTest, MemoryFailureAlertsAndKeepsTheSlot) {
    ASSERT_TRUE(ScoreStream_Reserve(2, 16));
    std::memcpy(ScoreStreamTable.base[2], "\x09\x00", 2);
    ScoreStreamTable.used[2] = 2;
    const ScoreStream base = ScoreStreamTable.base[2];
    // With 2 bytes in use the sum is 2147483649, past the int32_t range; wrapped to a negative
    // number it would pass for a shrink.
    EXPECT_FALSE(ScoreStream_Reserve(2, std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(ScoreStreamTable.base[2], base);
    EXPECT_EQ(ScoreStreamTable.size[2], 16);
    EXPECT_EQ(ScoreStreamTable.used[2], 2);
    EXPECT_EQ(std::memcmp(ScoreStreamTable.base[2], "\x09\x00", 2), 0);

    // Asserted rather than expected, since the entry at index 0 is read below.
    ASSERT_EQ(toolbox_->Log().size(), 1u);
    char16_t expected[256];
    Msgs_Lookup(kErrStreamMemory, expected, 256);
    EXPECT_EQ(toolbox_->Log()[0].message, std::u16string(expected));
}

}  // namespace
