// The page's stem table and its accessors: the records the stem finder accepted, their points in the
// line-end registry, the end moves and splits that later stages make, the test of two stems meeting end to
// end, and the erase outline.
#include <algorithm>

#include "engine/engine_array.h"
#include "engine/heap_arena.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"

namespace {

// The most two stems may share of their rows and still meet end to end (percent of a space).
constexpr int32_t kEndToEndOverlap = 50;

constexpr int32_t kTableGrowth = 256;
constexpr int kTopPoint = 6;
constexpr int kBottomPoint = 7;
// The gap field below which a stem counts as solid, in percent of the local space.
constexpr int32_t kSolidGap = 16;

struct StemTableState {
    EngineArray<StemRecord> stems;
};
// A stem's index in this table is also its key in the point registry, so records are not moved or
// removed one by one.
StemTableState g_stems;

// Interpolates from the top end. With ends at row 100, column 40 and row 200, column 45, row 150
// gives 40 + round(2.5) = 43. The equal-rows case is answered first because the division below
// would be by zero.
int32_t ColumnOn(const StemRecord& s, int32_t row) {
    if (s.bottomRow == s.topRow) {
        return s.topX;
    }
    return static_cast<int32_t>(
        s.topX + Finder_DivRound(int64_t{s.bottomX - s.topX} * (row - s.topRow), s.bottomRow - s.topRow));
}

}  // namespace

int Findstem_Add(const StemRecord& record) {
    EngineArray<StemRecord>& a = g_stems.stems;
    if (a.count >= a.capacity) {
        const int32_t capacity = a.capacity + kTableGrowth;
        // The first block is requested in bytes, while later growth is requested in record counts.
        const bool ok = a.records == nullptr
                            ? Heap_AllocZeroOf(a.records, int64_t{capacity} * int64_t{sizeof(StemRecord)})
                            : Heap_ResizeOf(a.records, a.capacity, capacity);
        if (!ok) {
            EngineStop(kEngineTagNoMemory);
        }
        // Raised only once the memory is there, so capacity does not exceed what the block holds.
        a.capacity = capacity;
    }
    const int index = a.count;
    a.AppendSlot() = record;
    Lnheadpt_Add(kTopPoint, index, record.topRow, record.topX);
    Lnheadpt_Add(kBottomPoint, index, record.bottomRow, record.bottomX);
    return index;
}

int32_t Findstem_Count() {
    return g_stems.stems.count;
}

// The reference points into the table, and a later Findstem_Add may move the block; copy the
// record if stems are added while it is in use.
const StemRecord& Findstem_Record(int stem) {
    return g_stems.stems.At(stem);
}

ObjectPoint Findstem_Top(int stem) {
    const StemRecord& s = g_stems.stems.At(stem);
    return ObjectPoint{s.topRow, s.topX};
}

ObjectPoint Findstem_Bottom(int stem) {
    const StemRecord& s = g_stems.stems.At(stem);
    return ObjectPoint{s.bottomRow, s.bottomX};
}

int32_t Findstem_Width(int stem) {
    return g_stems.stems.At(stem).width;
}

int32_t Findstem_Cost(int stem) {
    return g_stems.stems.At(stem).cost;
}

bool Findstem_IsSolid(int stem) {
    return g_stems.stems.At(stem).gap < kSolidGap;
}

// Both comparisons are strict, so the top stays above the bottom; a stem with ends on rows 100 and
// 101 has no row to move to.
void Findstem_SetTop(int stem, int32_t row) {
    StemRecord& s = g_stems.stems.At(stem);
    if (s.topRow < row && row < s.bottomRow) {
        s.topRow = row;
    }
}

void Findstem_SetBottom(int stem, int32_t row) {
    StemRecord& s = g_stems.stems.At(stem);
    if (s.topRow < row && row < s.bottomRow) {
        s.bottomRow = row;
    }
}

int32_t Findstem_ColumnAt(int stem, int32_t row) {
    return ColumnOn(g_stems.stems.At(stem), row);
}

