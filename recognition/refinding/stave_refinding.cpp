// Every search keeps the old value when no candidate reaches its threshold, and positions outside the
// image are passed over by the coverage measures, so a stave drawn half off the page is still refitted
// from what lies on it.
#include "recognition/refinding/stave_refinding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "recognition/page_preparation.h"
#include "recognition/refinding/byte_ink_count.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_sampling.h"

namespace {

// Runs of 1 to 31 pixels get a bin each; FinalThickness drops longer ones, so the index stays
// inside the array.
constexpr int kHistogramRuns = 32;

// Pixels are one bit each with the leftmost in a byte's low bit: column 10 is bit 2 of byte 1.
// Anything outside the page reads as white, so callers may ask for rows beyond its edges.
struct Page {
    const uint8_t* rows = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool Ink(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (rows[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (x % 8) & 1) != 0;
    }
};

// The stave being fitted and the page it is fitted to.
struct Fit {
    Page page;
    const PageImageHolder* holder;
    // s is the row step of the searches, a 200th of an inch and at least 1: 1 row at 300 dpi, 3 at
    // 600.
    int32_t dpi, s;
    // Page coordinates. (cx, cmy) is the point that the top line's curve passes near half-way, and
    // cry is its y at the right end. The bottom line has no curve of its own: it is the same curve
    // started at bottom.
    int32_t left, right, top, bottom, cx, cmy, cry, lines;

