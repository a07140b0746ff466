// Labelling traces whole runs and clears them from the page image as it goes, so no visited marks are
// needed; the run buffer holds 2,000 runs and recycles the expanded ones, which only components that
// already have more runs than the limit ever need.
#include "engine/objects/connected_components.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/bit_streams.h"
#include "engine/maths/point_index.h"
#include "engine/objects/finder_support.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"

namespace {

// Collects the page's 8-connected ink components into one table of boxes with packed bitmaps, then
// lets callers filter, merge or split them. Control runs from Concomp_Init through Concomp_Label,
// which traces each component into a run queue and stores it if it is within the limits.
// Concomp_Absorb, Concomp_Filter and Concomp_SplitHeads then work on the stored records, marking
// the unwanted ones as removed and finishing with Concomp_Compact, which frees and renumbers.
// Everything shares the single state g_cc, so one table exists at a time, and an index holds only
// until the next compaction.
constexpr int32_t kCapacityStep = 1000;
constexpr int32_t kMostRunLimit = 2000;
constexpr int32_t kRunsDroppedWhenStuck = 100;
constexpr int32_t kScratchBytes = 40000;
constexpr int32_t kScratchColumns = 300;
constexpr int kAbsorbCandidates = 100;

// One horizontal stretch of ink on a page row; end is exclusive, so first 10 and end 14 cover
// columns 10 to 13.
struct ConcompRun {
    int32_t row;
    int32_t first;
    int32_t end;
};

// The table owns each record's bits. The runs double as the trace queue: entries before cursor are
// expanded, the rest wait. The image, piece and centres arrays are scratch for splitting and hold
// one component at a time, so a split has to follow directly on the head count that filled them.
struct ConcompState {
    ConcompRecord* records = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t minLeft = INT32_MAX, minTop = INT32_MAX, maxRight = 0, maxBottom = 0;
    int32_t runLimit = 0, maxWidth = 0, maxHeight = 0;
    ConcompRun* runs = nullptr;
    int32_t runCount = 0;
    int32_t cursor = 0;
    bool overflow = false;
    int32_t* candidates = nullptr;
    Grange* grid = nullptr;
    uint8_t image[kScratchBytes] = {};
    uint8_t piece[kScratchBytes] = {};
    double centres[kScratchColumns] = {};
};
ConcompState g_cc;

int64_t Nearest(double v) {
    return static_cast<int64_t>(std::llround(v));  // halves away from zero
}

void ClearRun(int32_t row, int32_t first, int32_t end) {
    Onebpp_ClearSpan(row, first, end);
}

void PushRun(int32_t row, int32_t first, int32_t end) {
    // Overflow is raised by the first run past the limit: with a limit of 500, the 501st. Tracing
    // still goes on, so that the whole component leaves the page.
    if (g_cc.runCount >= g_cc.runLimit) {
        g_cc.overflow = true;
    }
    if (g_cc.runCount >= kConcompRunBuffer) {
        // Drops the runs already expanded. The run being expanded sits at cursor, so it moves to
        // slot 0 and the trace loop's next step lands on its successor.
        const int32_t drop = g_cc.cursor > 0 ? g_cc.cursor : kRunsDroppedWhenStuck;
        std::memmove(g_cc.runs, g_cc.runs + drop,
                     sizeof(ConcompRun) * static_cast<size_t>(g_cc.runCount - drop));
        g_cc.runCount -= drop;
        g_cc.cursor = 0;
    }
    g_cc.runs[g_cc.runCount++] = {row, first, end};
}

// Queues every ink run of the row that has a pixel in [lo, hi].
void ScanRow(int32_t row, int32_t lo, int32_t hi) {
    const int32_t width = Finder_PageWidth();
    if (row < 0 || row >= Finder_PageHeight()) {
        return;
    }
    // The caller passes one column beyond each end of its run, which can fall off the page at
    // either edge.
    lo = std::max(lo, 0);
    hi = std::min(hi, width - 1);
    int32_t x = lo;
    while (x <= hi) {
        if (!Finder_Ink(row, x)) {
            ++x;
            continue;
        }
        int32_t s = x;
        // Only a run already under way at lo can reach further left; later runs start after a
        // white pixel that this loop has passed.
        if (x == lo) {
            while (s > 0 && Finder_Ink(row, s - 1)) {
                --s;
            }
        }
        int32_t e = x + 1;
        // Follows the run beyond hi, so it is queued whole even if just one pixel touches the
        // parent run.
        while (e < width && Finder_Ink(row, e)) {
            ++e;
        }
        // Clearing before queueing keeps the run from being found again from another neighbouring
        // run.
        ClearRun(row, s, e);
        PushRun(row, s, e);
        x = e;
    }
}

ConcompRecord& Record(int index) {
    EngineCheckIndex(index, g_cc.count);
    return g_cc.records[index];
}

GrangeKey RecordKey(int item) {
    const ConcompRecord& r = g_cc.records[item];
    return {r.left, r.top};
}

// Edges may coincide, so a box counts as containing one equal to it.
bool Contains(const ConcompRecord& outer, const ConcompRecord& inner) {
    return outer.left <= inner.left && inner.left + inner.width <= outer.left + outer.width &&
           outer.top <= inner.top && inner.top + inner.height <= outer.top + outer.height;
}

// Gives the column of a slanted cut at a row: x0 down to row0, x1 from row1 on, and a straight
// line between, rounded to nearest with halves away from zero. From 10 at row 0 to 13 at row 4,
// row 2 gives 10 + (6 + 2) / 4 = 12. If row0 is not above row1, one of the two early returns
// applies, so the division never sees zero.
int32_t CutX(int32_t x0, int32_t row, int32_t x1, int32_t row0, int32_t row1) {
    if (row <= row0) {
        return x0;
    }
    if (row >= row1) {
        return x1;
    }
    const int64_t product = int64_t{row - row0} * (x1 - x0);
    const int64_t halfDivisor = (row1 - row0) / 2;
    return x0 + static_cast<int32_t>((product + (product < 0 ? -halfDivisor : halfDivisor)) / (row1 - row0));
}

// The component's box and its stave, copied by value so that they stay valid when adding pieces
// reallocates the record table.
struct SplitContext {
    int stave;
    double s;  // the stave's spacing in pixels
    int32_t top, left, height, width;
};

// The rounded percentage of the stave's spacing, at least 1.
int32_t Percent(int stave, int32_t p) {
    return Scale_StavePercent(stave, p);
}

}  // namespace

