// The engine's sorting routines.
#include "engine/maths/sorting.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine_fatal.h"

// Sorts the caller's arrays in place. Each routine handles a count below 2 before it looks at the
// pointer, so an empty list may come with null. The unique sort runs the general one first,
// because its single pass compares neighbours and needs equal items side by side.
void Smooth_Sort(void* items, int count, int itemSize, SmoothCompareFn compare) {
    if (count <= 1) {
        return;
    }
    EngineCheckPointer(items);
    if (compare == nullptr || itemSize <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    std::qsort(items, static_cast<size_t>(count), static_cast<size_t>(itemSize), compare);
}

void Smooth_SortKey16(uint32_t* items, int count) {
    if (count <= 1) {
        return;
    }
    EngineCheckPointer(items);
    std::sort(items, items + count, [](uint32_t a, uint32_t b) {
        // The low half is compared as signed, so 0xFFFF counts as -1 and comes before 0; the high
        // half takes no part.
        return static_cast<int16_t>(a & 0xFFFFu) < static_cast<int16_t>(b & 0xFFFFu);
    });
}

void Smooth_SortPairs(int32_t* records, int count) {
    if (count <= 1) {
        return;
    }
    EngineCheckPointer(records);
    // Insertion sort: the records come nearly in order, and equal keys keep their order.
    for (int i = 1; i < count; ++i) {
        int32_t moving[5];
        std::memcpy(moving, records + int64_t{i} * 5, sizeof moving);
        int j = i;
        for (; j > 0; --j) {
            const int32_t* before = records + int64_t{j - 1} * 5;
            // An equal record ends the search, which keeps the sort stable: (2, 3) stops behind
            // another (2, 3) but moves ahead of (2, 5).
            if (before[0] < moving[0] || (before[0] == moving[0] && before[1] <= moving[1])) {
                break;
            }
            std::memcpy(records + int64_t{j} * 5, before, sizeof moving);
        }
        std::memcpy(records + int64_t{j} * 5, moving, sizeof moving);
    }
}

int Smooth_SortUnique(void* items, int count, int itemSize, SmoothCompareFn compare) {
    if (count <= 0) {
        return 0;
    }
    Smooth_Sort(items, count, itemSize, compare);
    auto* bytes = static_cast<uint8_t*>(items);
    int kept = 1;
    for (int i = 1; i < count; ++i) {
        uint8_t* item = bytes + int64_t{i} * itemSize;
        // The comparison is with the last item kept: 1, 1, 2 skips the second 1 and moves 2 to
        // place 1.
        if (compare(bytes + int64_t{kept - 1} * itemSize, item) != 0) {
            if (kept != i) {
                std::memcpy(bytes + int64_t{kept} * itemSize, item, static_cast<size_t>(itemSize));
            }
            ++kept;
        }
    }
    return kept;
}
