// The curve tracer: one branch is followed column by column in a loop; where the ink forks, each lower
// run becomes a branch of its own that is traced to its end at once, so the recursion is never deeper
// than the number of branches (eight), which keeps a trace well inside a worker task's stack.
#include "stages/curves/curve_tracing.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Two consecutive points further apart in direction than this are not one smooth curve.
constexpr int32_t kMostBend = 35;
// A branch that started on ink traced this often before is a repeat.
constexpr int32_t kMostVisitedStarts = 16;
// Points in a row on a stave line after which the branch is following the line, not a curve.
constexpr int32_t kMostLinePoints = 8;

struct Run {
    int32_t top;
    int32_t bottom;
};

// The working state of one branch while it is followed.
struct BranchState {
    int32_t tallRun;
    int32_t lineRun;
    int32_t visitedCount;
    int32_t trend;
};

int32_t StepOf(int32_t step) {
    return std::abs(step);
}

bool RunTouchesLine(const TraceContext& c, int32_t x, int32_t top, int32_t bottom) {
    const StaveRecord& stave = c.staves[c.stave];
    const int32_t w = stave.valueB;
    if (top < c.bandTop - w || bottom > c.bandBottom + w) {
        return false;
    }
    for (int32_t line = 0; line < stave.lines; ++line) {
        const int32_t ly = stave.topY + Stave_LineYRounded(c.staves, c.stave, line, x);
        if (top <= ly + w && bottom >= ly - w) {
            return true;
        }
    }
    return false;
}

// Makes the branch's point for column x from the run [top, bottom]; false when the branch ends there
// (the point's tests failed, the branch runs along a line, or it is full).
bool MakePoint(const TraceContext& c, TraceBranch& b, int32_t x, int32_t top, int32_t bottom, int32_t step,
               int32_t slope, BranchState& state) {
    const int32_t s = StepOf(step);
    const int32_t i = b.count;
    const int32_t y = (top + bottom) / 2 - static_cast<int32_t>(int64_t{slope} * x / 4096);
    const bool tall = bottom - top > 4 * s;
    if (i >= 1) {
        // The stroke must join the previous point: walk the straight line between them.
        const int32_t px = x - kPointColumns * step;
        const int32_t py = b.y[i - 1];
        int32_t clear = 0, ink = 0;
        for (int32_t k = 0; k <= kPointColumns && ink < 3; ++k) {
            const int32_t cy = py + (y - py) * k / kPointColumns;
            if (TraceInk(c, px + k * step, cy)) {
                ++ink;
            } else if (++clear == 2) {
                return false;
            }
        }
    }
    if (i >= 4) {
        const int32_t a1 =
            static_cast<int32_t>(std::atan2(double(b.y[i - 2] - b.y[i - 4]), 8.0 * s) * 180.0 / kPi);
        const int32_t a2 = static_cast<int32_t>(std::atan2(double(y - b.y[i - 2]), 8.0 * s) * 180.0 / kPi);
        int32_t d = std::abs(a2 - a1);
        if (d > 180) {
            d = 360 - d;
        }
        if (d > kMostBend) {
            --b.count;
            return false;
        }
    }
    if (i >= 2 && !tall && b.tall[i - 2] == 0) {
        const int32_t diff = y - b.y[i - 2];
        const int32_t trend = diff > 3 * s ? 1 : (diff < -3 * s ? 2 : 0);
        if (trend != state.trend) {
            // A curve traced from its start point only rises or only falls: a turn is another stroke.
            const int32_t old = state.trend;
            state.trend = trend;
            if (old != 0) {
                --b.count;
                return false;
            }
        }
    }
    uint8_t onLine = 0;
    if (RunTouchesLine(c, x, top, bottom)) {
        onLine = i >= 1 && std::abs(y - b.y[i - 1]) < 1 ? 1 : 0;
        if (++state.lineRun > kMostLinePoints) {
            b.count = b.offLineCount;
            return false;
        }
    } else {
        state.lineRun = 0;
        b.offLineCount = i + 1;
    }
    b.y[i] = y;
    b.tall[i] = tall ? 1 : 0;
    b.onLine[i] = onLine;
    b.count = i + 1;
    return b.count < kTracePoints;
}

