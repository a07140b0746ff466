// Storing and deleting items that belong to every stave. The matching place in another stave is found by
// counting from the page's start in that stave: the systems before it, the bar items in its system and
// its ordinal among the like items of its bar. Every stave gets its own byte moves, entry, record and
// line-end corrections, so the layout table stays usable for the next stave and the next edit.
#include "score/items/all_staves_items.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "foundation/messages/messages.h"
#include "score/editing/caret.h"
#include "score/editing/editing_services.h"
#include "score/editing/item_storing.h"
#include "score/editing/layout_item_table.h"
#include "score/items/respelling.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_edits.h"
#include "score/streams/stream_tables.h"
#include "score/streams/undo_ring.h"

namespace {

constexpr int32_t kSmallestGrowth = 4;
// The skew of a stave line record is kept in 1/4,096.
constexpr int32_t kSkewUnit = 4096;

int KindOf(const ScoreItem* item) {
    return item[0] & 7;
}

// Where a stave is matched: systems before the item, bar items before it in its system, and its ordinal
// among the like items of its bar (1 for the first).
struct MatchKey {
    int32_t systems = 0;
    int32_t bars = 0;
    int32_t ordinal = 0;
    bool operator==(const MatchKey& other) const {
        return systems == other.systems && bars == other.bars && ordinal == other.ordinal;
    }
};

// Which items of a bar count for the ordinal.
enum class RestRule {
    kMarked,   // multi-bar rests, and rests that are the caret or selected (storing in place)
    kTwoBars,  // multi-bar rests of two bars or more (deleting)
};

bool IsLike(const ScoreItem* item, int kind, RestRule rests, int32_t stave, int32_t pos) {
    if (KindOf(item) != kind) {
        return false;
    }
    switch (kind) {
        case kItemBar:
            return (item[0] & 0x80) == 0;
        case kItemTimeSig:
            return (item[1] & 0x80) == 0;
        case kItemRest:
            if (rests == RestRule::kTwoBars) {
                return (item[0] & 0x08) != 0 && MultiBarRest_TestedCount(item) > 1;
            }
            return (item[0] & 0x08) != 0 || Item_IsMarked(stave, pos);
        default:
            return true;
    }
}

int32_t PageStart(int32_t stave) {
    const int32_t page = PageStartTable.currentPage;
    if (page < 1 || page > kMaxScorePages) {
        return 0;
    }
    return PageStartTable.rows[page - 1][stave];
}

// The end of the current page in the stave: the next page's start, or the stream's end on the last page.
int32_t PageEnd(int32_t stave) {
    const int32_t page = PageStartTable.currentPage;
    const int32_t used = ScoreStreamTable.used[stave];
    if (page >= 1 && page < PageStartTable.pageCount && page < kMaxScorePages) {
        return std::clamp<int32_t>(PageStartTable.rows[page][stave], 0, used);
    }
    return used;
}

// Walks a stave from its page start, counting as MatchKey does. visit(pos, item, key) is called for each
// like item with its key and answers true to stop. The walk ends at the end-of-system marker that follows
// `lastSystem` markers (or the stream's end).
template <typename Visit>
void WalkKeys(int32_t stave, int kind, RestRule rests, int32_t lastSystem, Visit visit) {
    MatchKey key;
    int32_t like = 0;
    for (int32_t pos = PageStart(stave);;) {
        const int32_t length = OpenScore_ItemLength(stave, pos);
        if (length == 0) {
            return;
        }
        const ScoreItem* item = ScoreStreamTable.base[stave] + pos;
        if (item[0] == kEndOfStream) {
            return;
        }
        if (item[0] == kEndOfSystem) {
            if (key.systems == lastSystem) {
                return;
            }
            ++key.systems;
            key.bars = 0;
            like = 0;
        } else if (KindOf(item) == kItemBar) {
            if (kind == kItemBar && IsLike(item, kind, rests, stave, pos)) {
                MatchKey here = key;
                here.ordinal = 1;
                if (visit(pos, item, here)) {
                    return;
                }
            }
            ++key.bars;
            like = 0;
        } else if (IsLike(item, kind, rests, stave, pos)) {
            ++like;
            MatchKey here = key;
            here.ordinal = like;
            if (visit(pos, item, here)) {
                return;
            }
        }
        pos += length;
    }
}

// The key of the item at `at` in its stave (its ordinal counted as if it were a like item).
MatchKey KeyOf(int32_t stave, int32_t at, int kind, RestRule rests) {
    MatchKey key;
    int32_t like = 0;
    for (int32_t pos = PageStart(stave); pos < at;) {
        const int32_t length = OpenScore_ItemLength(stave, pos);
        if (length == 0) {
            break;
        }
        const ScoreItem* item = ScoreStreamTable.base[stave] + pos;
        if (item[0] == kEndOfSystem) {
            ++key.systems;
            key.bars = 0;
            like = 0;
        } else if (KindOf(item) == kItemBar) {
            ++key.bars;
            like = 0;
        } else if (IsLike(item, kind, rests, stave, pos)) {
            ++like;
        }
        pos += length;
    }
    key.ordinal = kind == kItemBar ? 1 : like + 1;
    return key;
}

const PageStaffRecord* LineRecord(int32_t line) {
    if (line < 0 || line >= std::min<int32_t>(MainPageBuffer.staveCount, kPageMaxStaves)) {
        return nullptr;
    }
    return &MainPageBuffer.staves[line];
}

// The caret item's page-image rectangle carried over to another stave line: moved down by the difference
// of the lines' reference y, and sideways by the caret line's skew over that distance.
PageItemRect PlaceOnLine(int32_t caretLine, int32_t otherLine) {
    const CaretRect& caret = Editing.caretRect;
    PageItemRect rect{caret.left, caret.right, caret.top, caret.bottom};
    const PageStaffRecord* from = LineRecord(caretLine);
    const PageStaffRecord* to = LineRecord(otherLine);
    if (from == nullptr || to == nullptr) {
        return rect;
    }
    const int32_t dy = to->topY - from->topY;
    const int32_t shift = from->valueA * (from->topY - to->topY) / kSkewUnit;
    rect.left += shift;
    rect.right += shift;
    rect.top += dy;
    rect.bottom += dy;
    return rect;
}

int32_t LineOfEntry(int32_t index) {
    return index >= 0 && index < kLayoutTableEntries ? LayoutItemTable.entries[index].line : -1;
}

int8_t KeyOfSignature(const ScoreItem* item) {
    const int count = (item[0] >> 4) & 7;
    return static_cast<int8_t>((item[0] & 0x08) != 0 ? count : -count);
}

void RespellForKey(int32_t stave, int32_t from, int8_t key) {
    int32_t clef = kRespellKeep;
    int32_t variant = kRespellKeep;
    ScoreStream_RespellFrom(stave, from, true, false, kRespellKeep, &clef, &variant, &key, nullptr, nullptr,
                            nullptr);
}

// The selection keeps naming the same entries after an entry was opened at index.
void SelectionAfterOpen(int32_t index) {
    const int32_t count = std::clamp<int32_t>(Editing.selectionCount, 0, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i) {
        if (Editing.selection[i] >= index) {
            ++Editing.selection[i];
        }
    }
}

// Where the new item goes in stave k's system `system`: the byte position, its entry index and whether it
// closes the system. False when the stave has no such system or nothing laid out to place it by.
bool FindInsertionPoint(int32_t k, int32_t system, int32_t* position, int32_t* index, bool* atEnd) {
    const int32_t pageEnd = PageEnd(k);
    int32_t start = -1;
    int32_t end = -1;
    int32_t markers = 0;
    int32_t systemStart = PageStart(k);
    for (int32_t pos = systemStart; pos < pageEnd;) {
        const int32_t length = OpenScore_ItemLength(k, pos);
        if (length == 0) {
            return false;
        }
        if (ScoreStreamTable.base[k][pos] == kEndOfSystem) {
            if (markers == system) {
                start = systemStart;
                end = pos;
                break;
            }
            ++markers;
            systemStart = pos + length;
        }
        pos += length;
    }
    if (start < 0) {
        return false;
    }
    int32_t found = -1;
    for (int32_t pos = start; pos < end;) {
        const int32_t length = OpenScore_ItemLength(k, pos);
        const ScoreItem* item = ScoreStreamTable.base[k] + pos;
        const bool last = pos + length >= end;
        const int32_t entry = Selection_Find(k, pos);
        if (((KindOf(item) == kItemSpan || KindOf(item) == kItemText) && !last) || entry < 0) {
            pos += length;
            continue;
        }
        if (MainPageBuffer.itemRects[entry].left > Editing.clickPageX) {
            *position = pos;
            found = entry;
            *atEnd = false;
            break;
        }
        if (last) {
            *position = end;
            found = entry + 1;
            *atEnd = true;
            break;
        }
        pos += length;
    }
    // Entry 0 is a place like any other: an item inserted before the page's first item goes there.
    if (found < 0) {
        return false;
    }
    // Items that share the column of the item before them stay with it.
    for (;;) {
        const ScoreItem* item = OpenScore_Item(k, *position);
        if (item == nullptr) {
            break;
        }
        const bool joined = (item[0] & 0x8F) == 0x85 || KindOf(item) == kItemText ||
                            (KindOf(item) == kItemChord && (item[1] & 0x01) != 0);
        if (!joined) {
            break;
        }
        *position += OpenScore_ItemLength(k, *position);
        ++found;
    }
    *index = found;
    return true;
}

// The updates after an edit in every stave, when nothing is selected.
void FinishEveryStave(bool redrawScore) {
    WritePageData(false, true, nullptr);
    if (redrawScore && EditingServices.ShowBarTimings != 0) {
        EditView_InvalidateScoreWindow();
    }
    EditView_SetDocumentSaved(false);
    EditView_UnmarkDocumentPage(PageStartTable.currentPage);
    EditView_InvalidateRhythmWindow();
    UndoRing.undoStateSaved = 0;
}

int32_t StaveSlotCount() {
    return std::clamp<int32_t>(MainPageBuffer.streamCount, 0, kStreamSlots);
}

}  // namespace

