// A small white page with one five-line stave (gap 20 pixels, unit 3) on which tests draw stems, beams
// and flags, and note records placed on it.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/angle_tables.h"
#include "assembly/stave_group_lookups.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/notes/stem_scans.h"

struct TestPage {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    std::vector<uint8_t> bits;

    TestPage(int32_t w, int32_t h) : width(w), height(h), rowBytes((w + 7) / 8), bits(size_t(rowBytes) * h) {}

    void Set(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            bits[size_t(y) * rowBytes + x / 8] |= uint8_t(1u << (x & 7));
        }
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {  // inclusive
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                Set(x, y);
            }
        }
    }
    NotePageBits View() const { return NotePageBits{bits.data(), rowBytes, width, height}; }
};

inline StaveRecord TestStave(int16_t top = 100, int16_t lineThickness = 2) {
    StaveRecord s{};
    s.leftX = 0;
    s.rightX = 600;
    s.topY = top;
    s.bottomY = static_cast<int16_t>(top + 80);
    s.lines = 5;
    s.valueB = lineThickness;
    s.rightY = top;
    s.kind = kStaveOrdinary;
    s.indexInSystem = 1;
    s.linkA = -1;
    s.linkB = -1;
    return s;
}

// A black head 20 wide whose right-side stem (offset 4U from the head's right, so at x = right) is
// `spaces` long in the given direction.
inline NoteRecord StemmedHead(int16_t left, int16_t top, int16_t position, bool down, int16_t spaces) {
    NoteRecord n;
    n.left = left;
    n.right = static_cast<int16_t>(left + 20);
    n.top = top;
    n.bottom = static_cast<int16_t>(top + 20);
    n.position = position;
    n.value = 5;
    n.stemDown = down ? 1 : 0;
    n.stemRight = 1;
    n.space = 20;
    const int corner = down ? kStemDownRight : kStemUpRight;
    n.stemLength[corner] = spaces;
    n.stemShape[corner] = 12;  // 4U with U = 3: the stem stands at the head's right edge
    return n;
}
