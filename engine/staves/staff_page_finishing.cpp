// Finishing the staff table for the rest of the engine: the page spacing estimate, sorting, scoring and
// cleaning, the exact ends of each stave, the filter of weak staves, systems and braces, and the marks of
// the vertical runs that belong to staff lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/maths/integer_maths.h"
#include "engine/maths/smoothing.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder_steps.h"
#include "engine/symbols/symbol_classifier.h"
#include "foundation/tasks/column_slices.h"

namespace {

constexpr int kHistogramBins = 70;
constexpr int32_t kLargestPageSpacing = 71680;  // 70 pixels
constexpr const char* kTagNoStaves = "Xnostaves";
constexpr const char* kTagBigStaves = "Xbigstaves";

int32_t RoundToInt(double v) {
    return static_cast<int32_t>(Findstav_RoundHalfAway(v));
}

int32_t r(int32_t percent) {
    return Scale_SpacePercent(percent);
}

int MiddleColumn(const EngineStave& s) {
    return (s.left + s.right) / 2;
}

// Findstav_Ink on the page its caller fetched once, for the loops that read many pixels.
inline bool InkOn(const EnginePageImage& p, int y, int x) {
    if (p.rows == nullptr || y < 0 || x < 0 || y >= p.height || x >= p.width) {
        return false;
    }
    return (p.rows[int64_t{y} * p.wordsPerRow + x / 32] >> (x % 32)) & 1u;
}

int32_t LineRow(const EngineStave& s, int k, int x) {
    return s.lineY[k][std::clamp(x, s.left, std::max(s.left, s.right - 1))] >> 10;
}

// Cuts the rectangle out of the page, one byte a pixel, and asks the symbol classifier whether it is the
// brace; without loaded references nothing is a brace.
int ClassifyBrace(int top, int left, int rows, int columns) {
    std::vector<uint8_t> image(static_cast<size_t>(rows) * columns);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            image[static_cast<size_t>(y) * columns + x] = Findstav_Ink(top + y, left + x) ? 1 : 0;
        }
    }
    return Mclassif_IsBrace(image.data(), columns, rows) ? 1 : 0;
}

bool IsNoInk(int x, int row, int reach) {
    return !Findstav_ColumnInk(x, row - reach, row + reach);
}

// The score of one column for the rough stave ends: lines present, spaces between them white.
int32_t ColumnScore(int stave, const EngineStave& s, int x, int32_t rs20, int32_t badWeight) {
    const int n = s.lineCount;
    int bad = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const int32_t mid = (LineRow(s, k, x) + LineRow(s, k + 1, x)) / 2;
        bad += Findstav_ColumnInk(x, mid - rs20, mid + rs20) ? 1 : 0;
    }
    for (int k = 0; k < n; ++k) {
        bad += IsNoInk(x, LineRow(s, k, x), rs20) ? 3 : 0;
    }
    return std::max(0, 1000 - badWeight * bad);
}

int32_t EndScoreAt(int stave, const EngineStave& s, int u, bool leftSide) {
    const int n = s.lineCount;
    const int32_t rs20 = Scale_StavePercent(stave, 20), rs30 = Scale_StavePercent(stave, 30);
    const int32_t rs50 = Scale_StavePercent(stave, 50), rs70 = Scale_StavePercent(stave, 70);
    const int32_t o = r(60) - r(30) + 1;
    int32_t y[kStaveMaxLines];
    for (int k = 0; k < n; ++k) {
        y[k] = LineRow(s, k, u);
    }
    int32_t score = 0;
    const int outside = leftSide ? u - r(30) : u + r(30);
    for (int k = 0; k + 1 < n; ++k) {
        score += IsNoInk(outside, (y[k] + y[k + 1]) / 2, rs20) ? 500 : 0;
    }
    for (int k = 0; k < n; ++k) {
        score += IsNoInk(outside, y[k], rs20) ? 500 : 0;
        score += Findstav_ColumnInk(u, y[k] - rs50, y[k] - rs20) ? 100 : 0;
        score += Findstav_ColumnInk(u, y[k] + rs20, y[k] + rs50) ? 100 : 0;
    }
    const int inside = leftSide ? u + o : u - o;
    for (int k = 0; k + 1 < n; ++k) {
        score += IsNoInk(inside, (y[k] + y[k + 1]) / 2, rs20) ? 500 : 0;
    }
    score += Findstav_ColumnInk(inside, y[0] - rs70, y[0] - rs30) ? 0 : 500;
    score += Findstav_ColumnInk(inside, y[n - 1] + rs30, y[n - 1] + rs70) ? 0 : 500;
    for (int k = 0; k < n; ++k) {
        score += IsNoInk(inside, y[k], rs20) ? 0 : 800;
    }
    return score;
}