int32_t MultiBarRest_TestedCount(const ScoreItem* item) {
    return ((item[1] & 0x3F) << 4) | ((item[0] >> 4) & 0x0E);
}

void Score_StoreInAllStaves(bool replace) {
    // The store at the caret leaves the insert-before flag to us: only it tells whether the caret names
    // the item the new one goes before, or (already moved on) the place after the item it follows.
    const bool before = Editing.caretAtStart;
    Editing.caretAtStart = false;
    const int32_t count = LayoutCount();
    if (Editing.caret < 0 || Editing.caret > count || Editing.currentItem == nullptr) {
        return;
    }
    int32_t caretItem = Editing.caret;
    const bool after = !replace && !before && caretItem > 0;
    if (after) {
        --caretItem;
    }
    if (caretItem >= count) {
        return;
    }
    const int32_t stave = LayoutItemTable.entries[caretItem].stream;
    int32_t at = LayoutItemTable.entries[caretItem].position;
    const int32_t caretLength = OpenScore_ItemLength(stave, at);
    if (caretLength == 0) {
        return;
    }
    if (after) {
        at += caretLength;
    }
    const int32_t caretLine = LayoutItemTable.entries[caretItem].line;
    const ScoreItem* buffer = Editing.currentItem;
    const int kind = KindOf(buffer);
    const int32_t slots = StaveSlotCount();

    if (!replace) {
        const int32_t system = KeyOf(stave, at, kind, RestRule::kMarked).systems;
        for (int32_t k = 1; k < slots; ++k) {
            if (kind == kItemKey && MainPageBuffer.tablatureFlags[k] != 0) {
                continue;
            }
            int32_t position = 0;
            int32_t index = 0;
            bool atEnd = false;
            if (!FindInsertionPoint(k, system, &position, &index, &atEnd)) {
                continue;
            }
            // The new item stands on the line of the item it is placed by: the one it goes before, or the
            // system's last one when it closes the system (the entry before a line's first item lies on
            // the line above).
            const PageItemRect rect = PlaceOnLine(caretLine, LineOfEntry(atEnd ? index - 1 : index));
            Score_InsertInStave(position, k, index, rect.left, rect.right, rect.top, rect.bottom, atEnd);
        }
    } else {
        const MatchKey wanted = KeyOf(stave, at, kind, RestRule::kMarked);
        for (int32_t k = 1; k < slots; ++k) {
            WalkKeys(k, kind, RestRule::kMarked, wanted.systems,
                     [&](int32_t pos, const ScoreItem*, const MatchKey& key) {
                         if (!(key == wanted)) {
                             return false;
                         }
                         const int32_t entry = Selection_Find(k, pos);
                         if (entry < 0) {
                             return false;
                         }
                         const PageItemRect rect =
                             PlaceOnLine(caretLine, LayoutItemTable.entries[entry].line);
                         Score_ReplaceInStave(pos, k, rect.left, rect.right, rect.top, rect.bottom);
                         return true;
                     });
        }
    }
    if (Editing.selectionCount <= 0) {
        FinishEveryStave(kind != kItemBar);
    }
}

