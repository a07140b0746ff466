// Slurs are followed from chains of short runs whose ends step by a row or two from column to column.
// A chain longer than a staff space is extended at both ends by predicting the curve's next row from its
// last stretch (a parabola's slope and bend), skipping over stems and notes that cross it. The traced
// curve must sag (a straight stroke is a line, not a slur), be thin and keep to one side of its chord.
#include "engine/objects/slur_finder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/engine_array.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/maths/merger.h"
#include "engine/objects/finder_support.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/page/vertical_segments.h"
#include "engine/staves/staff_finder.h"

namespace {

constexpr int32_t kCapacityStep = 100;
constexpr int32_t kRefused = 3000;
constexpr int32_t kCostLimit = 1024;
// Rows either side of a predicted row that the walk looks at for the curve's ink, and for its run after
// passing over ink at least kSlackAfterPercent of a space wide or over an upright stroke.
constexpr int32_t kPredictionSlack = 1;
constexpr int32_t kSlackAfterPercent = 50;
// Percent of a space: the shortest run through the curve that is an upright stroke, taller than any head.
constexpr int32_t kStrokeSpaces = 150;
// Percent of a space: the mean run of a chain as thick as most of a beam. A slur is drawn thinner, and such a
// chain is a beam (or a head, a letter) that the walk would carry across a stem onto the next figure.
constexpr int32_t kThickestSlurChainPercent = 44;

struct SlurState {
    EngineArray<SlurRecord> table;
    SlurColumn* columns = nullptr;  // one a page column
    int32_t width = 0;
    int32_t runCount = 0;
    int64_t totalLength = 0;
};
SlurState g_slur;

int32_t Sp(int32_t p) {
    return Scale_SpacePercent(p);
}

const VertSeg& FirstRun(const MergeNode* n) {
    return *static_cast<const VertSeg*>(n->item);
}
const VertSeg& LastRun(const MergeNode* n) {
    return *static_cast<const VertSeg*>(n->last->item);
}
GrangeKey RunKey(const MergeNode* n) {
    return {FirstRun(n).column, FirstRun(n).top};
}
MergerBox RunWindow(const MergeNode* n) {
    const VertSeg& r = LastRun(n);
    return {r.column + 1, r.top - 16, r.column + 2, r.top + 16};
}
int32_t RunDistance(const MergeNode* a, const MergeNode* b) {
    const VertSeg& p = LastRun(a);
    const VertSeg& q = FirstRun(b);
    if (q.column != p.column + 1) {
        return INT32_MAX;
    }
    return std::abs(q.top - p.top) + std::abs(q.end - p.end);
}
void JoinLists(MergeNode*, MergeNode*) {}

double Centre(const SlurColumn& c) {
    return (c.first + c.end) / 2;
}

// Mean centre row of table columns [u, v); false for an empty range.
bool MeanRow(int32_t u, int32_t v, double* mean) {
    if (v <= u) {
        return false;
    }
    double sum = 0;
    for (int32_t x = u; x < v; ++x) {
        sum += (g_slur.columns[x].first + g_slur.columns[x].end) / 2;
    }
    *mean = sum / (v - u);
    return true;
}

void Window(int32_t a, int32_t b, int32_t w, int32_t* p, int32_t* r) {
    if (b > a) {
        *p = std::max(b - w, a);
        *r = b;
    } else {
        *p = b;
        *r = std::min(b + w, a);
    }
}

// The local line at end b: row(x) = slope x + intercept. False when a window is too short to measure.
bool Predict(int32_t a, int32_t b, double* slope, double* intercept) {
    int32_t p, r;
    Window(a, b, Sp(300), &p, &r);
    const int32_t q1 = (3 * p + r) / 4, q3 = (p + 3 * r) / 4;
    double m1, m2, m3;
    if (!MeanRow(p, q1, &m1) || !MeanRow(q1, q3, &m2) || !MeanRow(q3, r, &m3)) {
        return false;
    }
    double k = 4 * (m1 - 2 * m2 + m3) / (static_cast<double>(r - p) * (r - p));
    k = k * (r - p) / Sp(300);
    Window(a, b, Sp(133), &p, &r);
    const int32_t middle = (p + r) / 2;
    double ma, mb;
    if (!MeanRow(middle, r, &mb) || !MeanRow(p, middle, &ma)) {
        return false;
    }
    double s = 2 * (mb - ma) / (r - p);
    const int32_t far = b > a ? p : r;
    s += k * (b - far) / 2;
    s = s * (r - p) / Sp(133);
    Window(a, b, Sp(50), &p, &r);
    double mc;
    if (!MeanRow(p, r, &mc)) {
        return false;
    }
    *slope = s;
    *intercept = mc - s * (p + r) / 2.0;
    return true;
}

// The run of column x under the predicted row, or, where the row falls on the paper just beside the
// curve, the run up to slack rows above or below it.
int RunNear(int32_t x, int32_t yp, int32_t slack) {
    int index = Vertsegs_Find(yp, x);
    for (int32_t d = 1; d <= slack && index < 0; ++d) {
        index = Vertsegs_Find(yp - d, x);
        if (index < 0) {
            index = Vertsegs_Find(yp + d, x);
        }
    }
    return index;
}

int MatchRun(int32_t x, int32_t yp, int32_t slack) {
    const int index = RunNear(x, yp, slack);
    if (index < 0 || g_slur.runCount <= 0) {
        return -1;
    }
    const VertSeg& v = Vertsegs_At(index);
    const int64_t len = v.end - v.top;
    const int64_t lo = Finder_DivRound(2 * g_slur.totalLength, 3 * int64_t{g_slur.runCount});
    const int64_t hi = Finder_DivRound(5 * g_slur.totalLength, 4 * int64_t{g_slur.runCount});
    if (v.onLine || len < lo || len > hi || std::abs(2 * yp - v.top - v.end) >= Sp(40)) {
        return -1;
    }
    return index;
}

// A run through the predicted row taller than a head is an upright stroke crossing the curve (a stem, a
// bar line, a sign's stem), not a head or a blot the curve runs into.
bool CrossesStroke(int32_t x, int32_t yp) {
    const int index = Vertsegs_Find(yp, x);
    return index >= 0 && Vertsegs_At(index).end - Vertsegs_At(index).top >= Sp(kStrokeSpaces);
}

void FillGap(int32_t b, int32_t x) {
    const SlurColumn& from = g_slur.columns[b];
    const SlurColumn& to = g_slur.columns[x];
    const int32_t lo = std::min(b, x), hi = std::max(b, x);
    for (int32_t c = lo + 1; c < hi; ++c) {
        const int64_t num = c - b, den = x - b;
        g_slur.columns[c] = {
            from.first + static_cast<int32_t>(Finder_DivRound(num * (to.first - from.first), den)),
            from.end + static_cast<int32_t>(Finder_DivRound(num * (to.end - from.end), den)), 1};
    }
}

int32_t Extend(int32_t a, int32_t b) {
    const int dir = b > a ? 1 : -1;
    const int32_t height = Finder_PageHeight();
    for (;;) {
        double slope = 0, intercept = 0;
        if (!Predict(a, b, &slope, &intercept)) {
            return b;
        }
        bool found = false, pastStroke = false;
        for (int32_t k = 1; k < Sp(100); ++k) {
            const int32_t x = b + dir * k;
            // The walk stays inside the image.
            if (x < 0 || x >= g_slur.width) {
                return b;
            }
            const int32_t yp = static_cast<int32_t>(std::lround(slope * x + intercept));
            // Past ink wider than a stem (a figure the curve touches) or past an upright stroke (a stem, a
            // bar line, a sign's stem) the prediction was carried across from before it, and the curve,
            // thin or turning there, may come out a row off it; the ink test looks as far. Within the
            // curve's own columns the walk keeps to the run under the prediction.
            const bool slack = pastStroke || k >= Sp(kSlackAfterPercent);
            const int index = MatchRun(x, yp, slack ? kPredictionSlack : 0);
            if (index >= 0) {
                const VertSeg& v = Vertsegs_At(index);
                g_slur.columns[x] = {v.top, v.end, 0};
                g_slur.totalLength += v.end - v.top;
                g_slur.runCount += 1;
                FillGap(b, x);
                b = x;
                found = true;
                break;
            }
            pastStroke = pastStroke || CrossesStroke(x, yp);
            bool ink = false;
            for (int32_t i = 0, c = x; i < Sp(12) && !ink; ++i, c += dir * k) {
                for (int32_t y = yp - kPredictionSlack; y <= yp + kPredictionSlack && y >= -1 && y <= height;
                     ++y) {
                    ink = ink || Finder_Ink(y, c) != 0;
                }
            }
            if (!ink) {
                return b;
            }
        }
        if (!found) {
            return b;
        }
    }
}

int32_t Score(int32_t s, int32_t e, const SlurColumn* col) {
    // col[x - s] is column x.
    const int32_t length = e - s;
    if (length <= 0) {
        return kRefused;
    }
    const int32_t q = std::min(length / 4 + 1, Sp(200));
    double endSum = 0, middleSum = 0;
    int32_t endCount = 0, middleCount = 0;
    const int32_t mid = (s + e) / 2;
    for (int32_t x = s; x < e; ++x) {
        const double c = Centre(col[x - s]);
        if (x < s + q || x > e - q) {
            endSum += c;
            ++endCount;
        }
        if (std::abs(x - mid) < q) {
            middleSum += c;
            ++middleCount;
        }
    }
    bool lowEnd = false, highEnd = false;
    for (int32_t x = s; x < e; ++x) {
        lowEnd = lowEnd || x < s + q;
        highEnd = highEnd || x > e - q;
    }
    if (!lowEnd || !highEnd || middleCount == 0) {
        return kRefused;
    }
    const double sag = std::fabs(endSum / endCount - middleSum / middleCount);
    const int32_t S = Scale_Space();
    const bool largeSpace = (S + 512) / 1024 >= 10;
    if (largeSpace &&
        sag < std::min(0.015 * length + Scale_SpacePercentPixels(2), Scale_SpacePercentPixels(25))) {
        return kRefused;
    }
    int64_t cost = 0;
    if (g_slur.runCount > 0) {
        cost = std::max<int64_t>(
            0, Finder_DivRound(2500 * g_slur.totalLength, int64_t{g_slur.runCount} * length) - 250);
    }
    const auto sum = [&](int32_t x) { return int64_t{col[x - s].first} + col[x - s].end; };
    int64_t above = 0, below = 0;
    for (int32_t x = s; x < e; ++x) {
        const int64_t ch = sum(s) + Finder_DivRound(int64_t{x - s} * (sum(e - 1) - sum(s)), length);
        const int64_t dv = sum(x) - ch;
        above += std::max<int64_t>(0, dv);
        below += std::max<int64_t>(0, -dv);
    }
    cost += Finder_DivRound(2000 * std::min(above, below), length);
    const int32_t r4 = Sp(400), r15 = Sp(150);
    if (r15 < length && length < r4 && cost < kCostLimit) {
        cost = Finder_DivRound((int64_t{r4} - (length - r15)) * 1023 + cost * (length - r15), r4);
    } else if (length <= r15) {
        if (!largeSpace && cost <= 1023) {
            cost = 1024;
        } else if (largeSpace && cost <= 1022) {
            cost = 1023;
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX));
}

bool MakeRecord(int32_t s, int32_t e) {
    const int32_t cost = Score(s, e, g_slur.columns + s);
    if (cost >= kCostLimit) {
        return false;
    }
    EngineArray<SlurRecord>& t = g_slur.table;
    if (t.count >= t.capacity) {
        if (!Heap_ResizeOf(t.records, t.capacity, t.capacity + kCapacityStep)) {
            EngineStop(kEngineTagNoMemory);
        }
        t.capacity += kCapacityStep;
    }
    SlurRecord r{};
    r.columnCount = e - s;
    if (!Heap_AllocZeroOf(r.columns, int64_t{r.columnCount} * int64_t{sizeof(SlurColumn)})) {
        EngineStop(kEngineTagNoMemory);
    }
    r.top = INT32_MAX;
    r.bottom = INT32_MIN;
    for (int32_t x = s; x < e; ++x) {
        r.columns[x - s] = g_slur.columns[x];
        r.top = std::min(r.top, g_slur.columns[x].first);
        r.bottom = std::max(r.bottom, g_slur.columns[x].end);
    }
    r.startColumn = s;
    r.endColumn = e - 1;
    r.startRow = (g_slur.columns[s].first + g_slur.columns[s].end) / 2;
    r.endRow = (g_slur.columns[e - 1].first + g_slur.columns[e - 1].end) / 2;
    const int32_t h = Imath_Hypot(r.endColumn - r.startColumn, r.endRow - r.startRow) / 2;
    const int32_t mRow = (r.startRow + r.endRow) / 2, mColumn = (r.startColumn + r.endColumn) / 2;
    const int32_t cm = (s + e) / 2;
    const int32_t yc = (g_slur.columns[cm].first + g_slur.columns[cm].end) / 2;
    const int64_t d = Imath_Hypot(cm - mColumn, yc - mRow);
    int64_t radius = (int64_t{h} * h + d + d * d) / (2 * d + 1);
    radius = std::clamp<int64_t>(radius, 9 * int64_t{h} / 8,
                                 std::max<int64_t>(9 * int64_t{h} / 8, 8 * int64_t{h}));
    r.radius = static_cast<int32_t>(radius);
    r.bulgesUp = yc < mRow ? 1 : 0;
    r.cost = cost;
    t.AppendSlot() = r;
    return true;
}

void TraceCluster(MergeNode* head) {
    if (Merger_ChainLength(head) <= Sp(100)) {
        return;
    }
    std::fill(g_slur.columns, g_slur.columns + g_slur.width, SlurColumn{});
    g_slur.runCount = 0;
    g_slur.totalLength = 0;
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        const VertSeg& v = *static_cast<const VertSeg*>(n->item);
        g_slur.columns[v.column] = {v.top, v.end, 0};
        g_slur.runCount += 1;
        g_slur.totalLength += v.end - v.top;
    }
    if (100 * 1024 * g_slur.totalLength >=
        int64_t{kThickestSlurChainPercent} * Scale_Space() * g_slur.runCount) {
        return;
    }
    const int32_t first = FirstRun(head).column, last = LastRun(head).column;
    const int32_t right = Extend(first, last);
    const int32_t left = Extend(right, first);
    MakeRecord(left, right + 1);
}