// The work of finding one stave's ends, in the steps that the column threads share among the staves:
// the column scores along the stave, the two places around which its ends are looked for, the end
// scores around each, then the ends themselves. Every step reads only its own stave and the page.
struct StaveEnds {
    int32_t rs20 = 0;
    int32_t badWeight = 0;
    std::vector<int32_t> scores;  // by page column, 0 outside the stave
    int from[2] = {0, 0};         // the columns whose end scores are measured, left end then right
    int to[2] = {0, 0};
    std::vector<int32_t> endScores[2];  // by page column, 0 outside [from, to)
};

void MeasureColumnScores(int stave, StaveEnds& e, int x0, int x1) {
    const EngineStave& s = Findstav_Stave(stave);
    for (int x = x0; x < x1; ++x) {
        e.scores[size_t(x)] = ColumnScore(stave, s, x, e.rs20, e.badWeight);
    }
}

// From the stave's column scores: the places around which its left and right ends are looked for.
void PlaceEndSearches(int stave, StaveEnds& e) {
    const EngineStave& s = Findstav_Stave(stave);
    const int width = Findstav_ImageWidth();
    const std::vector<int32_t>& scores = e.scores;
    const int blocks = (width + 15) / 16;
    std::vector<int32_t> blockMeans(blocks, 0);
    for (int b = 0; b < blocks; ++b) {
        int64_t sum = 0;
        for (int x = 16 * b; x < 16 * b + 16 && x < width; ++x) {
            sum += scores[x];
        }
        blockMeans[b] = static_cast<int32_t>(sum / 16);
    }
    const double sigma = r(100) / 6.0;
    Smooth_Gauss(blockMeans.data(), blocks, sigma);
    const int best = Imath_ArgMaxFirst(blockMeans.data(), 0, blocks - 1);
    const int b = 16 * best + 8;

    const int pairs = (width + 1) / 2;
    std::vector<int32_t> pairMeans(pairs, 0);
    for (int q = 0; q < pairs; ++q) {
        const int32_t second = 2 * q + 1 < width ? scores[2 * q + 1] : 0;
        pairMeans[q] = (scores[2 * q] + second) / 2;
    }
    Smooth_Gauss(pairMeans.data(), pairs, sigma);
    const int32_t limit = std::clamp((s.thickness - 2 * s.thicknessSpread - 1024) / 4 + 300, 300, 500);
    int ql = b / 2 - 1;
    if (b > 3) {
        while (ql > 0 && ql < pairs && pairMeans[ql] > limit) {
            --ql;
        }
    }
    int qr = b / 2 + 1;
    if (qr < pairs - 1) {
        while (qr < pairs - 1 && pairMeans[qr] > limit) {
            ++qr;
        }
    }
    const int around[2] = {2 * ql + 1, 2 * qr + 1};
    for (int side = 0; side < 2; ++side) {
        e.from[side] = std::max(0, around[side] - r(200));
        e.to[side] = std::min(width - 1, around[side] + r(200));
        e.endScores[side].assign(size_t(std::max(width, 1)), 0);
    }
}

void MeasureEndScores(int stave, StaveEnds& e, int side, int u0, int u1) {
    const EngineStave& s = Findstav_Stave(stave);
    for (int u = u0; u < u1; ++u) {
        e.endScores[side][size_t(u)] = EndScoreAt(stave, s, u, side == 0);
    }
}

// The stave's ends from its end scores; its lines are extended to them.
void SetEnds(int stave, StaveEnds& e) {
    EngineStave& s = Findstav_Stave(stave);
    const int width = Findstav_ImageWidth();
    int ends[2];
    for (int side = 0; side < 2; ++side) {
        std::vector<int32_t>& scores = e.endScores[side];
        Smooth_Gauss(scores.data(), static_cast<int>(scores.size()), r(100) / 12.0);
        ends[side] = side == 0 ? Imath_ArgMaxFirst(scores.data(), 0, static_cast<int>(scores.size()) - 1)
                               : Imath_ArgMaxLast(scores.data(), 0, static_cast<int>(scores.size()) - 1);
    }
    const int oldLeft = s.left, oldRight = s.right;
    s.left = std::clamp(ends[0], 0, width - 1);
    s.right = std::clamp(ends[1], s.left + 1, width);
    Findstav_ExtendLines(s, oldLeft, oldRight);
}