void Score_DeleteInAllStaves() {
    const int32_t caret = Editing.caret;
    if (caret < 0 || caret >= LayoutCount()) {
        return;
    }
    const int32_t stave = LayoutItemTable.entries[caret].stream;
    const int32_t at = LayoutItemTable.entries[caret].position;
    const ScoreItem* item = OpenScore_Item(stave, at);
    if (item == nullptr) {
        return;
    }
    const int kind = KindOf(item);
    const MatchKey wanted = KeyOf(stave, at, kind, RestRule::kTwoBars);
    const int32_t slots = StaveSlotCount();
    for (int32_t k = 1; k < slots; ++k) {
        WalkKeys(k, kind, RestRule::kTwoBars, wanted.systems,
                 [&](int32_t pos, const ScoreItem*, const MatchKey& key) {
                     if (!(key == wanted)) {
                         return false;
                     }
                     ScoreStream_DeleteAt(ScoreStreamTable.base[k], pos, k);
                     return true;
                 });
    }
    if (Editing.selectionCount <= 0) {
        FinishEveryStave(true);
    }
}

void Score_InsertInStave(int32_t q, int32_t k, int32_t i, int32_t left, int32_t right, int32_t top,
                         int32_t bottom, bool atSystemEnd) {
    const ScoreItem* buffer = Editing.currentItem;
    if (buffer == nullptr || k < 1 || k >= kStreamSlots || !OpenScore_IsItemStart(k, q) || i < 0 ||
        i > LayoutCount()) {
        return;
    }
    const int32_t line = ItemPositions_IndexAfter(atSystemEnd ? i - 1 : i);
    const int32_t n = itemLength(buffer);
    if (!ScoreStream_Reserve(k, std::max(n, kSmallestGrowth))) {
        Msgs_Report(0, kErrStoreNoRoom);
        return;
    }
    if (keepPitches != 0 && (buffer[0] & 0x87) == kItemKey) {
        RespellForKey(k, q, KeyOfSignature(buffer));
    }
    // The new entry stands on the line of the item it is placed by.
    const int32_t neighbourLine = LineOfEntry(atSystemEnd ? i - 1 : i);
    PageItemRecords_Open(i, left, right, top, bottom);
    if (i < Editing.caret) {
        ++Editing.caret;
    }
    SelectionAfterOpen(i);
    LayoutEntries_ShiftPositions(k, q, n, -1);
    LayoutEntries_Open(i);
    LayoutEntry& entry = LayoutItemTable.entries[i];
    entry.stream = k;
    entry.position = q;
    entry.line = neighbourLine;
    StaveLineEnds_Shift(line, 1);

    if (!ScoreStream_OpenBytes(k, q, n)) {
        return;
    }
    PageStartRows_Shift(k, PageStartTable.currentPage, PageStartTable.pageCount, n);
    std::memcpy(ScoreStreamTable.base[k] + q, buffer, static_cast<size_t>(n));
    EditView_ApplyOrigin();
    EditView_InvalidateStaveRow(line);
}

