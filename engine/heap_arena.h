// The engine heap: the many small blocks of a page (1 to 512 bytes) come from one 32 MiB arena by bumping
// a pointer and are never freed singly; the arena is wiped when the page ends. Larger blocks, and every
// block once the arena is full, come from the general heap. Callers hold a pointer variable and pass its
// address; release clears it.
#pragma once

#include <cstdint>

#include "engine/engine_fatal.h"

inline constexpr int64_t kArenaBytes = 0x2000000;  // 32 MiB
inline constexpr int32_t kArenaBlocks = 0x100000;  // blocks handed out between two resets
inline constexpr int32_t kArenaLargestBlock = 512;

using HeapFailureHook = void (*)();

bool Heap_Init();
void Heap_Reset(bool final);
bool Heap_Alloc(void** pointer, int size);
bool Heap_AllocZero(void** pointer, int size);
void Heap_Free(void** pointer);
bool Heap_Realloc(void** pointer, int size);
bool Heap_Resize(void** pointer, int elementSize, int oldCount, int newCount);
void Heap_SetFailureHook(HeapFailureHook hook);

// The same heap for the engine files that name their blocks; the name is not used.
bool EngineAlloc(void** pointer, int size, const char* blockName);
bool EngineRealloc(void** pointer, int size);
void EngineFree(void** pointer);
void EngineAlloc_SetFailureHook(HeapFailureHook hook);

// What the heap holds, for the page's bookkeeping and for tests.
bool Heap_HasArena();
bool Heap_IsArenaBlock(const void* block);
int64_t Heap_UsedSize();
int32_t Heap_BlockCount();

// Typed forms for callers that keep typed pointers. A size beyond what an int can hold fails.
template <typename T>
bool Heap_AllocZeroOf(T*& pointer, int64_t bytes) {
    if (bytes < 0 || bytes > INT32_MAX) {
        return false;
    }
    void* block = pointer;
    const bool ok = Heap_AllocZero(&block, static_cast<int>(bytes));
    pointer = static_cast<T*>(block);
    return ok;
}
template <typename T>
bool Heap_AllocOf(T*& pointer, int64_t bytes) {
    if (bytes < 0 || bytes > INT32_MAX) {
        return false;
    }
    void* block = pointer;
    const bool ok = Heap_Alloc(&block, static_cast<int>(bytes));
    pointer = static_cast<T*>(block);
    return ok;
}
template <typename T>
bool Heap_ReallocOf(T*& pointer, int64_t bytes) {
    if (bytes < 0 || bytes > INT32_MAX) {
        return false;
    }
    void* block = pointer;
    const bool ok = Heap_Realloc(&block, static_cast<int>(bytes));
    pointer = static_cast<T*>(block);
    return ok;
}
template <typename T>
bool Heap_ResizeOf(T*& pointer, int oldCount, int newCount) {
    void* block = pointer;
    const bool ok = Heap_Resize(&block, static_cast<int>(sizeof(T)), oldCount, newCount);
    pointer = static_cast<T*>(block);
    return ok;
}
template <typename T>
void Heap_FreeOf(T*& pointer) {
    void* block = pointer;
    Heap_Free(&block);
    pointer = nullptr;
}

// A work block that a routine holds only while it runs: freed on every way out, the fatal stop included.
// A block the engine heap cannot supply is a fatal stop.
template <typename T>
class HeapWorkBlock {
public:
    explicit HeapWorkBlock(int64_t count) {
        if (!Heap_AllocOf(block_, (count > 0 ? count : 1) * int64_t{sizeof(T)})) {
            throw_no_memory();
        }
    }
    ~HeapWorkBlock() { Heap_FreeOf(block_); }
    HeapWorkBlock(const HeapWorkBlock&) = delete;
    HeapWorkBlock& operator=(const HeapWorkBlock&) = delete;
    T* get() const { return block_; }
    T& operator[](int64_t i) const { return block_[i]; }

private:
    static void throw_no_memory() { EngineStop(kEngineTagNoMemory); }
    T* block_ = nullptr;
};
