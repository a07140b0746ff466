// Bit arrays and component bitmaps.
#include "engine/maths/bit_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/heap_arena.h"
#include "engine/tests/engine_test_support.h"

namespace {

// A component bitmap drawn from text rows ('#' ink).
ConcompRecord Bitmap(int top, int left, const std::vector<std::string>& rows) {
    // Bits_AllocBitmap gets nothing but the record, so height and width must be in place before
    // the call. The width comes from the first row, and all rows must be at least that long. The
    // caller releases the bits with Heap_FreeOf.
    ConcompRecord c{top,
                    left,
                    static_cast<int32_t>(rows.size()),
                    rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()),
                    nullptr,
                    -1,
                    0};
    Bits_AllocBitmap(&c);
    for (int r = 0; r < c.height; ++r) {
        for (int x = 0; x < c.width; ++x) {
            if (rows[r][x] == '#') {
                // Rows follow each other without padding: in a bitmap 5 wide, row 1 column 2 is
                // bit 7.
                Bits_SetRange(c.bits, int64_t{r} * c.width + x, 1);
            }
        }
    }
    return c;
}

// Turns a bitmap back into text through Bits_Get, so that a test compares pictures and not the
// layout of words.
std::vector<std::string> Rows(const ConcompRecord& c) {
    std::vector<std::string> rows;
    for (int r = 0; r < c.height; ++r) {
        std::string row;
        for (int x = 0; x < c.width; ++x) {
            row.push_back(Bits_Get(&c, r, x) ? '#' : '.');
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Bits, ReadCombinesWordsAndChecksItsArguments) {
    const uint32_t words[2] = {0xC0000000u, 0x00000005u};  // top 2 bits of word 0, bits 0 and 2 of word 1
    // Bits 30 and 31 of word 0 become the two lowest bits of the result, and 101 from word 1 goes
    // above them: 10111.
    EXPECT_EQ(Bits_Read(words, 30, 5), 0b10111u);
    EXPECT_EQ(Bits_Read(words, 30, 2), 0b11u);
    EXPECT_EQ(Bits_Read(words, 32, 32), 5u);
    // A read of no bits answers 0, while the copy, count, set and clear below stop on an empty
    // range.
    EXPECT_EQ(Bits_Read(words, 7, 0), 0u);
    EXPECT_ENGINE_STOP(Bits_Read(words, 0, 33), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Bits_Read(nullptr, 0, 1), kEngineTagBadArgument);
}

TEST(Bits, CopyOrsAcrossWordBoundaries) {
    const uint32_t source[3] = {0xFFFFFFFFu, 0x0000000Fu, 0};
    uint32_t destination[3] = {0x1u, 0x80000000u, 0};
    Bits_Copy(source, 0, destination, 5, 36);  // bits 5 .. 40 set
    EXPECT_EQ(destination[0], 0xFFFFFFE1u);    // bit 0 stays set
    // Bits 32 to 40 fall on bits 0 to 8 of word 1, which gives 0x1FF; the top bit was there before
    // and survives the OR.
    EXPECT_EQ(destination[1], 0x800001FFu);
    EXPECT_EQ(destination[2], 0u);
    EXPECT_ENGINE_STOP(Bits_Copy(source, 0, destination, 0, 0), kEngineTagBadArgument);
}

TEST(Bits, CountClearAndSetRanges) {
    uint32_t words[3] = {};
    // Set and clear take a start and a length, count takes a start and an end that is not
    // included. This sets bits 3 to 72, so counting from 60 to 80 finds 13.
    Bits_SetRange(words, 3, 70);
    EXPECT_EQ(Bits_Count(words, 0, 96), 70);
    EXPECT_EQ(Bits_Count(words, 3, 4), 1);
    EXPECT_EQ(Bits_Count(words, 0, 3), 0);
    EXPECT_EQ(Bits_Count(words, 60, 80), 13);
    Bits_ClearRange(words, 10, 40);
    // Clearing 40 bits from bit 10 leaves 70 - 40 = 30.
    EXPECT_EQ(Bits_Count(words, 0, 96), 30);
    EXPECT_EQ(Bits_Count(words, 10, 50), 0);
    EXPECT_ENGINE_STOP(Bits_Count(words, 5, 5), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Bits_ClearRange(words, 0, 0), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Bits_SetRange(words, 0, -1), kEngineTagBadArgument);
}

TEST(Bits, BytesRoundTripAndReverse) {
    const std::vector<uint8_t> bytes = {1, 0, 0, 7, 0, 1, 1, 0, 0, 0, 1};
    uint32_t bits[1] = {0xFFFFFFFFu};
    Bits_FromBytes(bytes.data(), bits, static_cast<int64_t>(bytes.size()));
    // Any byte other than 0 gives a 1, the 7 included, and the bits above the eleven written keep
    // their old value. The way back therefore yields 1 where the 7 stood.
    EXPECT_EQ(bits[0], 0xFFFFF800u | 0b10001101001u);
    std::vector<uint8_t> back(11);
    Bits_ToBytes(back.data(), 1, 11, bits);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i], bytes[i] != 0 ? 1 : 0) << i;
    }
    uint32_t string[2] = {0b1011u, 0};  // 40 bits: 1101 then 36 zeros, reading from bit 0
    Bits_Reverse(string, 40);
    EXPECT_EQ(string[0], 0u);
    // Within 40 bits, bit i goes to bit 39 - i: bits 0, 1 and 3 land on 39, 38 and 36, which are
    // bits 7, 6 and 4 of word 1.
    EXPECT_EQ(string[1], 0b11010000u);  // bits 36..39 hold the first four bits reversed
    uint32_t full[1] = {0x1u};
    Bits_Reverse(full, 32);
    EXPECT_EQ(full[0], 0x80000000u);
}

