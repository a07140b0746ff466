// What both handwritten line removal methods share: the page and stave they work on and the band round
// the stave. Internal to the line removal unit.
#pragma once

#include <cstdint>

#include "score/staves/stave_records.h"

namespace line_removal {

struct Work {
    const uint8_t* page = nullptr;  // the page as loaded (read only)
    uint8_t* target = nullptr;      // the working copy, or the band that takes its place
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dpi = 0;
    int32_t bandTop = 0;  // page row of the target's first row
    int32_t rows = 0;     // rows of the target
    const StaveRecord* staves = nullptr;
    int32_t stave = 0;
    StaveRecord record{};
    int32_t t = 1;  // line thickness
    int32_t g = 0;  // gap

    static bool Bit(const uint8_t* rows, int32_t rowBytes, int32_t x, int32_t y) {
        return (rows[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (x % 8) & 1) != 0;
    }
    // The page as loaded, at a page row; outside the image it is white.
    bool PageInk(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height && Bit(page, rowBytes, x, y);
    }
    // The target at a target row; outside the image or band it is white and is never written.
    bool Inside(int32_t x, int32_t r) const {
        return x >= 0 && x < width && r >= 0 && r < rows && r + bandTop < height;
    }
    bool Ink(int32_t x, int32_t r) const { return Inside(x, r) && Bit(target, rowBytes, x, r); }
    void Clear(int32_t x, int32_t r) const {
        if (Inside(x, r)) {
            target[size_t(r) * size_t(rowBytes) + size_t(x / 8)] &= uint8_t(~(1u << (x % 8)));
        }
    }
    // The line's row at column x, in target rows.
    int32_t LineRow(int32_t line, int32_t x) const {
        return record.topY + Stave_LineYRounded(staves, stave, line, x) - bandTop;
    }
};

// Sets up the page, the stave's scale and gap; false for a stave that has no lines to remove.
bool Work_Start(Work* w, const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                const StaveRecord* staves, int32_t count, int32_t stave);
// The band: with an anchor, a copy of those rows of source in a new block (false, after "ER_mempi", when
// there is no memory for it); without, the working copy whole.
bool Work_Band(Work* w, void** bandAnchor, const uint8_t* source, uint8_t* workingCopy, int32_t* rowsOut);

}  // namespace line_removal
