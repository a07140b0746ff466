// The vertical segment table. The page is walked in strips of 512 columns, row after row, a 32-bit word
// at a time: a word that differs from the one above marks where runs start and end, so the work follows
// the number of runs rather than the number of pixels. Each strip's runs are then put in column order.
// A run that reaches the page's last row is not a segment.
#include "engine/vertical_segments.h"

#include <algorithm>
#include <bit>

#include "engine/engine_array.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/one_bit_page_image.h"

namespace {

constexpr int kStripWords = 16;
constexpr int kStripColumns = kStripWords * 32;

struct StripRun {
    int32_t column;  // within the strip
    int32_t top;
    int32_t end;
};

struct VertsegsState {
    EngineArray<VertSeg> table;
    StripRun* scratch = nullptr;
    int64_t scratchCapacity = 0;
};
VertsegsState g_segments;

void AppendRun(int64_t& n, int32_t column, int32_t top, int32_t end) {
    if (n == g_segments.scratchCapacity) {
        const int64_t grown = std::max<int64_t>(4096, g_segments.scratchCapacity * 2);
        if (!Heap_ReallocOf(g_segments.scratch, grown * int64_t{sizeof(StripRun)})) {
            EngineStop(kEngineTagNoMemory);
        }
        g_segments.scratchCapacity = grown;
    }
    g_segments.scratch[n++] = {column, top, end};
}

// Walks the page and stores the segments in column order into table (only the first capacity of them);
// total receives how many there are. 1 when the poll asked to stop, else 0.
int Collect(EnginePollFn poll, VertSeg* table, int64_t capacity, int64_t* total) {
    const EnginePageImage& page = Onebpp_Page();
    *total = 0;
    if (page.rows == nullptr) {
        return 0;
    }
    if (g_segments.scratch == nullptr &&
        !Heap_AllocOf(g_segments.scratch, 4096 * int64_t{sizeof(StripRun)})) {
        EngineStop(kEngineTagNoMemory);
    }
    g_segments.scratchCapacity = std::max<int64_t>(g_segments.scratchCapacity, 4096);
    const int words = page.wordsPerRow;
    for (int firstWord = 0; firstWord < words; firstWord += kStripWords) {
        const int stripWords = std::min(kStripWords, words - firstWord);
        const int firstColumn = firstWord * 32;
        const int endColumn = std::min(page.width, firstColumn + stripWords * 32);
        if (poll != nullptr) {
            for (int c = firstColumn; c < endColumn; ++c) {
                if (poll(1) == 0) {
                    return 1;
                }
            }
        }
        uint32_t masks[kStripWords];
        for (int k = 0; k < stripWords; ++k) {
            const int bitsInside = std::clamp(page.width - (firstColumn + k * 32), 0, 32);
            masks[k] = bitsInside == 32 ? 0xFFFFFFFFu : ((uint32_t{1} << bitsInside) - 1);
        }
        uint32_t above[kStripWords] = {};
        int32_t startRow[kStripColumns];
        int32_t perColumn[kStripColumns] = {};
        int64_t n = 0;
        const uint32_t* row = page.rows + firstWord;
        for (int y = 0; y < page.height; ++y, row += words) {
            for (int k = 0; k < stripWords; ++k) {
                const uint32_t here = row[k] & masks[k];
                const uint32_t changed = here ^ above[k];
                if (changed == 0) {
                    continue;
                }
                for (uint32_t starts = here & changed; starts != 0; starts &= starts - 1) {
                    startRow[k * 32 + std::countr_zero(starts)] = y;
                }
                for (uint32_t ends = above[k] & changed; ends != 0; ends &= ends - 1) {
                    const int column = k * 32 + std::countr_zero(ends);
                    AppendRun(n, column, startRow[column], y);
                    ++perColumn[column];
                }
                above[k] = here;
            }
        }
        // Runs still open at the bottom reach the last row and are dropped.
        int64_t next[kStripColumns];
        int64_t offset = *total;
        for (int c = 0; c < kStripColumns; ++c) {
            next[c] = offset;
            offset += perColumn[c];
        }
        for (int64_t i = 0; i < n; ++i) {
            const StripRun& run = g_segments.scratch[i];
            const int64_t index = next[run.column]++;
            if (index < capacity) {
                table[index] = {firstColumn + run.column, run.top, run.end, 0, 0, 0, 0};
            }
        }
        *total += n;
    }
    return 0;
}

void FreeScratch() {
    Heap_FreeOf(g_segments.scratch);
    g_segments.scratchCapacity = 0;
}

VertSeg* NewTable(int64_t capacity) {
    VertSeg* table = nullptr;
    if (!Heap_AllocOf(table, std::max<int64_t>(capacity, 1) * int64_t{sizeof(VertSeg)})) {
        EngineStop(kEngineTagNoMemory);
    }
    return table;
}

}  // namespace

int Vertsegs_Build(EnginePollFn poll) {
    EngineArray<VertSeg>& t = g_segments.table;
    if (t.records != nullptr) {
        return 0;
    }
    VertSeg* table = NewTable(kVertsegsFirstCapacity);
    int64_t total = 0;
    int cancelled = Collect(poll, table, kVertsegsFirstCapacity, &total);
    if (cancelled == 0 && total > kVertsegsFirstCapacity) {
        Heap_FreeOf(table);
        if (total > INT32_MAX) {
            EngineStop(kEngineTagNoMemory);
        }
        table = NewTable(total);
        cancelled = Collect(poll, table, total, &total);
    }
    FreeScratch();
    if (cancelled != 0) {
        Heap_FreeOf(table);
        return 1;
    }
    t.records = table;
    t.count = static_cast<int32_t>(total);
    t.capacity = static_cast<int32_t>(std::max<int64_t>(total, kVertsegsFirstCapacity));
    return 0;
}

int Vertsegs_Find(int row, int column) {
    const EngineArray<VertSeg>& t = g_segments.table;
    int lo = 0, hi = t.count;  // the first segment after (column, row) lies in [lo, hi]
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const VertSeg& s = t.records[mid];
        if (s.column < column || (s.column == column && s.top <= row)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        return -1;
    }
    const VertSeg& s = t.records[lo - 1];
    return s.column == column && row >= s.top && row < s.end ? lo - 1 : -1;
}

void Vertsegs_MarkOnLine(int segment) {
    g_segments.table.At(segment).onLine = 1;
}
void Vertsegs_MarkTopOnLine(int segment) {
    g_segments.table.At(segment).topOnLine = 1;
}
void Vertsegs_MarkEndOnLine(int segment) {
    g_segments.table.At(segment).endOnLine = 1;
}

void Vertsegs_ClearMarks() {
    EngineArray<VertSeg>& t = g_segments.table;
    for (int i = 0; i < t.count; ++i) {
        t.records[i].topOnLine = 0;
        t.records[i].endOnLine = 0;
        t.records[i].onLine = 0;
    }
}

void Vertsegs_Free() {
    EngineArray<VertSeg>& t = g_segments.table;
    Heap_FreeOf(t.records);
    t.count = 0;
    t.capacity = 0;
    FreeScratch();
}

const VertSeg* Vertsegs_Table() {
    return g_segments.table.records;
}
int32_t Vertsegs_Count() {
    return g_segments.table.count;
}
const VertSeg& Vertsegs_At(int segment) {
    return g_segments.table.At(segment);
}