void Score_ReplaceInStave(int32_t q, int32_t k, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const ScoreItem* buffer = Editing.currentItem;
    const int32_t e = Selection_Find(k, q);
    if (buffer == nullptr || e < 0) {
        return;
    }
    const int32_t line = ItemPositions_IndexAfter(e);
    const int32_t n = itemLength(buffer);
    // The item replaced is the one at q, whatever the caret item's length.
    const int32_t r = OpenScore_ItemLength(k, q);
    if (r == 0 || !OpenScore_IsItemStart(k, q)) {
        return;
    }
    if (n > r && !ScoreStream_Reserve(k, std::max(n - r, kSmallestGrowth))) {
        Msgs_Report(0, kErrStoreNoRoom);
        return;
    }
    if (keepPitches != 0 && KindOf(buffer) == kItemKey) {
        int8_t key = KeyOfSignature(buffer);
        if ((buffer[0] & 0x80) != 0) {
            ScoreStream_StateAt(k, q, &key, nullptr, nullptr);
        }
        RespellForKey(k, q + r, key);
    }
    if (n > r) {
        ScoreStream_OpenBytes(k, q + r, n - r);
    } else if (n < r) {
        ScoreStream_RemoveBytes(k, q + n, r - n);
    }
    if (n != r) {
        PageStartRows_Shift(k, PageStartTable.currentPage, PageStartTable.pageCount, n - r);
        LayoutEntries_ShiftPositions(k, q + 1, n - r, e);
    }
    std::memcpy(ScoreStreamTable.base[k] + q, buffer, static_cast<size_t>(n));
    MainPageBuffer.itemRects[e] = PageItemRect{left, right, top, bottom};
    if (Editing.selectionCount <= 0) {
        EditView_ApplyOrigin();
        EditView_InvalidateStaveRow(line);
    }
}

