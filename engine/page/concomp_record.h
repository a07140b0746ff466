// The record of one connected component of the page image, or of any small bitmap kept the same way:
// its box on the page and its own pixels, rows following each other bit by bit, least significant bit
// first.
#pragma once

#include <cstdint>

struct ConcompRecord {
    int32_t top;     // page row of the topmost pixel
    int32_t left;    // page column of the leftmost pixel
    int32_t height;  // rows of the box
    int32_t width;   // columns of the box
    uint32_t* bits;  // pixel (column c, row r) of the box is bit r * width + c; owned by the record
    int32_t state;   // -1 live, -2 marked for removal
    int32_t serial;  // the table index the record had when it was appended
};

inline constexpr int32_t kConcompLive = -1;
inline constexpr int32_t kConcompRemoved = -2;
