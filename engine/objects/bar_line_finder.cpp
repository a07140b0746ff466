// Bar lines are found per stave from a column profile: for each column, the ink inside each space of the
// stave (the margins keep the staff lines out). A column that is black in every space seeds a candidate;
// its edges come from where the profile rises and falls, and its cost from how sharp those edges are and
// from gaps along the line. Lines are then linked down a system, and an unlinked line that continues
// above or below its stave like a stem is thrown out (on the first stave of a system the line may begin
// there, so it stays, unless the stave stands alone and the line runs on past both its ends, or a note
// head sits against it in the space where it runs on).
#include "engine/objects/bar_line_finder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/engine_array.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/objects/finder_support.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"

namespace {

constexpr int32_t kCapacityStep = 1000;
constexpr int32_t kCostLimit = 2048;
constexpr int32_t kKeptCost = 1024;
constexpr int kProfileWords = 7;
constexpr int kWordPercent = 5;
constexpr int kWordChange = 6;
constexpr int32_t kHeadBesidePercent = 50;  // of a space: how far beside a stem its head is looked for
constexpr int kHeadInkPercent = 30;  // of that space beside it that its ink fills at least (a minim's ring)

struct BarState {
    EngineArray<BarLineRecord> table;
    int32_t* profile = nullptr;  // 7 words a column of the page
    int32_t profileColumns = 0;
    int32_t meanBand = 0;  // M
};
BarState g_barl;

int32_t& Word(int32_t x, int w) {
    return g_barl.profile[int64_t{x} * kProfileWords + w];
}

int32_t Margin(int stave) {
    return (Findstav_Spacing(stave) / 16 + Findstav_LineThickness(stave) / 2 + 512) / 1024;
}

int32_t RoundedSpace(int32_t per102400) {
    return static_cast<int32_t>(Finder_DivRound(int64_t{Scale_Space()} * per102400, 102400));
}

void Grow() {
    EngineArray<BarLineRecord>& t = g_barl.table;
    if (t.records == nullptr) {
        if (!Heap_AllocZeroOf(t.records, int64_t{kCapacityStep} * int64_t{sizeof(BarLineRecord)})) {
            EngineStop(kEngineTagNoMemory);
        }
        t.capacity = kCapacityStep;
    } else if (t.count >= t.capacity) {
        if (!Heap_ResizeOf(t.records, t.capacity, t.capacity + kCapacityStep)) {
            EngineStop(kEngineTagNoMemory);
        }
        t.capacity += kCapacityStep;
    }
}

bool IsLeftEdge(int32_t c, int32_t width) {
    return (c == 0 || Word(c, kWordChange) <= Word(c - 1, kWordChange)) &&
           (c == width - 1 || Word(c, kWordChange) < Word(c + 1, kWordChange));
}
bool IsRightEdge(int32_t c, int32_t width) {
    return (c == 0 || Word(c, kWordChange) >= Word(c - 1, kWordChange)) &&
           (c == width - 1 || Word(c, kWordChange) > Word(c + 1, kWordChange));
}

// The line's columns [left, right) around the seed.
void Edges(int stave, int32_t x, int32_t* left, int32_t* right) {
    const int32_t width = g_barl.profileColumns;
    const int32_t n = Scale_StavePercent(stave, 20);
    // The walk back stops at column 0: no edge can lie outside the image.
    int32_t l0 = x;
    while (l0 > 0 && Word(l0, kWordPercent) > 0) {
        --l0;
    }
    int32_t leftEdge = l0, best = 0;
    for (int32_t k = 0; k < n; ++k) {
        for (const int32_t c : {l0 - k, l0 + k}) {
            if (c >= 0 && c < width && IsLeftEdge(c, width)) {
                const int32_t score = (n - k) - Word(c, kWordChange);
                if (score > 0 && score > best) {
                    best = score;
                    leftEdge = c;
                }
            }
        }
    }
    int32_t r0 = x;
    while (r0 < width && Word(r0, kWordPercent) > 0) {
        ++r0;
    }
    int32_t rightEdge = r0;
    best = 0;
    for (int32_t k = 0; k < n; ++k) {
        for (const int32_t c : {r0 - k, r0 + k}) {
            if (c >= 0 && c < width && IsRightEdge(c, width)) {
                const int32_t score = (n - k) + Word(c, kWordChange);
                if (score > 0 && score > best) {
                    best = score;
                    rightEdge = c;
                }
            }
        }
    }
    if (rightEdge > leftEdge) {
        *left = leftEdge;
        *right = rightEdge;
    } else {
        *left = l0;
        *right = r0 + 1;
    }
}

void ScanStave(int stave) {
    const int32_t width = g_barl.profileColumns;
    const int lines = Findstav_NumLines(stave);
    const int spaces = lines - 1;
    const int32_t p100 = Scale_StavePercent(stave, 100);
    int32_t lo = Findstav_Left(stave) - p100, hi = Findstav_Right(stave) + p100;
    Imath_Clamp(0, &lo, width);
    Imath_Clamp(0, &hi, width);
    std::fill(g_barl.profile, g_barl.profile + int64_t{width} * kProfileWords, 0);
    if (hi <= lo) {
        return;
    }
    const int32_t slope = Scale_Slope();
    const int32_t half = Scale_StavePercent(stave, 50);
    const int32_t margin = Margin(stave);
    int64_t bandSum = 0;
    for (int32_t x = lo; x < hi; ++x) {
        for (int j = 0; j < spaces; ++j) {
            const int32_t sx = x - static_cast<int32_t>((int64_t{slope} * half * (2 * j + 1) + 512) / 1024);
            const int32_t y0 = Findstav_LineY(stave, j, sx) + margin;
            const int32_t y1 = Findstav_LineY(stave, j + 1, sx) - margin;
            Word(x, j) = Onebpp_ColumnCount(sx, y0, y1);
            bandSum += std::max(0, y1 - y0);
        }
    }
    const int32_t m = std::max<int32_t>(1, static_cast<int32_t>(Finder_DivRound(bandSum, hi - lo)));
    g_barl.meanBand = m;
    for (int32_t x = 1; x < width; ++x) {
        int32_t change = 0;
        for (int j = 0; j < spaces; ++j) {
            change += Word(x - 1, j) - Word(x, j);
        }
        Word(x, kWordChange) = change;
    }
    const int32_t t = static_cast<int32_t>(Finder_DivRound(int64_t{m} * 25, 100 * spaces));
    for (int32_t x = 0; x < width; ++x) {
        int32_t sum = 0;
        bool every = true;
        for (int j = 0; j < spaces; ++j) {
            sum += Word(x, j);
            every = every && Word(x, j) >= t;
        }
        Word(x, kWordPercent) = every ? static_cast<int32_t>(Finder_DivRound(int64_t{sum} * 100, m)) : 0;
    }
    for (int32_t x = lo; x < hi; ++x) {
        const int32_t p = Word(x, kWordPercent);
        if (p < 75 || (x != lo && p <= Word(x - 1, kWordPercent)) ||
            (x + 1 != hi && p < Word(x + 1, kWordPercent))) {
            continue;
        }
        int32_t left = 0, right = 0;
        Edges(stave, x, &left, &right);
        const int32_t cost = Findbarl_EdgeCost(left, right) + Findbarl_GapCost(stave, left, right);
        if (cost >= kCostLimit) {
            continue;
        }
        const EngineArray<BarLineRecord>& table = g_barl.table;
        if (table.count > 0) {
            const BarLineRecord& last = table.records[table.count - 1];
            if (last.stave == stave && last.left == left && last.right == right) {
                continue;
            }
        }
        Findbarl_Add(stave, left, right, cost);
    }
}

bool IsDeleted(const void* record) {
    return static_cast<const BarLineRecord*>(record)->deleted != 0;
}

void Compact() {
    EngineArray<BarLineRecord>& t = g_barl.table;
    t.count = Imath_RemoveIf(t.records, t.count, sizeof(BarLineRecord), IsDeleted);
    std::stable_sort(t.records, t.records + t.count, [](const BarLineRecord& a, const BarLineRecord& b) {
        if (a.stave != b.stave) {
            return a.stave < b.stave;
        }
        return a.left != b.left ? a.left < b.left : a.right < b.right;
    });
}

void Link() {
    EngineArray<BarLineRecord>& t = g_barl.table;
    for (int32_t j = 0; j < t.count; ++j) {
        t.records[j].linkedAbove = 0;
        t.records[j].linkedBelow = 0;
        t.records[j].partner = -1;
    }
    for (int32_t j = 0; j < t.count; ++j) {
        int32_t best = -1, bestDistance = INT32_MAX;
        for (int32_t k = j + 1; k < t.count && t.records[k].stave <= t.records[j].stave + 1; ++k) {
            int32_t distance = 0;
            if (Findbarl_Linkable(j, k, &distance) && distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            t.records[j].linkedBelow = 1;
            t.records[best].linkedAbove = 1;
            t.records[j].partner = best;
        }
    }
}

// Whether the stave next to this one (step -1 above, +1 below) belongs to the same group and has fewer
// than two lines.
bool BarlessNeighbour(int stave, int step) {
    const int other = stave + step;
    return other >= 0 && other < Findstav_Count() && Findstav_Group(other) == Findstav_Group(stave) &&
           Findstav_NumLines(other) < 2;
}

// Whether the space of the stave between lines j and j + 1 holds a note head's ink from column x0 to x1, as
// beside a stem where the head sits against it.
bool HeadAgainst(int stave, int j, int32_t x0, int32_t x1) {
    const int32_t m = Margin(stave);
    const int32_t xm = (x0 + x1) / 2;
    const int32_t y0 = Findstav_LineY(stave, j, xm) + m, y1 = Findstav_LineY(stave, j + 1, xm) - m;
    if (y1 <= y0 || x1 <= x0) {
        return false;
    }
    const int64_t ink = Onebpp_RowCountArea(y0, x0, y1, x1);
    return 100 * ink >= int64_t{kHeadInkPercent} * (y1 - y0) * (x1 - x0);
}

// Whether a line that runs on past one end of its stave is the stem of a chord whose heads reach the outer
// space at that end: a head sits against it there, on its right (a stem down) or on its left (a stem up).
// Notes are set clear of a bar line, with white between.
bool StemOfAChord(int stave, const BarLineRecord& r, bool runsAbove, bool runsBelow) {
    if (runsAbove == runsBelow) {
        return false;
    }
    const int32_t w = std::max<int32_t>(1, Scale_StavePercent(stave, kHeadBesidePercent));
    const int j = runsBelow ? Findstav_NumLines(stave) - 2 : 0;
    return HeadAgainst(stave, j, r.right, r.right + w) || HeadAgainst(stave, j, r.left - w, r.left);
}

// Marks the unlinked lines that are not bar lines; whether any was marked.
bool CheckUnlinked() {
    EngineArray<BarLineRecord>& t = g_barl.table;
    const int32_t slope = Scale_Slope();
    bool marked = false;
    for (int32_t i = 0; i < t.count; ++i) {
        BarLineRecord& r = t.records[i];
        if (r.linkedAbove || r.linkedBelow || r.deleted) {
            continue;
        }
        const int stave = r.stave;
        const int32_t a = Scale_StavePercent(stave, 275), b = Scale_StavePercent(stave, 150);
        const int32_t f = Scale_StavePercent(stave, 10);
        const int32_t m = Margin(stave);
        const int32_t xm = (r.left + r.right) / 2;
        const int32_t dx = static_cast<int32_t>((int64_t{a} * slope + 512) / 1024);
        const bool firstOfGroup = Findstav_IndexInGroup(stave) == 0;
        const int32_t yt = Findstav_TopLineY(stave, xm + dx) - m;
        const int32_t above = Findbarl_CountStrokeRows(yt - b, b, r.left + dx, r.right + dx, f, 0);
        const int32_t yb = Findstav_BottomLineY(stave, xm - dx) + m;
        const int32_t below = Findbarl_CountStrokeRows(yb, b, r.left - dx, r.right - dx, f, 0);
        const bool strokeAbove = above >= b / 2, strokeBelow = below >= b / 2;
        // The scan skips staves of fewer than two lines, so a bar line that runs on into such a neighbour
        // of its group (a one-line stave over a five-line one) can never be linked: its stroke there is
        // the system's bar line, and deleting it would lose every bar of the stave.
        const bool strayAbove = strokeAbove && !BarlessNeighbour(stave, -1);
        const bool strayBelow = strokeBelow && !BarlessNeighbour(stave, +1);
        if (!firstOfGroup && (strayAbove || strayBelow)) {
            r.deleted = 1;
        }
        // A stave alone in its group has no neighbour for a bar line to run on into, so a stroke that
        // runs on past both its top and its bottom line is a bracket or a wavy line beside a chord.
        if (firstOfGroup && Findstav_GroupSize(Findstav_Group(stave)) == 1 && strokeAbove && strokeBelow) {
            r.deleted = 1;
        }
        // A line that runs on past one end alone may begin there; not with a note head against it.
        if (firstOfGroup && StemOfAChord(stave, r, strokeAbove, strokeBelow)) {
            r.deleted = 1;
        }
        if (r.cost > kKeptCost) {
            r.deleted = 1;
        }
        marked = marked || r.deleted != 0;
    }
    return marked;
}

}  // namespace

void Findbarl_Add(int stave, int32_t left, int32_t right, int32_t cost) {
    Grow();
    g_barl.table.AppendSlot() = {stave, left, right, 0, 0, -1, cost, 0};
}

int32_t Findbarl_EdgeCost(int32_t left, int32_t right) {
    if (g_barl.profile == nullptr) {
        EngineStop(kEngineTagFatal);  // only while a stave's profile is scanned
    }
    const int32_t width = g_barl.profileColumns;
    const int32_t w = std::max<int32_t>(1, RoundedSpace(24));
    const int32_t k = (right - left + 6 + w) / 6;
    const int32_t q = RoundedSpace(8);
    const int32_t h = q == 0 ? std::min(k, 2) : std::min(k, q + 1);
    int64_t a = 0, b = 0;
    for (int32_t c = left - h; c <= left + h; ++c) {
        if (c >= 0 && c < width) {
            a += std::max(0, -Word(c, kWordChange));
        }
    }
    for (int32_t c = right - h; c <= right + h; ++c) {
        if (c >= 0 && c < width) {
            b += std::max(0, Word(c, kWordChange));
        }
    }
    const int64_t m = g_barl.meanBand > 0 ? g_barl.meanBand : 1;
    const int64_t t1 = Finder_DivRound((m - a) * 2048, m);
    const int64_t t2 = Finder_DivRound((m - b) * 2048, m);
    const int64_t t3 = Finder_DivRound((2 * m - a - b) * 3072, 2 * m);
    return static_cast<int32_t>(std::clamp<int64_t>(std::max({t1, t2, t3, int64_t{0}}), 0, INT32_MAX / 4));
}

int32_t Findbarl_GapCost(int stave, int32_t left, int32_t right) {
    const int64_t s = Scale_StavePercent(stave, 100);
    const int32_t centre = (left + right) / 2;
    const int32_t need = right - left < 2 ? 0 : (right - left) / 2 - 1;
    const int32_t top = Findstav_TopLineY(stave, centre), bottom = Findstav_BottomLineY(stave, centre);
    int64_t cost = 0;
    int64_t g = 0;
    for (int32_t y = top; y <= bottom + 1; ++y) {
        const bool inked = y <= bottom && Onebpp_RowCount(y, left, right) >= need;
        if (!inked && y <= bottom) {
            ++g;
        } else if (g > 0) {
            cost += Finder_DivRound(1000 * g, s) + Finder_DivRound(10000 * g * g, s * s);
            g = 0;
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX / 4));
}

bool Findbarl_Linkable(int upper, int lower, int32_t* distance) {
    EngineArray<BarLineRecord>& t = g_barl.table;
    if (!(upper < lower)) {
        EngineStop(kEngineTagBadArgument);
    }
    const BarLineRecord& u = t.At(upper);
    const BarLineRecord& l = t.At(lower);
    if (u.deleted || l.deleted || l.stave != u.stave + 1 ||
        Findstav_Group(u.stave) != Findstav_Group(l.stave)) {
        return false;
    }
    const int32_t xa = (u.left + u.right) / 2, xb = (l.left + l.right) / 2;
    const int32_t y0 = Findstav_BottomLineY(u.stave, xa), y1 = Findstav_TopLineY(l.stave, xb);
    const int32_t gap = y1 - y0;
    // Staves that touch or overlap leave no rows to show a joining stroke: no evidence, no link.
    if (gap <= 0) {
        return false;
    }
    const int32_t d = static_cast<int32_t>((int64_t{Scale_Slope()} * gap + 512) / 1024);
    const int32_t ul = u.left - d, ur = u.right - d;
    if (distance != nullptr) {
        *distance = std::abs(ul + ur - l.left - l.right) / 2;
    }
    const int32_t overlap = std::min(ur - l.left, l.right - ul);
    if (overlap < 0 &&
        -100 * int64_t{overlap} > int64_t{gap} + 100 + std::max<int32_t>(1, RoundedSpace(1000))) {
        return false;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < gap; ++i) {
        const int32_t column = xa + static_cast<int32_t>(Finder_DivRound(int64_t{i} * (xb - xa), gap));
        if (Onebpp_RowCount(y0 + i, column - 2, column + 2) > 0) {
            ++count;
        }
    }
    return count >= 3 * gap / 4;
}

int32_t Findbarl_CountStrokeRows(int32_t firstRow, int32_t rows, int32_t left, int32_t right, int32_t flank,
                                 int32_t) {
    const int32_t w = flank + right - left;
    int32_t count = 0;
    for (int32_t y = firstRow; y < firstRow + rows; ++y) {
        const int32_t inner = Onebpp_RowCount(y, left, right);
        const int32_t outer =
            Onebpp_RowCount(y, left - w, left - flank) + Onebpp_RowCount(y, right + flank, right + w);
        if (inner > outer) {
            ++count;
        }
    }
    return count;
}

void Findbarl_LinkAndCheck() {
    // Sorted before the first link, so that a partner names the record it was linked to; the loop ends
    // after a check that marks nothing, so the last links stand.
    Compact();
    for (;;) {
        Link();
        if (!CheckUnlinked()) {
            break;
        }
        Compact();
    }
    EngineArray<BarLineRecord>& t = g_barl.table;
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.records[i].linkedAbove || t.records[i].linkedBelow) {
            t.records[i].cost /= 2;
        }
    }
    for (int32_t i = 0; i < t.count; ++i) {
        const ObjectPoint top = Findbarl_Top(i), bottom = Findbarl_Bottom(i);
        Lnheadpt_Add(8, i, top.row, top.column);
        Lnheadpt_Add(9, i, bottom.row, bottom.column);
    }
}