// The ends of every stave of the table. The column and end scores, where the work lies, are measured
// with the columns of all the staves cut among the column threads, so that a page of few staves still
// keeps every thread busy; each stave then takes its own ends.
void FindEveryStaveEnds() {
    EngineStaffTable& table = Findstav_Table();
    const int width = Findstav_ImageWidth();
    const int count = table.count;
    std::vector<StaveEnds> ends(static_cast<size_t>(count));
    std::vector<std::pair<int, int>> ranges(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const EngineStave& s = table.staves[i];
        StaveEnds& e = ends[size_t(i)];
        e.rs20 = Scale_StavePercent(i, 20);
        e.badWeight = RoundToInt(1140.0 / (4 * s.lineCount - 1));
        e.scores.assign(size_t(width), 0);
        ranges[size_t(i)] = {std::max(0, s.left), std::min(s.right, width)};
    }
    Findstav_ShareColumns(
        ranges, [&](int, int i, int x0, int x1) { MeasureColumnScores(i, ends[size_t(i)], x0, x1); });
    ColumnSlices_Run(count, 1, [&](int, int32_t first, int32_t last) {
        for (int32_t i = first; i < last; ++i) {
            PlaceEndSearches(i, ends[size_t(i)]);
        }
    });
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < count; ++i) {
            ranges[size_t(i)] = {ends[size_t(i)].from[side], ends[size_t(i)].to[side]};
        }
        Findstav_ShareColumns(
            ranges, [&](int, int i, int u0, int u1) { MeasureEndScores(i, ends[size_t(i)], side, u0, u1); });
    }
    ColumnSlices_Run(count, 1, [&](int, int32_t first, int32_t last) {
        for (int32_t i = first; i < last; ++i) {
            SetEnds(i, ends[size_t(i)]);
        }
    });
}

// A near-vertical line of ink from (start, top) to (x, bottom).
bool CarriesLine(int start, int top, int x, int bottom, int32_t gapLimit) {
    const int rows = bottom - top;
    if (rows <= 0) {
        return false;
    }
    const EnginePageImage& page = Onebpp_Page();
    int empty = 0, run = 0;
    for (int y = top; y < bottom; ++y) {
        const int p = start + RoundToInt(double(x - start) * (y - top) / rows);
        if (InkOn(page, y, p - 1) || InkOn(page, y, p)) {
            run = 0;
        } else {
            ++empty;
            if (++run > gapLimit) {
                return false;
            }
        }
    }
    return 4 * empty < rows;
}

bool Connected(int a, int b) {
    const EngineStave& A = Findstav_Stave(a);
    const EngineStave& B = Findstav_Stave(b);
    const int width = Findstav_ImageWidth();
    if (std::abs(A.left - B.left) > r(2000) || std::abs(A.right - B.right) > r(2000)) {
        return false;
    }
    // The walk below tries every column: its lengths are taken once.
    const int32_t r50 = r(50), r60 = r(60), r100 = r(100), r200 = r(200), r500 = r(500);
    const int xm = (A.left + A.right + B.left + B.right) / 4;
    const int64_t span = Findstav_BottomLineY(b, xm) - Findstav_TopLineY(a, xm);
    const int64_t shift = (span * Scale_Slope() + 512) >> 10;
    const int largerLeft = std::max(A.left, B.left);
    int hits = 0;
    int x = std::max(0, std::min(A.left, B.left) - r50);
    const int end = std::min(width, std::max(A.right, B.right) + r50);
    while (x < end && hits < 2) {
        const int bottom = Findstav_BottomLineY(b, x);
        const int xt = static_cast<int>(std::clamp<int64_t>(x + shift, 0, width - 1));
        const int top = Findstav_TopLineY(a, xt);
        const int mid = (top + bottom) / 2;
        const int c0 = (x + xt - r60) / 2;
        bool hit = false;
        if (Findstav_BoxInk(mid, c0, mid + r50, c0 + r60) && Findstav_BoxInk(mid - r50, c0, mid, c0 + r60)) {
            const int32_t gapLimit = x < B.left + r100 ? r100 : r50;
            const int i0 = std::max(0, xt - r60);
            const int i1 = std::min(width, xt + r60);
            for (int i = i0; i < i1 && !hit; ++i) {
                hit = CarriesLine(i, top, x, bottom, gapLimit);
            }
        }
        if (hit) {
            hits += x < largerLeft + r200 ? 2 : 1;
            x += r500 + 1;
        } else {
            x += 1;
        }
    }
    return hits >= 2;
}

// Scores every stave of the table; each score reads the page and its own stave only, so the staves are
// shared among the column threads.
// What a stave's lines meet over some of its columns: the columns where each line has ink, and the
// line columns holding a matched run.
struct StaveTally {
    int64_t hits[kStaveMaxLines] = {};
    int64_t runColumns = 0;
};