bool Overlap(const SlurRecord& a, const SlurRecord& b) {
    if (!(a.startColumn < b.endColumn && b.startColumn < a.endColumn && a.top < b.bottom &&
          b.top < a.bottom)) {
        return false;
    }
    for (int32_t x = std::max(a.startColumn, b.startColumn); x < std::min(a.endColumn, b.endColumn); ++x) {
        const SlurColumn& p = a.columns[x - a.startColumn];
        const SlurColumn& q = b.columns[x - b.startColumn];
        if (p.first < q.end && q.first < p.end) {
            return true;
        }
    }
    return false;
}

void RemoveOverlaps() {
    EngineArray<SlurRecord>& t = g_slur.table;
    for (int32_t i = 1; i < t.count; ++i) {
        for (int32_t j = 0; j < i && !t.records[i].deleted; ++j) {
            SlurRecord& a = t.records[i];
            SlurRecord& b = t.records[j];
            if (b.deleted || !Overlap(a, b)) {
                continue;
            }
            if (a.endColumn - a.startColumn < b.endColumn - b.startColumn) {
                a.deleted = 1;
            } else {
                b.deleted = 1;
            }
        }
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.records[i].deleted) {
            Heap_FreeOf(t.records[i].columns);
        } else {
            t.records[kept++] = t.records[i];
        }
    }
    t.count = kept;
}

}  // namespace