void Findbarl_Find() {
    Grow();
    g_barl.table.count = 0;
    const int32_t width = Finder_PageWidth();
    if (width > 0) {
        if (!Heap_AllocZeroOf(g_barl.profile, int64_t{width} * kProfileWords * int64_t{sizeof(int32_t)})) {
            EngineStop(kEngineTagNoMemory);
        }
        g_barl.profileColumns = width;
        for (int s = 0; s < Findstav_Count(); ++s) {
            if (Findstav_NumLines(s) >= 2) {
                ScanStave(s);
            }
        }
        Heap_FreeOf(g_barl.profile);
    }
    Findbarl_LinkAndCheck();
}

int32_t Findbarl_Count() {
    return g_barl.table.count;
}
const BarLineRecord& Findbarl_Record(int line) {
    return g_barl.table.At(line);
}
ObjectPoint Findbarl_Top(int line) {
    const BarLineRecord& r = g_barl.table.At(line);
    const int32_t c = (r.left + r.right) / 2;
    return {Findstav_TopLineY(r.stave, c), c};
}
ObjectPoint Findbarl_Bottom(int line) {
    const BarLineRecord& r = g_barl.table.At(line);
    const int32_t c = (r.left + r.right) / 2;
    return {Findstav_BottomLineY(r.stave, c), c};
}
int32_t Findbarl_Thickness(int line) {
    const BarLineRecord& r = g_barl.table.At(line);
    return (r.right - r.left) * 1024;
}
bool Findbarl_IsLinked(int line) {
    const BarLineRecord& r = g_barl.table.At(line);
    return r.linkedAbove != 0 || r.linkedBelow != 0;
}
bool Findbarl_IsThin(int line) {
    const BarLineRecord& r = g_barl.table.At(line);
    return r.right - r.left < std::max<int32_t>(1, RoundedSpace(33));
}
int32_t Findbarl_Cost(int line) {
    return g_barl.table.At(line).cost;
}
void Findbarl_Delete(int line) {
    g_barl.table.At(line);
    Lnheadpt_Remove(8, line);
    Lnheadpt_Remove(9, line);
}