// The first two tests keep the component inside the scratch arrays: at most 299 columns and 39,999
// pixels. The others ask for a top edge from 2.5 spaces above the stave to 1.5 below it, and a
// size of at least 2 by 3.5 spaces; at a spacing of 20 pixels that is 40 by 70.
bool Concomp_IsSplitCandidate(const ConcompRecord& r, int stave) {
    const int32_t t = Findstav_TopLineY(stave, r.left), b = Findstav_BottomLineY(stave, r.left);
    return r.width <= kScratchColumns - 1 && int64_t{r.width} * r.height <= kScratchBytes - 1 &&
           r.top >= t - Percent(stave, 250) && r.top <= b + Percent(stave, 150) &&
           r.width >= Percent(stave, 200) && r.height >= Percent(stave, 350);
}

namespace {

// Tries 2, 3 and 4 equal slots and returns the first count that fits, or 0. It reads the column
// centres that Concomp_CountHeads prepared. A failed try can leave values in positions, so they
// mean something only when the result is not 0.
int CountHeads(const SplitContext& c, int32_t positions[4]) {
    for (int n = 2; n <= 4; ++n) {
        const double q = static_cast<double>(c.width) / n;
        // A slot must be 0.9 to 1.4 spaces wide. At a spacing of 20, a width of 50 passes for two
        // heads (25 each) but not for three (16.7, below 18).
        if (q < 0.9 * c.s || q > 1.4 * c.s) {
            continue;
        }
        bool ok = true;
        double means[4] = {};
        int32_t first[4] = {}, end[4] = {};
        for (int k = 0; k < n && ok; ++k) {
            // Measures just the middle 60% of the slot, where the neighbours intrude least: slots
            // 25 wide give columns 5 to 19 and 30 to 44.
            first[k] = static_cast<int32_t>(Nearest((k + 0.2) * q));
            end[k] = static_cast<int32_t>(Nearest((k + 0.8) * q));
            // An empty range would make the mean below divide by zero.
            if (end[k] <= first[k]) {
                ok = false;
                break;
            }
            double sum = 0;
            for (int32_t j = first[k]; j < end[k]; ++j) {
                sum += g_cc.centres[j];
            }
            means[k] = sum / (end[k] - first[k]);
            const StaffLocation at =
                Findstav_Locate(c.top + static_cast<int32_t>(Nearest(means[k])), c.left, c.stave);
            // The mean row must lie within a fifth of a space of a stave position, otherwise this
            // slot count is rejected.
            if (std::abs(at.remainder) > 0.2 * c.s) {
                ok = false;
                break;
            }
            positions[k] = at.position;
            // Successive heads must step by exactly -4 or +3 positions; other steps rule the slot
            // count out.
            if (k > 0 && positions[k] != positions[k - 1] - 4 && positions[k] != positions[k - 1] + 3) {
                ok = false;
            }
        }
        if (!ok) {
            continue;
        }
        double deviation = 0;
        int64_t columns = 0;
        for (int k = 0; k < n; ++k) {
            for (int32_t j = first[k]; j < end[k]; ++j) {
                // The expected centres follow a line through the slot's mean that climbs one row
                // for every four columns to the right. The average distance from it, over all
                // slots together, may be at most 0.15 of a space.
                deviation += std::fabs(g_cc.centres[j] - (means[k] + 0.25 * ((k + 0.5) * q - j)));
                ++columns;
            }
        }
        if (deviation / static_cast<double>(columns) <= 0.15 * c.s) {
            return n;
        }
    }
    return 0;
}

// The stave position's height comes in 1/1024 pixel; adding 512 before the shift rounds it to a
// whole row, which is then made relative to the component's top.
int32_t PositionRow(int stave, int32_t position, int32_t left, int32_t top) {
    return ((Findstav_PosnY(stave, position, left) + 512) >> 10) - top;
}

// Adds one new component per head, cut from the unpacked image, and marks the source as removed.
// It needs g_cc.image as Concomp_CountHeads left it for this same component.
void Split(int index, const SplitContext& c, int n, const int32_t* p) {
    const double q = static_cast<double>(c.width) / n;
    const int32_t h = static_cast<int32_t>(Nearest(0.5 * c.s));
    const int32_t v = static_cast<int32_t>(Nearest(2 * c.s));
    for (int i = 0; i < n; ++i) {
        const auto bound = [&](double f) {
            return std::clamp<int32_t>(static_cast<int32_t>(Nearest(f * q)), 0, c.width);
        };
        // Neighbouring pieces overlap in their boxes by 0.24 of a slot, and the slanted cuts
        // decide who gets the ink. With slots of 25 in a width of 50, the second box starts at
        // column 22 and its right bound of 53 is clamped to 50, giving a piece 28 wide.
        const int32_t outerLeft = bound(i - 0.12), innerLeft = bound(i + 0.12);
        const int32_t innerRight = bound(i + 0.78), outerRight = bound(i + 1.12);
        const int32_t pieceWidth = outerRight - outerLeft;
        const int32_t yc = PositionRow(c.stave, p[i], c.left, c.top);
        const int32_t yp = i > 0 ? PositionRow(c.stave, p[i - 1], c.left, c.top) : 0;
        const int32_t yn = i < n - 1 ? PositionRow(c.stave, p[i + 1], c.left, c.top) : 0;
        // Only rows near the head are written below, while the full height is packed, so ink left
        // from the previous piece would otherwise leak in.
        std::memset(g_cc.piece, 0, sizeof(g_cc.piece));
        for (int32_t row = std::max(0, yc - v); row < std::min(c.height, yc + v); ++row) {
            int32_t from = 0, to = c.width;
            // Each cut keeps the outer bound around this head's own row and draws back to the
            // inner bound around the neighbour's row. The two cases differ in which of the two
            // heads lies higher, because CutX needs its rows in ascending order.
            if (i > 0) {
                from = p[i - 1] <= p[i] ? CutX(innerLeft, row, outerLeft, yp, yc)
                                        : CutX(outerLeft, row, innerLeft, yc + h, yp - h);
            }
            if (i < n - 1) {
                to = p[i + 1] <= p[i] ? CutX(innerRight, row, outerRight, yn + h, yc - h)
                                      : CutX(outerRight, row, innerRight, yc, yn);
            }
            for (int32_t x = std::max(from, outerLeft); x < std::min(to, outerRight); ++x) {
                g_cc.piece[int64_t{row} * pieceWidth + (x - outerLeft)] =
                    g_cc.image[int64_t{row} * c.width + x];
            }
        }
        uint32_t* bits = Concomp_New(c.left + outerLeft, c.top, c.height, pieceWidth);
        Bits_FromBytes(g_cc.piece, bits, int64_t{c.height} * pieceWidth);
        // Fetched only after Concomp_New, which may have moved the table.
        ConcompRecord& piece = g_cc.records[g_cc.count - 1];
        Bits_Trim(&piece);
    }
    // Marked rather than erased, so the indices used by the loop in Concomp_SplitHeads stay put
    // until it compacts.
    Record(index).state = kConcompRemoved;
}

}  // namespace

