// Each level is searched in a band of rows around where a ledger line of that level would lie: row
// segments of at least a staff space are collected for every row offset, chained down consecutive row
// offsets where their columns overlap (a thick line shows in several offsets), and each chain becomes a
// ledger line when the edge and closed-column evidence at its end rows says so. A second level is only
// searched around a ledger line already found, since notes never float two spaces out with nothing
// between them and the stave, and is kept only where it shares a head's width of columns with that line.
#include "engine/objects/ledger_finder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/engine_array.h"
#include "engine/heap_arena.h"
#include "engine/maths/merger.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/pixel_erase.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"

namespace {

constexpr int32_t kFirstCapacity = 1000;
constexpr int32_t kCapacityStep = 250;
constexpr int32_t kLedgerCost = 500;
constexpr int32_t kJoinLimit = 15;

struct LedgerState {
    EngineArray<LedgerRecord> list;
    int32_t windowHalfWidth = 0;
    int32_t windowHeight = 0;
    int32_t rowRange = 0;
    // The columns of the ledger line inside the level being searched; empty for a first level, which
    // stands on the stave itself.
    int32_t innerLeft = 0;
    int32_t innerRight = 0;
};
LedgerState g_ledg;

struct Segment {
    int32_t offset;
    int32_t first, end;
    int32_t unionFirst, unionEnd;
    int32_t stave, side, level;
};

int32_t ExpectedRow(int side, int stave, int level, int32_t x) {
    const int32_t line = side <= 0 ? Findstav_TopLineY(stave, x) : Findstav_BottomLineY(stave, x);
    return line + side * Scale_StavePercent(stave, 100 * level);
}

// The pixel at the row or one of its neighbours, rows 1 to height - 2 only.
bool InkNear(int32_t row, int32_t x) {
    const int32_t h = Finder_PageHeight();
    for (int32_t r = row - 1; r <= row + 1; ++r) {
        if (r >= 1 && r <= h - 2 && Finder_Ink(r, x)) {
            return true;
        }
    }
    return false;
}

const Segment& First(const MergeNode* n) {
    return *static_cast<const Segment*>(n->item);
}
const Segment& Last(const MergeNode* n) {
    return *static_cast<const Segment*>(n->last->item);
}

GrangeKey SegmentKey(const MergeNode* n) {
    const Segment& s = First(n);
    return {(s.first + s.end) / 2, s.offset + g_ledg.rowRange};
}

MergerBox SegmentWindow(const MergeNode* n) {
    const Segment& s = Last(n);
    const int32_t middle = (s.first + s.end) / 2;
    const int32_t y = s.offset + g_ledg.rowRange;
    return {middle - g_ledg.windowHalfWidth, y, middle + g_ledg.windowHalfWidth + 1,
            y + g_ledg.windowHeight + 1};
}

int32_t JoinCost(const MergeNode* a, const MergeNode* b) {
    const Segment& p = Last(a);
    const Segment& q = First(b);
    if (q.offset > p.offset && q.end >= p.first && p.end >= q.first) {
        return 10 * (q.offset - p.offset);
    }
    return INT32_MAX;
}

void JoinChains(MergeNode* survivor, MergeNode* absorbed) {
    Segment& s = *static_cast<Segment*>(survivor->item);
    const Segment& t = First(absorbed);
    s.unionFirst = std::min(s.unionFirst, t.unionFirst);
    s.unionEnd = std::max(s.unionEnd, t.unionEnd);
}

void Append(const LedgerRecord& record) {
    EngineArray<LedgerRecord>& list = g_ledg.list;
    if (list.count >= list.capacity) {
        if (!Heap_ResizeOf(list.records, list.capacity, list.capacity + kCapacityStep)) {
            EngineStop(kEngineTagNoMemory);
        }
        list.capacity += kCapacityStep;
    }
    list.AppendSlot() = record;
}

// Whether a line at row y over columns n to m lies on the lines of a stave other than the given one: where
// two staves stand close, the next stave's lines are where this stave's far ledger lines would be, and a
// chain of such "ledger lines" would hand that stave's notes to this one as well.
bool OnAnotherStave(int stave, int32_t y, int32_t n, int32_t m) {
    for (int t = 0; t < Findstav_Count(); ++t) {
        if (t == stave || m <= Findstav_Left(t) || n > Findstav_Right(t)) {
            continue;
        }
        const int32_t x = std::clamp((n + m) / 2, Findstav_Left(t), Findstav_Right(t));
        const int32_t margin = Scale_StavePercent(t, 25);
        if (y >= Findstav_TopLineY(t, x) - margin && y <= Findstav_BottomLineY(t, x) + margin) {
            return true;
        }
    }
    return false;
}

// Whether a line over columns n to m lies over the ledger line inside it as the lines under one note do,
// each reaching a space past the other's left end: a note's ledger lines all run under its head. Short
// strokes of a letter or a sign between two staves (the foot and bowl of a "p") stand above one another
// offset, and a chain of them would carry this stave's ledger lines out to a note of the other stave.
bool OverTheInnerLine(int stave, int32_t n, int32_t m) {
    if (g_ledg.innerLeft >= g_ledg.innerRight) {
        return true;
    }
    const int32_t space = Scale_StavePercent(stave, 100);
    return m >= g_ledg.innerLeft + space && g_ledg.innerRight >= n + space;
}

void AcceptChain(MergeNode* head) {
    const Segment& h = First(head);
    const int32_t n = h.unionFirst, m = h.unionEnd;
    const int stave = h.stave, side = h.side, level = h.level;
    if (!OverTheInnerLine(stave, n, m)) {
        return;
    }
    const int32_t d = std::max<int32_t>(2, Scale_StavePercent(stave, 10));
    int64_t leftSum = 0, leftWeight = 0, rightSum = 0, rightWeight = 0;
    for (const MergeNode* node = head; node != nullptr; node = node->next) {
        const Segment& s = *static_cast<const Segment*>(node->item);
        if (s.first - n < d) {
            leftSum += int64_t{s.offset} * (d - (s.first - n));
            leftWeight += d - (s.first - n);
        }
        if (m - s.end < d) {
            rightSum += int64_t{s.offset} * (d - (m - s.end));
            rightWeight += d - (m - s.end);
        }
    }
    if (leftWeight == 0 || rightWeight == 0) {
        EngineStop(kEngineTagFatal);
    }
    const int32_t leftRow = static_cast<int32_t>(Finder_DivRound(leftSum, leftWeight));
    const int32_t rightRow = static_cast<int32_t>(Finder_DivRound(rightSum, rightWeight));
    const int32_t e = ExpectedRow(side, stave, level, (n + m) / 2);
    const int32_t e1 = Findledg_Evidence(leftRow + e, n, m, stave);
    const int32_t e2 = Findledg_Evidence(rightRow + e, n, m, stave);
    if (e1 < 0 && e2 < 0) {
        return;
    }
    const int32_t y = e1 < e2 ? rightRow + e : leftRow + e;
    if (OnAnotherStave(stave, y, n, m)) {
        return;
    }
    Append({y, n, m, kLedgerCost, stave, side <= 0 ? -2 * level - 4 : 2 * level + 4});
}

void SearchLevel(int side, int stave, int level, int32_t a, int32_t b) {
    const int32_t width = Finder_PageWidth();
    a = std::max(a, 0);
    b = std::min(b, width);
    const int32_t shortest = Scale_SpacePercent(100);
    Merger_Begin();
    for (int32_t i = -g_ledg.rowRange; i <= g_ledg.rowRange; ++i) {
        int32_t x = a;
        while (x < b) {
            if (!InkNear(i + ExpectedRow(side, stave, level, x), x)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            ++x;
            while (x < width && InkNear(i + ExpectedRow(side, stave, level, x), x)) {
                ++x;
            }
            if (x - start >= shortest) {
                Segment* s = static_cast<Segment*>(Merger_NewItem(sizeof(Segment)));
                *s = {i, start, x, start, x, stave, side, level};
            }
        }
    }
    Merger_Cluster(JoinCost, JoinChains, SegmentKey, SegmentWindow, nullptr, 8, 8, kJoinLimit);
    Merger_ForEach(AcceptChain);
    Merger_FreeAll();
}

}  // namespace

int32_t Findledg_Evidence(int32_t y, int32_t n, int32_t m, int stave) {
    const int32_t h = std::min<int32_t>(Scale_StavePercent(stave, 16) + 2, 12);
    const int32_t height = Finder_PageHeight();
    // Index k + 1 holds the count at k, from -1 to h + 1 (h is at most 12).
    int32_t upper[15] = {}, lower[15] = {};
    int32_t closed = 0;
    const int32_t from = std::max(n, 0), to = std::min(m, Finder_PageWidth());
    for (int32_t x = from; x < to; ++x) {
        for (int32_t k = 0; k <= h; ++k) {
            const int32_t up = y - k, down = y + k;
            if (up >= 0 && up < height && Finder_Ink(up, x) && !Finder_Ink(up - 1, x)) {
                upper[k] += 1;
                upper[k + 1] += 2;
                upper[k + 2] += 1;
            }
            if (down >= 0 && down < height && Finder_Ink(down, x) && !Finder_Ink(down + 1, x)) {
                lower[k] += 1;
                lower[k + 1] += 2;
                lower[k + 2] += 1;
            }
        }
        int state = 0;  // 0 nothing yet, 1 white seen, 2 ink after white, 3 white after that
        for (int32_t r = std::max(y - h, 0); r <= y + h && r < height && state < 3; ++r) {
            const bool ink = Finder_Ink(r, x) != 0;
            if ((state == 0 || state == 1) && !ink) {
                state = 1;
            } else if ((state == 1 || state == 2) && ink) {
                state = 2;
            } else if (state == 2 && !ink) {
                state = 3;
            }
        }
        closed += state == 3 ? 1 : 0;
    }
    const int32_t edges = *std::max_element(upper, upper + h + 3) + *std::max_element(lower, lower + h + 3) -
                          Scale_StavePercent(stave, 70);
    return std::min(2 * closed - 2 * Scale_StavePercent(stave, 20), edges);
}

void Findledg_Find() {
    EngineArray<LedgerRecord>& list = g_ledg.list;
    if (list.records == nullptr) {
        if (!Heap_AllocZeroOf(list.records, int64_t{kFirstCapacity} * int64_t{sizeof(LedgerRecord)})) {
            EngineStop(kEngineTagNoMemory);
        }
        list.capacity = kFirstCapacity;
    }
    list.count = 0;
    g_ledg.windowHalfWidth = Scale_SpacePercent(400);
    g_ledg.windowHeight = Scale_SpacePercent(60);
    g_ledg.rowRange = Scale_SpacePercent(30);
    g_ledg.innerLeft = g_ledg.innerRight = 0;
    for (int t = 0; t < Findstav_Count(); ++t) {
        if (Findstav_NumLines(t) != 5) {
            continue;
        }
        SearchLevel(+1, t, 1, Findstav_Left(t), Findstav_Right(t));
        SearchLevel(-1, t, 1, Findstav_Left(t), Findstav_Right(t));
    }
    const int32_t reach = Scale_SpacePercent(13);
    for (int32_t j = 0; j < list.count; ++j) {
        const LedgerRecord r = list.At(j);
        if (std::abs(r.position) > 14) {
            continue;
        }
        const int level = (std::abs(r.position) - 4) / 2 + 1;
        g_ledg.innerLeft = r.left;
        g_ledg.innerRight = r.right;
        SearchLevel(r.position < 0 ? -1 : +1, r.stave, level, std::max(0, r.left - reach),
                    std::min(Finder_PageWidth(), r.right + reach));
    }
    const int32_t lastColumn = Finder_PageWidth() - 1;
    for (int32_t j = 0; j < list.count; ++j) {
        const LedgerRecord& r = list.At(j);
        Lnheadpt_Add(2, j, r.y, r.left);
        // A line that reaches the right edge registers its right end on the last column.
        Lnheadpt_Add(3, j, r.y, std::min(r.right, lastColumn));
    }
}

int32_t Findledg_Count() {
    return g_ledg.list.count;
}
LedgerInfo Findledg_Info(int ledger) {
    const LedgerRecord& r = g_ledg.list.At(ledger);
    return {r.y, r.stave, r.position};
}
int32_t Findledg_Y(int ledger) {
    return g_ledg.list.At(ledger).y;
}
int32_t Findledg_Left(int ledger) {
    return g_ledg.list.At(ledger).left;
}
int32_t Findledg_Right(int ledger) {
    return g_ledg.list.At(ledger).right;
}
int32_t Findledg_Cost(int ledger) {
    return g_ledg.list.At(ledger).cost;
}

void Findledg_Delete(int ledger) {
    g_ledg.list.At(ledger);
    Lnheadpt_Remove(2, ledger);
    Lnheadpt_Remove(3, ledger);
}

void Findledg_Erase(int ledger) {
    const LedgerRecord r = g_ledg.list.At(ledger);
    const int32_t height = Finder_PageHeight(), width = Finder_PageWidth();
    const int32_t y = r.y;
    if (y < 0 || y >= height) {
        return;
    }
    const int32_t f = (Scale_SpacePercent(27648) / 2 + 512) >> 10;
    const int32_t g = f + 2;
    const int32_t h = g >= y ? 0 : y - g - 1;
    const int32_t d = std::min(height, y + f + 3);
    for (int32_t x = std::max(r.left, 0); x < std::min(r.right, width); ++x) {
        // The run through the row, or the nearest runs above and below it.
        int32_t upper = -1;  // first row of the run above (or through) y
        int32_t lower = -1;  // row after the run below (or through) y
        if (Finder_Ink(y, x)) {
            int32_t r0 = y;
            while (r0 - 1 >= h && Finder_Ink(r0 - 1, x)) {
                --r0;
            }
            upper = r0;
            int32_t r1 = y + 1;
            while (r1 < d && Finder_Ink(r1, x)) {
                ++r1;
            }
            lower = r1;
        } else {
            int32_t r0 = y - 1;
            while (r0 >= h && !Finder_Ink(r0, x)) {
                --r0;
            }
            if (r0 >= h) {
                while (r0 - 1 >= h && Finder_Ink(r0 - 1, x)) {
                    --r0;
                }
                upper = r0;
            }
            int32_t r1 = y + 1;
            while (r1 < d && !Finder_Ink(r1, x)) {
                ++r1;
            }
            if (r1 < d) {
                while (r1 < d && Finder_Ink(r1, x)) {
                    ++r1;
                }
                lower = r1;
            }
        }
        if (lower >= 0 && lower < d && lower - y <= g) {
            for (int32_t row = y; row < lower; ++row) {
                Pixerase_ErasePixel(row, x);
            }
        }
        if (upper >= 0 && upper > h && y - upper <= g) {
            for (int32_t row = upper; row < y; ++row) {
                Pixerase_ErasePixel(row, x);
            }
        }
    }
}

void Findledg_Free() {
    Heap_FreeOf(g_ledg.list.records);
    g_ledg = LedgerState{};
}
