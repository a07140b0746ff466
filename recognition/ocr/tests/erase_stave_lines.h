// The tests' and the benchmark's stand-in for the reading's stave line erasure on rendered pages.
#pragma once

#include <algorithm>
#include <cstdint>

#include "score/staves/stave_records.h"

namespace ocr_test {

// The stave lines taken out of a rendered page as the reading's line erasure leaves the working copy that
// the text pass sees: at each line's height, a column's ink whose vertical run is no longer than the line
// is thick (plus a pixel either side) is cleared; stems, heads and letters crossing the line stay.
inline void EraseStaveLines(uint8_t* rows, int32_t rowBytes, int32_t width, int32_t height,
                            const StaveRecord* staves, int32_t count) {
    auto ink = [&](int32_t x, int32_t y) {
        return y >= 0 && y < height && ((rows[size_t(y) * rowBytes + x / 8] >> (x % 8)) & 1) != 0;
    };
    for (int32_t i = 0; i < count; ++i) {
        const StaveRecord& s = staves[i];
        const int32_t lines = s.lines > 1 ? s.lines : 5;
        const int32_t thick = std::max<int32_t>(s.valueB, 2);
        for (int32_t k = 0; k < lines; ++k) {
            const int32_t y0 = s.topY + (s.bottomY - s.topY) * k / (lines - 1);
            for (int32_t x = std::max<int32_t>(s.leftX - 2, 0);
                 x <= std::min<int32_t>(s.rightX + 2, width - 1); ++x) {
                int32_t y = -1;
                for (int32_t d = 0; d <= 2 && y < 0; ++d) {
                    y = ink(x, y0 + d) ? y0 + d : (ink(x, y0 - d) ? y0 - d : -1);
                }
                if (y < 0) {
                    continue;
                }
                int32_t top = y, bottom = y;
                while (ink(x, top - 1))
                    --top;
                while (ink(x, bottom + 1))
                    ++bottom;
                if (bottom - top + 1 <= thick + 2) {
                    for (int32_t r = top; r <= bottom; ++r)
                        rows[size_t(r) * rowBytes + x / 8] &= uint8_t(~(1u << (x % 8)));
                }
            }
        }
    }
}

}  // namespace ocr_test
