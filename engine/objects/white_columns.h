// Where a pixel and both its neighbours in the row are white, held a column at a time, so that the white
// rows down a stretch of a column are counted a word at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/page/one_bit_page_image.h"

class WhiteColumns {
public:
    void Build(const EnginePageImage& page);

    // The rows first..end-1 at the column (inside the page) whose pixel and both neighbours hold no ink;
    // rows above or below the page count as white, as the page reads white there.
    int32_t Count(int32_t column, int32_t first, int32_t end) const;

private:
    std::vector<uint64_t> bits_;  // a column's rows together, one bit a row
    int32_t wordsPerColumn_ = 0;
    int32_t height_ = 0;
};