void TallyColumns(const EngineStave& s, int x0, int x1, StaveTally& tally) {
    const int height = Findstav_ImageHeight();
    const int n = s.lineCount;
    const EnginePageImage& page = Onebpp_Page();
    for (int x = x0; x < x1; ++x) {
        for (int k = 0; k < n; ++k) {
            const int32_t row = Findstav_Px(s.lineY[k][x]);
            bool hit = false;
            for (int y = row - 1; y <= row + 1 && !hit; ++y) {
                hit = y >= 1 && y < height && InkOn(page, y, x);
            }
            tally.hits[k] += hit ? 1 : 0;
            tally.runColumns += s.lineRuns[k][x].first >= 0 ? 1 : 0;
        }
    }
}

void SetScore(EngineStave& s, const StaveTally& tally) {
    const int n = s.lineCount;
    const int64_t* hits = tally.hits;
    int64_t h = 0, weakest = INT64_MAX;
    for (int k = 0; k < n; ++k) {
        h += hits[k];
        weakest = std::min(weakest, hits[k]);
    }
    s.runColumns = static_cast<int32_t>(tally.runColumns);
    s.weakestLineHits = static_cast<int32_t>(weakest);
    s.lineHits = static_cast<int32_t>(h);
    const int64_t raw = std::max<int64_t>(0, h + 3 * tally.runColumns + n * weakest -
                                                 10 * (h / n - std::min(hits[0], hits[n - 1]))) *
                        50;
    const int64_t root =
        std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(double(std::max(s.spacing, 0)))));
    s.score = static_cast<int32_t>(std::min<int64_t>((raw + root / 2) / root, INT32_MAX));
}

std::pair<int, int> OwnColumns(const EngineStave& s) {
    return {std::max(0, s.left), std::min(s.right, Findstav_ImageWidth())};
}

// Every stave scored, the columns of all of them cut among the column threads: each slice tallies its
// pieces of the staves for itself, and the tallies are summed, which gives what one walk would.
void ScoreEveryStave() {
    EngineStaffTable& table = Findstav_Table();
    const int count = table.count;
    std::vector<std::pair<int, int>> ranges(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ranges[size_t(i)] = OwnColumns(table.staves[i]);
    }
    std::vector<StaveTally> tallies(size_t(kColumnThreadsMost) * size_t(count));
    Findstav_ShareColumns(ranges, [&](int slice, int i, int x0, int x1) {
        TallyColumns(table.staves[i], x0, x1, tallies[size_t(slice) * size_t(count) + size_t(i)]);
    });
    for (int i = 0; i < count; ++i) {
        StaveTally total;
        for (int slice = 0; slice < kColumnThreadsMost; ++slice) {
            const StaveTally& part = tallies[size_t(slice) * size_t(count) + size_t(i)];
            for (int k = 0; k < kStaveMaxLines; ++k) {
                total.hits[k] += part.hits[k];
            }
            total.runColumns += part.runColumns;
        }
        SetScore(table.staves[i], total);
    }
}

// Staves of fewer lines do not follow bends: a line or two would follow any thin ink near them.
constexpr int kLeastBentLines = 4;

// A stave is kept when its weakest line has ink in three quarters of its columns. A stave of five or more
// lines needs its weakest line inked over half of them only: so many equally spaced lines are no chance
// ink, and a thin line thresholded from a light print breaks into dashes wherever it lies across two rows.
bool WeakestLineHolds(const EngineStave& s, int64_t width) {
    return s.lineCount >= 5 ? 2 * int64_t{s.weakestLineHits} >= width
                            : 4 * int64_t{s.weakestLineHits} >= 3 * width;
}

// A five-line stave whose top or bottom line alone is faint: its other four lines have ink in three
// quarters of its columns, as a stave of fewer lines needs, and the faint one in a quarter of them. Thin
// lines photographed where the light falls off break up so; the stave's four lines are not found as a
// stave of their own, since they lie on this one's. The hits of its weakest line but the faint one, or
// -1 for any other stave.
int64_t HitsBesideAFaintOuterLine(const EngineStave& s, int64_t width) {
    if (s.lineCount != 5) {
        return -1;
    }
    StaveTally tally;
    const auto [x0, x1] = OwnColumns(s);
    TallyColumns(s, x0, x1, tally);
    const int64_t* hits = tally.hits;
    const int64_t faint = std::min(hits[0], hits[4]);
    int64_t held = std::max(hits[0], hits[4]);
    for (int k = 1; k < 4; ++k) {
        held = std::min(held, hits[k]);
    }
    return 4 * held >= 3 * width && 4 * faint >= width ? held : -1;
}

