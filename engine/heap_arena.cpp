// The engine heap arena. Each arena block is a header holding its block number and then its data area;
// blocks follow each other without gaps. Headers and data areas are 8 bytes wide and aligned, so that
// engine records holding pointers or doubles can live in arena blocks on a 64-bit machine. The arena and
// its block tables are written from their start and mostly left untouched: they are sparse blocks, whose
// pages are faulted in only where written. Blocks of a megabyte or more, which their callers fill, are
// large blocks, faulted in on large pages; the general heap serves them when no large block can be had.
#include "engine/heap_arena.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/engine_fatal.h"
#include "platform/memory/large_blocks.h"

namespace {

constexpr int64_t kHeaderBytes = 8;

struct HeapState {
    uint8_t* arena = nullptr;
    uint8_t* arenaEnd = nullptr;  // the arena's last byte
    void** addresses = nullptr;   // data address of every block since the last reset
    uint16_t* roundedSizes = nullptr;
    uint16_t* requestedSizes = nullptr;
    int32_t blockCount = 0;
    int64_t usedSize = 0;
    int64_t dirtySize = 0;  // bytes that may have been written since the arena was last zero
    HeapFailureHook heapHook = nullptr;
    HeapFailureHook allocHook = nullptr;
};
HeapState g_heap;
// Column threads take blocks at once (stave ends are smoothed slice by slice): the block count and the
// bytes used change under this lock, so that no two threads are handed the same block.
std::mutex g_arenaLock;

// A general-heap block: a large block when it is big enough to be worth one, zero either way when asked.
void* GeneralBlock(size_t n, bool zeroed) {
    if (LargeBlock_Suits(n)) {
        if (void* block = LargeBlock_Take(n)) {
            return block;  // zero already
        }
    }
    return zeroed ? std::calloc(n, 1) : std::malloc(n);
}

void FreeGeneralBlock(void* block) {
    if (!LargeBlock_Release(block)) {
        std::free(block);
    }
}

// A general-heap block moved to n bytes, its first kept bytes copied and the rest zero when zeroTail;
// null (the block left as it was) on failure. A large block, or a block that becomes large, is moved
// to a block of its own; the rest grow in place where the general heap can.
void* MovedGeneralBlock(void* block, size_t kept, size_t n, bool zeroTail) {
    const size_t largeSize = LargeBlock_Size(block);
    if (largeSize == 0 && !LargeBlock_Suits(n)) {
        void* grown = std::realloc(block, n);
        if (grown != nullptr && zeroTail && n > kept) {
            std::memset(static_cast<uint8_t*>(grown) + kept, 0, n - kept);
        }
        return grown;
    }
    void* moved = GeneralBlock(n, zeroTail);
    if (moved == nullptr) {
        return nullptr;
    }
    std::memcpy(moved, block, std::min(kept, n));
    FreeGeneralBlock(block);
    return moved;
}

int64_t Rounded(int64_t n) {
    return (n + 7) & ~int64_t{7};
}

bool InArena(const void* p) {
    if (g_heap.arena == nullptr || p == nullptr) {
        return false;
    }
    const auto address = reinterpret_cast<uintptr_t>(p);
    return address >= reinterpret_cast<uintptr_t>(g_heap.arena) &&
           address <= reinterpret_cast<uintptr_t>(g_heap.arenaEnd);
}

// The block number of an arena block; a pointer that is not the start of a block handed out since the
// last reset is a fatal stop.
int32_t BlockNumber(const void* p) {
    const std::lock_guard<std::mutex> lock(g_arenaLock);
    int32_t number;
    std::memcpy(&number, static_cast<const uint8_t*>(p) - kHeaderBytes, sizeof number);
    if (number < 0 || number >= g_heap.blockCount || g_heap.addresses[number] != p) {
        EngineStop(kEngineTagBadArgument);
    }
    return number;
}

// A new arena block, or null when the request does not go to the arena.
void* ArenaBlock(int n) {
    const std::lock_guard<std::mutex> lock(g_arenaLock);
    if (n > kArenaLargestBlock || g_heap.arena == nullptr || g_heap.blockCount >= kArenaBlocks) {
        return nullptr;
    }
    const int64_t rounded = Rounded(n);
    if (g_heap.usedSize + rounded + kHeaderBytes > kArenaBytes) {
        return nullptr;
    }
    uint8_t* header = g_heap.arena + g_heap.usedSize;
    const int32_t number = g_heap.blockCount;
    std::memcpy(header, &number, sizeof number);
    void* data = header + kHeaderBytes;
    g_heap.addresses[number] = data;
    g_heap.roundedSizes[number] = static_cast<uint16_t>(rounded);
    g_heap.requestedSizes[number] = static_cast<uint16_t>(n);
    g_heap.usedSize += rounded + kHeaderBytes;
    g_heap.dirtySize = std::max(g_heap.dirtySize, g_heap.usedSize);
    g_heap.blockCount += 1;
    return data;
}

void FreeTables() {
    SparseBlock_Release(g_heap.arena, kArenaBytes);
    SparseBlock_Release(g_heap.addresses, kArenaBlocks * sizeof(void*));
    SparseBlock_Release(g_heap.roundedSizes, kArenaBlocks * sizeof(uint16_t));
    SparseBlock_Release(g_heap.requestedSizes, kArenaBlocks * sizeof(uint16_t));
    g_heap.arena = nullptr;
    g_heap.arenaEnd = nullptr;
    g_heap.addresses = nullptr;
    g_heap.roundedSizes = nullptr;
    g_heap.requestedSizes = nullptr;
}

}  // namespace

