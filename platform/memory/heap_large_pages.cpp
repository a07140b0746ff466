// The heap's top on large pages. The C library's main heap grows at the program break; with a pad it
// grows in steps of at least kHeapTopPad. One growth forced here at once, by a probe block larger than the
// heap's free top, gives a stretch of heap up to the break that no one has touched; trimmed to whole large
// pages, it is marked for them. The probe is kept, ending where a large page starts, so that the blocks
// after it start on untouched large pages rather than on the part-used page before. The probe must stay
// below the size the heap maps on its own, which start-up raises first. Later growths past the stretch
// are ordinary pages: the mark is only a hint.
#include "platform/memory/heap_large_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/memory/large_blocks.h"

namespace {

// What the probe asks beyond the heap's free top, so that the heap must grow for it.
constexpr size_t kProbeBeyondTop = size_t{64} << 10;
// The C library's heap keeps a 16-byte header before each block, its size in the 8 bytes before the block.
constexpr uintptr_t kBlockHeader = 16;
constexpr size_t kSizeField = 8;

struct HeapTopState {
    bool marked = false;
    // The probe, when it could be laid to end at a large page: kept for good, so that the heap's next
    // blocks start on that page rather than on the part-used one before it.
    void* probe = nullptr;
};
HeapTopState g_heapTop;

uintptr_t AlignedUp(uintptr_t address) {
    return (address + kLargeBlockAlignment - 1) & ~uintptr_t{kLargeBlockAlignment - 1};
}

}  // namespace

void HeapTop_UseLargePages() {
    // Large blocks are refused under the address checker; the heap's top is left alone there too.
    if (g_heapTop.marked || !LargeBlock_Suits(kLargeBlockLeast)) {
        return;
    }
    g_heapTop.marked = true;
    mallopt(M_TOP_PAD, static_cast<int>(kHeapTopPad));
    const auto breakBefore = reinterpret_cast<uintptr_t>(sbrk(0));
    const size_t topBytes = mallinfo2().keepcost;
    if (breakBefore == uintptr_t(-1) || topBytes > breakBefore) {
        return;
    }
    // A probe larger than the free top starts where the top does and makes the heap grow by the pad; it
    // is sized to end one header short of a large page, so that the next block starts on that page.
    const uintptr_t topStart = breakBefore - topBytes;
    const uintptr_t nextBlock = AlignedUp(topStart + kBlockHeader + topBytes + kProbeBeyondTop);
    const size_t probeBytes = nextBlock - kBlockHeader - topStart - kSizeField;
    void* probe = std::malloc(probeBytes);
    if (probe == nullptr) {
        return;
    }
    const auto probeAt = reinterpret_cast<uintptr_t>(probe);
    uintptr_t from = AlignedUp(probeAt);
    if (probeAt == topStart + kBlockHeader) {
        g_heapTop.probe = probe;
        from = nextBlock;
    } else {
        std::free(probe);
    }
    const auto brk = reinterpret_cast<uintptr_t>(sbrk(0));
    // Only a probe that lies below the break and within the growth shows the stretch: a probe the heap
    // mapped elsewhere (a large one, or a break that cannot move) leaves everything as it is.
    if (brk == uintptr_t(-1) || probeAt >= brk || brk - probeAt > kHeapTopPad + 2 * probeBytes) {
        return;
    }
    const uintptr_t to = brk & ~uintptr_t{kLargeBlockAlignment - 1};
    if (to > from) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
}