// Releases any earlier table first. The minima start at the largest value so that the first
// component sets them; until then Concomp_Extent returns an inverted box.
void Concomp_Init() {
    Concomp_Free();
    if (!Heap_AllocZeroOf(g_cc.records, int64_t{kConcompFirstCapacity} * int64_t{sizeof(ConcompRecord)})) {
        EngineStop(kEngineTagNoMemory);
    }
    g_cc.capacity = kConcompFirstCapacity;
    g_cc.count = 0;
    g_cc.minLeft = g_cc.minTop = INT32_MAX;
    g_cc.maxRight = g_cc.maxBottom = 0;
}

void Concomp_SetLimits(int32_t maxWidth, int32_t maxHeight, int32_t maxRuns) {
    if (maxRuns > kMostRunLimit) {
        EngineStop(kEngineTagBadArgument);
    }
    g_cc.maxWidth = maxWidth;
    g_cc.maxHeight = maxHeight;
    g_cc.runLimit = maxRuns;
}

// Keeps a buffer that already exists and merely empties the queue. Concomp_Trace refuses to run
// without it.
void Concomp_AllocRuns() {
    if (g_cc.runLimit > kMostRunLimit) {
        EngineStop(kEngineTagBadArgument);
    }
    if (g_cc.runs == nullptr &&
        !Heap_AllocZeroOf(g_cc.runs, int64_t{kConcompRunBuffer} * int64_t{sizeof(ConcompRun)})) {
        EngineStop(kEngineTagNoMemory);
    }
    g_cc.runCount = 0;
    g_cc.cursor = 0;
}

