#include "recognition/staves/heavy_ink.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "score/staves/stave_records.h"

bool Staves_InkIsHeavy(const StaveRecord* staves, int32_t count, int32_t resolution) {
    if (staves == nullptr || count <= 0 || resolution <= 0) {
        return false;
    }
    std::vector<const StaveRecord*> ordinary;
    for (int32_t i = 0; i < count; ++i) {
        const StaveRecord& s = staves[i];
        if (s.kind == kStaveOrdinary && s.lines == 5 && s.bottomY > s.topY && s.valueB > 0) {
            ordinary.push_back(&s);
        }
    }
    if (ordinary.empty()) {
        return false;
    }
    std::sort(ordinary.begin(), ordinary.end(),
              [](const StaveRecord* a, const StaveRecord* b) { return a->valueB < b->valueB; });
    const StaveRecord& middle = *ordinary[ordinary.size() / 2];
    // Thickness over gap, the gap being a quarter of the stave's height.
    return int64_t{middle.valueB} * 100 * 4 >= int64_t{kHeavyInkPercent} * (middle.bottomY - middle.topY) &&
           int64_t{middle.valueB} * kHeavyLinesPerInch >= resolution;
}

void Page_ThinInk(uint8_t* rows, int64_t stride, int32_t width, int32_t height) {
    if (rows == nullptr || width <= 0 || height <= 0 || stride < (int64_t{width} + 7) / 8) {
        return;
    }
    const size_t bytes = size_t((width + 7) / 8);
    // The row above as it was, and the row itself as it was, while the row is rewritten.
    std::vector<uint8_t> above(bytes, 0), here(bytes);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = rows + int64_t{y} * stride;
        std::memcpy(here.data(), row, bytes);
        for (size_t b = 0; b < bytes; ++b) {
            // Pixel 8b + k is bit k: its left neighbour is bit k - 1, or bit 7 of the byte before.
            const uint8_t left = uint8_t(here[b] << 1 | (b > 0 ? here[b - 1] >> 7 : 0));
            row[b] = uint8_t(here[b] & left & above[b]);
        }
        std::swap(above, here);
    }
}

bool Page_ThinHeavyInk(uint8_t* rows, int64_t stride, int32_t width, int32_t height, int32_t resolution,
                       StaveRecord* staves, int32_t count) {
    if (!Staves_InkIsHeavy(staves, count, resolution)) {
        return false;
    }
    Page_ThinInk(rows, stride, width, height);
    for (int32_t i = 0; i < count; ++i) {
        staves[i].valueB = int16_t(std::max(1, staves[i].valueB - 1));
    }
    return true;
}
