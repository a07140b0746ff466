// Anchored and heap-shaped memory blocks: exact sizes, in-place resizing, moving between anchors, and
// handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory_blocks.h"
#include "platform/memory/large_blocks.h"

namespace {

std::string Bytes(void* anchor) {
    return std::string(static_cast<const char*>(anchor), static_cast<size_t>(Mem_Size(&anchor)));
}

TEST(MemoryBlocks, AnchorsHoldSizedBlocks) {
    void* anchor = nullptr;
    EXPECT_EQ(Mem_Size(&anchor), 0);
    Mem_Free(&anchor);  // an empty anchor: nothing happens
    EXPECT_EQ(anchor, nullptr);

    for (long n : {0L, 1L, 13L, 4096L, 100001L}) {
        ASSERT_TRUE(Mem_Alloc(&anchor, n));
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(Mem_Size(&anchor), n);
        std::memset(anchor, 0x33, static_cast<size_t>(n));  // the whole block is usable
        Mem_Free(&anchor);
        EXPECT_EQ(anchor, nullptr);
    }
    EXPECT_FALSE(Mem_Alloc(&anchor, -1));
    EXPECT_EQ(anchor, nullptr);
}

TEST(MemoryBlocks, MidExtend) {
    void* anchor = nullptr;
    ASSERT_TRUE(Mem_Alloc(&anchor, 6));
    std::memcpy(anchor, "\1\2\3\4\5\6", 6);
    void* const where = anchor;

    // Shrinking moves the tail first, then resizes; the block stays where it is.
    EXPECT_TRUE(Mem_MidExtend(&anchor, 4, -2));
    EXPECT_EQ(anchor, where);
    EXPECT_EQ(Bytes(anchor), std::string("\1\2\5\6", 4));

    // Growing back within the block's first size is done in place.
    EXPECT_TRUE(Mem_MidExtend(&anchor, 2, 2));
    EXPECT_EQ(anchor, where);
    std::string grown = Bytes(anchor);
    ASSERT_EQ(grown.size(), 6u);
    EXPECT_EQ(grown.substr(0, 2), std::string("\1\2", 2));
    EXPECT_EQ(grown.substr(4), std::string("\5\6", 2));

    // Growth the block cannot take in place fails and changes nothing.
    EXPECT_FALSE(Mem_MidExtend(&anchor, 2, 100));
    EXPECT_EQ(anchor, where);
    EXPECT_EQ(Bytes(anchor), grown);
    // Removing bytes before the start of the block is refused.
    EXPECT_FALSE(Mem_MidExtend(&anchor, 1, -2));
    EXPECT_EQ(Bytes(anchor), grown);
    // At or beyond the end nothing moves.
    EXPECT_TRUE(Mem_MidExtend(&anchor, 6, -1));
    EXPECT_EQ(Bytes(anchor), grown.substr(0, 5));
    Mem_Free(&anchor);
}

TEST(MemoryBlocks, ResizeInPlace) {
    void* anchor = nullptr;
    ASSERT_TRUE(Mem_Alloc(&anchor, 8));
    void* const where = anchor;
    EXPECT_TRUE(Mem_Extend(&anchor, -3));
    EXPECT_EQ(Mem_Size(&anchor), 5);
    EXPECT_TRUE(Mem_ReAlloc(&anchor, 8));
    EXPECT_EQ(Mem_Size(&anchor), 8);
    EXPECT_FALSE(Mem_ReAlloc(&anchor, 9));
    EXPECT_FALSE(Mem_Extend(&anchor, 1));
    EXPECT_EQ(Mem_Size(&anchor), 8);
    EXPECT_EQ(anchor, where);
    EXPECT_FALSE(Mem_ReAlloc(&anchor, -1));
    Mem_Free(&anchor);
    // An empty anchor has nothing to move and takes a new block.
    EXPECT_TRUE(Mem_Extend(&anchor, 4));
    EXPECT_EQ(Mem_Size(&anchor), 4);
    Mem_Free(&anchor);
    EXPECT_TRUE(Mem_CheckHeap());
    Mem_Compact();
}

TEST(MemoryBlocks, MoveAnchor) {
    void* from = nullptr;
    void* to = nullptr;
    ASSERT_TRUE(Mem_Alloc(&to, 3));
    void* const held = to;
    Mem_MoveAnchor(&from, &to);  // from is empty: nothing changes
    EXPECT_EQ(to, held);
    EXPECT_EQ(from, nullptr);

    ASSERT_TRUE(Mem_Alloc(&from, 5));
    void* const moving = from;
    Mem_MoveAnchor(&from, &to);  // to's old block is freed, not lost
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(to, moving);
    EXPECT_EQ(Mem_Size(&to), 5);
    Mem_Free(&to);
}

TEST(MemoryBlocks, HeapShapedBlocks) {
    EXPECT_EQ(Mem_ProcessHeap(), nullptr);
    unsigned char* zeroed = static_cast<unsigned char*>(Mem_NewBlock(Mem_ProcessHeap(), kMemZeroInit, 16));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(zeroed[i], 0) << i;
    }
    EXPECT_EQ(Mem_BlockSize(nullptr, 0, zeroed), 16);
    std::memcpy(zeroed, "0123456789abcdef", 16);

