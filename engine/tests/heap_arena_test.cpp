// The engine heap arena: where blocks come from, what resizing keeps and zeroes, and the resets.
#include "engine/heap_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/tests/engine_test_support.h"
#include "foundation/tasks/column_slices.h"
#include "platform/memory/large_blocks.h"

namespace {

class HeapArenaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Heap_Init()); }
    void TearDown() override { Heap_Reset(true); }
};

// Large blocks are handed out for the test even in the checked build, where the heap keeps them otherwise.
class HeapLargeBlockTest : public HeapArenaTest {
protected:
    void SetUp() override {
        LargeBlock_SuitAlways(true);
        Heap_Reset(true);
        HeapArenaTest::SetUp();
    }
    void TearDown() override {
        HeapArenaTest::TearDown();
        LargeBlock_SuitAlways(false);
    }
};

// Grows a zeroed list of count elements by step elements, steps times, writing every element before each
// step and checking after it that what was written stayed and what was added is zero; afterStep sees the
// list and its new count. Answers the final count.
template <typename AfterStep>
int GrowStepByStep(int32_t*& list, int count, int step, int steps, AfterStep afterStep) {
    EXPECT_TRUE(Heap_AllocZeroOf(list, int64_t{count} * 4));
    if (list == nullptr) {
        return 0;
    }
    for (int k = 0; k < steps; ++k) {
        for (int i = 0; i < count; ++i) {
            list[i] = i * 7 + k;
        }
        if (!Heap_ResizeOf(list, count, count + step)) {
            ADD_FAILURE() << "step " << k << " could not grow the list";
            return count;
        }
        for (int i = 0; i < count + step; ++i) {
            if (list[i] != (i < count ? i * 7 + k : 0)) {
                ADD_FAILURE() << "step " << k << ", element " << i << " is " << list[i];
                return count + step;
            }
        }
        count += step;
        afterStep(list, count);
    }
    return count;
}

void Fill(void* block, size_t bytes, uint8_t seed) {
    auto* b = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < bytes; ++i) {
        b[i] = static_cast<uint8_t>(i * 31 + seed);
    }
}

// The first bytes still hold Fill's pattern; the answer is the first byte that does not, or bytes.
size_t PatternKept(const void* block, size_t bytes, uint8_t seed) {
    const auto* b = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < bytes; ++i) {
        if (b[i] != static_cast<uint8_t>(i * 31 + seed)) {
            return i;
        }
    }
    return bytes;
}

