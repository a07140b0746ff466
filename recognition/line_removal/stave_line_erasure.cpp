// Stave line erasure on the working copies.
#include "recognition/line_removal/stave_line_erasure.h"

#include <algorithm>

#include "documents/page_store/page_buffer.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/recog_state.h"

namespace {

constexpr uint8_t kGreyPaper = 255;

struct Copies {
    uint8_t* bits;
    int32_t rowBytes;
    uint8_t* grey;
    int32_t greyRowBytes;
    int32_t width;
    int32_t height;

    bool Ink(int32_t x, int32_t y) const {
        return x >= 0 && x < width && y >= 0 && y < height &&
               ((bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (x % 8)) & 1) != 0;
    }
    void Clear(int32_t x, int32_t y) const {
        bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] &= uint8_t(~(1u << (x % 8)));
        if (grey != nullptr && x < greyRowBytes) {
            grey[size_t(y) * size_t(greyRowBytes) + size_t(x)] = kGreyPaper;
        }
    }
};

// At each line's row (found within two pixels of where the stave's line samples put it), a column's run of
// ink no taller than the line is thick plus a pixel either side is line alone and goes; a taller run is a
// stem, a head or a letter crossing the line and stays.
void ErasePrintedLines(const Copies& c, const StaveRecord* staves, int32_t stave) {
    const StaveRecord& s = staves[stave];
    const int32_t lines = std::clamp<int32_t>(s.lines, 1, 6);
    const int32_t thick = std::max<int32_t>(s.valueB, 2);
    const int32_t left = std::max<int32_t>(s.leftX - 2, 0);
    const int32_t right = std::min<int32_t>(s.rightX + 2, c.width - 1);
    for (int32_t k = 0; k < lines; ++k) {
        for (int32_t x = left; x <= right; ++x) {
            const int32_t y0 = s.topY + Stave_LineYRounded(staves, stave, k, x);
            int32_t y = -1;
            for (int32_t d = 0; d <= 2 && y < 0; ++d) {
                y = c.Ink(x, y0 + d) ? y0 + d : (c.Ink(x, y0 - d) ? y0 - d : -1);
            }
            if (y < 0) {
                continue;
            }
            int32_t top = y, bottom = y;
            while (bottom - top <= thick + 2 && c.Ink(x, top - 1)) {
                --top;
            }
            while (bottom - top <= thick + 2 && c.Ink(x, bottom + 1)) {
                ++bottom;
            }
            if (bottom - top + 1 <= thick + 2) {
                for (int32_t r = top; r <= bottom; ++r) {
                    c.Clear(x, r);
                }
            }
        }
    }
}

}  // namespace

int32_t Stave_EraseLines(const uint8_t* pixels, uint8_t* copy, uint8_t* second, int32_t rowWordsMinus1,
                         int32_t secondRowWordsMinus1, StaveRecord* staves, int32_t count, int32_t stave) {
    if (copy == nullptr || staves == nullptr || stave < 0 || stave >= count || rowWordsMinus1 < 0) {
        return 0;
    }
    if (RecogState.useParser) {
        int32_t rows = 0;
        return Stave_EraseLinesHandwritten(pixels, copy, rowWordsMinus1, nullptr, staves, count, stave,
                                           &rows);
    }
    const int32_t rowBytes = 4 * (rowWordsMinus1 + 1);
    const Copies c{copy,
                   rowBytes,
                   second,
                   second != nullptr ? 4 * (secondRowWordsMinus1 + 1) : 0,
                   std::min<int32_t>(RecogPageBuffer.pictureInfo.width, rowBytes * 8),
                   RecogPageBuffer.pictureInfo.height};
    if (c.width <= 0 || c.height <= 0) {
        return 0;
    }
    ErasePrintedLines(c, staves, stave);
    return 0;
}