// A row outside [top, bottom) would give a part that runs backwards; it is an impossible request.
int32_t Findstem_Split(int stem, int32_t row, int* first, int* second) {
    // Taken as a copy, since the first Findstem_Add below may move the table before the second
    // part is stored.
    const StemRecord s = g_stems.stems.At(stem);
    if (row < s.topRow || row >= s.bottomRow) {
        EngineStop(kEngineTagBadIndex);
    }
    StemRecord upper = s;
    upper.bottomRow = row;
    upper.bottomX = ColumnOn(s, row);
    StemRecord lower = s;
    // The parts share no row: splitting rows 100 to 200 at 150 gives 100 to 150 and 151 to 200.
    // Both keep the width, cost and gap of the whole stem.
    lower.topRow = row + 1;
    lower.topX = ColumnOn(s, row + 1);
    const int a = Findstem_Add(upper);
    const int b = Findstem_Add(lower);
    if (first != nullptr) {
        *first = a;
    }
    if (second != nullptr) {
        *second = b;
    }
    return g_stems.stems.count;
}

// Columns are not compared here, so the caller must pick stems that share one. At a space of 20
// the limit is 10 rows: stems on rows 100 to 160 and 155 to 220 overlap by 5 and meet. A gap
// between them makes the difference negative, which also passes, however wide it is.
bool Findstem_MeetEndToEnd(int a, int b) {
    const StemRecord& s = g_stems.stems.At(a);
    const StemRecord& t = g_stems.stems.At(b);
    const StemRecord& upper = s.topRow <= t.topRow ? s : t;
    const StemRecord& lower = s.topRow <= t.topRow ? t : s;
    // Stems that share an end row, or of which one lies within the other's rows, are refused.
    if (upper.topRow == lower.topRow || upper.bottomRow >= lower.bottomRow) {
        return false;
    }
    return upper.bottomRow - lower.topRow < Scale_SpacePercent(kEndToEndOverlap);
}

void Findstem_Delete(int stem) {
    // Called only for its index check, before the registry is touched. The record itself stays, so
    // the count and the other stems' indexes do not change.
    g_stems.stems.At(stem);
    Lnheadpt_Remove(kTopPoint, stem);
    Lnheadpt_Remove(kBottomPoint, stem);
}

void Findstem_Outline(int stem, EraseShape* shape) {
    EngineCheckPointer(shape);
    const StemRecord& s = g_stems.stems.At(stem);
    // Half the width, rounded from 1/1024 pixel to whole pixels: 3072 gives (1536 + 512) >> 10 =
    // 2. The corners then lie one pixel further out on each side.
    const int32_t h = (s.width / 2 + 512) >> 10;
    const int32_t ulRow = s.topRow - 1, ulCol = s.topX - h - 1;
    const int32_t urRow = s.topRow - 1, urCol = s.topX + h + 1;
    const int32_t llRow = s.bottomRow + 1, llCol = s.bottomX - h - 1;
    const int32_t lrRow = s.bottomRow + 1, lrCol = s.bottomX + h + 1;
    shape->runCount = 0;
    shape->runs = nullptr;
    shape->triangleCount = 2;
    shape->triangles = nullptr;
    if (!Heap_AllocZeroOf(shape->triangles, int64_t{2} * int64_t{sizeof(EraseTriangle)})) {
        EngineStop(kEngineTagNoMemory);
    }
    // The two triangles share the diagonal from upper right to lower left, and together they fill
    // the four-cornered outline, slanted or not.
    shape->triangles[0] = EraseTriangle{{ulRow, urRow, llRow}, {ulCol, urCol, llCol}};
    shape->triangles[1] = EraseTriangle{{lrRow, urRow, llRow}, {lrCol, urCol, llCol}};
}

// Count and capacity are reset with the pointer, so the next Findstem_Add allocates afresh.
// Registry points are not removed here.
void Findstem_FreeTable() {
    Heap_FreeOf(g_stems.stems.records);
    g_stems = StemTableState{};
}
