// The large-block service: aligned, zeroed, writable blocks of whole large pages, given back to the
// system on release, refused cleanly when the system or the table has none, and never handed out in a
// build with the address checker; and sparse blocks, whose pages come in only where they are written.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/memory/large_blocks.h"

namespace {

// True when every page of [block, block + bytes) is mapped: mincore fails with ENOMEM on any hole.
bool IsMapped(const void* block, size_t bytes) {
    std::vector<unsigned char> pages((bytes + 4095) / 4096);
    return mincore(const_cast<void*>(block), bytes, pages.data()) == 0;
}

// A fresh block is zero throughout (the first and last bytes and one in every page between), and its
// first and last bytes take a write.
void ExpectZeroAndWritable(uint8_t* block, size_t used) {
    for (size_t at = 0; at < used; at += 4096) {
        ASSERT_EQ(block[at], 0) << at;
    }
    EXPECT_EQ(block[used - 1], 0);
    block[0] = 1;
    block[used - 1] = 2;
}

TEST(LargeBlocks, BlocksAreAlignedZeroedWritableAndSized) {
    const size_t kSizes[] = {0,
                             1,
                             4096,
                             kLargeBlockLeast,
                             kLargeBlockAlignment - 1,
                             kLargeBlockAlignment,
                             kLargeBlockAlignment + 1,
                             9 * (size_t{1} << 20) + 123};
    for (size_t bytes : kSizes) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<uint8_t*>(LargeBlock_Take(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockAlignment, 0u);
        EXPECT_EQ(LargeBlock_Size(block), bytes > 0 ? bytes : 1);
        const size_t used = bytes > 0 ? bytes : 1;
        ExpectZeroAndWritable(block, used);
        // The mapping spans whole large pages, so the kernel can back all of it with them.
        const size_t whole = (used + kLargeBlockAlignment - 1) / kLargeBlockAlignment * kLargeBlockAlignment;
        EXPECT_TRUE(IsMapped(block, whole));
        EXPECT_TRUE(LargeBlock_Release(block));
        EXPECT_FALSE(IsMapped(block, whole));
        EXPECT_EQ(LargeBlock_Size(block), 0u);
    }
}

TEST(LargeBlocks, ReleaseTakesOnlyTheStartOfABlockOut) {
    auto* block = static_cast<uint8_t*>(LargeBlock_Take(kLargeBlockLeast));
    ASSERT_NE(block, nullptr);
    void* fromHeap = std::malloc(64);
    EXPECT_FALSE(LargeBlock_Release(nullptr));
    EXPECT_FALSE(LargeBlock_Release(fromHeap));
    EXPECT_FALSE(LargeBlock_Release(block + 16));
    EXPECT_EQ(LargeBlock_Size(block + 16), 0u);
    EXPECT_EQ(LargeBlock_Size(fromHeap), 0u);
    // An aligned address that is not a block out is left alone: here the large page after the block.
    EXPECT_FALSE(LargeBlock_Release(block + kLargeBlockAlignment));
    EXPECT_TRUE(IsMapped(block, kLargeBlockLeast));
    EXPECT_TRUE(LargeBlock_Release(block));
    EXPECT_FALSE(LargeBlock_Release(block));  // twice is no second unmapping
    std::free(fromHeap);
}

TEST(LargeBlocks, RequestsTheSystemCannotMeetAreRefused) {
    // Sizes whose rounding to whole large pages would wrap, more than an address space holds, and more
    // than the machine has (the system refuses the mapping itself).
    const size_t kSizes[] = {SIZE_MAX, SIZE_MAX - kLargeBlockAlignment + 2, SIZE_MAX / 2, size_t{1} << 62,
                             size_t{1} << 46};
    for (size_t bytes : kSizes) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(LargeBlock_Take(bytes), nullptr);
    }
    // The service still works after refusals.
    void* block = LargeBlock_Take(kLargeBlockLeast);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(LargeBlock_Release(block));
}

TEST(LargeBlocks, AFullTableRefusesUntilABlockIsReleased) {
    // Small blocks: only the table limits them (each still holds one large page of address space).
    std::vector<void*> blocks;
    for (int i = 0; i < kLargeBlocksMost; ++i) {
        void* block = LargeBlock_Take(16);
        ASSERT_NE(block, nullptr) << i;
        blocks.push_back(block);
    }
    EXPECT_EQ(LargeBlock_Take(16), nullptr);
    ASSERT_TRUE(LargeBlock_Release(blocks.back()));
    blocks.pop_back();
    void* again = LargeBlock_Take(16);
    EXPECT_NE(again, nullptr);
    blocks.push_back(again);
    for (void* block : blocks) {
        EXPECT_TRUE(LargeBlock_Release(block));
    }
}

// The machine's large-page mode as the kernel shows it, the one in use in brackets.
std::string LargePageMode() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(setting, line);
    const size_t open = line.find('['), close = line.find(']');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "";
}

TEST(LargeBlocks, OnlyLargeRequestsSuitWhereLargePagesAreOfferedAndNoneUnderTheAddressChecker) {
#if defined(__SANITIZE_ADDRESS__)
    const bool checked = true;
#else
    const bool checked = false;
#endif
    const std::string mode = LargePageMode();
    const bool offered = mode == "always" || mode == "madvise";
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        LargeBlock_SuitAlways(always);
        EXPECT_FALSE(LargeBlock_Suits(0));
        EXPECT_FALSE(LargeBlock_Suits(kLargeBlockLeast - 1));
        EXPECT_EQ(LargeBlock_Suits(kLargeBlockLeast), always || (!checked && offered)) << mode;
        EXPECT_EQ(LargeBlock_Suits(size_t{64} << 20), always || (!checked && offered)) << mode;
    }
    LargeBlock_SuitAlways(false);
}

// How many pages of [block, block + bytes) are in memory.
size_t ResidentPages(const void* block, size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(block), bytes, pages.data()) != 0) {
        return SIZE_MAX;
    }
    size_t resident = 0;
    for (unsigned char p : pages) {
        resident += p & 1;
    }
    return resident;
}

TEST(SparseBlocks, BlocksAreZeroedWritableAndGivenBack) {
    for (size_t bytes : {size_t{0}, size_t{1}, size_t{4097}, size_t{8} << 20}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<uint8_t*>(SparseBlock_Take(bytes));
        ASSERT_NE(block, nullptr);
        ExpectZeroAndWritable(block, bytes > 0 ? bytes : 1);
        EXPECT_EQ(LargeBlock_Size(block), 0u);  // never taken for a large block
        SparseBlock_Release(block, bytes);
    }
    SparseBlock_Release(nullptr, 64);  // nothing to give back
}

// The point of a sparse block: a write brings in the page it falls on, not the large page around it.
TEST(SparseBlocks, AWriteBringsInOnlyItsOwnPages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address checker a sparse block is a heap block";
#endif
    const size_t bytes = size_t{16} << 20;
    auto* block = static_cast<uint8_t*>(SparseBlock_Take(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ResidentPages(block, bytes), 0u);
    block[0] = 1;
    block[3 * kLargeBlockAlignment + 100] = 1;
    block[bytes - 1] = 1;
    EXPECT_EQ(ResidentPages(block, bytes), 3u);
    SparseBlock_Release(block, bytes);
    EXPECT_FALSE(IsMapped(block, bytes));
}

}  // namespace