// Removes every component it traces from the page, including those too large or too long to be
// stored. A caller that still needs the ink has to save a copy of the page first.
void Concomp_Label(int32_t maxWidth, int32_t maxHeight, int32_t maxRuns) {
    Concomp_SetLimits(maxWidth, maxHeight, maxRuns);
    Concomp_AllocRuns();
    const EnginePageImage& page = Onebpp_Page();
    if (page.rows != nullptr && page.height > 2 && page.width > 0) {
        // The scan goes upwards and skips the outermost rows as starting points. Ink there is
        // picked up only when it connects to a component found from an inner row.
        for (int32_t y = page.height - 2; y >= 1; --y) {
            const uint32_t* row = page.rows + int64_t{y} * page.wordsPerRow;
            for (int32_t w = 0; w < page.wordsPerRow; ++w) {
                // Tracing clears at least the pixel it starts from, so the word is read again each
                // time until it is empty.
                while (row[w] != 0) {
                    int bit = 0;
                    while (((row[w] >> bit) & 1u) == 0) {
                        ++bit;
                    }
                    const int32_t x = w * 32 + bit;
                    // Lower bits are already cleared, so what remains are padding bits beyond the
                    // page width; tracing one would stop the engine.
                    if (x >= page.width) {
                        break;
                    }
                    Concomp_Trace(x, y, page.wordsPerRow);
                    if (!g_cc.overflow) {
                        Concomp_Store();
                    }
                }
            }
        }
    }
    Heap_FreeOf(g_cc.runs);
    g_cc.runCount = 0;
    g_cc.cursor = 0;
}

