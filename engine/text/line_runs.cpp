// Runs come out of the picture word column by word column: a bit set in a row but not in the row above
// starts a run, a bit set but not in the row below ends one. Counting the start bits first sizes the
// table exactly.
#include "engine/text/line_runs.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "engine/heap_arena.h"
#include "engine/page/one_bit_page_image.h"

namespace {

EngineArray<TextRun> g_runs;

}  // namespace

void TextRead_ExtractRuns(const uint8_t* picture) {
    EngineCheckPointer(picture);
    TextRead_FreeRuns();
    uint8_t* block = const_cast<uint8_t*>(picture);
    const int width = Onebpp_Width(picture), height = Onebpp_Height(picture);
    const int words = Onebpp_WordsPerRow(picture);
    auto row = [&](int y, int i) -> uint32_t {
        if (y < 0 || y >= height) {
            return 0;
        }
        uint32_t w = Onebpp_Row(block, y)[i];
        const int lastBits = width - 32 * i;  // bits beyond the width are not part of the picture
        if (lastBits < 32) {
            w &= lastBits <= 0 ? 0u : (uint32_t{1} << lastBits) - 1;
        }
        return w;
    };
    int64_t count = 0;
    for (int i = 0; i < words; ++i) {
        for (int y = 0; y < height; ++y) {
            count += std::popcount(row(y, i) & ~row(y - 1, i));
        }
    }
    if (!Heap_AllocZeroOf(g_runs.records, std::max<int64_t>(1, count) * int64_t{sizeof(TextRun)})) {
        EngineStop(kEngineTagNoMemory);
    }
    g_runs.capacity = static_cast<int32_t>(count);
    g_runs.count = 0;
    std::vector<int32_t> starts(32);
    for (int i = 0; i < words; ++i) {
        for (int y = 0; y < height; ++y) {
            const uint32_t here = row(y, i);
            for (uint32_t s = here & ~row(y - 1, i); s != 0; s &= s - 1) {
                starts[static_cast<size_t>(std::countr_zero(s))] = y;
            }
            for (uint32_t e = here & ~row(y + 1, i); e != 0; e &= e - 1) {
                const int bit = std::countr_zero(e);
                g_runs.AppendSlot() = TextRun{32 * i + bit, starts[static_cast<size_t>(bit)], y + 1, 0, 0};
            }
        }
    }
    // Runs were found word column by word column in row order; the table is read by column, then top.
    std::stable_sort(g_runs.records, g_runs.records + g_runs.count,
                     [](const TextRun& a, const TextRun& b) { return a.x < b.x; });
}

EngineArray<TextRun>& TextRead_Runs() {
    return g_runs;
}

void TextRead_FreeRuns() {
    Heap_FreeOf(g_runs.records);
    g_runs = {};
}
