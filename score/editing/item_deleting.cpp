// Deleting the item at the caret. The entries, records and line ends are corrected in place, so a run of
// deletions over a selection needs no re-layout between them; the caller of a selection deletion
// finishes the window updates once at the end.
#include "score/editing/item_deleting.h"

#include <algorithm>
#include <cstdint>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "foundation/screen.h"
#include "score/editing/bar_tidying.h"
#include "score/editing/caret.h"
#include "score/editing/editing_services.h"
#include "score/editing/item_storing.h"
#include "score/editing/layout_item_table.h"
#include "score/items/all_staves_items.h"
#include "score/items/chord_stems.h"
#include "score/items/respelling.h"
#include "score/items/span_anchoring.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_edits.h"
#include "score/streams/stream_tables.h"
#include "score/streams/undo_ring.h"

namespace {

// What stands in for the first key signature of a stave line when it is deleted: hidden, no accidentals.
constexpr uint8_t kEmptyHiddenKey = 0x82;
// A tie mark (span sub-type 2 with bit 7 set), and the disabled span that no reader reports.
constexpr uint8_t kTieMark = 0x96;
constexpr uint8_t kDisabledSpan = 0xFE;
// Chords of an eighth or shorter may be beamed: their bar is rebeamed after one of them goes.
constexpr int kLongestBeamedValue = 4;

int KindOf(const ScoreItem* item) {
    return item[0] & 7;
}

// Whether an earlier entry of the caret's stave line and stream holds a clef (or key) too.
bool HasEarlierOfKind(int32_t caret, int kind) {
    const LayoutEntry& at = LayoutItemTable.entries[caret];
    const int32_t used = ScoreStreamTable.used[at.stream];
    for (int32_t i = caret - 1; i >= 0; --i) {
        const LayoutEntry& entry = LayoutItemTable.entries[i];
        if (entry.stream != at.stream) {
            break;
        }
        if (entry.line >= 0 && entry.line != at.line) {
            break;
        }
        if (entry.line < 0) {
            continue;
        }
        if (entry.position >= 0 && entry.position < used &&
            KindOf(ScoreStreamTable.base[at.stream] + entry.position) == kind) {
            return true;
        }
    }
    return false;
}

bool DeletedInEveryStave(const ScoreItem* item) {
    switch (KindOf(item)) {
        case kItemBar:
        case kItemTimeSig:
            return true;
        case kItemRest:
            return (item[0] & 0x08) != 0 && MultiBarRest_TestedCount(item) > 1;
        case kItemKey:
            return Key_IsDown(kKeyCommand);
        default:
            return false;
    }
}

// The tie marks of the voice between the deleted chord and the chord before it in its stream tie to
// nothing now.
void DisableTies(int32_t caret, int32_t slot, int voice) {
    for (int32_t i = caret - 1; i >= 0; --i) {
        const LayoutEntry& entry = LayoutItemTable.entries[i];
        if (entry.stream != slot) {
            break;
        }
        ScoreItem* item = OpenScore_Item(slot, entry.position);
        if (item == nullptr) {
            continue;
        }
        if (KindOf(item) == kItemChord) {
            break;
        }
        if (item[0] == kTieMark && ((item[2] >> 6) & 3) == voice) {
            item[0] = kDisabledSpan;
        }
    }
}

// With keepPitches the notes after a removed clef or shown key signature are re-spelt for the clef or key
// in force before it, so that they keep their pitches.
void RespellWithout(const ScoreItem* item, int32_t slot, int32_t pos, int32_t length) {
    int32_t clef = kRespellKeep;
    int32_t variant = kRespellKeep;
    int8_t key = kRespellKeep;
    if (KindOf(item) == kItemClef) {
        ScoreStream_StateAt(slot, pos, nullptr, &clef, &variant);
    } else {
        ScoreStream_StateAt(slot, pos, &key, nullptr, nullptr);
    }
    ScoreStream_RespellFrom(slot, pos + length, true, false, kRespellKeep, &clef, &variant, &key, nullptr,
                            nullptr, nullptr);
}

}  // namespace

