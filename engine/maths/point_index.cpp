// The point index. Its header lives in a block of the engine heap; the cell heads and the entries in
// blocks of their own, the entries growing 10,000 at a time.
#include "engine/maths/point_index.h"

#include <algorithm>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"

// The key is kept beside the item: an item's key does not change while it is in the index (removal finds
// its cell by it), and a search then tests each entry without calling back.
struct GrangeEntry {
    // The caller's own number for the thing. Chains link entry numbers instead, so the two must
    // not be mixed up.
    int32_t item;
    int32_t next;  // the next entry of the cell's chain, or -1
    GrangeKey key;
};

// Each cell has one slot in heads, holding the number of its newest entry or -1. Links are entry
// numbers, not pointers, so they survive the entries block moving when it grows.
struct Grange {
    int32_t xBound, yBound;
    int32_t xShift, yShift;
    int32_t cellsAcross, cellsDown;
    GrangeKeyFn key;
    int32_t* heads;
    GrangeEntry* entries;
    // Slots handed out so far. Removal unlinks an entry but does not lower this, so a removed slot
    // is not used again.
    int32_t count;
    int32_t capacity;
};

namespace {

constexpr int kEntryStep = 10000;

Grange* Require(Grange** index) {
    if (index == nullptr || *index == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    return *index;
}

// Cells are numbered row by row: with both shifts 4 and 10 cells across, key (35, 20) falls in
// cell 1 * 10 + 2 = 12. The key must have passed Inside, or the result can lie outside heads.
int64_t CellOf(const Grange* g, GrangeKey k) {
    return int64_t{k.y >> g->yShift} * g->cellsAcross + (k.x >> g->xShift);
}

bool Inside(const Grange* g, GrangeKey k) {
    return k.x >= 0 && k.x < g->xBound && k.y >= 0 && k.y < g->yBound;
}

}  // namespace

int Grange_CellShift(int n) {
    if (n <= 1) {
        return 0;
    }
    if (n == 2) {
        return 1;
    }
    if (n <= 5) {
        return 2;
    }
    // Takes 11/16 of n, rounded, then the first power of two that is not smaller. For n = 100 the
    // target is 69, so the shift is 7 and cells are 128 wide; n = 93 gives 64 and shift 6.
    const int64_t target = (int64_t{11} * n + 8) / 16;
    int s = 1;
    while ((int64_t{1} << s) < target) {
        ++s;
    }
    return s;
}

void Grange_Create(Grange** index, GrangeKeyFn key, int xCellHint, int yCellHint, int xBound, int yBound) {
    if (index == nullptr || *index != nullptr || key == nullptr || xCellHint <= 0 || yCellHint <= 0 ||
        xBound <= 0 || yBound <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    void* block = nullptr;
    if (!EngineAlloc(&block, sizeof(Grange), "grange")) {
        EngineStop(kEngineTagNoMemory);
    }
    Grange* g = static_cast<Grange*>(block);
    g->xBound = xBound;
    g->yBound = yBound;
    // A bound below its hint is halved, rounding up, and used as the hint. With bound 20 and hint
    // 64, the hint becomes 10, the shift 3, and three cells of 8 cover the width.
    g->xShift = Grange_CellShift(xBound < xCellHint ? (xBound + 1) / 2 : xCellHint);
    g->yShift = Grange_CellShift(yBound < yCellHint ? (yBound + 1) / 2 : yCellHint);
    // Rounds up so that a partial last cell still gets a head; the sum is 64-bit because bound
    // plus cell size may pass INT32_MAX.
    g->cellsAcross = static_cast<int32_t>((int64_t{xBound} + (int64_t{1} << g->xShift) - 1) >> g->xShift);
    g->cellsDown = static_cast<int32_t>((int64_t{yBound} + (int64_t{1} << g->yShift) - 1) >> g->yShift);
    g->key = key;
    g->heads = nullptr;
    g->entries = nullptr;
    g->count = 0;
    g->capacity = kEntryStep;
    const int64_t cells = int64_t{g->cellsAcross} * g->cellsDown;
    if (!Heap_AllocOf(g->heads, cells * int64_t{sizeof(int32_t)}) ||
        !Heap_AllocOf(g->entries, int64_t{kEntryStep} * int64_t{sizeof(GrangeEntry)})) {
        Heap_FreeOf(g->heads);
        Heap_FreeOf(g);
        EngineStop(kEngineTagNoMemory);
    }
    std::fill(g->heads, g->heads + cells, -1);
    *index = g;
}

void Grange_Add(Grange** index, int item) {
    Grange* g = Require(index);
    if (g->count == g->capacity) {
        const int64_t grown = int64_t{g->capacity} + kEntryStep;
        void* block = g->entries;
        if (grown > INT32_MAX ||
            !EngineRealloc(&block, static_cast<int>(grown * int64_t{sizeof(GrangeEntry)}))) {
            EngineStop(kEngineTagNoMemory);
        }
        g->entries = static_cast<GrangeEntry*>(block);
        g->capacity = static_cast<int32_t>(grown);
    }
    const GrangeKey k = g->key(item);
    if (!Inside(g, k)) {
        EngineStop(kEngineTagBadIndex);
    }
    const int64_t cell = CellOf(g, k);
    // The new entry takes over the old head as its successor, which keeps chains newest first.
    // Adding an item twice makes two entries.
    g->entries[g->count] = {item, g->heads[cell], k};
    g->heads[cell] = g->count;
    g->count += 1;
}

void Grange_AddRange(Grange** index, int count) {
    for (int item = 0; item < count; ++item) {
        Grange_Add(index, item);
    }
}

// Asks the callback for the key again, so it must still give the key that was stored by
// Grange_Add. With duplicates the newest entry goes first.
int Grange_Remove(Grange** index, int item) {
    Grange* g = Require(index);
    const GrangeKey k = g->key(item);
    if (!Inside(g, k)) {
        return -1;
    }
    // Points at whichever number leads to the current entry, the cell's head or a predecessor's
    // next, so unlinking is the same write in both cases.
    int32_t* link = &g->heads[CellOf(g, k)];
    while (*link >= 0) {
        GrangeEntry& e = g->entries[*link];
        if (e.item == item) {
            const int32_t found = *link;
            *link = e.next;
            return found;
        }
        link = &e.next;
    }
    return -1;
}

int Grange_Query(Grange** index, int x0, int y0, int x1, int y1, int* out, int max) {
    Grange* g = Require(index);
    if (out == nullptr || max < 1) {
        EngineStop(kEngineTagBadArgument);
    }
    // Clamps to the bound itself, not bound - 1, because the upper edges are exclusive.
    x0 = std::clamp(x0, 0, g->xBound);
    x1 = std::clamp(x1, 0, g->xBound);
    y0 = std::clamp(y0, 0, g->yBound);
    y1 = std::clamp(y1, 0, g->yBound);
    if (x1 <= x0 || y1 <= y0) {
        return 0;
    }
    int written = 0;
    // Using x1 - 1 avoids visiting a column that the box only touches: with shift 4, x1 = 32 ends
    // at column 1 and x1 = 33 at column 2.
    for (int cx = x0 >> g->xShift; cx <= (x1 - 1) >> g->xShift; ++cx) {
        for (int cy = y0 >> g->yShift; cy <= (y1 - 1) >> g->yShift; ++cy) {
            for (int32_t e = g->heads[int64_t{cy} * g->cellsAcross + cx]; e >= 0; e = g->entries[e].next) {
                const GrangeEntry& entry = g->entries[e];
                const GrangeKey k = entry.key;
                // Cells on the box's border also hold keys outside it, so each entry is tested.
                if (k.x >= x0 && k.x < x1 && k.y >= y0 && k.y < y1) {
                    // Stops only on finding one match too many. A result of max therefore does not
                    // tell whether matches were left out.
                    if (written == max) {
                        return max;
                    }
                    out[written++] = entry.item;
                }
            }
        }
    }
    return written;
}

void Grange_Free(Grange** index) {
    if (index == nullptr || *index == nullptr) {
        return;
    }
    Heap_FreeOf((*index)->heads);
    Heap_FreeOf((*index)->entries);
    void* block = *index;
    EngineFree(&block);
    *index = nullptr;
}

void Grange_CellSize(const Grange* index, int* width, int* height) {
    EngineCheckPointer(index);
    if (width != nullptr) {
        *width = 1 << index->xShift;
    }
    if (height != nullptr) {
        *height = 1 << index->yShift;
    }
}