void ScoreStream_DeleteAt(const ScoreItem* data, int32_t q, int32_t k) {
    if (k < 0 || k >= kStreamSlots || data == nullptr || data != ScoreStreamTable.base[k]) {
        return;
    }
    const int32_t e = Selection_Find(k, q);
    const int32_t n = OpenScore_ItemLength(k, q);
    if (e < 0 || n == 0 || !OpenScore_IsItemStart(k, q)) {
        return;
    }
    const int32_t line = ItemPositions_IndexAfter(e);
    const ScoreItem* item = ScoreStreamTable.base[k] + q;
    if (keepPitches != 0 && (item[0] & 0x87) == kItemKey) {
        int8_t key = 0;
        ScoreStream_StateAt(k, q, &key, nullptr, nullptr);
        RespellForKey(k, q + n, key);
    }
    PageItemRecords_Remove(e);
    LayoutEntries_Remove(e);
    LayoutEntries_ShiftPositions(k, q, -n, -1);
    StaveLineEnds_Shift(line, -1);
    ScoreStream_RemoveBytes(k, q, n);
    PageStartRows_Shift(k, PageStartTable.currentPage, PageStartTable.pageCount, -n);
    // The caret keeps naming its item when an entry before it goes.
    if (e < Editing.caret) {
        --Editing.caret;
    }
    if (Editing.selectionCount <= 0) {
        EditView_InvalidateStaveRow(line);
        return;
    }
    const int32_t count = std::min<int32_t>(Editing.selectionCount, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i) {
        if (Editing.selection[i] == e) {
            Editing.selection[i] = -1;
        } else if (Editing.selection[i] > e) {
            --Editing.selection[i];
        }
    }
}