int32_t Findslur_ScoreColumns(const SlurColumn* columns, int32_t count, int32_t runCount,
                              int64_t totalLength) {
    g_slur.runCount = runCount;
    g_slur.totalLength = totalLength;
    return Score(0, count, columns);
}

void Findslur_Prepare() {
    Findslur_Free();
    const int32_t width = Finder_PageWidth();
    if (width <= 0) {
        return;
    }
    if (!Heap_AllocZeroOf(g_slur.columns, int64_t{width} * int64_t{sizeof(SlurColumn)}) ||
        !Heap_AllocZeroOf(g_slur.table.records, int64_t{kCapacityStep} * int64_t{sizeof(SlurRecord)})) {
        EngineStop(kEngineTagNoMemory);
    }
    g_slur.width = width;
    g_slur.table.capacity = kCapacityStep;
}

SlurColumn* Findslur_ColumnTable() {
    EngineCheckPointer(g_slur.columns);
    return g_slur.columns;
}

void Findslur_SetChain(int32_t runCount, int64_t totalLength) {
    g_slur.runCount = runCount;
    g_slur.totalLength = totalLength;
}

bool Findslur_MakeRecord(int32_t s, int32_t e) {
    EngineCheckPointer(g_slur.columns);
    if (s < 0 || e > g_slur.width || s >= e) {
        EngineStop(kEngineTagBadArgument);
    }
    return MakeRecord(s, e);
}