void TraceRun(const TraceContext& c, int32_t branch, int32_t x, int32_t top, int32_t bottom, int32_t step,
              int32_t slope, BranchState state) {
    TraceRecord& out = *c.out;
    const int32_t s = StepOf(step);
    bool firstColumn = true;
    Run runs[64];
    for (;; x += step) {
        if (x <= 0 || x >= c.imageWidth) {
            return;
        }
        // Re-find the stroke in this column, near where it was in the last one.
        for (int32_t k = 0; k < 3 && top > c.firstRow + s && TraceInk(c, x, top - s); ++k) {
            top -= s;
        }
        for (int32_t k = 0; k < 3 && bottom < c.lastRow - s && TraceInk(c, x, bottom + s); ++k) {
            bottom += s;
        }
        while (top <= bottom && !TraceInk(c, x, top)) {
            top += s;
        }
        while (bottom >= top && !TraceInk(c, x, bottom)) {
            bottom -= s;
        }
        if (top > bottom) {
            return;
        }
        if (firstColumn) {
            firstColumn = false;
            if (c.visited->Visited_Test(x, top)) {
                ++state.visitedCount;
            }
            if (state.visitedCount > kMostVisitedStarts) {
                out.branches[branch].count = 0;
                return;
            }
        }
        // The runs of the column; each traced pixel covers the s columns up to the next sample.
        int32_t runCount = 0;
        bool inRun = false;
        for (int32_t r = top; r <= bottom; r += s) {
            const bool ink = TraceInk(c, x, r);
            if (ink) {
                for (int32_t k = 0; k < s; ++k) {
                    c.visited->Visited_Set(x + (step > 0 ? k : -k), r);
                }
                if (!inRun && runCount < 64) {
                    runs[runCount++] = Run{r, r};
                    inRun = true;
                } else if (inRun) {
                    runs[runCount - 1].bottom = r;
                }
            } else {
                inRun = false;
            }
        }
        top = runs[0].top;
        bottom = runs[0].bottom;
        const bool pointDue = (std::abs(x - out.startX) / s) % kPointColumns == 0;
        for (int32_t k = 1; k < runCount && out.branchCount < kTraceBranches; ++k) {
            const Run run = runs[k];
            BranchState fork = state;
            fork.tallRun = run.bottom - run.top > kTallRunSteps * s ? state.tallRun + 1 : 0;
            if (fork.tallRun >= kTallRunColumns) {
                continue;
            }
            const int32_t index = out.branchCount++;
            TraceBranch& nb = out.branches[index];
            const TraceBranch& cb = out.branches[branch];
            nb.count = cb.count;
            nb.offLineCount = cb.offLineCount;
            for (int32_t p = 0; p < cb.count; ++p) {
                nb.y[p] = cb.y[p];
                nb.tall[p] = cb.tall[p];
                nb.onLine[p] = cb.onLine[p];
            }
            const bool inBand = run.top >= c.bandTop && run.bottom <= c.bandBottom;
            if ((pointDue && !MakePoint(c, nb, x, run.top, run.bottom, step, slope, fork)) ||
                (inBand && fork.lineRun > kMostLinePoints)) {
                --out.branchCount;
                continue;
            }
            TraceRun(c, index, x + step, run.top, run.bottom, step, slope, fork);
        }
        state.tallRun = bottom - top > kTallRunSteps * s ? state.tallRun + 1 : 0;
        if (state.tallRun >= kTallRunColumns) {
            return;
        }
        if (pointDue && !MakePoint(c, out.branches[branch], x, top, bottom, step, slope, state)) {
            return;
        }
    }
}

}  // namespace

bool VisitedMap::Allocate(int32_t width, int32_t firstRow, int32_t lastRow) {
    width_ = 0;
    rows_ = 0;
    if (width <= 0 || lastRow < firstRow) {
        return false;
    }
    rowBytes_ = (width + 7) / 8;
    const size_t bytes = size_t(rowBytes_) * size_t(lastRow - firstRow + 1);
    try {
        bits_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        bits_.clear();
        return false;
    }
    width_ = width;
    firstRow_ = firstRow;
    rows_ = lastRow - firstRow + 1;
    return true;
}

bool VisitedMap::Visited_Test(int32_t x, int32_t row) const {
    if (x <= 0 || x >= width_ || row < firstRow_ || row >= firstRow_ + rows_) {
        return false;
    }
    return (bits_[size_t(row - firstRow_) * rowBytes_ + size_t(x / 8)] >> (x & 7)) & 1;
}

void VisitedMap::Visited_Set(int32_t x, int32_t row) {
    if (x <= 0 || x >= width_ || row < firstRow_ || row >= firstRow_ + rows_) {
        return;
    }
    bits_[size_t(row - firstRow_) * rowBytes_ + size_t(x / 8)] |= uint8_t(1u << (x & 7));
}

bool TraceInk(const TraceContext& c, int32_t x, int32_t y) {
    ++c.pixelTests;
    if (x < 0 || y < 0 || x >= c.imageWidth || y >= c.imageHeight) {
        return false;
    }
    return (c.image[size_t(y) * size_t(c.rowBytes) + size_t(x / 8)] >> (x & 7)) & 1;
}

void TraceStart(TraceContext& c, int32_t x, int32_t y, int32_t step, int32_t slope) {
    TraceRecord& out = *c.out;
    const int32_t s = StepOf(step);
    out.branchCount = 0;
    out.startX = x;
    const int32_t visitedCount = c.visited->Visited_Test(x, y) ? 1 : 0;
    int32_t o = y, t = y;
    for (int32_t r = y; r >= c.firstRow && r <= c.lastRow && TraceInk(c, x, r); r -= s) {
        c.visited->Visited_Set(x, r);
        o = r;
    }
    for (int32_t r = y + s; r >= c.firstRow && r <= c.lastRow && TraceInk(c, x, r); r += s) {
        c.visited->Visited_Set(x, r);
        t = r;
    }
    const bool tall = t - o > kTallRunSteps * s;
    TraceBranch& b = out.branches[0];
    b.count = 1;
    b.offLineCount = 1;
    b.y[0] = (o + t) / 2 - static_cast<int32_t>(int64_t{slope} * x / 4096);
    b.tall[0] = tall ? 1 : 0;
    b.onLine[0] = 0;
    out.branchCount = 1;
    TraceRun(c, 0, x + step, o, t, step, slope, BranchState{tall ? 1 : 0, 0, visitedCount, 0});
}
