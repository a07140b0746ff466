// The staff table and what every step of the finder shares: the stave records with their page-width line
// arrays, the accessors that the rest of the engine reads the staves through, staff positions and
// systems, ink tests on the page image and the line cost of a column.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder_steps.h"
#include "foundation/tasks/column_slices.h"

namespace {

// The one instance of this state serves the whole file, and Findstav_Table, Findstav_PageValues
// and Findstav_Stave hand out writable references into it, so a change made through any of them
// shows at once in every accessor. Findstav_FreeAll resets both parts.
struct StaffFinderState {
    EngineStaffTable table{};
    StaffFinderPage page;
};
StaffFinderState g_finder;

const EngineStave& Checked(int stave) {
    EngineCheckIndex(stave, g_finder.table.count);
    return g_finder.table.staves[stave];
}

// The right end is exclusive, so with left 100 and right 900 an x of 950 reads column 899 and an x
// of 20 reads column 100. The inner max keeps the upper bound from falling below the lower one,
// for which std::clamp is undefined; a zeroed stave gives column 0.
int32_t ClampColumn(const EngineStave& s, int x) {
    return std::clamp<int32_t>(x, s.left, std::max(s.left, s.right - 1));
}

// The y of line k at x in 1/1024 pixel, x clamped to the stave.
int32_t LineYFine(const EngineStave& s, int k, int x) {
    // Lines at or past the line count have no arrays, so k is tested before the pointer is used.
    if (k < 0 || k >= s.lineCount) {
        EngineStop(kEngineTagBadIndex);
    }
    return s.lineY[k][ClampColumn(s, x)];
}

// Finds the lowest index carrying the group and stops the engine if there is none. The group
// functions below count on from this index, so the staves of a group must lie next to each other
// in the table.
int FirstOfGroup(int group) {
    for (int i = 0; i < g_finder.table.count; ++i) {
        if (g_finder.table.staves[i].group == group) {
            return i;
        }
    }
    EngineStop(kEngineTagBadIndex);
}

// Writes y before x for top left, bottom left, top right and bottom right. The right x is the
// exclusive end, while its y comes from the column before it through the clamp in LineYFine.
void Corners(int first, int last, int32_t out[8]) {
    const EngineStave& a = Checked(first);
    const EngineStave& b = Checked(last);
    out[0] = Findstav_TopLineY(first, a.left);
    out[1] = a.left;
    out[2] = Findstav_BottomLineY(last, b.left);
    out[3] = b.left;
    out[4] = Findstav_TopLineY(first, a.right);
    out[5] = a.right;
    out[6] = Findstav_BottomLineY(last, b.right);
    out[7] = b.right;
}

}  // namespace

EngineStaffTable& Findstav_Table() {
    return g_finder.table;
}
StaffFinderPage& Findstav_PageValues() {
    return g_finder.page;
}

EngineStave& Findstav_Stave(int stave) {
    EngineCheckIndex(stave, g_finder.table.count);
    return g_finder.table.staves[stave];
}

// Returns null when the table is full, but stops the engine on a bad line count or lack of memory.
// The arrays come back with unset contents, so the caller must fill or clear every column before
// it is read. The pointer is into the table, and Findstav_DeleteStave may move another stave under
// it.
EngineStave* Findstav_AppendStaveUncleared(int lines) {
    EngineStaffTable& t = g_finder.table;
    if (t.count >= kStaffTableInUse) {
        return nullptr;
    }
    if (lines < 1 || lines > kStaveMaxLines) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t width = Findstav_StaveArrayWidth();
    EngineStave& s = t.staves[t.count];
    // Cleared before the first allocation, so that if one fails Findstav_FreeStave finds null, not
    // leftovers, in the slots not yet reached.
    std::memset(&s, 0, sizeof s);
    // Only the stave's own lines get arrays: every reader stops at the line count, and a one-line stave
    // (of which a page may hold hundreds of candidates) would otherwise carry six lines' worth.
    for (int k = 0; k < lines; ++k) {
        if (!Heap_AllocOf(s.lineY[k], width * int64_t{sizeof(int32_t)}) ||
            !Heap_AllocOf(s.lineRuns[k], width * int64_t{sizeof(StaveRun)})) {
            Findstav_FreeStave(s);
            EngineStop(kEngineTagNoMemory);
        }
    }
    s.lineCount = lines;
    // Raised last, so a record becomes visible to the accessors only once all its arrays exist.
    t.count += 1;
    return &s;
}