bool Findslur_Overlap(int i, int j) {
    return Overlap(g_slur.table.At(i), g_slur.table.At(j));
}

void Findslur_RemoveOverlaps() {
    RemoveOverlaps();
}

void Findslur_Find() {
    Findslur_Prepare();
    if (g_slur.columns == nullptr) {
        return;
    }
    Merger_Begin();
    const VertSeg* runs = Vertsegs_Table();
    const int32_t shortest = Sp(10), longest = Sp(120);
    for (int32_t i = 0; i < Vertsegs_Count(); ++i) {
        const int32_t len = runs[i].end - runs[i].top;
        if (!runs[i].onLine && len >= shortest && len <= longest) {
            Merger_AddItem(const_cast<VertSeg*>(&runs[i]));
        }
    }
    const int32_t r = static_cast<int32_t>(Finder_DivRound(int64_t{Scale_Space()} * 10, 102400));
    Merger_Cluster(RunDistance, JoinLists, RunKey, RunWindow, nullptr, 4, 32, r == 0 ? 3 : r + 2);
    Merger_ForEach(TraceCluster);
    Merger_FreeAll();
    RemoveOverlaps();
    for (int32_t i = 0; i < g_slur.table.count; ++i) {
        const SlurRecord& c = g_slur.table.records[i];
        Lnheadpt_Add(10, i, c.startRow, c.startColumn);
        Lnheadpt_Add(11, i, c.endRow, c.endColumn);
    }
}

