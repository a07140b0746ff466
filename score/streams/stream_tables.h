// The two tables of item streams: the page the recognition run is writing and the open score. Each slot
// owns one growable block; the table keeps its base address and the used length beside it. Slot 0 holds
// the page texts, slots 1 to 64 the staves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "score/streams/score_items.h"

constexpr int kStreamSlots = 65;
constexpr int kStreamTableEntries = 67;
// Growth leaves this much room beyond a request, so item-by-item writers reserve once an item.
constexpr int32_t kStreamSpareBytes = 4;
// Memory failure of a reserve; its text is shown in an error alert.
constexpr const char* kErrStreamMemory = "MGS_memtask";

struct StreamTable {
    // The slot's block (the original's memory handle) and its size; null when the slot is empty.
    uint8_t* handle[kStreamTableEntries];
    int32_t size[kStreamTableEntries];
    // The block's address while the slot is live; valid until the next reserve of the same slot.
    ScoreStream base[kStreamTableEntries];
    // Bytes holding items; kept by the writers.
    int32_t used[kStreamTableEntries];
};

extern StreamTable RecogStreamTable;
extern StreamTable ScoreStreamTable;

// Room for delta more bytes after the used length (a negative delta shrinks the block); the base is
// refreshed. False, after an alert with "MGS_memtask", when the block cannot be had; the slot then keeps
// its block and used length. A slot outside 0 .. 64 is refused without an alert.
bool RecogStream_Reserve(int slot, int32_t delta);
bool ScoreStream_Reserve(int slot, int32_t delta);
// Frees the slot's block and clears handle and base; the used length is left for the caller.
void RecogStream_Free(int slot);
void ScoreStream_Free(int slot);

// The allocator behind every block (std::realloc); a test puts a failing one in its place to see what a
// reserve that runs out of memory leaves behind.
extern void* (*StreamBlockRealloc)(void* block, size_t size);

// Shared by both tables, for callers that hold a table rather than name one.
bool StreamTable_Reserve(StreamTable& table, int slot, int32_t delta);
void StreamTable_Free(StreamTable& table, int slot);