// Clears columns x0 up to but not including x1. The -1 is the mark for an unset column that
// Findstav_Interpolate and Findstav_StaveLineCost test for. The range isn't checked and must lie
// within Findstav_StaveArrayWidth.
void Findstav_ClearStaveColumns(EngineStave& stave, int x0, int x1) {
    for (int k = 0; k < stave.lineCount; ++k) {
        std::fill(stave.lineY[k] + x0, stave.lineY[k] + x1, -1);
        std::fill(stave.lineRuns[k] + x0, stave.lineRuns[k] + x1, StaveRun{0, 0});
    }
}

EngineStave* Findstav_AppendStave(int lines) {
    EngineStave* s = Findstav_AppendStaveUncleared(lines);
    if (s != nullptr) {
        Findstav_ClearStaveColumns(*s, 0, Findstav_StaveArrayWidth());
    }
    return s;
}

void Findstav_FreeStave(EngineStave& stave) {
    // Runs over all line slots and not the line count, because a failed append calls this while
    // the count is still 0.
    for (int k = 0; k < kStaveMaxLines; ++k) {
        Heap_FreeOf(stave.lineY[k]);
        Heap_FreeOf(stave.lineRuns[k]);
    }
}

// Staves after the deleted one move down an index, so indexes held elsewhere go stale: with five
// staves, deleting 1 moves three records and the old 2 becomes 1. Group numbers stay as they were.
void Findstav_DeleteStave(int stave) {
    EngineStaffTable& t = g_finder.table;
    EngineCheckIndex(stave, t.count);
    Findstav_FreeStave(t.staves[stave]);
    std::memmove(&t.staves[stave], &t.staves[stave + 1], sizeof(EngineStave) * size_t(t.count - stave - 1));
    t.count -= 1;
    // After the move the last slot still holds pointers that now belong to the record before it.
    // Findstav_FreeAll walks every slot, used or not, and would free those arrays twice.
    std::memset(&t.staves[t.count], 0, sizeof(EngineStave));
}

void Findstav_FreeAll() {
    EngineStaffTable& t = g_finder.table;
    for (int i = 0; i < kStaffTableRecords; ++i) {
        Findstav_FreeStave(t.staves[i]);
    }
    Heap_FreeOf(t.chainPairs);
    // Wiped only after the frees, since this drops the table's last pointers to the arrays.
    std::memset(&t, 0, sizeof t);
    Heap_FreeOf(g_finder.page.columnStart);
    g_finder.page = StaffFinderPage{};
}

// At least one column even without a page, so column 0, which ClampColumn gives for a zeroed
// stave, exists in the arrays.
int32_t Findstav_StaveArrayWidth() {
    return std::max<int32_t>(Findstav_ImageWidth(), 1);
}

int32_t Findstav_ImageWidth() {
    return Onebpp_Page().rows != nullptr ? Onebpp_Page().width : 0;
}
int32_t Findstav_ImageHeight() {
    return Onebpp_Page().rows != nullptr ? Onebpp_Page().height : 0;
}

// Points off the page count as blank, so callers may probe past the edges. The lowest bit of a
// word is its leftmost pixel: x = 37 is bit 5 of word 1.
bool Findstav_Ink(int y, int x) {
    const EnginePageImage& p = Onebpp_Page();
    if (p.rows == nullptr || y < 0 || x < 0 || y >= p.height || x >= p.width) {
        return false;
    }
    return (p.rows[int64_t{y} * p.wordsPerRow + x / 32] >> (x % 32)) & 1u;
}

// Both y0 and y1 are included, unlike in Findstav_BoxInk, where the end row and end column are
// left out.
bool Findstav_ColumnInk(int x, int y0, int y1) {
    const EnginePageImage& p = Onebpp_Page();
    if (p.rows == nullptr || x < 0 || x >= p.width) {
        return false;
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, p.height - 1);
    const uint32_t* word = p.rows + int64_t{y0} * p.wordsPerRow + x / 32;
    const uint32_t bit = 1u << (x % 32);
    for (int y = y0; y <= y1; ++y, word += p.wordsPerRow) {
        if (*word & bit) {
            return true;
        }
    }
    return false;
}