int32_t Findslur_Count() {
    return g_slur.table.count;
}
const SlurRecord& Findslur_Record(int curve) {
    return g_slur.table.At(curve);
}
ObjectPoint Findslur_Start(int curve) {
    const SlurRecord& c = g_slur.table.At(curve);
    return {c.startRow, c.startColumn};
}
ObjectPoint Findslur_End(int curve) {
    const SlurRecord& c = g_slur.table.At(curve);
    return {c.endRow, c.endColumn};
}
int32_t Findslur_RowAt(int curve, int32_t column) {
    const SlurRecord& c = g_slur.table.At(curve);
    EngineCheckIndex(int64_t{column} - c.startColumn, c.columnCount);
    const SlurColumn& k = c.columns[column - c.startColumn];
    return (k.first + k.end) / 2;
}
int32_t Findslur_Radius(int curve) {
    return g_slur.table.At(curve).radius;
}
uint8_t Findslur_BulgesUp(int curve) {
    return g_slur.table.At(curve).bulgesUp;
}
int32_t Findslur_Cost(int curve) {
    return g_slur.table.At(curve).cost;
}
void Findslur_Delete(int curve) {
    g_slur.table.At(curve);
    Lnheadpt_Remove(10, curve);
    Lnheadpt_Remove(11, curve);
}

void Findslur_EraseShape(int curve, EraseShape* shape) {
    EngineCheckPointer(shape);
    const SlurRecord& c = g_slur.table.At(curve);
    Heap_FreeOf(shape->runs);
    if (!Heap_AllocZeroOf(shape->runs, int64_t{std::max(c.columnCount, 1)} * int64_t{sizeof(EraseRun)})) {
        EngineStop(kEngineTagNoMemory);
    }
    int32_t n = 0;
    for (int32_t i = 0; i < c.columnCount; ++i) {
        const SlurColumn& k = c.columns[i];
        const int32_t x = c.startColumn + i;
        bool keep = k.interpolated == 0;
        if (!keep && Findstav_Count() > 0) {
            // Where the curve crossed a staff line the gap is erased too.
            const int stave = Findstav_Nearest((k.first + k.end) / 2, x);
            for (int line = 0; line < Findstav_NumLines(stave) && !keep; ++line) {
                const int32_t y = Findstav_LineY(stave, line, x);
                keep = y >= k.first && y <= k.end;
            }
        }
        if (!keep) {
            // A stroke that ends inside the curve (a sign's stem touching it) does not go on through it:
            // the curve's rows there are the curve's own, not the stroke's.
            const bool above = Finder_Ink(k.first - 1, x) != 0, below = Finder_Ink(k.end + 1, x) != 0;
            keep = above != below;
        }
        if (keep) {
            shape->runs[n++] = {x, k.first, k.end};
        }
    }
    shape->runCount = n;
}

void Findslur_Free() {
    for (int32_t i = 0; i < g_slur.table.count; ++i) {
        Heap_FreeOf(g_slur.table.records[i].columns);
    }
    Heap_FreeOf(g_slur.table.records);
    Heap_FreeOf(g_slur.columns);
    g_slur = SlurState{};
}
