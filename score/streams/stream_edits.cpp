// Byte moves inside the open score's streams and entry moves inside the layout table of the shown page.
// Every routine checks its indices against the tables it changes, so an edit made on a stale caret
// changes nothing rather than write outside a block.
#include "score/streams/stream_edits.h"

#include <algorithm>
#include <cstring>

#include "documents/page_store/page_buffer.h"
#include "score/editing/layout_item_table.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

namespace {

// The stream tables are declared with kStreamTableEntries (67) places, but only slots 0 to 64
// pass, so the last two are never edited from here.
bool SlotValid(int32_t slot) {
    return slot >= 0 && slot < kStreamSlots;
}

// The stored count is clamped before use because it sets the length of the memmove calls below; a
// negative one would turn into a huge size_t.
int32_t PageRecordCount() {
    return std::clamp<int32_t>(MainPageBuffer.itemCount, 0, kLayoutTableMaxCount);
}

// A table that is full stays full: the entry moved past the last counted place drops out of the count.
int32_t GrownCount(int32_t count) {
    // The inner min stops a full count at 4,095 before the one is added: 10 gives 11, 4,095 gives
    // 4,096, and 4,096 gives 4,096 again.
    return std::min<int32_t>(std::min<int32_t>(count, kLayoutTableMaxCount - 1) + 1, kLayoutTableMaxCount);
}

}  // namespace

int32_t OpenScore_ItemLength(int32_t slot, int32_t pos) {
    if (!SlotValid(slot)) {
        return 0;
    }
    return ScoreStream_ItemLength(ScoreStreamTable.base[slot], ScoreStreamTable.used[slot], pos);
}

ScoreItem* OpenScore_Item(int32_t slot, int32_t pos) {
    return OpenScore_ItemLength(slot, pos) > 0 ? ScoreStreamTable.base[slot] + pos : nullptr;
}