bool Findstav_BoxInk(int y0, int x0, int y1, int x1) {
    const EnginePageImage& p = Onebpp_Page();
    if (p.rows == nullptr) {
        return false;
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, p.height);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, p.width);
    // An empty box must leave here: with x1 at 0 the tail mask below would shift by 32, which is
    // undefined.
    if (x0 >= x1) {
        return false;
    }
    // Each row's words of the box tested as they stand, the end words masked to the box's columns.
    const int firstWord = x0 / 32;
    const int lastWord = (x1 - 1) / 32;
    // For columns 5 to 39 (x0 = 5, x1 = 40) the head mask drops bits 0 to 4 of word 0, and the
    // tail mask, shifted by 24, keeps the low 8 bits of word 1, columns 32 to 39.
    const uint32_t headMask = ~0u << (x0 % 32);
    const uint32_t tailMask = ~0u >> (31 - (x1 - 1) % 32);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* row = p.rows + int64_t{y} * p.wordsPerRow;
        // When the box fits in one word both masks must apply together; joined by OR as below,
        // they would let in ink on either side of the box.
        if (firstWord == lastWord) {
            if ((row[firstWord] & headMask & tailMask) != 0) {
                return true;
            }
            continue;
        }
        uint32_t any = (row[firstWord] & headMask) | (row[lastWord] & tailMask);
        for (int w = firstWord + 1; w < lastWord; ++w) {
            any |= row[w];
        }
        if (any != 0) {
            return true;
        }
    }
    return false;
}

int Findstav_LineCost(int x, const int32_t* windowRows, int n) {
    if (n < 1 || n > kStaveMaxLines) {
        EngineStop(kEngineTagFatal);
    }
    return Findstav_LineCostOn(Onebpp_Page(), x, windowRows, n);
}

int Findstav_StaveLineCost(const EngineStave& stave, int x) {
    int32_t rows[kStaveMaxLines];
    const int n = std::min(stave.lineCount, kStaveMaxLines);
    // Beyond the stave's ends the lines may be drawn already (straightening draws them past the ends
    // before the ends are trimmed); elsewhere the nearest end stands for them.
    const bool drawn = x >= 0 && x < Findstav_ImageWidth();
    for (int k = 0; k < n; ++k) {
        const int32_t y = drawn && stave.lineY[k][x] != -1 ? stave.lineY[k][x] : LineYFine(stave, k, x);
        // Gives the row one pixel above the line's own: a y of 10752, which is 10.5 pixels,
        // becomes 9728 and then row 9.
        rows[k] = (y - 1024) >> 10;
    }
    return Findstav_LineCost(x, rows, stave.lineCount);
}

// Fills the unset columns between two known ones along a straight line; gaps before the first or
// after the last known column stay -1. With 1000 at column 10 and 2000 at column 14, columns 11 to
// 13 become 1250, 1500 and 1750.
void Findstav_Interpolate(int32_t* line, int from, int to) {
    int previous = -1;
    for (int x = from; x < to; ++x) {
        if (line[x] == -1) {
            continue;
        }
        if (previous >= 0 && x - previous > 1) {
            const int64_t a = line[previous], b = line[x], span = x - previous;
            for (int u = previous + 1; u < x; ++u) {
                line[u] = static_cast<int32_t>(a + (b - a) * (u - previous) / span);
            }
        }
        previous = x;
    }
}

int64_t Findstav_LastRowY() {
    return std::max<int64_t>(int64_t{Findstav_ImageHeight() - 1} * 1024, 0);
}

int32_t Findstav_ClampY(int64_t y) {
    return Findstav_ClampYTo(y, Findstav_LastRowY());
}

