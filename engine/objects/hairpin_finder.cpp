// The size test rejects nearly every component before a pixel is read; only four runs a column are kept,
// since a hairpin column crosses at most its two arms.
#include "engine/objects/hairpin_finder.h"

#include <algorithm>
#include <vector>

#include "engine/engine_array.h"
#include "engine/heap_arena.h"
#include "engine/maths/bit_streams.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/finder_support.h"
#include "engine/page/staff_space_scale.h"

namespace {

// Used both for the first allocation and for each later growth of the table.
constexpr int32_t kCapacityStep = 100;
constexpr int kRunsKept = 4;

// The ink runs of one column, top to bottom, in rows counted from the box top; end is exclusive. A
// zeroed entry is a column without ink.
struct HairpinColumn {
    int32_t count;
    int32_t first[kRunsKept];
    int32_t end[kRunsKept];
};

// Filled by Findhpin_Find and read by the accessors; an index holds only until the next
// Findhpin_Find or Findhpin_Free.
EngineArray<HairpinRecord> g_hpin;

// Fills the column table; false when the component has more than three runs a column on average.
bool ColumnRuns(const ConcompRecord* c, HairpinColumn* columns) {
    int64_t total = 0;
    for (int32_t x = 0; x < c->width; ++x) {
        HairpinColumn& col = columns[x];
        int32_t y = 0;
        while (y < c->height) {
            if (!Bits_Get(c, y, x)) {
                ++y;
                continue;
            }
            const int32_t start = y;
            while (y < c->height && Bits_Get(c, y, x)) {
                ++y;
            }
            // A fifth or later run is not stored but still counts in total, so a cluttered
            // component fails the average test: at width 100, 300 runs pass and 301 do not.
            if (col.count < kRunsKept) {
                col.first[col.count] = start;
                col.end[col.count] = y;
                col.count += 1;
            }
            ++total;
        }
    }
    return total <= 3 * int64_t{c->width};
}

// Weighs each column by its extent from the first run's top to the last kept run's end, so the
// centre of mass leans to the open side. With extents 0 to 99 over 100 columns it is 66, past the
// middle at 50; a tie counts as right.
bool OpensRight(const HairpinColumn* columns, int32_t w) {
    int64_t moment = 0, mass = 0;
    for (int32_t x = 0; x < w; ++x) {
        const HairpinColumn& col = columns[x];
        const int32_t extent = col.count > 0 ? col.end[col.count - 1] - col.first[0] : 0;
        moment += int64_t{x} * extent;
        mass += extent;
    }
    const int64_t cx = mass > 0 ? Finder_DivRound(moment, mass) : 0;
    return cx >= w / 2;
}

// Expects the tip at column 0, so the caller mirrors a component that opens left.
bool IsWedge(const HairpinColumn* columns, int32_t w, int32_t h) {
    int64_t tipSum = 0, tipRuns = 0;
    for (int32_t x = 0; x <= w / 8 && x < w; ++x) {
        for (int k = 0; k < columns[x].count; ++k) {
            tipSum += columns[x].first[k] + columns[x].end[k];
            ++tipRuns;
        }
    }
    // Each run adds twice its middle row, hence the 2 in the divisor: runs 10 to 13 and 12 to 15
    // sum to 50, and 50 / 4 rounds to 13.
    const int64_t m = tipRuns > 0 ? Finder_DivRound(tipSum, 2 * tipRuns) : 0;
    int64_t su = 1, sl = h - 1, k = 0;
    for (int32_t x = 7 * w / 8; x < w; ++x) {
        if (columns[x].count == 2) {
            su += columns[x].first[0] + columns[x].end[0] - 2 * m;
            sl += columns[x].first[1] + columns[x].end[1] - 2 * m;
            ++k;
        }
    }
    // The sampled last eighth is centred near 15/16 of the width, so 16/15 carries the offset on
    // to column w. The 1 keeps the divisor above 0 when no column there has two runs. With h = 40
    // and ten columns whose lower arm averages 15 rows below m, sl is 339 and 5424 / 315 gives 17.
    const int64_t upperEnd = m + Finder_DivRound(16 * su, 15 * (1 + 2 * k));
    const int64_t lowerEnd = m + Finder_DivRound(16 * sl, 15 * (1 + 2 * k));
    // The arms must end at least three quarters of the height apart: for h = 40, 30 rows pass and
    // 29 fail.
    if (4 * (lowerEnd - upperEnd) < 3 * int64_t{h}) {
        return false;
    }
    int64_t points = 0;
    for (int32_t x = 0; x < w; ++x) {
        const int64_t yu = m + Finder_DivRound(int64_t{x} * (upperEnd - m), w);
        const int64_t yl = m + Finder_DivRound(int64_t{x} * (lowerEnd - m), w);
        for (int r = 0; r < columns[x].count; ++r) {
            // The widened run tolerates small bends in an arm. Near the tip one run can score for
            // both lines, so a column with a single run can still earn 2 points.
            const int64_t a = columns[x].first[r] - 1, b = columns[x].end[r] + 1;
            points += (yu >= a && yu <= b) ? 1 : 0;
            points += (yl >= a && yl <= b) ? 1 : 0;
        }
    }
    // Needs more than 1.8 points a column on average: at width 100, 181 passes and 180 fails.
    return 5 * points > 9 * int64_t{w};
}

}  // namespace

