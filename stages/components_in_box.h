// The small figures of ink inside a box of the page (digits, crosses, dots), found with the ink object
// tracer: the stages that read chord frames and marks ask for them.
#pragma once

#include <cstdint>

#include "stages/symbols/big_symbol_regions.h"

// At most this many figures a call.
constexpr int kComponentsInBox = 16;

// Writes into out (4 x kComponentsInBox values) the boxes of the figures lying more than one pixel inside
// [left, right] x [top, bottom] (clamped to the page less one pixel), each as left, right + 1, top,
// bottom + 1; returns their number. The outline step table must be loaded.
int32_t FindComponentsInBox(const BitPage& image, int32_t* out, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);