// Draws each line outward to the stave's ends from its first and last known columns, overwriting
// what was there. Slope is in 1/1024 pixel per column: with slope 20 and 51200 at column 100,
// column 90 gets 51000. The known range runs from knownLeft up to but not including knownRight,
// and both its end columns must hold real values.
void Findstav_ExtendLines(EngineStave& s, int knownLeft, int knownRight) {
    const int width = Findstav_ImageWidth();
    const int64_t lastRowY = Findstav_LastRowY();
    for (int k = 0; k < s.lineCount; ++k) {
        int32_t* y = s.lineY[k];
        for (int x = std::max(s.left, 0); x < knownLeft && x < width; ++x) {
            y[x] = Findstav_ClampYTo(int64_t{y[knownLeft]} - int64_t{knownLeft - x} * s.slope, lastRowY);
        }
        for (int x = std::max(knownRight, 0); x < s.right && x < width; ++x) {
            y[x] = Findstav_ClampYTo(int64_t{y[knownRight - 1]} + int64_t{x - (knownRight - 1)} * s.slope,
                                     lastRowY);
        }
    }
}

// Gives the half-open range of table entries for column x, empty when x is off the page. The first
// call builds an index in the shared page values, and later calls reuse it while width, table
// address and count are unchanged; contents aren't compared. The build takes no lock, so it must
// be done before threads call this together.
void Findstav_ColumnRuns(int x, int32_t* begin, int32_t* end) {
    StaffFinderPage& page = g_finder.page;
    const int width = Findstav_ImageWidth();
    const VertSeg* table = Vertsegs_Table();
    const int32_t count = Vertsegs_Count();
    if (page.columnStart == nullptr || page.indexedWidth != width || page.indexedTable != table ||
        page.indexedCount != count) {
        Heap_FreeOf(page.columnStart);
        if (!Heap_AllocZeroOf(page.columnStart, int64_t{width + 2} * int64_t{sizeof(int32_t)})) {
            EngineStop(kEngineTagNoMemory);
        }
        int32_t i = 0;
        for (int c = 0; c <= width; ++c) {
            // One forward pass suffices because the table is ordered by column. For runs in
            // columns 0, 0 and 2 the starts are 0, 2, 2, 3, so column 1 gets the empty range 2 to
            // 2.
            while (i < count && table[i].column < c) {
                ++i;
            }
            page.columnStart[c] = i;
        }
        page.columnStart[width + 1] = count;
        page.indexedWidth = width;
        page.indexedTable = table;
        page.indexedCount = count;
    }
    if (x < 0 || x >= width) {
        *begin = *end = 0;
        return;
    }
    *begin = page.columnStart[x];
    *end = page.columnStart[x + 1];
}

namespace {
constexpr int32_t kShareLength =
    256;  // the columns of the run that Findstav_ShareColumns hands out at a time
}  // namespace

// Lays the ranges end to end as one run and calls work on pieces of it, possibly from several
// threads at once. A piece is never empty and never spans two items, but an item may be split
// among slices, so work must not assume it sees a whole range.
void Findstav_ShareColumns(const std::vector<std::pair<int, int>>& ranges,
                           const std::function<void(int slice, int item, int x0, int x1)>& work) {
    // Running totals of the range lengths: ranges 10-110, 50-50 and 0-300 give 0, 100, 100, 400.
    // Empty or reversed ranges add nothing.
    std::vector<int64_t> starts(ranges.size() + 1, 0);
    for (size_t i = 0; i < ranges.size(); ++i) {
        starts[i + 1] = starts[i] + std::max(0, ranges[i].second - ranges[i].first);
    }
    if (starts.back() == 0) {
        return;
    }
    if (starts.back() > INT32_MAX) {
        EngineStop(kEngineTagBadArgument);
    }
    // The run is handed out a length at a time to whichever thread asks next: the threads start one after
    // another and columns differ much in cost, where fixed slices would leave the job waiting for the last.
    const int32_t total = int32_t(starts.back());
    std::atomic<int32_t> next{0};
    ColumnSlices_Run(total, 64, [&](int slice, int32_t, int32_t) {
        // The atomic add gives each stretch to exactly one thread. The slice's own bounds go
        // unused; only its number is passed on to work.
        for (int32_t u0 = next.fetch_add(kShareLength); u0 < total; u0 = next.fetch_add(kShareLength)) {
            const int32_t u1 = std::min(total, u0 + kShareLength);
            // The item holding column u0 of the run, then the items after it until u1.
            size_t i =
                size_t(std::upper_bound(starts.begin(), starts.end(), int64_t{u0}) - starts.begin()) - 1;
            // With the ranges above, the stretch 0 to 256 yields columns 10-110 of item 0, skips
            // the empty item 1, then yields columns 0-156 of item 2. The next stretch starts
            // inside item 2 at column 156.
            for (int64_t u = u0; u < u1; ++i) {
                const int64_t pieceEnd = std::min<int64_t>(u1, starts[i + 1]);
                if (pieceEnd > u) {
                    const int x0 = ranges[i].first + int(u - starts[i]);
                    work(slice, int(i), x0, x0 + int(pieceEnd - u));
                    u = pieceEnd;
                }
            }
        }
    });
}