bool AllZero(const void* block, size_t from, size_t to) {
    const auto* b = static_cast<const uint8_t*>(block);
    for (size_t i = from; i < to; ++i) {
        if (b[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(HeapArenaTest, SmallRequestsComeFromTheArenaLargeOnesFromTheGeneralHeap) {
    struct Case {
        int size;
        bool arena;
        int64_t used;  // bytes the arena takes, header included
    };
    const Case cases[] = {{0, true, 16},    {-3, true, 16},  {1, true, 16},     {5, true, 16},
                          {512, true, 520}, {513, false, 0}, {100000, false, 0}};
    for (const Case& c : cases) {
        const int64_t before = Heap_UsedSize();
        void* p = nullptr;
        ASSERT_TRUE(Heap_Alloc(&p, c.size));
        EXPECT_EQ(Heap_IsArenaBlock(p), c.arena) << c.size;
        EXPECT_EQ(Heap_UsedSize() - before, c.used) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << "blocks must hold pointers";
        Heap_Free(&p);
        EXPECT_EQ(p, nullptr);
        Heap_Free(&p);  // a second free of the same variable does nothing
    }
}

TEST_F(HeapArenaTest, ArenaRunsOutOfBlocksAndOfBytes) {
    void* p = nullptr;
    for (int i = 0; i < kArenaBlocks; ++i) {
        ASSERT_TRUE(Heap_Alloc(&p, 1));
    }
    EXPECT_TRUE(Heap_IsArenaBlock(p));
    ASSERT_TRUE(Heap_Alloc(&p, 1));  // the 1,048,577th
    EXPECT_FALSE(Heap_IsArenaBlock(p));
    Heap_Free(&p);

    Heap_Reset(false);
    EXPECT_EQ(Heap_BlockCount(), 0);
    EXPECT_EQ(Heap_UsedSize(), 0);
    while (Heap_UsedSize() + 520 <= kArenaBytes) {
        ASSERT_TRUE(Heap_Alloc(&p, 512));
    }
    ASSERT_TRUE(Heap_Alloc(&p, 512));
    EXPECT_FALSE(Heap_IsArenaBlock(p)) << "a block that would pass the arena's end";
    Heap_Free(&p);
}

TEST_F(HeapArenaTest, ResetWipesWhatWasWritten) {
    void* p = nullptr;
    ASSERT_TRUE(Heap_Alloc(&p, 64));
    std::memset(p, 0xAB, 64);
    void* same = p;
    Heap_Reset(false);
    void* q = nullptr;
    ASSERT_TRUE(Heap_AllocZero(&q, 64));
    EXPECT_EQ(q, same);
    const std::vector<uint8_t> zero(64, 0);
    EXPECT_EQ(std::memcmp(q, zero.data(), 64), 0);
}

TEST_F(HeapArenaTest, ReallocGrowsInPlaceWithinTheRoundedSizeElseMovesAndZeroes) {
    void* p = nullptr;
    ASSERT_TRUE(Heap_Alloc(&p, 5));
    std::memset(p, 0x11, 5);
    void* before = p;
    ASSERT_TRUE(Heap_Realloc(&p, 8));
    EXPECT_EQ(p, before);
    ASSERT_TRUE(Heap_Realloc(&p, 9));
    EXPECT_NE(p, before);
    const auto* bytes = static_cast<const uint8_t*>(p);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bytes[i], 0x11);
    }
    for (int i = 5; i < 9; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
    ASSERT_TRUE(Heap_Realloc(&p, 4000));  // from the arena to the general heap
    EXPECT_FALSE(Heap_IsArenaBlock(p));
    EXPECT_EQ(static_cast<const uint8_t*>(p)[0], 0x11);
    Heap_Free(&p);

    void* none = nullptr;
    EXPECT_FALSE(Heap_Realloc(&none, 10));
    EXPECT_FALSE(Heap_Realloc(nullptr, 10));
    EXPECT_EQ(none, nullptr);
}

TEST_F(HeapArenaTest, ReallocOfAPointerInsideABlockIsAFatalStop) {
    void* p = nullptr;
    ASSERT_TRUE(Heap_Alloc(&p, 64));
    void* inside = static_cast<uint8_t*>(p) + 16;
    EXPECT_ENGINE_STOP(Heap_Realloc(&inside, 600), kEngineTagBadArgument);
}

TEST_F(HeapArenaTest, ResizeKeepsTheFirstElementsAndZeroesTheNewOnes) {
    for (int size : {40, 4000}) {  // arena and general heap
        int32_t* p = nullptr;
        ASSERT_TRUE(Heap_AllocOf(p, size));
        for (int i = 0; i < 10; ++i) {
            p[i] = i + 1;
        }
        ASSERT_TRUE(Heap_ResizeOf(p, 10, 4));
        ASSERT_TRUE(Heap_ResizeOf(p, 4, 10));
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(p[i], i < 4 ? i + 1 : 0) << i;
        }
        Heap_FreeOf(p);
    }
    void* none = nullptr;
    EXPECT_ENGINE_STOP(Heap_Resize(&none, 4, 0, 4), kEngineTagBadArgument);
    void* p = nullptr;
    ASSERT_TRUE(Heap_Alloc(&p, 8));
    EXPECT_FALSE(Heap_Resize(&p, 1 << 20, 0, 1 << 12)) << "a size beyond an int fails cleanly";
    EXPECT_NE(p, nullptr);
}

// A list grown a step at a time, as the merger grows its item list: each step keeps what was written and
// adds zeroed elements, large blocks included (those the general heap extends in place).
TEST_F(HeapArenaTest, AListGrownStepByStepKeepsItsElements) {
    int32_t* list = nullptr;
    const int count = GrowStepByStep(list, 100, 1250, 40, [](int32_t*, int) {});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Heap_ResizeOf(list, count, 50));  // and back into a small block
    EXPECT_EQ(list[49], 49 * 7 + 39);
    Heap_FreeOf(list);
}

TEST_F(HeapLargeBlockTest, BlocksOfAMegabyteOrMoreAreLargeBlocksButNotTheArena) {
    // The arena (which starts one header before its first block) is only ever written from its start.
    void* first = nullptr;
    ASSERT_TRUE(Heap_Alloc(&first, 8));
    EXPECT_TRUE(Heap_IsArenaBlock(first));
    EXPECT_EQ(LargeBlock_Size(static_cast<uint8_t*>(first) - 8), 0u);

    const int kMega = int(kLargeBlockLeast);
    struct Case {
        int size;
        bool zeroed;
        bool large;
    };
    const Case cases[] = {
        {kMega - 1, true, false}, {kMega, false, true}, {kMega, true, true}, {3 * kMega + 5, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* p = nullptr;
        ASSERT_TRUE(c.zeroed ? Heap_AllocZero(&p, c.size) : Heap_Alloc(&p, c.size));
        EXPECT_FALSE(Heap_IsArenaBlock(p));
        EXPECT_EQ(LargeBlock_Size(p), c.large ? size_t(c.size) : 0u);
        if (c.zeroed) {
            EXPECT_TRUE(AllZero(p, 0, size_t(c.size)));
        }
        Fill(p, size_t(c.size), 1);
        void* const where = p;
        Heap_Free(&p);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(LargeBlock_Size(where), 0u);  // given back
    }
}

// A block that is or becomes large moves to a block of its own and keeps the bytes it held; one that
// becomes small again goes back to the general heap.
TEST_F(HeapLargeBlockTest, ReallocMovesLargeBlocksAndKeepsTheirBytes) {
    const size_t kMega = kLargeBlockLeast;
    struct Step {
        size_t size;
        bool large;
    };
    // From the general heap into a large block, larger, smaller but still large, and back to the heap.
    const Step steps[] = {{kMega * 3 / 5, false}, {2 * kMega, true},  {5 * kMega + 3, true},
                          {kMega + 1, true},      {kMega - 1, false}, {100, false}};
    void* p = nullptr;
    ASSERT_TRUE(Heap_Alloc(&p, int(steps[0].size)));
    size_t held = steps[0].size;
    Fill(p, held, 7);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.size);
        ASSERT_TRUE(Heap_Realloc(&p, int(step.size)));
        EXPECT_EQ(LargeBlock_Size(p) != 0, step.large);
        EXPECT_EQ(PatternKept(p, std::min(held, step.size), 7), std::min(held, step.size));
        Fill(p, step.size, 7);
        held = step.size;
    }
    Heap_Free(&p);
}