TEST(Bits, TrimCropsToTheInkAndEmptiesAnEmptyBitmap) {
    ConcompRecord c = Bitmap(10, 20, {".....", "..#..", "...#.", "....."});
    Bits_Trim(&c);
    // The ink begins in row 1 and column 2, so the corner moves from (10, 20) to (11, 22).
    EXPECT_EQ(c.top, 11);
    EXPECT_EQ(c.left, 22);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"#.", ".#"}));
    Heap_FreeOf(c.bits);

    ConcompRecord empty = Bitmap(4, 4, {"...", "..."});
    Bits_Trim(&empty);
    EXPECT_EQ(empty.top, -1);
    EXPECT_EQ(empty.left, -1);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.width, 0);
    // The trim leaves no bitmap here, so there is nothing to free.
    EXPECT_EQ(empty.bits, nullptr);
}

TEST(Bits, SplitAtGap) {
    ConcompRecord narrow = Bitmap(0, 0, {"#.", "#."});
    ConcompRecord left{}, right{};
    EXPECT_EQ(Bits_SplitAtGap(narrow, &left, &right), 0);
    Heap_FreeOf(narrow.bits);

    // Columns 2 and 3 are empty in all three rows. The right part starts at column 4, hence left =
    // 100 + 4, and the source bitmap remains the caller's to free.
    ConcompRecord two = Bitmap(5, 100, {"##..##", "#...#.", "##..##"});
    ASSERT_EQ(Bits_SplitAtGap(two, &left, &right), 1);
    EXPECT_EQ(left.left, 100);
    EXPECT_EQ(left.top, 5);
    EXPECT_EQ(Rows(left), (std::vector<std::string>{"##", "#.", "##"}));
    EXPECT_EQ(right.left, 104);
    EXPECT_EQ(Rows(right), (std::vector<std::string>{"##", "#.", "##"}));
    EXPECT_EQ(left.state, -1);
    EXPECT_EQ(right.serial, -1);
    Heap_FreeOf(two.bits);
    Heap_FreeOf(left.bits);
    Heap_FreeOf(right.bits);

    ConcompRecord oneSided = Bitmap(0, 0, {"###...", "###..."});  // empty middle but nothing to its right
    EXPECT_EQ(Bits_SplitAtGap(oneSided, &left, &right), 0);
    Heap_FreeOf(oneSided.bits);
}

TEST(Bits, UnionCoversBothBoxes) {
    ConcompRecord a = Bitmap(0, 0, {"#.", ".#"});
    ConcompRecord b = Bitmap(1, 2, {"##"});
    ConcompRecord u = Bits_Union(a, b);
    EXPECT_EQ(u.top, 0);
    EXPECT_EQ(u.left, 0);
    // The common box is 2 rows by 4 columns; b's row 1 and column 2 keep their page position in
    // it.
    EXPECT_EQ(Rows(u), (std::vector<std::string>{"#...", ".###"}));
    EXPECT_EQ(u.state, -1);
    Heap_FreeOf(a.bits);
    Heap_FreeOf(b.bits);
    Heap_FreeOf(u.bits);
    // The bits are already freed, so a row outside the box has to be answered from the box alone.
    EXPECT_EQ(Bits_Get(&u, -1, 0), 0);
}

}  // namespace
