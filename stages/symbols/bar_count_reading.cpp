#include "stages/symbols/bar_count_reading.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assembly/rest_checks.h"
#include "assembly/stave_group_lookups.h"
#include "engine/music_references.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/symbol_classifier.h"
#include "stages/symbols/big_symbol_regions.h"

namespace {

constexpr uint16_t kMultiBarRest = 74;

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
            if (!TextStandsOverRest(t, rest, staves, stave)) {
                continue;
            }
            const int32_t d = std::abs((t.left + t.right) / 2 - (rest.left + rest.right) / 2);
            if (t.kind == kTextMultiRestNumber && d < takenDistance) {
                taken = j;
                takenDistance = d;
            }
            if (d < nearestDistance) {
                nearest = j;
                nearestDistance = d;
            }
        }
        const int32_t j = taken >= 0 ? taken : rest.value == kUnreadRestBarsDefault ? nearest : -1;
        if (j >= 0) {
            const TextItem& t = texts[j];
            const int32_t count = read(context, t.left, t.top, t.right, t.bottom, stave);
            if (count >= kFewestRestBars && count <= kMostRestBars) {
                rest.value = count;
                texts[j].kind = kTextMultiRestNumber;
                continue;
            }
        }
        if (rest.value != kUnreadRestBarsDefault) {
            continue;
        }
        // A rest whose count went unread, with no text over it that reads as one (another music font's
        // figures, taken for no text or for another): the figures are read where a count stands, over the
        // middle of the rest (a rehearsal mark may stand over its end) and above the stave, clear of its top
        // line and of the stave above.
        const StaveRecord& st = staves[stave];
        const int32_t gap = std::max(1, (st.bottomY - st.topY) / 4);
        int32_t top = st.topY - PageScaleValue() / 4;
        if (stave > 0) {
            top = std::max<int32_t>(top, staves[stave - 1].bottomY + 1);
        }
        const int32_t bottom = st.topY - std::max(1, gap / 4);
        const int32_t middle = (rest.left + rest.right) / 2;
        const int32_t half = std::max((rest.right - rest.left) / 4, 3 * gap / 2);
        const int32_t count =
            bottom > top ? read(context, middle - half, top, middle + half, bottom, stave) : -1;
        if (count >= kFewestRestBars && count <= kMostRestBars) {
            rest.value = count;
        }
    }
}

int32_t BarCounts_ReadFromPage(void* context, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t stave) {
    const BitPage* page = static_cast<const BitPage*>(context);
    // Without the engine's references and staves there is nothing to read with.
    if (page == nullptr || page->bits == nullptr || Muslref_Count() == 0 || stave < 0 ||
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
    const int32_t width = right - left + 1, height = bottom - top + 1;
    std::vector<uint8_t> box(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            box[static_cast<size_t>(y) * width + x] = Bit_IsInk(*page, left + x, top + y) ? 1 : 0;
        }
    }
    return Mclassif_ReadNumber(box.data(), width, height, stave);
}