void Score_DeleteItem(bool recordUndo, bool anchorSpans, bool keepCaret) {
    const int32_t caret = Editing.caret;
    if (caret < 0 || caret >= LayoutCount()) {
        return;
    }
    const int32_t slot = LayoutItemTable.entries[caret].stream;
    const int32_t pos = LayoutItemTable.entries[caret].position;
    const int32_t n = OpenScore_ItemLength(slot, pos);
    if (n == 0 || !OpenScore_IsItemStart(slot, pos)) {
        return;
    }
    const ScoreItem* item = ScoreStreamTable.base[slot] + pos;
    const int kind = KindOf(item);

    if ((kind == kItemClef || kind == kItemKey) && !HasEarlierOfKind(caret, kind)) {
        if (kind == kItemKey) {
            Editing.currentKind = kItemKey;
            Editing.currentItem = ItemBuffer(kItemKey);
            Editing.currentItem[0] = kEmptyHiddenKey;
            Editing.currentItemLength = n;
            Score_InsertItem(true, false, recordUndo, anchorSpans, false);
            Editing.caret = -1;
            Editing.itemToShow = -1;
        }
        return;
    }
    if (Editing.selectionCount <= 0 && recordUndo) {
        SaveUndoSnapshot();
    }
    // The snapshot may have moved nothing, but read the item afresh all the same.
    item = OpenScore_Item(slot, pos);
    if (item == nullptr) {
        return;
    }
    if (DeletedInEveryStave(item)) {
        Score_DeleteInAllStaves();
        EditView_InvalidateFurtherView();
        EditView_UpdateMainWindow(0, 1);
        EditView_SendKey(kKeyCodeAfterDeleteFirst);
        EditView_SendKey(kKeyCodeAfterDeleteSecond);
        return;
    }
    if (keepPitches != 0 && (kind == kItemClef || (item[0] & 0x87) == kItemKey)) {
        RespellWithout(item, slot, pos, n);
        item = ScoreStreamTable.base[slot] + pos;
    }
    // The stave line is the one whose entries hold the caret, so the line ends stay right even when the
    // caller's current line is not known.
    const int32_t line = ItemPositions_IndexAfter(caret);
    PageItemRecords_Remove(caret);
    LayoutEntries_Remove(caret);
    LayoutEntries_ShiftPositions(slot, pos, -n, -1);
    StaveLineEnds_Shift(line, -1);

    if (kind == kItemChord && caret > 0) {
        DisableTies(caret, slot, (item[4] >> 3) & 3);
    }
    const bool rebeam = keepPitches != 0 && kind == kItemChord &&
                        ((item[1] >> 2) & 0x0F) <= kLongestBeamedValue && (item[4] & 0x40) != 0 &&
                        !((item[4] & 0x80) == 0 && caret == 0);

    ScoreStream_RemoveBytes(slot, pos, n);
    PageStartRows_Shift(slot, PageStartTable.currentPage, PageStartTable.pageCount, -n);
    if (rebeam) {
        ChordItem_Rearrange(ScoreStreamTable.base[slot], ScoreStreamTable.used[slot], pos);
    }
    Bar_OrderByLayout(nullptr);
    Bar_MarkShared();
    if (anchorSpans) {
        Line_AnchorSpans(slot, Editing.currentLine, true);
    }
    if (Editing.selectionCount > 0) {
        const int32_t count = std::min<int32_t>(Editing.selectionCount, kSelectionCapacity);
        for (int32_t i = 0; i < count; ++i) {
            if (Editing.selection[i] == caret) {
                Editing.selection[i] = -1;
            } else if (Editing.selection[i] > caret) {
                --Editing.selection[i];
            }
        }
        return;
    }
    ScorePage_FitMargins();
    WritePageData(false, true, nullptr);
    EditView_ApplyOrigin();
    EditView_InvalidateScoreWindow();
    if (Editing.currentLine >= 0 && keepCaret) {
        EditView_SendKey(kKeyCodeAfterDeleteFirst);
        EditView_SendKey(kKeyCodeAfterDeleteSecond);
    } else {
        Editing.caret = -1;
    }
    EditView_UpdateMainWindow(0, 1);
    EditView_SetDocumentSaved(false);
    EditView_UnmarkDocumentPage(PageStartTable.currentPage);
    EditView_InvalidateRhythmWindow();
    if (recordUndo) {
        EditView_InvalidateFurtherView();
        UndoRing.undoStateSaved = 0;
    }
}