bool Heap_Init() {
    if (g_heap.arena != nullptr) {
        return true;
    }
    // Fresh blocks are already zero, without touching their pages.
    auto* arena = static_cast<uint8_t*>(SparseBlock_Take(kArenaBytes));
    if (arena == nullptr) {
        return false;
    }
    g_heap.addresses = static_cast<void**>(SparseBlock_Take(kArenaBlocks * sizeof(void*)));
    g_heap.roundedSizes = static_cast<uint16_t*>(SparseBlock_Take(kArenaBlocks * sizeof(uint16_t)));
    g_heap.requestedSizes = static_cast<uint16_t*>(SparseBlock_Take(kArenaBlocks * sizeof(uint16_t)));
    if (g_heap.addresses == nullptr || g_heap.roundedSizes == nullptr || g_heap.requestedSizes == nullptr) {
        SparseBlock_Release(arena, kArenaBytes);
        FreeTables();
        return false;
    }
    g_heap.arena = arena;
    g_heap.arenaEnd = arena + kArenaBytes - 1;
    g_heap.blockCount = 0;
    g_heap.usedSize = 0;
    g_heap.dirtySize = 0;
    return true;
}

void Heap_Reset(bool final) {
    if (final) {
        FreeTables();
    }
    g_heap.usedSize = 0;
    if (g_heap.arena != nullptr) {
        // Nothing beyond the bytes handed out since the arena was last zero can have been written.
        std::memset(g_heap.arena, 0, static_cast<size_t>(g_heap.dirtySize));
    }
    g_heap.dirtySize = 0;
    g_heap.blockCount = 0;
}

bool Heap_Alloc(void** pointer, int size) {
    EngineCheckPointer(pointer);
    const int n = size > 0 ? size : 1;
    if (void* block = ArenaBlock(n)) {
        *pointer = block;
        return true;
    }
    void* block = GeneralBlock(static_cast<size_t>(n), false);
    if (block == nullptr) {
        return false;
    }
    *pointer = block;
    return true;
}

bool Heap_AllocZero(void** pointer, int size) {
    EngineCheckPointer(pointer);
    const int n = size > 0 ? size : 1;
    if (void* block = ArenaBlock(n)) {
        *pointer = block;  // arena blocks are zero when handed out
        return true;
    }
    void* block = GeneralBlock(static_cast<size_t>(n), true);
    if (block == nullptr) {
        return false;
    }
    *pointer = block;
    return true;
}

