// Small helpers shared by the symbol finders: rounded division and pixel reads of the engine page image
// that treat everything outside the image as paper.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/page/one_bit_page_image.h"

// a / b rounded half away from zero; b must not be 0.
inline int64_t Finder_DivRound(int64_t a, int64_t b) {
    const int64_t na = std::llabs(a), nb = std::llabs(b);
    const int64_t q = (na + nb / 2) / nb;
    return ((a < 0) != (b < 0)) ? -q : q;
}

// 1 for an ink pixel of the page image, 0 for paper and for any place outside the image.
inline int Finder_Ink(int32_t row, int32_t column) {
    const EnginePageImage& page = Onebpp_Page();
    if (page.rows == nullptr || row < 0 || row >= page.height || column < 0 || column >= page.width) {
        return 0;
    }
    return static_cast<int>(
        (page.rows[static_cast<int64_t>(row) * page.wordsPerRow + (column >> 5)] >> (column & 31)) & 1u);
}

inline int32_t Finder_PageWidth() {
    return Onebpp_Page().width;
}
inline int32_t Finder_PageHeight() {
    return Onebpp_Page().height;
}
