// The vertical segment table. The page is walked in strips of 512 columns, row after row, a 32-bit word
// at a time: a word that differs from the one above marks where runs start and end, so the work follows
// the number of runs rather than the number of pixels. Each strip's runs are then put in column order.
// A run that reaches the page's last row is not a segment. The strips are independent: they are walked
// and placed on the column threads, each into places of its own, which gives the table one walk gives.
#include "engine/vertical_segments.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "engine/engine_array.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/one_bit_page_image.h"
#include "foundation/column_slices.h"

namespace {

constexpr int kStripWords = 16;
constexpr int kStripColumns = kStripWords * 32;

struct StripRun {
    int32_t column;  // within the strip
    int32_t top;
    int32_t end;
};

// One strip's runs in the order the walk meets them (by the row where they end), and how many each of
// its columns holds.
struct StripWork {
    std::vector<StripRun> runs;
    int64_t perColumn[kStripColumns] = {};
};

struct VertsegsState {
    EngineArray<VertSeg> table;
};
VertsegsState g_segments;

int StripCount(const EnginePageImage& page) {
    return (page.wordsPerRow + kStripWords - 1) / kStripWords;
}

// Walks strip k of the page, row after row, into work.
void WalkStrip(const EnginePageImage& page, int k, StripWork& work) {
    const int words = page.wordsPerRow;
    const int firstWord = k * kStripWords;
    const int stripWords = std::min(kStripWords, words - firstWord);
    const int firstColumn = firstWord * 32;
    uint32_t masks[kStripWords];
    for (int w = 0; w < stripWords; ++w) {
        const int bitsInside = std::clamp(page.width - (firstColumn + w * 32), 0, 32);
        masks[w] = bitsInside == 32 ? 0xFFFFFFFFu : ((uint32_t{1} << bitsInside) - 1);
    }
    uint32_t above[kStripWords] = {};
    int32_t startRow[kStripColumns];
    const uint32_t* row = page.rows + firstWord;
    for (int y = 0; y < page.height; ++y, row += words) {
        for (int w = 0; w < stripWords; ++w) {
            const uint32_t here = row[w] & masks[w];
            const uint32_t changed = here ^ above[w];
            if (changed == 0) {
                continue;
            }
            for (uint32_t starts = here & changed; starts != 0; starts &= starts - 1) {
                startRow[w * 32 + std::countr_zero(starts)] = y;
            }
            for (uint32_t ends = above[w] & changed; ends != 0; ends &= ends - 1) {
                const int column = w * 32 + std::countr_zero(ends);
                work.runs.push_back({column, startRow[column], y});
                ++work.perColumn[column];
            }
            above[w] = here;
        }
    }
    // Runs still open at the bottom reach the last row and are dropped.
}

// Puts strip k's runs into the table from index first on, in column order (each column's from the top).
void PlaceStrip(int k, const StripWork& work, VertSeg* table, int64_t first) {
    const int firstColumn = k * kStripWords * 32;
    int64_t next[kStripColumns];
    int64_t offset = first;
    for (int c = 0; c < kStripColumns; ++c) {
        next[c] = offset;
        offset += work.perColumn[c];
    }
    for (const StripRun& run : work.runs) {
        table[next[run.column]++] = {firstColumn + run.column, run.top, run.end, 0, 0, 0, 0};
    }
}

// Walks every strip into works: on the column threads, each strip's work its own, or, when the poll may
// stop the walk, on this thread, asking it once a column as the walk reaches the column's strip. 1 when
// the poll asked to stop, else 0.
int WalkStrips(EnginePollFn poll, const EnginePageImage& page, std::vector<StripWork>& works) {
    const int strips = StripCount(page);
    works.resize(size_t(strips));
    if (poll == nullptr) {
        // A walk that runs out of memory stops the engine here, on the caller's thread.
        std::vector<uint8_t> failed(size_t(strips), 0);
        ColumnSlices_Run(strips, 1, [&](int, int32_t begin, int32_t end) {
            for (int32_t k = begin; k < end; ++k) {
                try {
                    WalkStrip(page, k, works[size_t(k)]);
                } catch (const std::bad_alloc&) {
                    failed[size_t(k)] = 1;
                }
            }
        });
        if (std::find(failed.begin(), failed.end(), 1) != failed.end()) {
            EngineStop(kEngineTagNoMemory);
        }
        return 0;
    }
    for (int k = 0; k < strips; ++k) {
        const int firstColumn = k * kStripColumns;
        const int endColumn = std::min(page.width, firstColumn + kStripColumns);
        for (int c = firstColumn; c < endColumn; ++c) {
            if (poll(1) == 0) {
                return 1;
            }
        }
        try {
            WalkStrip(page, k, works[size_t(k)]);
        } catch (const std::bad_alloc&) {
            EngineStop(kEngineTagNoMemory);
        }
    }
    return 0;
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
    const EnginePageImage& page = Onebpp_Page();
    std::vector<StripWork> works;
    if (page.rows != nullptr && WalkStrips(poll, page, works) != 0) {
        return 1;
    }
    // A walk the poll may stop gives the poll its second pass over the columns when the first table
    // would not hold every segment, as it always has; the segments are the same.
    if (poll != nullptr && page.rows != nullptr) {
        int64_t found = 0;
        for (const StripWork& work : works) {
            found += int64_t(work.runs.size());
        }
        if (found > kVertsegsFirstCapacity) {
            works.clear();
            if (WalkStrips(poll, page, works) != 0) {
                return 1;
            }
        }
    }
    // The strips' places in the table follow from their counts; each strip then fills its own.
    std::vector<int64_t> firsts(works.size(), 0);
    int64_t total = 0;
    for (size_t k = 0; k < works.size(); ++k) {
        firsts[k] = total;
        total += int64_t(works[k].runs.size());
    }
    if (total > INT32_MAX) {
        EngineStop(kEngineTagNoMemory);
    }
    VertSeg* table = NewTable(std::max<int64_t>(total, kVertsegsFirstCapacity));
    ColumnSlices_Run(int32_t(works.size()), 1, [&](int, int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) {
            PlaceStrip(k, works[size_t(k)], table, firsts[size_t(k)]);
        }
    });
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