// A stave whose weakest line misses its ink in more than a quarter of its columns follows its lines' bends
// (Findstav_FollowBends) and is scored again; its lines stay as they were when that does not help.
void FollowBends(EngineStave& s) {
    const int width = Findstav_StaveArrayWidth();
    const int n = s.lineCount;
    std::vector<int32_t> lines(size_t(n) * size_t(width));
    std::vector<StaveRun> runs(size_t(n) * size_t(width));
    for (int k = 0; k < n; ++k) {
        std::copy(s.lineY[k], s.lineY[k] + width, lines.begin() + ptrdiff_t(k) * width);
        std::copy(s.lineRuns[k], s.lineRuns[k] + width, runs.begin() + ptrdiff_t(k) * width);
    }
    const EngineStave before = s;
    Findstav_FollowBends(s);
    StaveTally tally;
    const auto [x0, x1] = OwnColumns(s);
    TallyColumns(s, x0, x1, tally);
    SetScore(s, tally);
    if (s.weakestLineHits > before.weakestLineHits) {
        return;
    }
    for (int k = 0; k < n; ++k) {
        std::copy(lines.begin() + ptrdiff_t(k) * width, lines.begin() + ptrdiff_t(k + 1) * width, s.lineY[k]);
        std::copy(runs.begin() + ptrdiff_t(k) * width, runs.begin() + ptrdiff_t(k + 1) * width,
                  s.lineRuns[k]);
    }
    s = before;  // the same line arrays, their old contents back
}

}  // namespace

int32_t Findstav_PageSpacingEstimate() {
    const EngineStaffTable& table = Findstav_Table();
    int32_t hist[kHistogramBins] = {};
    int64_t total = 0;
    for (int i = 0; i < table.count; ++i) {
        const EngineStave& s = table.staves[i];
        const int32_t bin = Findstav_Px(s.spacing);
        if (s.lineCount == 5 && bin >= 0 && bin < 50) {
            hist[bin] += 100;
        } else if (s.lineCount != 5 && s.lineCount > 1 && bin >= 0 && bin < kHistogramBins) {
            hist[bin] += 10;
        }
    }
    for (int32_t v : hist) {
        total += v;
    }
    Smooth_Gauss(hist, kHistogramBins, 1.0);
    const int m = Imath_ArgMaxFirst(hist, 4, 69);
    const int w = std::max(1, (m + 5) / 10);
    int32_t maxima[kHistogramBins];
    Imath_LocalMaxima(maxima, hist, kHistogramBins, w);
    int j1 = -1, j2 = -1;
    for (int j = 4; j <= 69; ++j) {
        if (maxima[j] >= 51) {
            j1 = j;
            if (j2 < 0 || maxima[j] > maxima[j2]) {
                j2 = j;
            }
        }
    }
    const auto peak = [&](int j) -> int64_t {
        // Without a clear peak (one stave, or staves at several spacings) the whole range is searched.
        if (j < 0 || j - w < 4 || j + w > 49) {
            return Imath_PeakSubsample(hist, 4, 69);
        }
        return Imath_PeakSubsample(hist, j - w, j + w);
    };
    const int64_t p1 = peak(j1), p2 = peak(j2);
    const int64_t numerator = p1 * total / 3 + 2 * p2 * total / 3 + 25600;
    const int64_t half = (total + 1) / 2;
    return static_cast<int32_t>((numerator >= 0 ? numerator + half : numerator - half) / (total + 1));
}

// A line alone that bows away from the straight line between its ends by more than two thirds of a
// spacing (or a hundredth of its length, on a long one) is a slur or a tie over the stave, which the line
// search takes for a one-line stave where the paper is speckled: the page is straight by now, and a stave
// line on a page that curls towards the binding bows far less.
bool Findstav_BowsLikeACurve(const EngineStave& s) {
    if (s.lineCount != 1 || s.right - s.left < 3) {
        return false;
    }
    const int x0 = s.left, x1 = s.right - 1;
    const int32_t y0 = s.lineY[0][x0], y1 = s.lineY[0][x1];
    if (y0 < 0 || y1 < 0) {
        return false;
    }
    int64_t most = 0;
    for (int x = x0; x <= x1; ++x) {
        const int32_t y = s.lineY[0][x];
        if (y < 0) {
            continue;
        }
        const int64_t chord = y0 + (int64_t{y1} - y0) * (x - x0) / (x1 - x0);
        most = std::max<int64_t>(most, std::llabs(int64_t{y} - chord));
    }
    const int64_t limit = std::max<int64_t>(2 * int64_t{s.spacing} / 3, int64_t{x1 - x0} * 1024 / 100);
    return most > limit;
}

void Findstav_ScoreStave(EngineStave& s) {
    StaveTally tally;
    const auto [x0, x1] = OwnColumns(s);
    TallyColumns(s, x0, x1, tally);
    SetScore(s, tally);
}

