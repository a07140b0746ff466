// Reading a notehead of another shape row by row: the ink run of a row through a column, the first run in
// a stretch of columns, and the straight line that the ends of a head's runs keep to.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "stages/heads/notehead_candidates.h"

namespace head_rows {

constexpr int32_t kNone = -1;

// The first and last columns of one row's run; none when both are kNone.
struct Run {
    int32_t left = kNone;
    int32_t right = kNone;
    int32_t Width() const { return right - left + 1; }
};

// The ink run of row y through column c, each end at most reach from c.
inline Run RunThrough(const NoteheadPage& page, int32_t y, int32_t c, int32_t reach) {
    Run r{c, c};
    while (r.left > c - reach && page.Ink(r.left - 1, y))
        --r.left;
    while (r.right < c + reach && page.Ink(r.right + 1, y))
        ++r.right;
    return r;
}

// The run of row y through its first ink from column from to to; none when there is no ink there.
inline Run RunBetween(const NoteheadPage& page, int32_t y, int32_t from, int32_t to, int32_t reach) {
    for (int32_t c = from; c <= to; ++c) {
        if (page.Ink(c, y))
            return RunThrough(page, y, c, reach);
    }
    return {};
}

// The band as the evaluators of heads of other shapes read it: the gap in whole pixels, the column, half the
// line thickness (rounded up) and the middle row.
struct Band {
    int32_t W = 0;
    int32_t x = 0;
    int32_t ht = 1;
    int32_t yc = 0;
};
// False when the band is a small note's or a special stave's, its gap under 8 pixels, or a head's reach of
// three gaps from its column and middle leaves the page.
inline bool ReadBand(const NoteheadPage& page, const NoteheadBand& band, Band* b) {
    if (band.small || band.special || band.W < 8)
        return false;
    b->W = band.W;
    b->x = band.x;
    b->ht = (std::max(band.t, 1) + 1) / 2;
    b->yc = (band.y0 + band.y1 + 1) / 2;
    const int32_t W = b->W;
    return b->yc - 3 * W >= 0 && b->yc + 3 * W < page.height && b->x >= 2 * W && b->x + 3 * W < page.width;
}

// Whether a line crosses row y by column c: ink over nine tenths of a gap and a half either side of it.
inline bool LineRow(const NoteheadPage& page, int32_t y, int32_t c, int32_t W) {
    return page.RowInk(y, c - 3 * W / 2, c + 3 * W / 2) * 10 >= 9 * (3 * W + 1);
}

// Whether no line crosses row y by column c, nor the rows next to it (a line's edge is rough on a scan).
inline bool ClearOfLines(const NoteheadPage& page, int32_t y, int32_t c, int32_t W) {
    return !LineRow(page, y - 1, c, W) && !LineRow(page, y, c, W) && !LineRow(page, y + 1, c, W);
}

// The row nearest the middle row yc, at most reach from it and over it first at each distance, that clear
// accepts; kNone when there is none.
template <typename Clear>
int32_t NearestClearRow(int32_t yc, int32_t reach, Clear clear) {
    for (int32_t d = 0; d <= reach; ++d) {
        if (clear(yc - d))
            return yc - d;
        if (clear(yc + d))
            return yc + d;
    }
    return kNone;
}

// A straight line through the points (d, x), fitted by least squares: its slope in columns a row, its
// column at d = 0 and the largest distance of a point from it; with fewer than three points (or all on
// one row) no line, its distance the largest there is.
struct Fit {
    double slope = 0;
    double at0 = 0;
    double worst = 1e9;
    int32_t points = 0;
    double At(int32_t d) const { return at0 + slope * d; }
};
inline Fit FitEdge(const std::vector<int32_t>& ds, const std::vector<int32_t>& xs) {
    Fit f;
    const size_t n = ds.size();
    f.points = static_cast<int32_t>(n);
    if (n < 3)
        return f;
    double sd = 0, sx = 0, sdd = 0, sdx = 0;
    for (size_t i = 0; i < n; ++i) {
        sd += ds[i], sx += xs[i], sdd += double(ds[i]) * ds[i], sdx += double(ds[i]) * xs[i];
    }
    const double spread = n * sdd - sd * sd;
    if (spread <= 0)
        return f;
    f.slope = (n * sdx - sd * sx) / spread;
    f.at0 = (sx - f.slope * sd) / n;
    f.worst = 0;
    for (size_t i = 0; i < n; ++i) {
        f.worst = std::max(f.worst, std::abs(xs[i] - f.At(ds[i])));
    }
    return f;
}

}  // namespace head_rows