bool OpenScore_IsItemStart(int32_t slot, int32_t pos) {
    if (!SlotValid(slot) || pos < 0 || pos > ScoreStreamTable.used[slot]) {
        return false;
    }
    // Items carry no mark of where they begin, so only a walk from byte 0 can tell. With items of
    // 2, 1 and 1 bytes, pos 1 fails because the walk steps from 0 to 2, while pos 4, the used
    // length, passes as the place to append.
    int32_t at = 0;
    while (at < pos) {
        const int32_t length = OpenScore_ItemLength(slot, at);
        // A zero length means the item does not fit the used bytes; going on would leave at
        // unchanged and loop forever.
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return at == pos;
}

void PageStartRows_Shift(int32_t slot, int32_t firstRow, int32_t lastRow, int32_t delta) {
    if (!SlotValid(slot) || delta == 0) {
        return;
    }
    const int32_t first = std::max<int32_t>(firstRow, 1);
    const int32_t last = std::min<int32_t>(lastRow, kMaxScorePages - 1);
    for (int32_t row = first; row <= last; ++row) {
        PageStartTable.rows[row][slot] += delta;
    }
}

bool ScoreStream_OpenBytes(int32_t slot, int32_t pos, int32_t n) {
    if (!SlotValid(slot) || n < 0) {
        return false;
    }
    uint8_t* base = ScoreStreamTable.base[slot];
    const int32_t used = ScoreStreamTable.used[slot];
    // The sum is taken in 64 bits so that a large n cannot wrap round and pass the size test. The
    // base is read on each call because a reserve may have moved the block.
    if (base == nullptr || pos < 0 || pos > used ||
        static_cast<int64_t>(used) + n > static_cast<int64_t>(ScoreStreamTable.size[slot])) {
        return false;
    }
    // Source and target overlap, hence memmove. The opened bytes keep their old contents until the
    // caller fills them, and the page start rows do not change here: PageStartRows_Shift is a
    // separate call.
    std::memmove(base + pos + n, base + pos, static_cast<size_t>(used - pos));
    ScoreStreamTable.used[slot] = used + n;
    return true;
}

bool ScoreStream_RemoveBytes(int32_t slot, int32_t pos, int32_t n) {
    if (!SlotValid(slot) || n < 0) {
        return false;
    }
    uint8_t* base = ScoreStreamTable.base[slot];
    const int32_t used = ScoreStreamTable.used[slot];
    if (base == nullptr || pos < 0 || static_cast<int64_t>(pos) + n > used) {
        return false;
    }
    // Only the used length shrinks; the block keeps its size, so a later opening can use the room
    // again.
    std::memmove(base + pos, base + pos + n, static_cast<size_t>(used - pos - n));
    ScoreStreamTable.used[slot] = used - n;
    return true;
}

int32_t LayoutCount() {
    return std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
}

bool LayoutEntries_Open(int32_t index) {
    const int32_t count = LayoutCount();
    if (index < 0 || index > count) {
        return false;
    }
    // In a full table the last entry moves to index 4,096, so the array needs one place beyond the
    // largest count.
    std::memmove(&LayoutItemTable.entries[index + 1], &LayoutItemTable.entries[index],
                 sizeof(LayoutEntry) * static_cast<size_t>(count - index));
    LayoutItemTable.count = static_cast<int16_t>(GrownCount(count));
    return true;
}

void LayoutEntries_Remove(int32_t index) {
    const int32_t count = LayoutCount();
    if (index < 0 || index >= count) {
        return;
    }
    std::memmove(&LayoutItemTable.entries[index], &LayoutItemTable.entries[index + 1],
                 sizeof(LayoutEntry) * static_cast<size_t>(count - index - 1));
    LayoutItemTable.count = static_cast<int16_t>(count - 1);
}

bool PageItemRecords_Open(int32_t index, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const int32_t count = PageRecordCount();
    // Unlike LayoutEntries_Open, an index beyond the count is accepted here. With count 3 and
    // index 5 nothing moves, record 5 is written, the count becomes 6, and records 3 and 4 keep
    // whatever they held.
    if (index < 0 || index > kLayoutTableMaxCount) {
        return false;
    }
    if (index < count) {
        const size_t moved = static_cast<size_t>(count - index);
        std::memmove(&MainPageBuffer.itemRects[index + 1], &MainPageBuffer.itemRects[index],
                     sizeof(PageItemRect) * moved);
        std::memmove(&MainPageBuffer.itemValues[index + 1], &MainPageBuffer.itemValues[index],
                     sizeof(float) * moved);
    }
    MainPageBuffer.itemRects[index] = PageItemRect{left, right, top, bottom};
    MainPageBuffer.itemCount = static_cast<int16_t>(GrownCount(std::max(count, index)));
    return true;
}

void PageItemRecords_Remove(int32_t index) {
    const int32_t count = PageRecordCount();
    if (index < 0 || index >= count) {
        return;
    }
    // Rectangles and values are parallel arrays, so both must move by the same number of places or
    // later records would pair with the wrong value.
    const size_t moved = static_cast<size_t>(count - index - 1);
    std::memmove(&MainPageBuffer.itemRects[index], &MainPageBuffer.itemRects[index + 1],
                 sizeof(PageItemRect) * moved);
    std::memmove(&MainPageBuffer.itemValues[index], &MainPageBuffer.itemValues[index + 1],
                 sizeof(float) * moved);
    MainPageBuffer.itemCount = static_cast<int16_t>(count - 1);
}

void LayoutEntries_ShiftPositions(int32_t stream, int32_t from, int32_t delta, int32_t except) {
    const int32_t count = LayoutCount();
    for (int32_t i = 0; i < count; ++i) {
        LayoutEntry& entry = LayoutItemTable.entries[i];
        // An entry exactly at from moves too. With from 10 and delta 3, positions 8, 10 and 12
        // become 8, 13 and 15, unless except names the entry at 10, which then stays.
        if (i != except && entry.stream == stream && entry.position >= from) {
            entry.position += delta;
        }
    }
}

void StaveLineEnds_Shift(int32_t line, int32_t delta) {
    const int32_t lines = std::clamp<int32_t>(MeasuredLineList.count, 0, kMeasuredLineMax);
    // A negative line shifts every recorded end, and a line at or past the count shifts none.
    for (int32_t p = std::max<int32_t>(line, 0); p < lines; ++p) {
        MeasuredLineList.end[p] += delta;
    }
}