namespace {

// The stretches along line k of stave s, two columns long or more, with no ink within a row of the line.
int32_t LineGaps(const EngineStave& s, int k) {
    const EnginePageImage& page = Onebpp_Page();
    const int height = Findstav_ImageHeight();
    const auto [x0, x1] = OwnColumns(s);
    int32_t gaps = 0, run = 0;
    for (int x = x0; x < x1; ++x) {
        const int32_t row = Findstav_Px(s.lineY[k][x]);
        bool hit = false;
        for (int y = row - 1; y <= row + 1 && !hit; ++y) {
            hit = y >= 1 && y < height && InkOn(page, y, x);
        }
        gaps += hit && run >= 2 ? 1 : 0;
        run = hit ? 0 : run + 1;
    }
    return gaps;
}

// Whether six, one of two staves found over each other, is a stave of five lines, five, with the ledger
// lines of a run of notes beyond it taken for a sixth: its line beyond five's lines breaks off at least
// once every five spacings on average, where a stave's line runs on.
bool LedgersTakenForALine(const EngineStave& six, const EngineStave& five) {
    if (six.lineCount != 6 || five.lineCount != 5) {
        return false;
    }
    const int x = MiddleColumn(five);
    const int64_t half = int64_t{five.spacing} / 2;
    const int extra = int64_t{six.lineY[0][x]} < five.lineY[0][x] - half   ? 0
                      : int64_t{six.lineY[5][x]} > five.lineY[4][x] + half ? 5
                                                                           : -1;
    if (extra < 0) {
        return false;
    }
    const int64_t spacing = std::max<int64_t>(1, Findstav_Px(six.spacing));
    const int64_t width = int64_t{std::min(six.right, Findstav_ImageWidth())} - std::max(0, six.left);
    const int64_t gaps = LineGaps(six, extra);
    return gaps >= 4 && 5 * spacing * gaps >= width;
}

}  // namespace

void Findstav_SortAndClean() {
    EngineStaffTable& table = Findstav_Table();
    std::stable_sort(
        table.staves, table.staves + table.count, [](const EngineStave& a, const EngineStave& b) {
            return Findstav_Px(a.lineY[0][MiddleColumn(a)]) < Findstav_Px(b.lineY[0][MiddleColumn(b)]);
        });
    ScoreEveryStave();
    for (int i = table.count - 1; i >= 0; --i) {
        const EngineStave& s = table.staves[i];
        if (int64_t{s.right} - s.left < Findstav_LeastLength(s)) {
            Findstav_DeleteStave(i);
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i + 1 < table.count && !changed; ++i) {
            const EngineStave& p = table.staves[i];
            const EngineStave& q = table.staves[i + 1];
            const int32_t bottom = Findstav_Px(p.lineY[p.lineCount - 1][MiddleColumn(p)]);
            const int32_t top = Findstav_Px(q.lineY[0][MiddleColumn(q)]);
            // Staves of several lines are duplicates when they share a line: tablature staves may stand
            // little more than a spacing apart. One-line staves have no spacing of their own to go by.
            const int64_t margin = p.lineCount == 1 || q.lineCount == 1
                                       ? (int64_t{p.spacing} + q.spacing + 512) >> 10
                                       : (std::min(p.spacing, q.spacing) / 2 + 512) >> 10;
            const bool close = top < bottom + margin;
            const bool overlapping = p.lineCount != q.lineCount || (q.left < p.right && p.left < q.right);
            if (close && overlapping) {
                int doomed = q.score < p.score ? i + 1 : i;
                if (LedgersTakenForALine(p, q)) {
                    doomed = i;
                } else if (LedgersTakenForALine(q, p)) {
                    doomed = i + 1;
                }
                Findstav_DeleteStave(doomed);
                changed = true;
            }
        }
    }
}

void Findstav_SetFiveLineSpacing() {
    Findstav_PageValues().fiveLineEstimate = Findstav_PageSpacingEstimate();
    Findstav_SortAndClean();
}

void ColumnLines::At(int x) {
    const EngineStaffTable& table = Findstav_Table();
    if (x == x_ && count_ == table.count) {
        return;
    }
    x_ = x;
    count_ = table.count;
    low_.assign(table.count, 0);
    high_.assign(table.count, 0);
    lines_.assign(size_t(table.count) * kStaveMaxLines, 0);
    reaches_.assign(size_t(table.count) * kStaveMaxLines, 0);
    lineCounts_.assign(table.count, 0);
    for (int i = 0; i < table.count; ++i) {
        const EngineStave& s = table.staves[i];
        const int xc = std::clamp(x, s.left, std::max(s.left, s.right - 1));
        for (int k = 0; k < s.lineCount; ++k) {
            lines_[size_t(i) * kStaveMaxLines + k] = s.lineY[k][xc];
            reaches_[size_t(i) * kStaveMaxLines + k] = int64_t{s.lineY[k][xc]} + s.spacing / 2;
        }
        lineCounts_[i] = s.lineCount;
        low_[i] = int64_t{s.lineY[0][xc]} - s.spacing / 2;
        high_[i] = int64_t{s.lineY[s.lineCount - 1][xc]} + s.spacing / 2;
    }
}

