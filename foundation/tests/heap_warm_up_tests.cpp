// The heap warm-up: a block out at a time, given back whole however far the writing got, and the heap
// usable as before around it.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/heap_warm_up.h"
#include "foundation/memory_blocks.h"

namespace {

TEST(HeapWarmUp, FinishWithoutStartAndTwiceDoNothing) {
    HeapWarmUp_Finish();
    HeapWarmUp_Start(1L << 20);
    HeapWarmUp_Finish();
    HeapWarmUp_Finish();
    HeapWarmUp_Start(0);  // nothing to warm: no block, no thread
    HeapWarmUp_Start(-5);
    HeapWarmUp_Finish();
}

TEST(HeapWarmUp, StartingAgainWhileABlockIsOutKeepsThatBlock) {
    Mem_KeepFreedBlocks();
    HeapWarmUp_Start(1L << 20);
    HeapWarmUp_Start(4L << 20);
    HeapWarmUp_Finish();
    // Given back: the page-sized buffers that follow are the heap's as ever.
    void* anchor = nullptr;
    ASSERT_TRUE(Mem_Alloc(&anchor, 1L << 20));
    std::memset(anchor, 0x5A, size_t(1) << 20);
    Mem_Free(&anchor);
}

// A run whose page comes at once stops the writing where it is, however much of the block is left, and
// the block goes back to the heap whole (the leak checker of the sanitizer build sees to that).
TEST(HeapWarmUp, FinishingAtOnceStopsTheWritingAndGivesTheBlockBack) {
    for (int round = 0; round < 3; ++round) {
        HeapWarmUp_Start(256L << 20);
        HeapWarmUp_Finish();
    }
    void* anchor = nullptr;
    ASSERT_TRUE(Mem_Alloc(&anchor, 4L << 20));
    Mem_Free(&anchor);
}

}  // namespace