// Accessors.

int32_t Findstav_Count() {
    return g_finder.table.count;
}
int32_t Findstav_PageThickness() {
    return g_finder.table.pageThickness;
}
int32_t Findstav_NumLines(int stave) {
    return Checked(stave).lineCount;
}
int32_t Findstav_Spacing(int stave) {
    return Checked(stave).spacing;
}
int32_t Findstav_Slope(int stave) {
    return Checked(stave).slope;
}
int32_t Findstav_LineThickness(int stave) {
    return Checked(stave).thickness;
}
int32_t Findstav_ThicknessSpread(int stave) {
    return Checked(stave).thicknessSpread;
}
int32_t Findstav_Left(int stave) {
    return Checked(stave).left;
}
int32_t Findstav_Right(int stave) {
    return Checked(stave).right;
}
int32_t Findstav_Group(int stave) {
    return Checked(stave).group;
}
uint8_t Findstav_JoinedToBelow(int stave) {
    return Checked(stave).joinedtobelow;
}
int32_t Findstav_PageSpread() {
    return g_finder.page.spread;
}
int32_t Findstav_RunSlope() {
    return g_finder.page.runSlope;
}
int32_t Findstav_FiveLineEstimate() {
    return g_finder.page.fiveLineEstimate;
}

// The shift rounds down to a whole pixel row, and an unset column stays -1.
int32_t Findstav_LineY(int32_t stave, int32_t line, int32_t x) {
    return LineYFine(Checked(stave), line, x) >> 10;
}
int32_t Findstav_TopLineY(int stave, int x) {
    return Findstav_LineY(stave, 0, x);
}
int32_t Findstav_BottomLineY(int stave, int x) {
    return Findstav_LineY(stave, Checked(stave).lineCount - 1, x);
}
int32_t Findstav_MidY(int stave, int x) {
    const int n = Checked(stave).lineCount;
    return (Findstav_LineY(stave, (n - 1) / 2, x) + Findstav_LineY(stave, n / 2, x)) / 2;
}

// Positions count half spaces downward, so lines are two apart. Five lines run from -4 to 4 with 0
// on the middle line; other counts start at 0 on the top line, so three lines run from 0 to 4.
int32_t Findstav_TopPosn(int lines) {
    return lines == 5 ? -4 : 0;
}
int32_t Findstav_BottomPosn(int lines) {
    return lines == 5 ? 4 : 2 * lines - 2;
}
int32_t Findstav_SpaceAbovePosn(int lines) {
    return Findstav_TopPosn(lines) - 1;
}
int32_t Findstav_SpaceBelowPosn(int lines) {
    return Findstav_BottomPosn(lines) + 1;
}
int32_t Findstav_MinPosn(int lines) {
    return lines == 5 ? -15 : -1;
}
int32_t Findstav_MaxPosn(int lines) {
    return lines == 5 ? 15 : 2 * lines - 1;
}

// The result is in 1/1024 pixel. Beyond the outer lines each step is half the stave's spacing, so
// on five lines position -6 lies one full spacing above the top line.
int32_t Findstav_PosnY(int stave, int p, int x) {
    const EngineStave& s = Checked(stave);
    const int top = Findstav_TopPosn(s.lineCount);
    const int bottom = Findstav_BottomPosn(s.lineCount);
    if (p < top) {
        return static_cast<int32_t>(LineYFine(s, 0, x) - int64_t{top - p} * s.spacing / 2);
    }
    if (p > bottom) {
        return static_cast<int32_t>(LineYFine(s, s.lineCount - 1, x) + int64_t{p - bottom} * s.spacing / 2);
    }
    const int q = p - top;
    if (q % 2 == 0) {
        return LineYFine(s, q / 2, x);
    }
    return static_cast<int32_t>((int64_t{LineYFine(s, q / 2, x)} + LineYFine(s, q / 2 + 1, x)) / 2);
}