StaveLineHit ColumnLines::Holding(int64_t y) const {
    EngineCheckIndex(0, count_);
    int found = 0;
    for (int i = 0; i < count_; ++i) {
        if (y >= low_[i] && y <= high_[i]) {
            found = i;
            break;
        }
    }
    const int lineCount = lineCounts_[size_t(found)];
    const int64_t* reach = reaches_.data() + size_t(found) * kStaveMaxLines;
    for (int k = 0; k < lineCount; ++k) {
        if (reach[k] >= y) {
            return {found, k};
        }
    }
    return {found, lineCount - 1};
}

StaveLineHit Findstav_LineHolding(int x, int64_t y) {
    ColumnLines lines;
    lines.At(x);
    return lines.Holding(y);
}

namespace {

// Sets the three marks of vertical run i; lines is the caller's, moved to the run's column.
void MarkRun(const VertSeg* table, int32_t i, ColumnLines& lines) {
    const VertSeg& run = table[i];
    lines.At(run.column);
    StaveLineHit hit = lines.Holding((int64_t{run.top} + run.end) * 512);
    if (Findstav_RunFitsLine(Findstav_Stave(hit.stave), static_cast<int32_t>(lines.LineY(hit)), run.top,
                             run.end, 0)) {
        Vertsegs_MarkOnLine(i);
    }
    const int64_t end = int64_t{run.end} * 1024;
    hit = lines.Holding(end);
    const EngineStave& se = Findstav_Stave(hit.stave);
    if (end >= lines.LineY(hit) - 1024 &&
        end <= lines.LineY(hit) + se.thickness / 2 + 2 * int64_t{se.thicknessSpread}) {
        Vertsegs_MarkEndOnLine(i);
    }
    const int64_t first = int64_t{run.top} * 1024;
    hit = lines.Holding(first);
    const EngineStave& sf = Findstav_Stave(hit.stave);
    if (first <= lines.LineY(hit) + 1024 &&
        first >= lines.LineY(hit) - sf.thickness / 2 - 2 * int64_t{sf.thicknessSpread}) {
        Vertsegs_MarkTopOnLine(i);
    }
}

}  // namespace

void Findstav_MarkVerticalRuns() {
    Vertsegs_ClearMarks();
    if (Findstav_Table().count == 0) {
        return;
    }
    const VertSeg* table = Vertsegs_Table();
    const int32_t count = Vertsegs_Count();
    // A run's marks depend on it and the staves alone, and each is its own byte: the runs are shared
    // among the column threads, each with its own column of lines.
    ColumnSlices_Run(count, 4096, [table](int, int32_t first, int32_t last) {
        ColumnLines lines;
        for (int32_t i = first; i < last; ++i) {
            MarkRun(table, i, lines);
        }
    });
}

int Findstav_BraceTest(int upper, int lower) {
    const EngineStave& u = Findstav_Stave(upper);
    const EngineStave& l = Findstav_Stave(lower);
    const int d = (u.left + l.left) >> 1;
    const int b0 = d - r(150), b1 = d - r(50);
    int k = -1;
    const int uTop = Findstav_TopLineY(upper, u.left), uMid = Findstav_MidY(upper, u.left);
    for (int y = uTop; y <= uMid && k < 0; ++y) {
        k = Findstav_BoxInk(y, b0, y + 1, b1) ? y : -1;
    }
    if (k < 0) {
        return 0;
    }
    int t = -1;
    const int lBottom = Findstav_BottomLineY(lower, l.left), lMid = Findstav_MidY(lower, l.left);
    for (int y = lBottom - 1; y >= lMid && t < 0; --y) {
        t = Findstav_BoxInk(y, b0, y + 1, b1) ? y : -1;
    }
    if (t < 0 || t <= k) {
        return 0;
    }
    const EnginePageImage& page = Onebpp_Page();
    const auto columnInk = [k, t, &page](int x) {
        int count = 0;
        for (int y = k; y < t; ++y) {
            count += InkOn(page, y, x) ? 1 : 0;
        }
        return count;
    };
    int peak = b0, best = -1;
    for (int x = b0; x < b1; ++x) {
        const int c = columnInk(x);
        if (c > best) {
            best = c;
            peak = x;
        }
    }
    if (best <= r(300)) {
        return 0;
    }
    int leftEdge = peak;
    while (leftEdge - 1 >= d - r(250) && columnInk(leftEdge - 1) > 0) {
        --leftEdge;
    }
    int rightEdge = peak + 1;
    while (rightEdge < d - r(25) && columnInk(rightEdge) > 0) {
        ++rightEdge;
    }
    const int64_t width = rightEdge - leftEdge;
    if (width <= r(50) || width * (t - k) > 99999) {
        return 0;
    }
    return ClassifyBrace(k, leftEdge, t - k, static_cast<int>(width));
}

