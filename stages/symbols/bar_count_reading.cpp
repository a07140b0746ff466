#include "stages/symbols/bar_count_reading.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "engine/music_references.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/symbol_classifier.h"

namespace {

constexpr uint16_t kMultiBarRest = 74;
constexpr uint8_t kTextBarCount = 22;
constexpr int32_t kFewestBars = 2;
constexpr int32_t kMostBars = 1023;
constexpr int32_t kCountWhenUnread = 10;

// Whether the text stands over the rest as its count does: within the rest's columns, above its stave and
// below the stave before, its foot within a quarter of the page's scale of the stave's top line.
bool StandsOver(const TextItem& t, const SymbolRecord& rest, const StaveRecord* staves, int32_t stave) {
    const int32_t staveTop = staves[stave].topY;
    return t.left >= rest.left && t.right <= rest.right && t.top < staveTop &&
           (stave == 0 || t.top > staves[stave - 1].bottomY) && staveTop - t.bottom < PageScaleValue() / 4 &&
           t.right >= t.left && t.bottom >= t.top;
}

}  // namespace

void BarCounts_ReadAgain(const StaveRecord* staves, int32_t staveCount, int32_t first, SymbolRecord* symbols,
                         int32_t symbolCount, TextItem* texts, int32_t textCount, BarCountReader read,
                         void* context) {
    if (staves == nullptr || symbols == nullptr || texts == nullptr || read == nullptr) {
        return;
    }
    for (int32_t i = 0; i < symbolCount; ++i) {
        SymbolRecord& rest = symbols[i];
        if (rest.kind != kMultiBarRest) {
            continue;
        }
        const int32_t stave = FindStaveInGroup(staves, staveCount, first, rest.staveInGroup);
        if (stave < 0) {
            continue;
        }
        // The text the count came from, else, for a rest left at the count of an unread one, the nearest
        // text over it.
        int32_t taken = -1, nearest = -1;
        int32_t takenDistance = 65536, nearestDistance = 65536;
        for (int32_t j = 0; j < textCount; ++j) {
            const TextItem& t = texts[j];
            if (!StandsOver(t, rest, staves, stave)) {
                continue;
            }
            const int32_t d = std::abs((t.left + t.right) / 2 - (rest.left + rest.right) / 2);
            if (t.kind == kTextBarCount && d < takenDistance) {
                taken = j;
                takenDistance = d;
            }
            if (d < nearestDistance) {
                nearest = j;
                nearestDistance = d;
            }
        }
        const int32_t j = taken >= 0 ? taken : rest.value == kCountWhenUnread ? nearest : -1;
        if (j < 0) {
            continue;
        }
        const TextItem& t = texts[j];
        const int32_t count = read(context, t.left, t.top, t.right, t.bottom, stave);
        if (count >= kFewestBars && count <= kMostBars) {
            rest.value = count;
            texts[j].kind = kTextBarCount;
        }
    }
}

int32_t BarCounts_ReadFromPage(void* context, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t stave) {
    const BarCountPage* page = static_cast<const BarCountPage*>(context);
    // Without the engine's references and staves there is nothing to read with.
    if (page == nullptr || page->pixels == nullptr || Muslref_Count() == 0 || stave < 0 ||
        stave >= Findstav_Count()) {
        return -1;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, page->width - 1);
    bottom = std::min(bottom, page->height - 1);
    if (right < left || bottom < top) {
        return -1;
    }
    const int32_t rowBytes = (page->width + 31) / 32 * 4;
    const int32_t width = right - left + 1, height = bottom - top + 1;
    std::vector<uint8_t> box(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = page->pixels + static_cast<size_t>(top + y) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t X = left + x;
            box[static_cast<size_t>(y) * width + x] = (row[X / 8] >> (X % 8)) & 1;
        }
    }
    return Mclassif_ReadNumber(box.data(), width, height, stave);
}
