// The vertical segment table. The page is walked in strips of 256 columns, row after row, a 32-bit word
// at a time: a word that differs from the one above marks where runs start and end, so the work follows
// the number of runs rather than the number of pixels. A run that reaches the page's last row is not a
// segment. Each strip is walked twice: once to count the runs of each of its columns, which gives every
// column its place in the table, then again to write each run straight into its column's next place, so
// that no list of runs is built on the way (fresh memory costs a page fault per page touched). The strips
// are independent and are walked on the column threads; each writes places of its own, which gives the
// table one walk gives: column after column, each column's runs from the top.
#include "engine/page/vertical_segments.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "engine/engine_array.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/page/one_bit_page_image.h"
#include "foundation/tasks/column_slices.h"

namespace {

constexpr int kStripWords = 8;
constexpr int kStripColumns = kStripWords * 32;

struct VertsegsState {
    EngineArray<VertSeg> table;
};
VertsegsState g_segments;

int StripCount(const EnginePageImage& page) {
    return (page.wordsPerRow + kStripWords - 1) / kStripWords;
}

// Walks strip k of the page, row after row, and hands each run that ends above the last row to
// found(column, top, end), column within the strip, in the order the walk meets them (by the row where
// they end).
template <typename Found>
void WalkStrip(const EnginePageImage& page, int k, Found&& found) {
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
                found(column, startRow[column], y);
            }
            above[w] = here;
        }
    }
    // Runs still open at the bottom reach the last row and are dropped.
}

// Counts strip k's runs into perColumn (page columns).
void CountStrip(const EnginePageImage& page, int k, int32_t* perColumn) {
    int32_t* counts = perColumn + k * kStripColumns;
    WalkStrip(page, k, [counts](int column, int32_t, int32_t) { ++counts[column]; });
}

// Writes strip k's runs into the table, each at its column's next place (next holds a place for every
// page column).
void PlaceStrip(const EnginePageImage& page, int k, VertSeg* table, int64_t* next) {
    const int firstColumn = k * kStripColumns;
    int64_t* places = next + firstColumn;
    WalkStrip(page, k, [&](int column, int32_t top, int32_t end) {
        table[places[column]++] = {firstColumn + column, top, end, 0, 0, 0, 0};
    });
}

// Counts every strip's runs into perColumn: on the column threads or, when the poll may stop the walk,
// on this thread, asking it once a column as the walk reaches the column's strip. 1 when the poll asked
// to stop, else 0.
int CountStrips(EnginePollFn poll, const EnginePageImage& page, std::vector<int32_t>& perColumn) {
    const int strips = StripCount(page);
    perColumn.assign(size_t(strips) * kStripColumns, 0);
    if (poll == nullptr) {
        ColumnSlices_Run(strips, 1, [&](int, int32_t begin, int32_t end) {
            for (int32_t k = begin; k < end; ++k) {
                CountStrip(page, k, perColumn.data());
            }
        });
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
        CountStrip(page, k, perColumn.data());
    }
    return 0;
}

// The poll's second pass over the columns, asked once a column.
int PollColumns(EnginePollFn poll, const EnginePageImage& page) {
    for (int c = 0; c < StripCount(page) * kStripColumns && c < page.width; ++c) {
        if (poll(1) == 0) {
            return 1;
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
    std::vector<int32_t> perColumn;
    if (page.rows != nullptr && CountStrips(poll, page, perColumn) != 0) {
        return 1;
    }
    // Each column's first place follows from the counts of the columns before it.
    std::vector<int64_t> next(perColumn.size(), 0);
    int64_t total = 0;
    for (size_t c = 0; c < perColumn.size(); ++c) {
        next[c] = total;
        total += perColumn[c];
    }
    // A walk the poll may stop gives the poll its second pass over the columns when the first table
    // would not hold every segment, as it always has; the segments are the same.
    if (poll != nullptr && page.rows != nullptr && total > kVertsegsFirstCapacity &&
        PollColumns(poll, page) != 0) {
        return 1;
    }
    if (total > INT32_MAX) {
        EngineStop(kEngineTagNoMemory);
    }
    VertSeg* table = NewTable(std::max<int64_t>(total, kVertsegsFirstCapacity));
    if (page.rows != nullptr) {
        ColumnSlices_Run(StripCount(page), 1, [&](int, int32_t begin, int32_t end) {
            for (int32_t k = begin; k < end; ++k) {
                PlaceStrip(page, k, table, next.data());
            }
        });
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