const char* Findstav_Finish() {
    EngineStaffTable& table = Findstav_Table();
    Findstav_SortAndClean();
    if (table.count == 0) {
        return kTagNoStaves;
    }
    const int32_t estimate = Findstav_PageSpacingEstimate();
    if (estimate > kLargestPageSpacing) {
        return kTagBigStaves;
    }
    Scale_SetSpace(estimate);
    int32_t largest = 0;
    for (int i = 0; i < table.count; ++i) {
        largest = std::max(largest, table.staves[i].spacing);
    }
    Scale_SetLargestSpacing(largest);

    // Each stave's ends come from the page and its own lines, and only it is changed.
    FindEveryStaveEnds();

    // Filter. A stave kept for four strong lines beside a faint outer one is weighed below by the
    // weakest of those four.
    ScoreEveryStave();
    std::vector<int64_t> heldHits(size_t(table.count), -1);
    const auto drop = [&](int i) {
        Findstav_DeleteStave(i);
        heldHits.erase(heldHits.begin() + i);
    };
    for (int i = table.count - 1; i >= 0; --i) {
        const EngineStave& s = table.staves[i];
        const int64_t w = int64_t{s.right} - s.left;
        if (s.lineCount >= kLeastBentLines && w >= Findstav_LeastLength(s) &&
            4 * int64_t{s.weakestLineHits} < 3 * w) {
            FollowBends(table.staves[i]);
        }
        if (w < Findstav_LeastLength(s) || Findstav_BowsLikeACurve(s)) {
            drop(i);
        } else if (!WeakestLineHolds(s, w)) {
            const int64_t held = HitsBesideAFaintOuterLine(s, w);
            if (held >= 0) {
                heldHits[size_t(i)] = held;
            } else {
                drop(i);
            }
        }
    }
    bool someLarge = false;
    for (int i = 0; i < table.count; ++i) {
        someLarge = someLarge || table.staves[i].lineCount > 3;
    }
    std::vector<int64_t> penalty(table.count, 0);
    for (int i = 0; i < table.count; ++i) {
        EngineStave& s = table.staves[i];
        const int64_t midI = Findstav_MidY(i, MiddleColumn(s));
        s.aligned = 0;
        for (int j = 0; j < table.count; ++j) {
            const EngineStave& o = table.staves[j];
            if (j == i || o.lineCount <= 3) {
                continue;
            }
            const int64_t h =
                (int64_t{Scale_Slope()} * (Findstav_MidY(j, MiddleColumn(o)) - midI) + 512) >> 10;
            if (std::llabs(o.left + h - s.left) <= r(300) && std::llabs(o.right + h - s.right) <= r(300)) {
                s.aligned += 1;
            }
        }
        const int64_t W = std::max(1, s.right - s.left);
        const int64_t w = RoundToInt(double(W) / r(100));
        int64_t m =
            std::max<int64_t>(0, 30 - w) + std::max<int64_t>(0, 50 - w) +
            RoundToInt(200.0 *
                       double(W - (heldHits[size_t(i)] >= 0 ? heldHits[size_t(i)] : s.weakestLineHits)) /
                       double(W));
        switch (s.lineCount) {
            case 1:
                m += 40;
                break;
            case 2:
            case 3:
                m += 60;
                break;
            case 4:
            case 6:
                m += 30;
                break;
            default:
                break;
        }
        if (someLarge && s.lineCount <= 3 && s.aligned == 0) {
            m += 200;
        }
        penalty[i] = m;
    }
    for (int i = table.count - 1; i >= 0; --i) {
        if (penalty[i] > 100) {
            Findstav_DeleteStave(i);
        }
    }
    while (table.count > kStavesKeptOnPage) {
        Findstav_DeleteStave(table.count - 1);
    }
    if (table.count == 0) {
        return kTagNoStaves;
    }

    table.staves[0].group = 0;
    for (int i = 1; i < table.count; ++i) {
        table.staves[i].group = table.staves[i - 1].group + (Connected(i - 1, i) ? 0 : 1);
    }
    for (int i = 0; i < table.count; ++i) {
        table.staves[i].joinedtobelow = 0;
    }
    for (int i = 0; i + 1 < table.count; ++i) {
        if (table.staves[i].group == table.staves[i + 1].group) {
            table.staves[i].joinedtobelow = static_cast<uint8_t>(Findstav_BraceTest(i, i + 1));
        }
    }
    Findstav_MarkVerticalRuns();
    return nullptr;
}
