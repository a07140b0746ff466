// The shown page's list of stave lines and the test that joins a line to the one before it.
#include "view/stave_line_list.h"

StaveLineListRecord StaveLineList = {};

namespace {

bool SlotValid(int32_t slot) {
    return slot >= 0 && slot < kStreamTableEntries;
}

bool SameName(const char16_t* a, const char16_t* b) {
    for (int i = 0; i < kStaveNameUnits; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
        if (a[i] == 0) {
            return true;
        }
    }
    return true;
}

}  // namespace

bool Stave_SameAsPrevious(int32_t line, const PageBuffer* page) {
    if (page == nullptr || line < 1 || line >= StaveLineList.count || line >= kStaveLineListCapacity) {
        return false;
    }
    const int32_t a = StaveLineList.slots[line - 1];
    const int32_t b = StaveLineList.slots[line];
    if (!SlotValid(a) || !SlotValid(b)) {
        return false;
    }
    return SameName(page->staveNames[a], page->staveNames[b]) &&
           (page->tablatureFlags[a] != 0) == (page->tablatureFlags[b] != 0) &&
           page->staveLineCounts[a] == page->staveLineCounts[b];
}