int Findhpin_Classify(const ConcompRecord* component) {
    EngineCheckPointer(component);
    const int32_t h = component->height, w = component->width;
    if (h < Scale_SpacePercent(100) || h > Scale_SpacePercent(300) || w < Scale_SpacePercent(500) ||
        component->bits == nullptr) {
        return 0;
    }
    std::vector<HairpinColumn> columns(static_cast<size_t>(w), HairpinColumn{});
    if (!ColumnRuns(component, columns.data())) {
        return 0;
    }
    const bool right = OpensRight(columns.data(), w);
    if (!right) {
        // Mirrors the columns only; right keeps the side found before this and decides the sign
        // returned.
        std::reverse(columns.begin(), columns.end());
    }
    if (!IsWedge(columns.data(), w, h)) {
        return 0;
    }
    return right ? 1 : -1;
}

void Findhpin_Find() {
    if (g_hpin.records == nullptr) {
        if (!Heap_AllocZeroOf(g_hpin.records, int64_t{kCapacityStep} * int64_t{sizeof(HairpinRecord)})) {
            EngineStop(kEngineTagNoMemory);
        }
        g_hpin.capacity = kCapacityStep;
    }
    // The allocation is reused, and records of an earlier search are overwritten.
    g_hpin.count = 0;
    for (int32_t i = 0; i < Concomp_Count(); ++i) {
        const ConcompRecord c = Concomp_Get(i);
        const int direction = Findhpin_Classify(&c);
        if (direction == 0) {
            continue;
        }
        if (g_hpin.count >= g_hpin.capacity) {
            if (!Heap_ResizeOf(g_hpin.records, g_hpin.capacity, g_hpin.capacity + kCapacityStep)) {
                EngineStop(kEngineTagNoMemory);
            }
            // Raised only after the resize, which takes the old capacity as an argument.
            g_hpin.capacity += kCapacityStep;
        }
        g_hpin.AppendSlot() = {static_cast<int8_t>(direction), c.top, c.top + c.height, c.left,
                               c.left + c.width};
    }
}

int32_t Findhpin_Count() {
    return g_hpin.count;
}
int32_t Findhpin_Top(int hairpin) {
    return g_hpin.At(hairpin).top;
}
int32_t Findhpin_Bottom(int hairpin) {
    return g_hpin.At(hairpin).bottom;
}
int32_t Findhpin_Left(int hairpin) {
    return g_hpin.At(hairpin).left;
}
int32_t Findhpin_Right(int hairpin) {
    return g_hpin.At(hairpin).right;
}
int32_t Findhpin_Direction(int hairpin) {
    return g_hpin.At(hairpin).direction;
}
// Puts the table back in its starting state, so a later Findhpin_Find allocates anew.
void Findhpin_Free() {
    Heap_FreeOf(g_hpin.records);
    g_hpin = EngineArray<HairpinRecord>{};
}
