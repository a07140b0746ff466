// Sized blocks on top of malloc: each block carries a header with its size and the capacity it was
// allocated with, so Mem_Size is exact and a block can shrink and grow again in place. Growth past the
// capacity would move the block, which the routines promise never to do, so it fails instead. Blocks of
// a megabyte or more (the picture buffers) are mappings of their own on large pages, the header at the
// mapping's start; the heap serves them when no mapping can be had.
#include "foundation/memory_blocks.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "foundation/messages/messages.h"
#include "platform/memory/heap_large_pages.h"
#include "platform/memory/large_blocks.h"

namespace {

struct alignas(16) BlockHeader {
    size_t size;
    size_t capacity;
};
static_assert(sizeof(BlockHeader) == 16, "blocks keep malloc's 16-byte alignment");

constexpr uint32_t kReportedMemory = 0x40000000;  // 1 GiB: more than any check of the program asks for

BlockHeader* HeaderOf(const void* block) {
    return const_cast<BlockHeader*>(static_cast<const BlockHeader*>(block) - 1);
}

void* NewBlock(long n, bool zeroed) {
    if (n < 0 || static_cast<unsigned long>(n) > SIZE_MAX - sizeof(BlockHeader)) {
        return nullptr;
    }
    size_t bytes = sizeof(BlockHeader) + static_cast<size_t>(n);
    void* memory = LargeBlock_Suits(bytes) ? LargeBlock_Take(bytes) : nullptr;
    if (memory == nullptr) {
        memory = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    }
    if (memory == nullptr) {
        return nullptr;
    }
    BlockHeader* header = static_cast<BlockHeader*>(memory);
    header->size = static_cast<size_t>(n);
    header->capacity = static_cast<size_t>(n);
    return header + 1;
}

void FreeBlock(void* block) {
    if (block != nullptr && !LargeBlock_Release(HeaderOf(block))) {
        std::free(HeaderOf(block));
    }
}

long SizeOf(const void* block) {
    return block == nullptr ? 0 : static_cast<long>(HeaderOf(block)->size);
}

bool ResizeInPlace(void* block, long n) {
    if (block == nullptr || n < 0) {
        return false;
    }
    BlockHeader* header = HeaderOf(block);
    if (static_cast<size_t>(n) > header->capacity) {
        return false;
    }
    header->size = static_cast<size_t>(n);
    return true;
}

// An empty anchor has nothing to move, so it may take a new block of the size asked for.
bool Resize(void** anchor, long n) {
    if (anchor == nullptr || n < 0) {
        return false;
    }
    if (*anchor == nullptr) {
        return n == 0 || Mem_Alloc(anchor, n);
    }
    return ResizeInPlace(*anchor, n);
}

}  // namespace

void Mem_KeepFreedBlocks() {
    // Setting the thresholds also stops malloc from moving them itself.
    mallopt(M_MMAP_THRESHOLD, int(kMemHeapBlockMost));
    mallopt(M_TRIM_THRESHOLD, int(kMemHeapKeptMost));
    HeapTop_UseLargePages();
}

bool Mem_Alloc(void** anchor, long n) {
    if (anchor == nullptr) {
        return false;
    }
    Mem_Free(anchor);
    *anchor = NewBlock(n, false);
    return *anchor != nullptr;
}

long Mem_Size(void* const* anchor) {
    return anchor == nullptr ? 0 : SizeOf(*anchor);
}

bool Mem_MidExtend(void** anchor, long at, long by) {
    if (anchor == nullptr) {
        return false;
    }
    long oldSize = Mem_Size(anchor);
    long newSize = oldSize + by;
    if (at < 0 || newSize < 0 || (by < 0 && at + by < 0)) {
        return false;
    }
    if (by > 0) {
        if (!Resize(anchor, newSize)) {
            return false;
        }
        if (at < oldSize) {
            char* bytes = static_cast<char*>(*anchor);
            std::memmove(bytes + at + by, bytes + at, static_cast<size_t>(oldSize - at));
        }
        return true;
    }
    if (by < 0 && at < oldSize) {
        char* bytes = static_cast<char*>(*anchor);
        std::memmove(bytes + at + by, bytes + at, static_cast<size_t>(oldSize - at));
    }
    return Resize(anchor, newSize);
}

bool Mem_Extend(void** anchor, long by) {
    if (anchor == nullptr) {
        return false;
    }
    return Resize(anchor, Mem_Size(anchor) + by);
}

bool Mem_ReAlloc(void** anchor, long n) {
    return Resize(anchor, n);
}

void Mem_MoveAnchor(void** from, void** to) {
    if (from == nullptr || to == nullptr || from == to || *from == nullptr) {
        return;
    }
    Mem_Free(to);
    *to = *from;
    *from = nullptr;
}

void Mem_Free(void** anchor) {
    if (anchor == nullptr) {
        return;
    }
    FreeBlock(*anchor);
    *anchor = nullptr;
}

void Mem_Compact() {}

bool Mem_CheckHeap() {
    return true;
}

void* Mem_ProcessHeap() {
    return nullptr;
}

void* Mem_NewBlock(void* heap, unsigned flags, long size) {
    return NewBlock(size, flags == kMemZeroInit);
}

bool Mem_DisposeBlock(void* heap, unsigned flags, void* block) {
    FreeBlock(block);
    return true;
}

long Mem_BlockSize(void* heap, unsigned flags, const void* block) {
    return SizeOf(block);
}

void* Mem_ResizeBlock(void* heap, unsigned flags, void* block, long size) {
    if (size < 0) {
        return nullptr;
    }
    if (block == nullptr) {
        return NewBlock(size, flags == kMemZeroInit);
    }
    if (ResizeInPlace(block, size)) {
        return block;
    }
    void* moved = NewBlock(size, false);
    if (moved == nullptr) {
        return nullptr;
    }
    std::memcpy(moved, block, HeaderOf(block)->size);
    FreeBlock(block);
    return moved;
}

int Mem_GetStatus(uint32_t* total, uint32_t* available, uint32_t* availableVirtual) {
    for (uint32_t* value : {total, available, availableVirtual}) {
        if (value != nullptr) {
            *value = kReportedMemory;
        }
    }
    return 0;
}

MemHandle Mem_NewHandle(long size) {
    void* block = NewBlock(size, false);
    if (block == nullptr) {
        return nullptr;
    }
    MemHandle handle = static_cast<MemHandle>(std::malloc(sizeof(char*)));
    if (handle == nullptr) {
        FreeBlock(block);
        return nullptr;
    }
    *handle = static_cast<char*>(block);
    return handle;
}

void Mem_DisposeHandle(MemHandle handle) {
    if (handle != nullptr) {
        FreeBlock(*handle);
        std::free(handle);
    }
}

long Mem_HandleSize(MemHandle handle) {
    return handle == nullptr ? 0 : SizeOf(*handle);
}

void MemH_MoveAnchor(MemHandle* from, MemHandle* to) {
    if (from == nullptr || to == nullptr || *from == nullptr || from == to) {
        return;
    }
    long size = Mem_HandleSize(*from);
    MemHandle copy = Mem_NewHandle(size);
    if (copy == nullptr) {
        Msgs_Report(0, "ER_insuffmem");
        return;
    }
    if (size > 0) {
        std::memcpy(*copy, **from, static_cast<size_t>(size));
    }
    Mem_DisposeHandle(*to);
    *to = copy;
    Mem_DisposeHandle(*from);
    *from = nullptr;
}
