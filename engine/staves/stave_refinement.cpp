// Refinement of the staves of one line count against the page's vertical runs, and the straightening
// that building, refinement and import share: the lines are re-drawn through the runs that match them,
// then the stave is re-written from a fitted centre line when its lines agree with it, and its ends are
// trimmed or extended by the evidence of the lines in the image.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/maths/line_fit.h"
#include "engine/maths/smoothing.h"
#include "engine/staves/staff_finder_steps.h"
#include "foundation/tasks/column_slices.h"

namespace {

struct RefinePass {
    int flag;
    int tolerance;  // percent of the spacing
    double factor;
};
constexpr RefinePass kRefinePasses[] = {{0, 8, 2.0}, {0, 5, 1.0}, {1, 5, 0.5}};
constexpr int kSparseRuns = 10;
// The stave of a bent page follows its lines in a few passes, smoothed over half a spacing.
constexpr int kBendPasses = 4;
constexpr double kBendSmoothing = 0.5;
constexpr int kEndCostLimit = 70;

int32_t RoundToInt(double v) {
    return static_cast<int32_t>(Findstav_RoundHalfAway(v));
}

// The run test of Findstav_RunFitsLine for a stave whose reach (the tolerance, half the line thickness
// and twice its spread, in 1/1024 pixel) its caller took once.
inline bool RunFitsWithin(int64_t reach, int32_t lineY, int32_t first, int32_t end) {
    const int64_t y = lineY;
    const int64_t f = int64_t{first} * 1024;
    const int64_t e = int64_t{end} * 1024;
    return f >= y - reach && f <= y + 1024 && e <= y + reach && e >= y - 1024;
}

int64_t RunReach(const EngineStave& s, int32_t tol) {
    return int64_t{tol} + s.thickness / 2 + 2 * int64_t{s.thicknessSpread};
}

// The runs matched to each line of a stave over some of its columns.
struct RunMatches {
    int matched[kStaveMaxLines] = {};
};

// Columns [x0, x1) of the stave's run matching: each line's run there is forgotten, then the page's runs
// that fit the line within reach (see RunReach) are taken, the lowest last.
void MatchRunsOver(EngineStave& s, int64_t reach, int x0, int x1, RunMatches& m) {
    const int width = Findstav_ImageWidth();
    for (int k = 0; k < s.lineCount; ++k) {
        std::fill(s.lineRuns[k] + x0, s.lineRuns[k] + x1, StaveRun{-1, -1});
    }
    const int n = s.lineCount;
    const VertSeg* table = Vertsegs_Table();
    int matched[kStaveMaxLines] = {};  // kept here, apart from the stave's arrays, for the loop's sake
    for (int x = std::max({s.left, 0, x0}); x < s.right && x < width && x < x1; ++x) {
        int32_t begin = 0, end = 0;
        Findstav_ColumnRuns(x, &begin, &end);
        const int64_t top = s.lineY[0][x];
        const int64_t bottom = s.lineY[n - 1][x];
        for (int32_t i = begin; i < end; ++i) {
            const int64_t first = int64_t{table[i].top} * 1024;
            if (first + s.spacing / 2 < top) {
                continue;
            }
            if (first - s.spacing / 2 > bottom) {
                break;
            }
            for (int k = 0; k < n; ++k) {
                if (RunFitsWithin(reach, s.lineY[k][x], table[i].top, table[i].end)) {
                    if (s.lineRuns[k][x].first < 0) {
                        matched[k] += 1;
                    }
                    s.lineRuns[k][x] = {table[i].top, table[i].end};
                }
            }
        }
    }
    for (int k = 0; k < n; ++k) {
        m.matched[k] += matched[k];
    }
}

// A stave whose lines do not all hold kSparseRuns matched runs is sparse: its lines are not redrawn.
void SetSparse(EngineStave& s, const RunMatches& m) {
    s.sparse = 0;
    for (int k = 0; k < s.lineCount; ++k) {
        if (m.matched[k] < kSparseRuns) {
            s.sparse = 1;
        }
    }
}

void MeasureSpread(EngineStave& s) {
    const int width = Findstav_ImageWidth();
    double squares = 0;
    int64_t pairs = 0;
    for (int x = std::max(s.left, 0); x < s.right && x < width; ++x) {
        for (int k = 0; k < s.lineCount; ++k) {
            const StaveRun& r = s.lineRuns[k][x];
            if (r.first < 0) {
                continue;
            }
            const double a = double(s.lineY[k][x]) - s.thickness / 2 - double(r.first) * 1024;
            const double b = double(s.lineY[k][x]) + s.thickness / 2 - double(r.end) * 1024;
            squares += a * a + b * b;
            pairs += 1;
        }
    }
    if (pairs == 0) {
        return;
    }
    s.thicknessSpread = std::max(
        {512, s.thickness / 8, s.spacing / 32, RoundToInt(std::sqrt(squares / (2.0 * double(pairs))))});
}

void Redraw(EngineStave& s) {
    const int width = Findstav_ImageWidth();
    const int64_t lastRowY = Findstav_LastRowY();
    for (int k = 0; k < s.lineCount; ++k) {
        int32_t* y = s.lineY[k];
        std::fill(y, y + width, -1);
        int first = -1, last = -1;
        for (int x = std::max(s.left, 0); x < s.right && x < width; ++x) {
            const StaveRun& r = s.lineRuns[k][x];
            if (r.first >= 0) {
                y[x] = Findstav_ClampYTo((int64_t{r.first} + r.end) * 512, lastRowY);
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first < 0) {
            continue;
        }
        Findstav_Interpolate(y, first, last + 1);
        for (int x = std::max(s.left, 0); x < first; ++x) {
            y[x] = Findstav_ClampYTo(int64_t{y[first]} - int64_t{first - x} * s.slope, lastRowY);
        }
        for (int x = last + 1; x < s.right && x < width; ++x) {
            y[x] = Findstav_ClampYTo(int64_t{y[last]} + int64_t{x - last} * s.slope, lastRowY);
        }
    }
}

void TrimEnds(EngineStave& s, int start, int end) {
    const int64_t halfSpacing = s.spacing / 2;
    if (s.spacing >= 2 && start < s.left) {
        int x = s.left;
        int64_t sum = 0;
        while (sum + Findstav_StaveLineCost(s, x) < halfSpacing && x - 1 > start) {
            sum += Findstav_StaveLineCost(s, x);
            --x;
        }
        // Back to the first column that carries the lines; the end moves one column inside it, as an end
        // that was not extended does.
        while (x < s.left && Findstav_StaveLineCost(s, x) > kEndCostLimit) {
            ++x;
        }
        s.left = x + 1;
    } else {
        s.left += 1;
    }
    if (s.spacing >= 2 && s.right < end) {
        int x = s.right;
        int64_t sum = 0;
        while (sum + Findstav_StaveLineCost(s, x) < halfSpacing && x + 1 < end) {
            sum += Findstav_StaveLineCost(s, x);
            ++x;
        }
        while (x > s.right && Findstav_StaveLineCost(s, x) > kEndCostLimit) {
            --x;
        }
        s.right = x - 1;
    } else {
        s.right -= 1;
    }
}

}  // namespace

bool Findstav_RunFitsLine(const EngineStave& s, int32_t lineY, int32_t first, int32_t end, int32_t tol) {
    return RunFitsWithin(RunReach(s, tol), lineY, first, end);
}

void Findstav_Straighten(EngineStave& s, int flag, double factor) {
    const int n = s.lineCount;
    const int width = Findstav_ImageWidth();
    const int w = s.right - s.left;
    if (w <= 0 || s.left < 0 || s.right > width) {
        return;
    }
    const int mid = (s.left + s.right) / 2;
    const int64_t centre = (int64_t{s.lineY[0][mid]} + s.lineY[n - 1][mid]) / 2;
    const int64_t g = n < 2 ? 20 : ((int64_t{s.lineY[n - 1][mid]} - s.lineY[0][mid]) / (n - 1) + 512) >> 10;

    std::vector<int32_t> xs(w), dy(w), residual(w);
    double differences[kStaveMaxLines] = {};
    for (int j = 0; j < w; ++j) {
        const int x = s.left + j;
        if (s.lineY[0][x] == -1) {
            EngineStop(kEngineTagFatal);
        }
        int64_t sum = 0;
        for (int k = 0; k < n; ++k) {
            sum += s.lineY[k][x];
        }
        const int64_t m = RoundToInt(double(sum) / n);
        xs[j] = j;
        dy[j] = static_cast<int32_t>(m - centre);
        for (int k = 0; k < n; ++k) {
            differences[k] += double(s.lineY[k][x] - m);
        }
    }
    int64_t offset[kStaveMaxLines];
    for (int k = 0; k < n; ++k) {
        offset[k] = RoundToInt(differences[k] / w);
    }
    const LineFit fit = Lsq_FitLine(xs.data(), dy.data(), w);
    const auto fitted = [&fit](int64_t j) {
        return int64_t{RoundToInt(fit.slope * double(j) + fit.intercept)};
    };
    for (int j = 0; j < w; ++j) {
        residual[j] = static_cast<int32_t>(dy[j] - fitted(j));
    }
    const double sigma = double(Findstav_Px(s.spacing)) * factor;
    if (sigma > 0 && sigma < 256) {
        // Mirrored ends keep a bent end bent; a stave too short to mirror the kernel takes white beyond.
        if (w > 8 * sigma + 64) {
            Smooth_GaussMirror(residual.data(), w, sigma);
        } else {
            Smooth_Gauss(residual.data(), w, sigma);
        }
    }
    int64_t deviating = 0;
    for (int j = 0; j < w; ++j) {
        const int x = s.left + j;
        for (int k = 0; k < n; ++k) {
            const int64_t model = fitted(j) + centre + residual[j] + offset[k];
            deviating += std::llabs(s.lineY[k][x] - model) > s.spacing / 16 ? 1 : 0;
        }
    }
    if (g < 13 || deviating < int64_t{n} * w / 10) {
        int start = s.left, end = s.right;
        if (flag == 0) {
            const int reach = 2 * Findstav_Px(s.spacing);
            start = std::max(0, s.left - reach);
            end = std::min(width, s.right + reach);
        }
        const int64_t lastRowY = Findstav_LastRowY();
        for (int x = start; x < end; ++x) {
            const int64_t j = x - s.left;
            const int64_t r = j >= 0 && j < w ? residual[j] : 0;
            for (int k = 0; k < n; ++k) {
                s.lineY[k][x] = Findstav_ClampYTo(fitted(j) + centre + r + offset[k], lastRowY);
            }
        }
        TrimEnds(s, start, end);
        s.slope = RoundToInt(fit.slope);
        TrimEnds(s, start, end);
    } else {
        s.slope = RoundToInt(fit.slope);
    }
}

namespace {

// Calls work with every stave of n lines. A stave is refined and straightened from the page, its runs and
// its own lines alone and writes only itself, so the staves are shared among the column threads; the
// result is the same in any order.
// The staves of n lines. The slices share out these only: those of other counts, often many, would leave
// some slices all the work.
std::vector<EngineStave*> StavesOf(int n) {
    EngineStaffTable& table = Findstav_Table();
    std::vector<EngineStave*> staves;
    for (int i = 0; i < table.count; ++i) {
        if (table.staves[i].lineCount == n) {
            staves.push_back(&table.staves[i]);
        }
    }
    if (!staves.empty()) {
        // The column index of the runs is made on first use: made here, the threads only read it.
        int32_t begin = 0, end = 0;
        Findstav_ColumnRuns(0, &begin, &end);
    }
    return staves;
}

void ForEachStaveOf(int n, const std::function<void(EngineStave&)>& work) {
    Findstav_ForEachStave(StavesOf(n), [&work](int, EngineStave& s) { work(s); });
}

// The run matching of every stave of the list, the columns of all of them (the page's width each, whose
// runs are all forgotten first) cut among the column threads; each slice counts its own matches, and the
// counts are summed, which gives what one walk would.
std::vector<RunMatches> MatchEveryStave(const std::vector<EngineStave*>& staves, int tolerancePercent) {
    const int width = Findstav_ImageWidth();
    const size_t count = staves.size();
    std::vector<int64_t> reaches(count);
    for (size_t i = 0; i < count; ++i) {
        const int32_t tol = RoundToInt(tolerancePercent * double(staves[i]->spacing) / 100.0);
        reaches[i] = RunReach(*staves[i], tol);
    }
    std::vector<std::pair<int, int>> ranges(count, {0, width});
    std::vector<RunMatches> parts(size_t(kColumnThreadsMost) * count);
    Findstav_ShareColumns(ranges, [&](int slice, int i, int x0, int x1) {
        MatchRunsOver(*staves[size_t(i)], reaches[size_t(i)], x0, x1,
                      parts[size_t(slice) * count + size_t(i)]);
    });
    std::vector<RunMatches> totals(count);
    for (size_t i = 0; i < count; ++i) {
        for (int slice = 0; slice < kColumnThreadsMost; ++slice) {
            for (int k = 0; k < kStaveMaxLines; ++k) {
                totals[i].matched[k] += parts[size_t(slice) * count + i].matched[k];
            }
        }
    }
    return totals;
}

}  // namespace

void Findstav_ForEachStave(const std::vector<EngineStave*>& staves,
                           const std::function<void(int, EngineStave&)>& work) {
    // One stave at a time to whichever thread asks next: staves differ much in length.
    const int32_t count = int32_t(staves.size());
    std::atomic<int32_t> next{0};
    ColumnSlices_Run(count, 1, [&](int, int32_t, int32_t) {
        for (int32_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            work(int(i), *staves[size_t(i)]);
        }
    });
}

void Findstav_FollowBends(EngineStave& s) {
    const int width = Findstav_ImageWidth();
    const int n = s.lineCount;
    if (n < 1 || s.spacing < 4 * 1024 || s.left < 0 || s.right > width || s.right - s.left < 2) {
        return;
    }
    const VertSeg* table = Vertsegs_Table();
    const int64_t reach = s.spacing / 4;
    const int64_t longest = 3 * int64_t{std::max(s.thickness, 1024)};
    for (int pass = 0; pass < kBendPasses; ++pass) {
        int matched[kStaveMaxLines] = {};
        for (int x = s.left; x < s.right; ++x) {
            int32_t begin = 0, end = 0;
            Findstav_ColumnRuns(x, &begin, &end);
            for (int k = 0; k < n; ++k) {
                const int64_t y = s.lineY[k][x];
                int64_t best = reach + 1;
                StaveRun run{-1, -1};
                for (int32_t i = begin; i < end; ++i) {
                    const int64_t first = int64_t{table[i].top} * 1024, last = int64_t{table[i].end} * 1024;
                    const int64_t d = std::llabs((first + last) / 2 - y);
                    if (last - first <= longest && d < best) {
                        best = d;
                        run = {table[i].top, table[i].end};
                    }
                }
                s.lineRuns[k][x] = run;
                matched[k] += run.first >= 0 ? 1 : 0;
            }
        }
        for (int k = 0; k < n; ++k) {
            if (matched[k] < kSparseRuns) {
                return;
            }
        }
        Redraw(s);
        Findstav_Straighten(s, 1, kBendSmoothing);
    }
}

void Findstav_StraightenFamily(int n, int flag, double factor) {
    ForEachStaveOf(n, [flag, factor](EngineStave& s) { Findstav_Straighten(s, flag, factor); });
}

void Findstav_RefineFamily(int n) {
    for (const RefinePass& pass : kRefinePasses) {
        const std::vector<EngineStave*> staves = StavesOf(n);
        const std::vector<RunMatches> matches = MatchEveryStave(staves, pass.tolerance);
        // Each stave is redrawn, measured and straightened on its own; one-line staves all take the
        // spacing of the others, which none of them changes.
        const int32_t oneLine = n == 1 ? Findstav_OneLineSpacing() : 0;
        Findstav_ForEachStave(staves, [&matches, &pass, oneLine](int i, EngineStave& s) {
            SetSparse(s, matches[size_t(i)]);
            MeasureSpread(s);
            if (!s.sparse) {
                Redraw(s);
            }
            Findstav_ComputeSpacing(s, oneLine);
            Findstav_Straighten(s, pass.flag, pass.factor);
        });
    }
}
