// The program's rectangle of four signed 32-bit values, in the order top, left, bottom, right.
#pragma once

#include <cstdint>

struct LongRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};