void Findbarl_EraseShape(int line, EraseShape* shape) {
    EngineCheckPointer(shape);
    const BarLineRecord r = g_barl.table.At(line);
    const int32_t g = std::max<int32_t>(1, (Findstav_PageThickness() / 8 + Scale_Space() / 40 + 512) / 1024);
    const int32_t top = Findbarl_Top(line).row, bottom = Findbarl_Bottom(line).row;
    const bool linked = r.linkedBelow != 0 && r.partner >= 0;
    const int n = linked ? 4 : 2;
    Heap_FreeOf(shape->triangles);
    if (!Heap_AllocZeroOf(shape->triangles, int64_t{n} * int64_t{sizeof(EraseTriangle)})) {
        EngineStop(kEngineTagNoMemory);
    }
    shape->triangleCount = n;
    const int32_t l = r.left - g, rt = r.right + g;
    shape->triangles[0] = {{top - g, top - g, bottom + g}, {l, rt, l}};
    shape->triangles[1] = {{bottom + g, top - g, bottom + g}, {rt, rt, l}};
    if (linked) {
        const BarLineRecord& p = g_barl.table.At(r.partner);
        const int32_t pt = Findbarl_Top(r.partner).row;
        shape->triangles[2] = {{bottom - g, bottom - g, pt + g}, {l, rt, p.left - g}};
        shape->triangles[3] = {{pt + g, bottom - g, pt + g}, {p.right + g, rt, p.left - g}};
    }
}

void Findbarl_Free() {
    Heap_FreeOf(g_barl.profile);
    Heap_FreeOf(g_barl.table.records);
    g_barl = BarState{};
}
