// A small one-bit page with a level five-line stave for the large-symbol stage's tests: lines 20 pixels
// apart from y 100, the recognition unit set to match.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "stages/symbols/big_symbol_regions.h"

struct SymbolTestPage {
    int32_t width, height, rowWords;
    std::vector<uint8_t> bits;
    std::vector<StaveRecord> staves;

    SymbolTestPage(int32_t w, int32_t h) : width(w), height(h), rowWords((w + 31) / 32 - 1) {
        bits.assign(size_t(4 * (rowWords + 1)) * size_t(h), 0);
    }
    BitPage Page() const { return BitPage{bits.data(), rowWords, width, height}; }
    void Set(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            bits[size_t(y) * size_t(4 * (rowWords + 1)) + size_t(x / 8)] |= uint8_t(1 << (x & 7));
        }
    }
    void Clear(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            bits[size_t(y) * size_t(4 * (rowWords + 1)) + size_t(x / 8)] &= uint8_t(~(1 << (x & 7)));
        }
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                Set(x, y);
            }
        }
    }
    // A ring of two-pixel strokes around the box [x0, x1] x [y0, y1].
    void Ring(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        Fill(x0, y0, x1, y0 + 1);
        Fill(x0, y1 - 1, x1, y1);
        Fill(x0, y0, x0 + 1, y1);
        Fill(x1 - 1, y0, x1, y1);
    }
    // A stave of `lines` lines (kind as given) from x 20 to width - 20; lines drawn 2 pixels thick.
    int32_t AddStave(int16_t lines, uint16_t kind = 0, int32_t top = 100, bool draw = true) {
        StaveRecord s{};
        s.leftX = 20;
        s.rightX = static_cast<int16_t>(width - 20);
        s.topY = static_cast<int16_t>(top);
        s.bottomY = static_cast<int16_t>(top + 20 * (lines > 1 ? lines - 1 : 0));
        s.lines = lines;
        s.valueB = 2;
        s.rightY = s.topY;
        s.kind = kind;
        s.linkA = s.linkB = -1;
        staves.push_back(s);
        if (draw) {
            for (int i = 0; i < lines; ++i) {
                Fill(20, top + 20 * i, width - 20, top + 20 * i + 1);
            }
        }
        return int32_t(staves.size()) - 1;
    }
};

// The unit of a 20-pixel gap: about a sixth of it.
inline void SetTestScale() {
    RecogScale.ScaleUnit = 3;
    RecogScale.HalfScaleUnit = 2;
    RecogScale.ScaleUnitExact = 3.0f;
}