// Fills the run queue with the component containing the given pixel, breadth first. The first run
// is extended only to the right, so the column must be the leftmost ink of its run; the scan order
// in Concomp_Label ensures this.
void Concomp_Trace(int32_t column, int32_t row, int32_t) {
    if (g_cc.runs == nullptr || g_cc.runLimit > kMostRunLimit) {
        EngineStop(kEngineTagBadArgument);
    }
    if (!Finder_Ink(row, column)) {
        EngineStop(kEngineTagBadArgument);
    }
    g_cc.overflow = false;
    g_cc.runCount = 0;
    g_cc.cursor = 0;
    const int32_t width = Finder_PageWidth();
    int32_t end = column + 1;
    while (end < width && Finder_Ink(row, end)) {
        ++end;
    }
    ClearRun(row, column, end);
    g_cc.runs[g_cc.runCount++] = {row, column, end};
    while (g_cc.cursor < g_cc.runCount) {
        // Copied because PushRun may shift the buffer while this run is still being expanded.
        const ConcompRun run = g_cc.runs[g_cc.cursor];
        // One column before the run and the exclusive end after it bring in diagonal neighbours,
        // which makes the labelling 8-connected.
        ScanRow(run.row + 1, run.first - 1, run.end);
        ScanRow(run.row - 1, run.first - 1, run.end);
        ++g_cc.cursor;
    }
}

bool Concomp_Overflowed() {
    return g_cc.overflow;
}

void Concomp_Store() {
    if (g_cc.runCount == 0) {
        return;
    }
    int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
    for (int32_t i = 0; i < g_cc.runCount; ++i) {
        const ConcompRun& r = g_cc.runs[i];
        top = std::min(top, r.row);
        bottom = std::max(bottom, r.row);
        left = std::min(left, r.first);
        right = std::max(right, r.end);
    }
    const int32_t height = bottom - top + 1, width = right - left;
    // Sizes equal to the limits are still accepted.
    if (height > g_cc.maxHeight || width > g_cc.maxWidth) {
        return;
    }
    uint32_t* bits = Concomp_New(left, top, height, width);
    for (int32_t i = 0; i < g_cc.runCount; ++i) {
        const ConcompRun& r = g_cc.runs[i];
        // Bitmaps are packed row after row without padding. In a box at left 100, top 50 and width
        // 40, a run starting at column 103 of row 52 begins at bit 2 * 40 + 3 = 83.
        Bits_SetRange(bits, int64_t{r.row - top} * width + (r.first - left), r.end - r.first);
    }
}

// Appends a live record with a blank bitmap, which the table owns. Growing may move the table, so
// references to records taken earlier must not be used afterwards.
uint32_t* Concomp_New(int32_t left, int32_t top, int32_t height, int32_t width) {
    if (g_cc.records == nullptr) {
        EngineStop(kEngineTagFatal);
    }
    if (g_cc.count >= g_cc.capacity) {
        if (!Heap_ResizeOf(g_cc.records, g_cc.capacity, g_cc.capacity + kCapacityStep)) {
            EngineStop(kEngineTagNoMemory);
        }
        g_cc.capacity += kCapacityStep;
    }
    ConcompRecord& r = g_cc.records[g_cc.count];
    // Boxes keep their full 32-bit values.
    r = {top, left, height, width, nullptr, kConcompLive, g_cc.count};
    // Rounds up to whole words: 40 by 3 is 120 bits, hence 4 words. An empty box still gets one
    // word, so its bits pointer is not null.
    const int64_t words = (int64_t{height} * width + 31) / 32;
    if (!Heap_AllocZeroOf(r.bits, std::max<int64_t>(words, 1) * 4)) {
        EngineStop(kEngineTagNoMemory);
    }
    g_cc.minLeft = std::min(g_cc.minLeft, left);
    g_cc.minTop = std::min(g_cc.minTop, top);
    g_cc.maxRight = std::max(g_cc.maxRight, left + width);
    g_cc.maxBottom = std::max(g_cc.maxBottom, top + height);
    g_cc.count += 1;
    return r.bits;
}