    void* same = Mem_ResizeBlock(nullptr, 0, zeroed, 10);
    EXPECT_EQ(same, zeroed);
    EXPECT_EQ(Mem_BlockSize(nullptr, 0, same), 10);
    void* moved = Mem_ResizeBlock(nullptr, 0, same, 64);  // too large to stay: copied into a new block
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Mem_BlockSize(nullptr, 0, moved), 64);
    EXPECT_EQ(std::memcmp(moved, "0123456789", 10), 0);
    EXPECT_EQ(Mem_ResizeBlock(nullptr, 0, moved, -1), nullptr);
    EXPECT_TRUE(Mem_DisposeBlock(nullptr, 0, moved));
    EXPECT_TRUE(Mem_DisposeBlock(nullptr, 0, nullptr));

    void* plain = Mem_NewBlock(nullptr, 0, 4);
    EXPECT_EQ(Mem_BlockSize(nullptr, 0, plain), 4);
    Mem_DisposeBlock(nullptr, 0, plain);

    uint32_t total = 0, available = 0, virtualBytes = 0;
    EXPECT_EQ(Mem_GetStatus(&total, &available, &virtualBytes), 0);
    EXPECT_EQ(total, 0x40000000u);
    EXPECT_EQ(available, 0x40000000u);
    EXPECT_EQ(virtualBytes, 0x40000000u);
}

TEST(MemoryBlocks, HandlesMoveAsCopies) {
    MemHandle from = Mem_NewHandle(6);
    ASSERT_NE(from, nullptr);
    std::memcpy(*from, "handle", 6);
    MemHandle to = nullptr;
    MemH_MoveAnchor(&from, &to);
    EXPECT_EQ(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(Mem_HandleSize(to), 6);
    EXPECT_EQ(std::memcmp(*to, "handle", 6), 0);
    MemHandle empty = nullptr;
    MemH_MoveAnchor(&empty, &to);  // nothing to move
    EXPECT_NE(to, nullptr);
    Mem_DisposeHandle(to);
}

// Picture-sized blocks are large blocks with the header at the start of the mapping: sized exactly, zeroed
// when asked, resized in place within their size, copied when moved, and given back when freed.
TEST(MemoryBlocks, PictureSizedBlocksAreLargeBlocks) {
    LargeBlock_SuitAlways(true);
    const long kMega = long(kLargeBlockLeast);
    struct Case {
        long size;
        bool large;
    };
    // The header counts: a block of a megabyte less its header is the first large one.
    const Case cases[] = {{kMega - 17, false}, {kMega - 16, true}, {9 * kMega + 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* anchor = nullptr;
        ASSERT_TRUE(Mem_Alloc(&anchor, c.size));
        EXPECT_EQ(Mem_Size(&anchor), c.size);
        auto* const header = static_cast<uint8_t*>(anchor) - 16;
        EXPECT_EQ(LargeBlock_Size(header) != 0, c.large);
        std::memset(anchor, 0x5A, size_t(c.size));
        EXPECT_TRUE(Mem_ReAlloc(&anchor, 10));
        EXPECT_TRUE(Mem_ReAlloc(&anchor, c.size));
        EXPECT_EQ(static_cast<uint8_t*>(anchor)[c.size - 1], 0x5A);
        Mem_Free(&anchor);
        EXPECT_EQ(LargeBlock_Size(header), 0u);

        auto* zeroed = static_cast<uint8_t*>(Mem_NewBlock(nullptr, kMemZeroInit, c.size));
        ASSERT_NE(zeroed, nullptr);
        for (long at = 0; at < c.size; at += 4096) {
            ASSERT_EQ(zeroed[at], 0) << at;
        }
        EXPECT_EQ(zeroed[c.size - 1], 0);
        zeroed[0] = 1;
        zeroed[c.size - 1] = 2;
        auto* moved = static_cast<uint8_t*>(Mem_ResizeBlock(nullptr, 0, zeroed, c.size + kMega));
        ASSERT_NE(moved, nullptr);
        EXPECT_NE(LargeBlock_Size(moved - 16), 0u);
        EXPECT_EQ(moved[0], 1);
        EXPECT_EQ(moved[c.size - 1], 2);
        EXPECT_TRUE(Mem_DisposeBlock(nullptr, 0, moved));
    }
    LargeBlock_SuitAlways(false);
}

}  // namespace
