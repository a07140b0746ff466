// The recognition and score stream tables: one growable block a slot, kept with its base and used
// length. Growth keeps a few spare bytes so that writers appending item by item rarely move the block.
#include "score/streams/stream_tables.h"

#include <cstdlib>
#include <limits>

#include "foundation/messages/messages.h"

StreamTable RecogStreamTable = {};
StreamTable ScoreStreamTable = {};
void* (*StreamBlockRealloc)(void* block, size_t size) = std::realloc;

namespace {

constexpr int kAlertTextCapacity = 256;

void ReportMemoryFailure() {
    char16_t text[kAlertTextCapacity];
    Msgs_Lookup(kErrStreamMemory, text, kAlertTextCapacity);
    Error_ReportText(nullptr, text);
}

bool SlotInRange(int slot) {
    return slot >= 0 && slot < kStreamSlots;
}

// Resizes the slot's block; the old block stays when the new one cannot be had.
bool ResizeBlock(StreamTable& table, int slot, int64_t size) {
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    // realloc of 0 bytes may answer null; a live slot always keeps a block.
    void* block = StreamBlockRealloc(table.handle[slot], size > 0 ? static_cast<size_t>(size) : 1);
    if (block == nullptr) {
        return false;
    }
    table.handle[slot] = static_cast<uint8_t*>(block);
    table.size[slot] = static_cast<int32_t>(size);
    return true;
}

}  // namespace

bool StreamTable_Reserve(StreamTable& table, int slot, int32_t delta) {
    if (!SlotInRange(slot)) {
        return false;
    }
    if (table.handle[slot] == nullptr || table.base[slot] == nullptr) {
        // A slot with a block but no base never arises from these routines; start it afresh all the same.
        std::free(table.handle[slot]);
        table.handle[slot] = nullptr;
        table.size[slot] = 0;
        table.base[slot] = nullptr;
        if (!ResizeBlock(table, slot, delta > 0 ? delta : 0)) {
            ReportMemoryFailure();
            return false;
        }
        table.base[slot] = table.handle[slot];
        return true;
    }
    if (delta < 0) {
        // A shrink never goes below the bytes in use, nor below nothing.
        int64_t size = static_cast<int64_t>(table.size[slot]) + delta;
        if (size < table.used[slot]) {
            size = table.used[slot] > 0 ? table.used[slot] : 0;
        }
        ResizeBlock(table, slot, size);
        table.base[slot] = table.handle[slot];
        return true;
    }
    const int64_t wanted = static_cast<int64_t>(table.used[slot]) + delta;
    if (static_cast<int64_t>(table.size[slot]) - wanted <= kStreamSpareBytes - 1) {
        if (!ResizeBlock(table, slot, wanted + kStreamSpareBytes)) {
            ReportMemoryFailure();
            return false;
        }
    }
    table.base[slot] = table.handle[slot];
    return true;
}

void StreamTable_Free(StreamTable& table, int slot) {
    if (!SlotInRange(slot) || table.handle[slot] == nullptr || table.base[slot] == nullptr) {
        return;
    }
    std::free(table.handle[slot]);
    table.handle[slot] = nullptr;
    table.size[slot] = 0;
    table.base[slot] = nullptr;
}

bool RecogStream_Reserve(int slot, int32_t delta) {
    return StreamTable_Reserve(RecogStreamTable, slot, delta);
}

bool ScoreStream_Reserve(int slot, int32_t delta) {
    return StreamTable_Reserve(ScoreStreamTable, slot, delta);
}

void RecogStream_Free(int slot) {
    StreamTable_Free(RecogStreamTable, slot);
}

void ScoreStream_Free(int slot) {
    StreamTable_Free(ScoreStreamTable, slot);
}