void Heap_Free(void** pointer) {
    if (pointer == nullptr || *pointer == nullptr) {
        return;
    }
    if (!InArena(*pointer)) {
        FreeGeneralBlock(*pointer);
    }
    *pointer = nullptr;
}

bool Heap_Realloc(void** pointer, int size) {
    if (pointer == nullptr || *pointer == nullptr) {
        return false;
    }
    const int n = size > 0 ? size : 1;
    if (!InArena(*pointer)) {
        // What lies past the old end is not the caller's: only the bytes of the old block are kept.
        const size_t largeSize = LargeBlock_Size(*pointer);
        const size_t kept = largeSize > 0 ? largeSize : malloc_usable_size(*pointer);
        void* block = MovedGeneralBlock(*pointer, kept, static_cast<size_t>(n), false);
        if (block == nullptr) {
            return false;
        }
        *pointer = block;
        return true;
    }
    const int32_t number = BlockNumber(*pointer);
    const int requested = g_heap.requestedSizes[number];
    if (g_heap.roundedSizes[number] >= n) {
        g_heap.requestedSizes[number] = static_cast<uint16_t>(n);
        return true;
    }
    void* block = nullptr;
    if (!Heap_Alloc(&block, n)) {
        return false;
    }
    std::memcpy(block, *pointer, static_cast<size_t>(std::min(requested, n)));
    if (n > requested) {
        std::memset(static_cast<uint8_t*>(block) + requested, 0, static_cast<size_t>(n - requested));
    }
    Heap_Free(pointer);
    *pointer = block;
    return true;
}

bool Heap_Resize(void** pointer, int elementSize, int oldCount, int newCount) {
    if (pointer == nullptr || *pointer == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    if (elementSize < 0 || oldCount < 0 || newCount < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t newBytes = int64_t{elementSize} * newCount;
    if (newBytes > INT32_MAX) {
        return false;
    }
    const int64_t kept = int64_t{elementSize} * std::min(oldCount, newCount);
    if (!InArena(*pointer) && newBytes > kArenaLargestBlock) {
        // A list that grows step by step: the general heap extends the block where it can instead of
        // copying it whole at every step.
        void* grown =
            MovedGeneralBlock(*pointer, static_cast<size_t>(kept),
                              static_cast<size_t>(std::max<int64_t>(newBytes, 1)), newCount > oldCount);
        if (grown == nullptr) {
            return false;
        }
        *pointer = grown;
        return true;
    }
    void* block = nullptr;
    if (!Heap_Alloc(&block, static_cast<int>(newBytes))) {
        return false;
    }
    std::memcpy(block, *pointer, static_cast<size_t>(kept));
    if (newCount > oldCount) {
        std::memset(static_cast<uint8_t*>(block) + kept, 0, static_cast<size_t>(newBytes - kept));
    }
    Heap_Free(pointer);
    *pointer = block;
    return true;
}

void Heap_SetFailureHook(HeapFailureHook hook) {
    g_heap.heapHook = hook;
}

bool EngineAlloc(void** pointer, int size, const char*) {
    return Heap_Alloc(pointer, size);
}
bool EngineRealloc(void** pointer, int size) {
    return Heap_Realloc(pointer, size);
}
void EngineFree(void** pointer) {
    Heap_Free(pointer);
}
void EngineAlloc_SetFailureHook(HeapFailureHook hook) {
    g_heap.allocHook = hook;
}

bool Heap_HasArena() {
    return g_heap.arena != nullptr;
}
bool Heap_IsArenaBlock(const void* block) {
    return InArena(block);
}
int64_t Heap_UsedSize() {
    return g_heap.usedSize;
}
int32_t Heap_BlockCount() {
    return g_heap.blockCount;
}
