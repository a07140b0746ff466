// The line-end point index: an entry array, a point index over the page keyed by (column, row), and an
// array of entries sorted by (kind, object index) that removal builds when it needs it and that every
// addition drops.
#include "engine/page/line_end_points.h"

#include <algorithm>
#include <climits>

#include "engine/engine_array.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/point_index.h"
#include "engine/page/one_bit_page_image.h"

namespace {

constexpr int kEntryStep = 2000;

// The point index and the sorted array both refer to entries by position, so entries keep their
// place and removal only marks them.
struct LnheadptState {
    EngineArray<LnheadptEntry> entries;
    Grange* index = nullptr;
    int32_t* sorted = nullptr;  // entry positions by (kind, object index)
};
LnheadptState g_points;

// The point index reads coordinates through this callback, so an entry must hold its real place
// from before Grange_Add until after Grange_Remove.
GrangeKey EntryKey(int position) {
    const LnheadptEntry& e = g_points.entries.At(position);
    return {e.column, e.row};
}

// Orders by kind, then by object index: (2, 7), (2, 9), (3, 0). Row and column play no part, so
// marking an entry as removed leaves the sorted array valid.
bool SortsBefore(const LnheadptEntry& a, int kind, int index) {
    return a.kind < kind || (a.kind == kind && a.index < index);
}

void BuildSorted() {
    EngineArray<LnheadptEntry>& e = g_points.entries;
    // At least one element is requested, so an empty table does not ask for zero bytes.
    if (!Heap_AllocOf(g_points.sorted, std::max(e.count, 1) * int64_t{sizeof(int32_t)})) {
        EngineStop(kEngineTagNoMemory);
    }
    for (int i = 0; i < e.count; ++i) {
        g_points.sorted[i] = i;
    }
    std::sort(g_points.sorted, g_points.sorted + e.count, [&e](int32_t a, int32_t b) {
        return SortsBefore(e.records[a], e.records[b].kind, e.records[b].index);
    });
}

}  // namespace

void Lnheadpt_Init() {
    if (g_points.sorted != nullptr) {
        EngineStop(kEngineTagFatal);
    }
    Lnheadpt_FreeAll();
    EngineArray<LnheadptEntry>& e = g_points.entries;
    if (!Heap_AllocZeroOf(e.records, int64_t{kEntryStep} * int64_t{sizeof(LnheadptEntry)})) {
        EngineStop(kEngineTagNoMemory);
    }
    e.count = 0;
    e.capacity = kEntryStep;
    // The index takes its extent from the page image as it is now, so the page must be in place
    // before this call.
    const EnginePageImage& page = Onebpp_Page();
    Grange_Create(&g_points.index, EntryKey, 32, 32, page.width, page.height);
}

void Lnheadpt_Add(int kind, int index, int32_t row, int32_t column) {
    const EnginePageImage& page = Onebpp_Page();
    if (row < 0 || column < 0 || row >= page.height || column >= page.width) {
        EngineStop(kEngineTagBadIndex);
    }
    // The kind is stored in one byte, hence the range. A null index means Lnheadpt_Init has not
    // run.
    if (kind < 0 || kind > 255 || g_points.index == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    // The sorted array lacks the new position, and the next removal rebuilds it. Alternating
    // additions and removals therefore sorts anew each time.
    Heap_FreeOf(g_points.sorted);
    EngineArray<LnheadptEntry>& e = g_points.entries;
    if (e.count == e.capacity) {
        // Growing may move the records, which ends the life of pointers handed out by
        // Lnheadpt_Remove.
        if (!Heap_ResizeOf(e.records, e.capacity, e.capacity + kEntryStep)) {
            EngineStop(kEngineTagNoMemory);
        }
        e.capacity += kEntryStep;
    }
    e.AppendSlot() = {static_cast<uint8_t>(kind), index, row, column};
    Grange_Add(&g_points.index, e.count - 1);
}

int Lnheadpt_Query(int kind, int x0, int y0, int x1, int y1, int** out) {
    EngineCheckPointer(out);
    const EngineArray<LnheadptEntry>& e = g_points.entries;
    *out = nullptr;
    // Room for every entry, as the kind is filtered only after the query. The caller owns *out
    // even when the result is 0.
    if (!Heap_AllocZeroOf(*out, int64_t{e.count} * int64_t{sizeof(int)})) {
        EngineStop(kEngineTagNoMemory);
    }
    if (e.count == 0 || g_points.index == nullptr) {
        return 0;
    }
    const int found = Grange_Query(&g_points.index, x0, y0, x1, y1, *out, e.count);
    int kept = 0;
    for (int i = 0; i < found; ++i) {
        const LnheadptEntry& entry = e.At((*out)[i]);
        if (entry.row == INT32_MIN) {
            EngineStop(kEngineTagFatal);  // a removed point left in the index
        }
        // The block is reused in place: positions are replaced by object indices, and kept cannot
        // pass i, so no unread position is overwritten.
        if (entry.kind == kind) {
            (*out)[kept++] = entry.index;
        }
    }
    return kept;
}

const LnheadptEntry* Lnheadpt_Remove(int kind, int index) {
    EngineArray<LnheadptEntry>& e = g_points.entries;
    if (e.count == 0) {
        return nullptr;
    }
    if (g_points.sorted == nullptr) {
        BuildSorted();
    }
    int32_t* end = g_points.sorted + e.count;
    // The searched value 0 is a dummy that the comparison ignores; the kind and index come from
    // the capture.
    const int32_t* at = std::lower_bound(g_points.sorted, end, 0, [&e, kind, index](int32_t position, int) {
        return SortsBefore(e.records[position], kind, index);
    });
    if (at == end || e.records[*at].kind != kind || e.records[*at].index != index) {
        return nullptr;
    }
    LnheadptEntry& entry = e.At(*at);
    if (entry.row != INT32_MIN) {
        // Taken out of the point index first, while EntryKey still gives the real coordinates. A
        // second removal of the same object skips this block and returns the marked entry again.
        Grange_Remove(&g_points.index, *at);
        entry.row = INT32_MIN;
        entry.column = INT32_MIN;
    }
    return &entry;
}

void Lnheadpt_FreeAll() {
    EngineArray<LnheadptEntry>& e = g_points.entries;
    Heap_FreeOf(e.records);
    e.count = 0;
    e.capacity = 0;
    Grange_Free(&g_points.index);
    Heap_FreeOf(g_points.sorted);
}

// Removed entries are still counted.
int Lnheadpt_Count() {
    return g_points.entries.count;
}
