// The triangle walk of the pixel eraser (included by pixel_erase.h).
#pragma once

#include <algorithm>
#include <cstdint>

namespace pixerase_detail {
inline int64_t FloorDiv(int64_t a, int64_t b) {
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
inline int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}
}  // namespace pixerase_detail

// Corners are pixel corners; a pixel is covered when its centre lies inside the triangle or on its left
// or right edge. Row r's edges are taken at r + 1/2 exactly: a point x on an edge gives, in halves,
// 2x = 2 c_a + (2r + 1 - 2 r_a)(c_b - c_a) / (r_b - r_a).
template <typename SpanFn>
void Pixerase_TriangleSpans(const EraseTriangle& t, int32_t width, int32_t height, SpanFn span) {
    using pixerase_detail::CeilDiv;
    using pixerase_detail::FloorDiv;
    if (width <= 0 || height <= 0) {
        return;
    }
    const int32_t top = std::min({t.row[0], t.row[1], t.row[2]});
    const int32_t bottom = std::max({t.row[0], t.row[1], t.row[2]});
    for (int32_t r = std::max(top, 0); r < bottom && r < height; ++r) {
        const int64_t y2 = 2 * int64_t{r} + 1;
        // Left and right bounds as fractions num / den with den > 0, in halves of a pixel.
        bool any = false;
        int64_t loNum = 0, loDen = 1, hiNum = 0, hiDen = 1;
        for (int e = 0; e < 3; ++e) {
            const int a = e, b = (e + 1) % 3;
            int64_t ra = t.row[a], rb = t.row[b], ca = t.column[a], cb = t.column[b];
            if (ra == rb) {
                continue;
            }
            if (ra > rb) {
                std::swap(ra, rb);
                std::swap(ca, cb);
            }
            if (y2 < 2 * ra || y2 > 2 * rb) {
                continue;
            }
            const int64_t den = rb - ra;
            const int64_t num = 2 * ca * den + (y2 - 2 * ra) * (cb - ca);  // 2x = num / den
            if (!any) {
                loNum = hiNum = num;
                loDen = hiDen = den;
                any = true;
            } else {
                if (num * loDen < loNum * den) {
                    loNum = num;
                    loDen = den;
                }
                if (num * hiDen > hiNum * den) {
                    hiNum = num;
                    hiDen = den;
                }
            }
        }
        if (!any) {
            continue;
        }
        // Centre x + 1/2 within [lo, hi]: 2x + 1 >= 2 lo and 2x + 1 <= 2 hi.
        int64_t x0 = CeilDiv(loNum - loDen, 2 * loDen);
        int64_t x1 = FloorDiv(hiNum - hiDen, 2 * hiDen) + 1;
        x0 = std::clamp<int64_t>(x0, 0, width - 1);
        x1 = std::clamp<int64_t>(x1, 0, width - 1);
        if (x1 > x0) {
            span(r, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
        }
    }
}

// A run's rows are clipped to the image and its column clamped to [0, width - 1] as a triangle's span
// ends are, so that no walk reads or writes outside the page; a span left empty is skipped.
template <typename SpanFn>
void Pixerase_RunSpans(const EraseRun& run, int32_t width, int32_t height, SpanFn span) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const int64_t x0 = std::clamp<int64_t>(run.column, 0, width - 1);
    const int64_t x1 = std::clamp<int64_t>(int64_t{run.column} + 1, 0, width - 1);
    if (x1 <= x0) {
        return;
    }
    for (int32_t r = std::max(run.first, 0); r < run.end && r < height; ++r) {
        span(r, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    }
}
