// The ink pixels of every byte value of a one-bit row: the stave refinding and line tracing code counts a
// byte's ink with one look-up. The compiler makes the table, so it is ready before any start-up code runs.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

// ByteInkCount[b] is the number of 1 bits (ink pixels) of byte value b.
inline constexpr std::array<uint8_t, 256> ByteInkCount = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = static_cast<uint8_t>(std::popcount(b));
    }
    return table;
}();
