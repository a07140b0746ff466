// The heap's top on large pages. The C library's main heap grows at the program break; with a pad it
// grows in steps of at least kHeapTopPad, and one growth forced here at once gives a fresh stretch of
// heap between a probe block and the break that no one has touched. The probe must stay below the size
// the heap maps on its own, which start-up raises first. That stretch, trimmed to whole large
// pages, is marked for them. Later growths past it are ordinary pages: the mark is only a hint.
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

bool g_heapTopMarked = false;

uintptr_t AlignedUp(uintptr_t address) {
    return (address + kLargeBlockAlignment - 1) & ~uintptr_t{kLargeBlockAlignment - 1};
}

}  // namespace

void HeapTop_UseLargePages() {
    // Large blocks are refused under the address checker; the heap's top is left alone there too.
    if (g_heapTopMarked || !LargeBlock_Suits(kLargeBlockLeast)) {
        return;
    }
    g_heapTopMarked = true;
    mallopt(M_TOP_PAD, static_cast<int>(kHeapTopPad));
    // A probe larger than the free top starts at the top and makes the heap grow by the pad.
    const size_t probeBytes = mallinfo2().keepcost + kProbeBeyondTop;
    void* probe = std::malloc(probeBytes);
    if (probe == nullptr) {
        return;
    }
    const auto probeAt = reinterpret_cast<uintptr_t>(probe);
    std::free(probe);
    const auto brk = reinterpret_cast<uintptr_t>(sbrk(0));
    // Only a probe that lies below the break and within the growth shows the stretch: a probe the heap
    // mapped elsewhere (a large one, or a break that cannot move) leaves everything as it is.
    if (brk == uintptr_t(-1) || probeAt >= brk || brk - probeAt > kHeapTopPad + 2 * probeBytes) {
        return;
    }
    const uintptr_t from = AlignedUp(probeAt);
    const uintptr_t to = brk & ~uintptr_t{kLargeBlockAlignment - 1};
    if (to > from) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
}
