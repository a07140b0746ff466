// The engine's arrays: a pointer to the records, the records in use and the records allocated, kept
// together in a module's state. Every read and write of a record goes through At, which tests the index;
// an append to an array of fixed capacity goes through AppendSlot, which tests the room.
#pragma once

#include <cstdint>

#include "engine/engine_fatal.h"

template <typename Record>
struct EngineArray {
    Record* records = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    Record& At(int64_t index, EngineSourcePlace where = EngineSourcePlace::current()) {
        EngineCheckIndex(index, count, where);
        return records[index];
    }
    const Record& At(int64_t index, EngineSourcePlace where = EngineSourcePlace::current()) const {
        EngineCheckIndex(index, count, where);
        return records[index];
    }
    Record& AppendSlot(EngineSourcePlace where = EngineSourcePlace::current()) {
        if (records == nullptr || count >= capacity) {
            EngineFatal(where.file_name(), static_cast<int>(where.line()), kEngineTagArrayFull);
        }
        return records[count++];
    }
};