// Returns the nearest position and how many pixels y lies below it, negative when above. With a
// half space of 10 and the top line of five at 100, a y of 83 gives position -6 and offset 3.
StaffLocation Findstav_Locate(int y, int x, int stave) {
    const EngineStave& s = Checked(stave);
    // At least 1, since it is the divisor below.
    const int32_t h = std::max<int32_t>(1, Scale_StavePercent(stave, 50));
    // Rounds to nearest on both sides of zero, where plain integer division would pull negative
    // distances toward the line.
    const auto div = [h](int32_t v) { return v >= 0 ? (v + h / 2) / h : (v - h / 2) / h; };
    const int n = s.lineCount;
    const int top = Findstav_TopPosn(n);
    const int32_t first = Findstav_LineY(stave, 0, x);
    const int32_t last = Findstav_LineY(stave, n - 1, x);
    if (y < first) {
        const int32_t d = div(y - first);
        return {stave, top + d, y - first - d * h};
    }
    if (y >= last) {
        const int32_t d = div(y - last);
        return {stave, Findstav_BottomPosn(n) + d, y - last - d * h};
    }
    for (int k = 0; k + 1 < n; ++k) {
        const int32_t a = Findstav_LineY(stave, k, x);
        const int32_t b = Findstav_LineY(stave, k + 1, x);
        if (a <= y && y < b) {
            // Measured from the upper line of the pair, so a y near the lower line rounds to that
            // line's position: lines at 100 and 121, half space 10 and y 118 give two steps and
            // offset -2.
            const int32_t d = div(y - a);
            return {stave, top + 2 * k + d, y - a - d * h};
        }
    }
    EngineStop(kEngineTagFatal);  // the lines are out of order
}

int32_t Findstav_PositionAt(int y, int x, int stave) {
    return Findstav_Locate(y, x, stave).position;
}

// Keeps the last stave whose middle is above y, or -1 if none is; this relies on the table running
// from top to bottom.
int32_t Findstav_FindAbove(int y, int x) {
    int32_t found = -1;
    for (int i = 0; i < g_finder.table.count; ++i) {
        if (Findstav_MidY(i, x) < y) {
            found = i;
        }
    }
    return found;
}

// Compares only the staves on either side of y. A tie goes to the lower one: middles at 100 and
// 200 with y 150 give the second. An empty table gives 0, so the result isn't proof that a stave
// exists.
int32_t Findstav_Nearest(int y, int x) {
    const int32_t i = Findstav_FindAbove(y, x);
    if (i < 0) {
        return 0;
    }
    if (i == g_finder.table.count - 1) {
        return i;
    }
    return std::abs(y - Findstav_MidY(i + 1, x)) <= std::abs(y - Findstav_MidY(i, x)) ? i + 1 : i;
}

// Read off the last stave, so groups must be numbered from 0 without gaps down the table, and
// there must be at least one stave.
int32_t Findstav_GroupCount() {
    return Findstav_Group(g_finder.table.count - 1) + 1;
}

int32_t Findstav_GroupSize(int group) {
    int i = FirstOfGroup(group);
    int n = 0;
    while (i < g_finder.table.count && g_finder.table.staves[i].group == group) {
        ++i;
        ++n;
    }
    return n;
}

int32_t Findstav_IndexInGroup(int stave) {
    return stave - FirstOfGroup(Checked(stave).group);
}

// The inverse of Findstav_IndexInGroup. n isn't checked here and must be below the group's size,
// or the index lies outside the group.
int32_t Findstav_GroupMember(int group, int n) {
    return FirstOfGroup(group) + n;
}

void Findstav_GroupBox(int group, int32_t out[8]) {
    const int first = FirstOfGroup(group);
    Corners(first, first + Findstav_GroupSize(group) - 1, out);
}

void Findstav_StaveCorners(int group, int n, int32_t out[8]) {
    const int stave = Findstav_GroupMember(group, n);
    Corners(stave, stave, out);
}
