// Sized memory blocks held through anchors (pointer variables that are null while they hold nothing),
// a heap-shaped set of the same blocks for the audio-file code, and relocatable handles. Every block
// knows its size exactly, and a block is never moved by a resize: what cannot be done in place fails.
#pragma once

#include <cstdint>

// Called once at start-up: blocks up to kMemHeapBlockMost bytes that are not large blocks come from the
// heap and stay there when freed (up to kMemHeapKeptMost bytes of them), so that a page's run takes again
// pages the process has already touched instead of having the system map, fault in and zero fresh ones;
// the heap's fresh top is faulted in on large pages. Blocks of kLargeBlockLeast bytes or more (the picture
// buffers) are large blocks of their own, faulted in on large pages and given back when freed.
inline constexpr long kMemHeapBlockMost = 16L << 20;
inline constexpr long kMemHeapKeptMost = 64L << 20;
void Mem_KeepFreedBlocks();

bool Mem_Alloc(void** anchor, long n);
long Mem_Size(void* const* anchor);
bool Mem_MidExtend(void** anchor, long at, long by);
bool Mem_Extend(void** anchor, long by);
bool Mem_ReAlloc(void** anchor, long n);
void Mem_MoveAnchor(void** from, void** to);
void Mem_Free(void** anchor);
void Mem_Compact();
bool Mem_CheckHeap();

// Heap-shaped blocks; the heap argument is ignored (the only heap is 0).
constexpr unsigned kMemZeroInit = 8;
void* Mem_ProcessHeap();
void* Mem_NewBlock(void* heap, unsigned flags, long size);
bool Mem_DisposeBlock(void* heap, unsigned flags, void* block);
long Mem_BlockSize(void* heap, unsigned flags, const void* block);
void* Mem_ResizeBlock(void* heap, unsigned flags, void* block, long size);

// 0, with 1 GiB stored in each value.
int Mem_GetStatus(uint32_t* total, uint32_t* available, uint32_t* availableVirtual);

// A relocatable handle: a master pointer to a sized block. The handle's value never changes while
// the block behind it exists.
typedef char** MemHandle;
MemHandle Mem_NewHandle(long size);
void Mem_DisposeHandle(MemHandle handle);
long Mem_HandleSize(MemHandle handle);
// The anchors hold handles: to receives a copy of from's handle, and from's handle is disposed of and
// from cleared; when the copy cannot be made "ER_insuffmem" is reported and both stay as they were.
void MemH_MoveAnchor(MemHandle* from, MemHandle* to);