    // The top-line curve with its left end on row r + 1.
    int32_t Cov(int32_t r) const { return CovCurve(r, cx, cmy); }
    int32_t CovCurve(int32_t r, int32_t xm, int32_t ym) const {
        return StaveCurve_LineCoverage(page.rows, page.rowBytes, r, left, right, top, xm, ym, cry, *holder);
    }
    int32_t Column(int32_t x) const {
        return StaveCurve_ColumnCoverage(page.rows, page.rowBytes, x, left, right, top, bottom, cx, cmy, cry,
                                         *holder);
    }
};

// Takes the given height as three gaps and looks for a line one gap lower. With top 203 and bottom
// 278 the gap is 25, so a line is sought near 303. Without a convincing pair of rows the stave
// keeps its four lines.
void FindFifthLine(Fit& f) {
    const double gap = (f.bottom - f.top) / 3.0;
    const int32_t h5 = (f.bottom - f.top) + int32_t(gap);
    const int32_t margin = f.dpi / 50;
    if (f.top < margin || f.top + h5 > f.page.height - margin) {
        return;
    }
    const int32_t jitter = f.dpi / 100;
    int32_t best = -1;
    // Top and fifth line are shifted independently, by up to 3 rows each way at 300 dpi, because a
    // hand-placed stave is rarely exact.
    for (int32_t k1 = -jitter; k1 <= jitter; k1 += f.s) {
        const int32_t c1 = f.Cov(f.top + k1);
        if (c1 <= 40) {
            continue;
        }
        bool done = false;
        for (int32_t k2 = -jitter; k2 <= jitter; k2 += f.s) {
            const int32_t c2 = f.Cov(f.top + h5 + k2);
            if (c2 > 40 && c1 + c2 > best) {
                best = c1 + c2;
            }
            if (c1 >= 61 && c2 >= 61) {
                done = true;
                break;
            }
        }
        if (done) {
            break;
        }
    }
    // The shifts that matched are not kept. They only prove that the line exists; RefinePass,
    // which runs afterwards, does the moving.
    if (best >= 0) {
        f.bottom = f.top + h5;
        f.lines = 5;
    }
}

// The top line moved to the best of the nearby rows, the curve with it.
void SearchTop(Fit& f) {
    // A top line already covered to 80 percent or more is not moved, so a good fit does not drift
    // between passes.
    if (f.Cov(f.top) > 79) {
        return;
    }
    int32_t best = 60, row = f.top;
    // Goes from the highest row down and takes the first one above 70 percent. Otherwise the best
    // row above 60 wins, and if there is none, row stays at f.top and nothing moves.
    for (int32_t r = f.top - 2 * f.s; r <= f.top + 2 * f.s; r += f.s) {
        const int32_t c = f.Cov(r);
        if (c > best) {
            best = c;
            row = r;
            if (c > 70) {
                break;
            }
        }
    }
    const int32_t d = row - f.top;
    // All three heights move by the same amount, so the curve keeps its shape. Moving top alone
    // would bend it.
    f.top += d;
    f.cmy += d;
    f.cry += d;
}

// Bends the curve without moving its ends. A middle point must bring both the top and the bottom
// line above least, since both share the curve; one that suits a single line, such as a beam or
// slur beside it, is turned down.
void SearchMiddle(Fit& f, int32_t firstX, int32_t lastX, int32_t stepX, int32_t rows, int32_t least) {
    int32_t best = -1, bx = f.cx, by = f.cmy;
    // The step is a fraction of the stave's width and becomes 0 on a very narrow stave; without
    // the stepX test the loop would not end.
    for (int32_t x = firstX; x <= lastX && stepX > 0; x += stepX) {
        for (int32_t y = f.top - rows * f.s; y <= f.top + rows * f.s; y += f.s) {
            const int32_t c1 = f.CovCurve(f.top, x, y);
            const int32_t c2 = f.CovCurve(f.bottom, x, y);
            if (c1 > least && c2 > least && c1 + c2 > best) {
                best = c1 + c2;
                bx = x;
                by = y;
            }
        }
    }
    f.cx = bx;
    f.cmy = by;
}

void SearchBottom(Fit& f) {
    if (f.Cov(f.bottom) > 79) {
        return;
    }
    int32_t best = 60, row = f.bottom;
    // Mirrors SearchTop from below: the lowest row above 70 percent wins. Rows above the top line
    // or more than an inch below it are skipped.
    for (int32_t r = f.bottom + 2 * f.s; r >= f.bottom - 2 * f.s; r -= f.s) {
        if (r - f.top < 0 || r - f.top > f.dpi) {
            continue;
        }
        const int32_t c = f.Cov(r);
        if (c > best) {
            best = c;
            row = r;
            if (c > 70) {
                break;
            }
        }
    }
    f.bottom = row;
}

// Staves under eight inches get the full search. Wider ones keep top and bottom here and have only
// their middle point searched, on a coarser grid, when less than half of the top line is covered.
void RefinePass(Fit& f) {
    const int32_t w = f.right - f.left;
    if (w < 8 * f.dpi) {
        SearchTop(f);
        f.top = std::min(f.top, f.page.height - 1);
        // The top may just have moved past the bottom, so the height is brought back to between 0
        // and one inch before both lines are measured together.
        f.bottom = std::clamp(f.bottom, f.top, f.top + f.dpi);
        if (f.Cov(f.top) <= 79) {
            SearchMiddle(f, f.left + w / 5, f.right - w / 5, w / 5, 4, 60);
        }
        // A new middle point changes what the top line covers, so the top is searched again before
        // the bottom, which is measured with the same curve.
        SearchTop(f);
        SearchBottom(f);
    } else if (f.Cov(f.top) <= 49) {
        SearchMiddle(f, f.left + w / 3, f.left + 2 * w / 3, w / 6, 2, 40);
    }
}

// Walks leftwards from a quarter inch inside the stave to a quarter inch outside. Inside, the
// leftmost column inked to at least 81 percent, as a bar line is, becomes the candidate; outside,
// a column with a trace of ink (1 to 4 percent) replaces it. A fully white column outside ends the
// search with the old end kept, whatever was found before.
void FindLeftEnd(Fit& f) {
    int32_t candidate = -1;
    for (int32_t x = f.left + f.dpi / 4; x >= f.left - f.dpi / 4; --x) {
        if (x <= f.dpi / 25) {
            break;
        }
        const int32_t c = f.Column(x);
        if (x >= f.left) {
            if (c >= 81) {
                candidate = x;
            }
        } else if (c == 0) {
            return;  // white before the stave: its left end stays
        } else if (c <= 4) {
            candidate = x;
        }
    }
    if (candidate >= 0) {
        f.left = candidate;
    }
}

// Looks for a column that is at least 81 percent ink with hardly any ink just right of it, which
// is the right edge of a bar line. Plain stave lines continuing to the right give more than the
// permitted 7 percent, which rules out most inner bar lines.
void FindRightEnd(Fit& f) {
    const int32_t white = f.dpi / 65;
    int32_t candidate = -1, best = -1;
    for (int32_t x = f.right + f.dpi / 4; x >= f.right - f.dpi / 4; --x) {
        // Columns whose white test would leave the page are passed over, not the end of the search: a
        // stave ending near the page's edge still finds its final bar line.
        if (x + white >= f.page.width - 2) {
            continue;
        }
        const int32_t c0 = f.Column(x);
        const int32_t c1 = f.Column(x + white);
        const int32_t c2 = f.Column(x + f.s);
        if ((c1 < 8 || c2 <= 7) && c0 >= 81 && c0 > best) {
            best = c0;
            candidate = x;
            if (c0 > 90) {
                break;
            }
        }
    }
    if (candidate >= 0) {
        f.right = candidate;
    }
}

// The ink of the column's byte's first pixel between rows from and to (exclusive).
int32_t ColumnInk(const Page& page, int32_t x, int32_t from, int32_t to) {
    int32_t n = 0;
    const int32_t column = 8 * (x / 8);
    for (int32_t y = from; y < to; ++y) {
        n += page.Ink(column, y) ? 1 : 0;
    }
    return n;
}

// The first estimate of the line thickness, and the longest run it allows.
int32_t EstimateThickness(const Fit& f, int32_t* limit) {
    std::vector<int32_t> counts;
    // Each sample counts ink in a window of a 50th of an inch above and below the curve, 12 rows
    // at 300 dpi. Samples whose window crosses the page's edge are left out, as their counts would
    // be too low.
    const int32_t window = f.dpi / 50;
    for (int32_t x = f.left; x < f.right; x += 8) {
        const int32_t y = f.top + StaveCurve_YAt(f.left, f.right, f.cx, f.top, f.cmy, f.cry, x);
        if (x < 0 || x >= f.page.width || y - window < 0 || y + window > f.page.height) {
            continue;
        }
        counts.push_back(ColumnInk(f.page, x, y - window, y + window));
    }
    std::vector<int32_t> taken;
    bool fitted = false;
    // Tries growing limits until two thirds of the samples lie in the upper half of the range up
    // to m. At 300 dpi the first limit is 3, which takes counts of 2 and 3. Samples thickened by
    // notes or missing the line are outvoted.
    for (int32_t m = std::max(2, f.dpi / 100); m <= f.dpi / 30 && !fitted; ++m) {
        taken.clear();
        for (int32_t c : counts) {
            if (m / 2 < c && c <= m) {
                taken.push_back(c);
            }
        }
        if (!counts.empty() && taken.size() >= counts.size() * 2 / 3 && !taken.empty()) {
            fitted = true;
            *limit = m;
        }
    }
    if (!fitted) {
        // No limit gathered enough samples, so every count up to a fixed limit is used: at 300 dpi
        // 9 becomes 10 / 2 = 5. The upper bound 31 is the last histogram bin.
        int32_t t = f.dpi * 3 / 100;
        t = std::clamp((t + 1) / 2 * 2 / 2, 2, 31);
        taken.clear();
        for (int32_t c : counts) {
            if (c >= 1 && c <= t) {
                taken.push_back(c);
            }
        }
        *limit = t;
    }
    if (taken.empty()) {
        return 1;
    }
    int64_t total = 0;
    for (int32_t c : taken) {
        total += c;
    }
    const int64_t n = int64_t(taken.size());
    // Together with the return below this rounds the mean up: 29 pixels in 10 samples give u = 6
    // and thickness 3, while 31 give u = 7 and thickness 4.
    const int64_t u = (2 * total + n - 1) / n;
    return int32_t(std::max<int64_t>(1, (u + (u & 1)) / 2));
}

// Tries two to six evenly spaced lines and keeps the count whose expected rows are best covered.
// If nothing is covered at all, the answer is five.
void CountLines(Fit& f) {
    const int32_t h = f.bottom - f.top;
    if (h < std::max(10, f.dpi / 40)) {
        f.lines = 1;
        return;
    }
    int32_t answer = 5, bestScore = 0;
    for (int32_t v = 2; v <= 6; ++v) {
        if (v == 2 && h > f.dpi / 4) {
            continue;
        }
        int32_t scores[6] = {};
        for (int32_t j = 0; j < v; ++j) {
            // For a height of 100, five lines are expected at 0, 25, 50, 75 and 100. Each takes
            // the best of three neighbouring rows, to allow for rounding and uneven print.
            const int32_t row = f.top + j * h / (v - 1);
            for (int32_t r = row - f.s; r <= row + f.s; r += f.s) {
                scores[j] = std::max(scores[j], f.Cov(r));
            }
        }
        int32_t score = 0;
        if (v <= 3) {
            const int32_t lowest = *std::min_element(scores, scores + v);
            // The rows expected for two or three lines also lie on the lines of a five-line stave,
            // so these counts are marked down: with full coverage three lines score 85 and five
            // score 100.
            score = lowest * (v == 2 ? 70 : 85) / 100;
        } else {
            // The outer lines sit at top and bottom for every v and cannot tell the counts apart,
            // so only the inner ones are averaged.
            int32_t sum = 0;
            for (int32_t j = 1; j < v - 1; ++j) {
                sum += scores[j];
            }
            score = sum / (v - 2);
        }
        if (score > bestScore) {
            bestScore = score;
            answer = v;
        }
    }
    f.lines = answer;
}

StaveRecord RecordOf(const Fit& f, int32_t thickness, int32_t slope) {
    StaveRecord r{};
    r.leftX = int16_t(f.left);
    r.rightX = int16_t(f.right);
    r.topY = int16_t(f.top);
    r.bottomY = int16_t(f.bottom);
    r.lines = int16_t(f.lines);
    r.valueB = int16_t(thickness);
    r.valueA = int16_t(slope);
    r.middleX = int16_t(f.cx);
    r.middleY = int16_t(f.cmy);
    r.rightY = int16_t(f.cry);
    r.kind = f.lines == 4 || f.lines == 6 ? kStaveTablature : f.lines < 4 ? kStaveFewLines : kStaveOrdinary;
    r.linkA = -1;
    r.linkB = -1;
    return r;
}

// Measures the thickness again along every line, using the slot's line shapes, so the slot must
// already hold this record's geometry. Each third of the width votes for its commonest run and the
// largest of the three is taken.
int32_t FinalThickness(const Fit& f, const StaveRecord& record, int32_t slot, int32_t estimate,
                       int32_t limit) {
    int32_t longest = limit;
    if (f.lines >= 2) {
        // A run may fill at most two fifths of the space between lines: 10 pixels for a gap of 25.
        // Longer runs come from notes and other symbols.
        const int32_t gap = (f.bottom - f.top) / (f.lines - 1);
        longest = std::min(longest, 2 * gap / 5);
    }
    int32_t histogram[3][kHistogramRuns] = {};
    const int32_t w = f.right - f.left;
    const int32_t reach = estimate + estimate / 2;
    for (int32_t line = 0; line < f.lines && line < kLineShapeLines; ++line) {
        for (int32_t third = 0; third < 3; ++third) {
            for (int32_t x = f.left + third * w / 3; x < f.left + (third + 1) * w / 3; x += 8) {
                if (x < 0 || x >= f.page.width) {
                    continue;
                }
                const int32_t y = f.top + Stave_LineOffsetAt(record, slot, line, x, *f.holder);
                const int32_t from = std::max(0, y - reach);
                const int32_t to = std::min(f.page.height - 1, y + reach);
                const int32_t n = ColumnInk(f.page, x, from, to + 1);
                if (n >= 1 && n <= longest && n < kHistogramRuns) {
                    ++histogram[third][n];
                }
            }
        }
    }
    int32_t thickness = 0;
    for (const auto& counts : histogram) {
        int32_t mode = 0;
        for (int32_t n = 1; n < kHistogramRuns; ++n) {
            // Bin 0 is never filled, so a mode of 0 means that the third had no usable run. Equal
            // counts go to the thinner run.
            if (counts[n] > counts[mode]) {
                mode = n;
            }
        }
        thickness = std::max(thickness, counts[mode] > 0 ? mode : 0);
    }
    return thickness > 0 ? thickness : estimate;
}

}  // namespace

// Walks a cubic Bézier curve in equal parameter steps and answers with the first point at or right
// of x, without interpolating. An x left of the stave gets the first step's point.
int32_t StaveCurve_YAt(int32_t x0, int32_t x3, int32_t xm, int32_t y0, int32_t ym, int32_t y3, int32_t x) {
    const double p0 = x0;
    const double p1 = std::max(x0 + 1, int32_t(std::trunc(x0 / 2.0 + xm / 2.0)));
    const double p2 = std::min(x3 - 1, int32_t(std::trunc(x3 / 2.0 + xm / 2.0)));
    const double p3 = x3;
    const int32_t f1 = ym == y0 ? (x3 - x0) / 2 : std::abs((xm - x0) / (ym - y0));
    const int32_t f2 = y3 == ym ? (x3 - x0) / 2 : std::abs((x3 - xm) / (y3 - ym));
    // Steeper curves get shorter steps, down to 4 columns. A level curve 1000 columns wide has q =
    // 500 / 4 = 125 and so 8 steps.
    const int32_t q = std::max(16, std::min(f1, f2)) / 4;
    // A curve narrower than q columns still takes one step: its right end.
    const int32_t n = std::max(1, (x3 - x0) / q);
    const double delta = 1.0 / n;
    // Both inner control points share this height, set beyond ym by a third of its distance from
    // the ends' mean, so that the curve passes about ym half-way. With ends at 100 and ym 70, e is
    // 61 and the half-way height 100 / 4 + 61 * 3 / 4 = 70.
    const double e = ym + std::trunc((ym - (y0 + y3) / 2) * 0.333333);
    double w = delta;
    for (int32_t k = 1;; ++k) {
        w = k * delta;
        const double v = 1 - w;
        const auto X = int16_t(
            int32_t(std::trunc(v * v * v * p0 + 3 * w * v * v * p1 + 3 * w * w * v * p2 + w * w * w * p3)));
        if (X >= x || (k + 1) * delta > 1.01) {
            break;
        }
    }
    const double v = 1 - w;
    const auto y =
        int16_t(int32_t(std::trunc(v * v * v * y0 + 3 * w * v * v * e + 3 * w * w * v * e + w * w * w * y3)));
    return y - y0 + 1;
}

int32_t StaveCurve_LineCoverage(const uint8_t* pixels, int32_t rowBytes, int32_t yOffset, int32_t left,
                                int32_t right, int32_t y0, int32_t xm, int32_t ym, int32_t y3,
                                const PageImageHolder& holder) {
    if (pixels == nullptr || right <= left) {
        return 0;
    }
    int32_t hits = 0, tested = 0;
    for (int32_t x = left; x < right; x += 64) {
        const int32_t y = yOffset + StaveCurve_YAt(left, right, xm, y0, ym, y3, x);
        // Samples off the page count neither as hits nor as tested, so the percentage describes
        // the visible part alone.
        if (y < 0 || y >= holder.height - 1 || x < 0 || x >= holder.width || x / 8 >= rowBytes) {
            continue;
        }
        ++tested;
        // Four inked pixels of eight are asked for, so a thin stem crossing the row does not count
        // as a piece of line.
        hits += ByteInkCount[pixels[size_t(y) * size_t(rowBytes) + size_t(x / 8)]] > 3 ? 1 : 0;
    }
    return tested > 0 ? hits * 100 / tested : 0;
}

int32_t StaveCurve_ColumnCoverage(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t left,
                                  int32_t right, int32_t y0, int32_t yEnd, int32_t xm, int32_t ym, int32_t y3,
                                  const PageImageHolder& holder) {
    if (pixels == nullptr || x < 0 || x >= holder.width - 1 || x / 8 >= rowBytes || right <= left) {
        return 0;
    }
    // The same shift applies to both ends of the column, so the strip tested follows the curve at
    // constant height.
    const int32_t d = StaveCurve_YAt(left, right, xm, y0, ym, y3, x);
    int32_t hits = 0, tested = 0;
    for (int32_t y = y0 + d; y < yEnd + d; y += 2) {
        if (y < 0 || y >= holder.height - 1) {
            continue;
        }
        ++tested;
        hits += (pixels[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (x % 8) & 1) != 0 ? 1 : 0;
    }
    return tested > 0 ? hits * 100 / tested : 0;
}

void StaveTable_Merge(const StaveRecord& stave, int32_t slot, const PageImageHolder& holder, int32_t mode) {
    (void)holder;
    (void)mode;
    if (slot < 0 || slot >= kPageMaxStaves) {
        return;
    }
    MainPageBuffer.staves[slot] = StaveRecord_ToPageStaff(stave);
    MainPageBuffer.staveCount = std::max(MainPageBuffer.staveCount, slot + 1);
    // The old line shapes belong to the previous geometry, so the slot is marked as unsampled
    // before they are made again.
    MainPageBuffer.sampled[slot] = 0;
    StaveLines_Sample(stave, slot, &MainPageBuffer, true);
}

int32_t Stave_LineOffsetAt(const StaveRecord& stave, int32_t slot, int32_t line, int32_t x,
                           const PageImageHolder& holder) {
    if (slot < 0 || slot >= kPageMaxStaves || line < 0 || line >= kLineShapeLines ||
        stave.rightX <= stave.leftX) {
        return 0;
    }
    // Once the slot is sampled, its shapes are used whatever geometry stave carries. After
    // changing a stave, call StaveTable_Merge before reading offsets.
    if (MainPageBuffer.sampled[slot] == 0) {
        StaveTable_Merge(stave, slot, holder, 0);
    }
    // The width is divided into 1024 samples. For a stave from 200 to 2000, column 1000 is sample
    // 455; columns outside the stave use the first or last sample.
    const double per = (stave.rightX - stave.leftX) / 1024.0;
    const double at = std::trunc((x - stave.leftX) / per);
    const int32_t index = at <= 0 ? 0 : at >= 1024 ? 1023 : int32_t(at);
    return MainPageBuffer.lineShapes[slot][line][index];
}

// Works on a copy in Fit and writes the results back at the very end, so each early return leaves
// the caller's values as they were.
void RefindStaves(int16_t* left, int16_t* right, int16_t* top, int16_t* bottom, int16_t* curveX,
                  int16_t* curveMiddleY, int16_t* curveRightY, int16_t* lines, int16_t* thickness,
                  int16_t* slope, int16_t* kind, int32_t slot, bool findLines,
                  const PageImageHolder& holder) {
    if (*right <= *left || slot < 0 || slot >= kPageMaxStaves || holder.pageSprite == nullptr) {
        return;
    }
    Fit f{};
    f.holder = &holder;
    uint8_t* rows = nullptr;
    int32_t stride = 0;
    if (Sprite_GetImage(holder.pageSprite, &rows, &stride, holder) == 0 || rows == nullptr) {
        return;
    }
    // The width is limited to the pixels a row really stores, which keeps Page::Ink inside the
    // row.
    f.page = Page{rows, stride, std::min(holder.width, stride * 8), holder.height};
    f.dpi = std::max(1, holder.resolution);
    f.s = std::max(1, f.dpi / 200);
    f.left = *left, f.right = *right, f.top = *top, f.bottom = *bottom;
    f.cx = *curveX, f.cmy = *curveMiddleY, f.cry = *curveRightY, f.lines = *lines;

    if (f.lines == 4) {
        FindFifthLine(f);
    }
    // Moving one line changes what the others cover, so a second pass follows unless the first
    // changed nothing.
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t before[5] = {f.top, f.cx, f.cmy, f.cry, f.bottom};
        RefinePass(f);
        const int32_t after[5] = {f.top, f.cx, f.cmy, f.cry, f.bottom};
        if (std::equal(before, before + 5, after)) {
            break;
        }
    }
    FindLeftEnd(f);
    FindRightEnd(f);
    if (f.right <= f.left) {
        return;
    }
    int32_t limit = 2;
    const int32_t estimate = EstimateThickness(f, &limit);
    // Rows per column in 4096ths, positive when the right end is lower: 10 rows over 1800 columns
    // give 22.
    const int32_t slopeValue = (f.cry - f.top) * 4096 / (f.right - f.left);
    if (findLines) {
        CountLines(f);
    }
    // Keeps lines - 1 a valid line shape index for the offsets read below.
    f.lines = std::clamp(f.lines, 1, kLineShapeLines);
    StaveRecord record = RecordOf(f, estimate, slopeValue);
    StaveTable_Merge(record, slot, holder, 0);
    const int32_t half = f.dpi / 2;
    // Offsets are relative to the old top, so top itself must be replaced last. The end heights
    // are read half an inch inside the stave.
    f.bottom = f.top + Stave_LineOffsetAt(record, slot, f.lines - 1, f.left + half, holder);
    f.cmy = f.top + Stave_LineOffsetAt(record, slot, 0, f.cx, holder);
    f.cry = f.top + Stave_LineOffsetAt(record, slot, 0, f.right - half, holder);
    f.top = f.top + Stave_LineOffsetAt(record, slot, 0, f.left + half, holder);
    record = RecordOf(f, estimate, slopeValue);
    // Stored again with the corrected heights, because FinalThickness adds the slot's offsets to
    // the new top.
    StaveTable_Merge(record, slot, holder, 0);
    const int32_t finalThickness = FinalThickness(f, record, slot, estimate, limit);

    *left = int16_t(f.left), *right = int16_t(f.right), *top = int16_t(f.top), *bottom = int16_t(f.bottom);
    *curveX = int16_t(f.cx), *curveMiddleY = int16_t(f.cmy), *curveRightY = int16_t(f.cry);
    *lines = int16_t(f.lines);
    *thickness = int16_t(finalThickness);
    *slope = int16_t(slopeValue);
    *kind = int16_t(record.kind);
}