int32_t Concomp_Add(int32_t left, int32_t top, int32_t height, int32_t width) {
    Concomp_New(left, top, height, width);
    return g_cc.count - 1;
}

int32_t Concomp_Count() {
    return g_cc.count;
}

// Returns a copy of the record, but its bits still belong to the table and go away with the
// record.
ConcompRecord Concomp_Get(int index) {
    return Record(index);
}

ConcompBox Concomp_Box(int index) {
    const ConcompRecord& r = Record(index);
    return {r.left, r.top, r.left + r.width, r.top + r.height};
}

// The extent only grows as components are added; removing or compacting them does not shrink it.
ConcompBox Concomp_Extent() {
    return {g_cc.minLeft, g_cc.minTop, g_cc.maxRight, g_cc.maxBottom};
}

// Sorts live records to the front by top, then left, and frees the bitmaps of the removed ones
// behind them. Indices obtained before this call no longer match.
void Concomp_Compact() {
    std::sort(g_cc.records, g_cc.records + g_cc.count, [](const ConcompRecord& a, const ConcompRecord& b) {
        const bool aLive = a.state != kConcompRemoved, bLive = b.state != kConcompRemoved;
        if (aLive != bLive) {
            return aLive;
        }
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    int32_t live = 0;
    while (live < g_cc.count && g_cc.records[live].state != kConcompRemoved) {
        ++live;
    }
    for (int32_t i = live; i < g_cc.count; ++i) {
        Heap_FreeOf(g_cc.records[i].bits);
        g_cc.records[i] = ConcompRecord{};
    }
    g_cc.count = live;
}

// Takes out the components the predicate selects, handing their ink to an enclosing component if
// one is found nearby.
void Concomp_Absorb(ConcompPredicate remove) {
    EngineCheckCallback(remove);
    if (g_cc.count == 0) {
        return;
    }
    // The grid refers to records by index and reads their corners through RecordKey, so compaction
    // has to wait until the grid is freed.
    Grange_Create(&g_cc.grid, RecordKey, 32, 32, g_cc.maxRight + 1, g_cc.maxBottom + 1);
    Grange_AddRange(&g_cc.grid, g_cc.count);
    if (!Heap_AllocZeroOf(g_cc.candidates, int64_t{kAbsorbCandidates} * int64_t{sizeof(int32_t)})) {
        EngineStop(kEngineTagNoMemory);
    }
    const double spacing = Scale_Space() / 1024.0;
    const int32_t r5 = std::max<int32_t>(1, static_cast<int32_t>(Nearest(5 * spacing)));
    const int32_t r9 = std::max<int32_t>(1, static_cast<int32_t>(Nearest(9 * spacing)));
    for (int32_t i = 0; i < g_cc.count; ++i) {
        const ConcompRecord inner = g_cc.records[i];
        if (!remove(&inner)) {
            continue;
        }
        // An enclosing box has its corner at or above and to the left of the inner one. The search
        // reaches 5 spaces left and 9 up, so at a spacing of 20 pixels, 100 columns and 180 rows;
        // containers starting further away are not considered.
        const int found =
            Grange_Query(&g_cc.grid, std::max(0, inner.left - r5), std::max(0, inner.top - r9),
                         std::max(0, inner.left), std::max(0, inner.top), g_cc.candidates, kAbsorbCandidates);
        for (int k = 0; k < found; ++k) {
            ConcompRecord& outer = g_cc.records[g_cc.candidates[k]];
            if (!Contains(outer, inner)) {
                continue;
            }
            if (inner.bits != nullptr && outer.bits != nullptr && inner.width > 0) {
                for (int32_t r = 0; r < inner.height; ++r) {
                    // Copied row by row because the two bitmaps have different row lengths. An
                    // inner box 5 columns right of and 10 rows below the corner of an outer one 40
                    // wide starts at bit 10 * 40 + 5 = 405.
                    Bits_Copy(inner.bits, int64_t{r} * inner.width, outer.bits,
                              int64_t{r + inner.top - outer.top} * outer.width + (inner.left - outer.left),
                              inner.width);
                }
            }
            break;
        }
        // Applies even when no container was found, in which case the ink is dropped.
        g_cc.records[i].state = kConcompRemoved;
    }
    Heap_FreeOf(g_cc.candidates);
    Grange_Free(&g_cc.grid);
    Concomp_Compact();
}

void Concomp_Filter(ConcompPredicate keep) {
    EngineCheckCallback(keep);
    for (int32_t i = 0; i < g_cc.count; ++i) {
        if (!keep(&g_cc.records[i])) {
            g_cc.records[i].state = kConcompRemoved;
        }
    }
    Concomp_Compact();
}

// Unpacks the component to one byte per pixel and takes the mean ink row of each column, with 0
// for a blank column. Returns 0 without staves, without a bitmap or for a component of unsuitable
// size or place.
int Concomp_CountHeads(int index, int32_t positions[4]) {
    const ConcompRecord r = Record(index);
    if (Findstav_Count() == 0 || r.bits == nullptr) {
        return 0;
    }
    const int stave = Findstav_Nearest(r.top + r.height / 2, r.left);
    if (!Concomp_IsSplitCandidate(r, stave)) {
        return 0;
    }
    Bits_ToBytes(g_cc.image, r.height, r.width, r.bits);
    for (int32_t x = 0; x < r.width; ++x) {
        int64_t sum = 0, n = 0;
        for (int32_t y = 0; y < r.height; ++y) {
            if (g_cc.image[int64_t{y} * r.width + x]) {
                sum += y;
                ++n;
            }
        }
        g_cc.centres[x] = n > 0 ? static_cast<double>(sum) / static_cast<double>(n) : 0.0;
    }
    const SplitContext c{stave, Findstav_Spacing(stave) / 1024.0, r.top, r.left, r.height, r.width};
    return CountHeads(c, positions);
}

void Concomp_SplitHeads() {
    // Pieces are appended behind this count, so they are not examined for splitting themselves.
    const int32_t existing = g_cc.count;
    for (int32_t i = 0; i < existing; ++i) {
        int32_t positions[4] = {};
        const int n = Concomp_CountHeads(i, positions);
        if (n >= 2) {
            const ConcompRecord r = Record(i);
            // Must pick the stave the same way as Concomp_CountHeads, since the positions are
            // relative to it.
            const int stave = Findstav_Nearest(r.top + r.height / 2, r.left);
            const SplitContext c{stave, Findstav_Spacing(stave) / 1024.0, r.top, r.left, r.height, r.width};
            Split(i, c, n, positions);
        }
    }
    Concomp_Compact();
}

void Concomp_ReleaseTable() {
    Heap_FreeOf(g_cc.records);
}

// Bitmaps go before the table that holds their pointers. The limits are reset too, so they must be
// set again before the next trace.
void Concomp_Free() {
    if (g_cc.records != nullptr) {
        for (int32_t i = 0; i < g_cc.count; ++i) {
            Heap_FreeOf(g_cc.records[i].bits);
        }
    }
    Heap_FreeOf(g_cc.runs);
    Heap_FreeOf(g_cc.records);
    Heap_FreeOf(g_cc.candidates);
    Grange_Free(&g_cc.grid);
    g_cc.count = g_cc.capacity = 0;
    g_cc.minLeft = g_cc.minTop = g_cc.maxRight = g_cc.maxBottom = 0;
    g_cc.runLimit = g_cc.maxWidth = g_cc.maxHeight = 0;
    g_cc.overflow = false;
    g_cc.runCount = g_cc.cursor = 0;
    std::memset(g_cc.image, 0, sizeof(g_cc.image));
    std::memset(g_cc.piece, 0, sizeof(g_cc.piece));
    std::fill(std::begin(g_cc.centres), std::end(g_cc.centres), 0.0);
}
