// Scores made up in the output benchmarks: item bytes written out by hand and put straight into a slot of
// the score's stream tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "score/streams/stream_tables.h"

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes* out, std::initializer_list<uint8_t> bytes) {
    out->insert(out->end(), bytes);
}

// A note of the given value at a stave position; flags4 is the item's fifth byte (stem and beam flags).
inline void Note(Bytes* out, int position, int value, int flags4 = 0) {
    Append(out, {0x0C, static_cast<uint8_t>(value << 2), 0, 0, static_cast<uint8_t>(flags4),
                 static_cast<uint8_t>(position)});
}

// Replaces what the slot holds with the bytes.
inline void SetStream(int slot, const Bytes& bytes) {
    ScoreStreamTable.used[slot] = 0;
    ScoreStream_Reserve(slot, static_cast<int32_t>(bytes.size()) + 8);
    std::memcpy(ScoreStreamTable.base[slot], bytes.data(), bytes.size());
    ScoreStreamTable.used[slot] = static_cast<int32_t>(bytes.size());
}