// The vertical segment table and the merger's lists grow step by step past a megabyte: what was written
// stays, what is added is zero, and a list shrunk back is an ordinary block again.
TEST_F(HeapLargeBlockTest, AListGrownPastAMegabyteKeepsItsElements) {
    int32_t* list = nullptr;
    bool wasLarge = false;
    const int count = GrowStepByStep(list, 60000, 60000, 12, [&](int32_t* grown, int n) {
        EXPECT_EQ(LargeBlock_Size(grown) != 0, size_t(n) * 4 >= kLargeBlockLeast) << n;
        wasLarge = wasLarge || LargeBlock_Size(grown) != 0;
    });
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(wasLarge);
    ASSERT_TRUE(Heap_ResizeOf(list, count, 50));
    EXPECT_EQ(LargeBlock_Size(list), 0u);
    EXPECT_EQ(list[49], 49 * 7 + 11);
    Heap_FreeOf(list);
}

TEST_F(HeapArenaTest, WithoutAnArenaEverythingComesZeroedFromTheGeneralHeap) {
    Heap_Reset(true);
    EXPECT_FALSE(Heap_HasArena());
    void* p = nullptr;
    ASSERT_TRUE(Heap_AllocZero(&p, 32));
    EXPECT_FALSE(Heap_IsArenaBlock(p));
    const std::vector<uint8_t> zero(32, 0);
    EXPECT_EQ(std::memcmp(p, zero.data(), 32), 0);
    ASSERT_TRUE(Heap_Realloc(&p, 64));
    EngineFree(&p);
    EXPECT_EQ(p, nullptr);
    ASSERT_TRUE(EngineAlloc(&p, 10, "grange"));
    ASSERT_TRUE(EngineRealloc(&p, 20));
    EngineFree(&p);
}

// Column threads take blocks side by side: every block is a block of its own, and the arena counts them all.
TEST_F(HeapArenaTest, BlocksTakenOnSeveralThreadsAtOnceAreAllDistinct) {
    constexpr int32_t kBlocks = 8000;
    std::vector<void*> blocks(kBlocks, nullptr);
    ColumnSlices_SetThreads(8);
    ColumnSlices_Run(kBlocks, 1, [&](int, int32_t begin, int32_t end) {
        for (int32_t i = begin; i < end; ++i) {
            Heap_Alloc(&blocks[size_t(i)], 16);
            std::memset(blocks[size_t(i)], 0xFF, 16);
        }
    });
    ColumnSlices_SetThreads(0);
    const std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), size_t(kBlocks));
    EXPECT_EQ(Heap_BlockCount(), kBlocks);
    EXPECT_EQ(Heap_UsedSize(), int64_t{kBlocks} * 24);
}

}  // namespace
