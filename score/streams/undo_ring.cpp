// The whole-score undo ring. A snapshot is a complete score document in its backup form, one file per
// slot, overwritten when its slot comes round again; only the view state is kept in memory. Opening a
// snapshot goes through the score document reader like any backup, which leaves the ring alone.
#include "score/streams/undo_ring.h"

#include <algorithm>
#include <cstring>

#include "documents/page_store/page_store.h"
#include "documents/score_document/score_document.h"
#include "foundation/files/file_refs.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/screen.h"
#include "foundation/text/wide_adapters.h"
#include "score/editing/score_view_services.h"
#include "score/streams/page_start_table.h"

UndoRingRecord UndoRing = {{}, 0, 0, 0, 1};

namespace {

int32_t NextSlot(int32_t slot) {
    return slot >= kUndoSlots - 1 ? 0 : slot + 1;
}

int32_t PreviousSlot(int32_t slot) {
    return slot <= 0 ? kUndoSlots - 1 : slot - 1;
}

void UndoFolderPath(char16_t* out) {
    MakeMusicPagesFileName(out, u"Undo");
}

bool ScoreHasPages() {
    return PageStartTable.pageCount > 0;
}

void KeepViewState(UndoSlot& slot) {
    slot.caret = Editing.caret;
    slot.selectionCount =
        static_cast<int16_t>(std::clamp<int32_t>(Editing.selectionCount, 0, kSelectionCapacity));
    std::copy_n(Editing.selection, slot.selectionCount, slot.selection);
    std::memcpy(slot.headFlags, Editing.headFlags, sizeof slot.headFlags);
    slot.horizontalScroll = ScoreViewServices.horizontalScroll;
    slot.verticalScroll = ScoreViewServices.verticalScroll;
    slot.page = PageStartTable.currentPage;
}

// "%s/Undo%s" of the folder and the slot's four hexadecimal digits, built without the formatter's limit
// on a path's length.
void Undo_SlotPath(char16_t* out, int32_t slot) {
    char16_t folder[kPathCapacity];
    UndoFolderPath(folder);
    char16_t digits[8];
    HexName(digits, slot);
    u16copy_bounded(out, kPathCapacity, folder);
    u16cat_bounded(out, kPathCapacity, u"/Undo");
    u16cat_bounded(out, kPathCapacity, digits);
}

}  // namespace

void Undo_Reset() {
    UndoRing.undoDepth = 0;
    UndoRing.undoOldest = 0;
    UndoRing.undoCurrent = 0;
    UndoRing.undoStateSaved = 1;
    char16_t folder[kPathCapacity];
    UndoFolderPath(folder);
    File_DeleteFolderContents(folder);
}

bool SaveUndoSnapshot() {
    if (!ScoreHasPages()) {
        Undo_Reset();
        return false;
    }
    if (UndoRing.undoDepth == 0) {
        UndoRing.undoOldest = 0;
        UndoRing.undoCurrent = 0;
        UndoRing.undoStateSaved = 0;
    }
    // A damaged ring position is taken back into the ring rather than trusted as an index.
    UndoRing.undoCurrent = std::clamp<int32_t>(UndoRing.undoCurrent, 0, kUndoSlots - 1);
    KeepViewState(UndoRing.slots[UndoRing.undoCurrent]);

    char16_t folder[kPathCapacity];
    UndoFolderPath(folder);
    if (File_FreeSpace(folder) <= kUndoLowDiscSpace) {
        Msgs_Report(0, kErrDiscSpace);
    }
    if (!FileExists(folder)) {
        File_MakeFolder(folder);
    }
    char16_t path[kPathCapacity];
    Undo_SlotPath(path, UndoRing.undoCurrent);
    // A snapshot that could not be written has been reported by the writer; the slot still counts, and
    // restoring it puts the view state back all the same.
    SaveScoreDocument(path, true, 0, true, true, 0, true);

    UndoRing.undoCurrent = NextSlot(UndoRing.undoCurrent);
    if (UndoRing.undoCurrent == UndoRing.undoOldest) {
        UndoRing.undoOldest = NextSlot(UndoRing.undoCurrent);
    }
    UndoRing.undoDepth = UndoRing.undoCurrent - UndoRing.undoOldest;
    if (UndoRing.undoDepth < 0) {
        UndoRing.undoDepth += kUndoSlots;
    }
    return true;
}

bool Undo_CanUndo() {
    return UndoRing.undoDepth != 0 && UndoRing.undoCurrent != UndoRing.undoOldest;
}

bool Undo_CanRedo() {
    const int32_t next = NextSlot(UndoRing.undoCurrent);
    if (next == UndoRing.undoOldest || UndoRing.undoDepth == 0) {
        return false;
    }
    int32_t ahead = (UndoRing.undoCurrent + 1 - UndoRing.undoOldest) % kUndoSlots;
    if (ahead < 0) {
        ahead += kUndoSlots;
    }
    return ahead < UndoRing.undoDepth;
}

void Undo_Undo() {
    if (!Undo_CanUndo()) {
        Sound_Beep();
        return;
    }
    // The present state gets a snapshot of its own first, so that redo can come back to it.
    if (UndoRing.undoStateSaved == 0) {
        if (SaveUndoSnapshot()) {
            UndoRing.undoCurrent = PreviousSlot(UndoRing.undoCurrent);
        }
        UndoRing.undoStateSaved = 1;
    }
    UndoRing.undoCurrent = PreviousSlot(UndoRing.undoCurrent);
    Undo_Restore(false);
}

void Undo_Redo() {
    if (!Undo_CanRedo()) {
        Sound_Beep();
        return;
    }
    UndoRing.undoCurrent = NextSlot(UndoRing.undoCurrent);
    Undo_Restore(true);
}

void Undo_Restore(bool redo) {
    UndoRing.undoCurrent = std::clamp<int32_t>(UndoRing.undoCurrent, 0, kUndoSlots - 1);
    char16_t path[kPathCapacity];
    Undo_SlotPath(path, UndoRing.undoCurrent);
    OpenScoreDocument(path, true, true);

    // A snapshot is taken before the edit it guards: the redone edit was made at the view state of the
    // slot before.
    const UndoSlot& slot = UndoRing.slots[redo ? PreviousSlot(UndoRing.undoCurrent) : UndoRing.undoCurrent];
    const int32_t pages = std::max<int32_t>(PageStartTable.pageCount, 1);
    const int32_t page = std::clamp<int32_t>(slot.page, 1, pages);
    const bool pageChanged = page != PageStartTable.currentPage;
    if (pageChanged) {
        if (ScoreViewServices.GoToPage != nullptr) {
            ScoreViewServices.GoToPage(page);
        } else {
            PageStartTable.currentPage = page;
        }
    }
    ScoreViewServices.horizontalScroll = slot.horizontalScroll;
    if (ScoreViewServices.TrackWindowControl != nullptr) {
        ScoreViewServices.TrackWindowControl(false, slot.horizontalScroll);
    }
    ScoreViewServices.verticalScroll = slot.verticalScroll;
    if (ScoreViewServices.TrackWindowControl != nullptr) {
        ScoreViewServices.TrackWindowControl(true, slot.verticalScroll);
    }
    if (!pageChanged) {
        ScoreViewServices.PageTidyFlag = 1;
        if (ScoreViewServices.View_UpdateSideMargin != nullptr) {
            ScoreViewServices.View_UpdateSideMargin(true);
        }
    }

    Editing.caret = slot.caret;
    Editing.selectionCount =
        static_cast<int16_t>(std::clamp<int32_t>(slot.selectionCount, 0, kSelectionCapacity));
    std::copy_n(slot.selection, Editing.selectionCount, Editing.selection);
    if (Editing.caret >= 0) {
        const int32_t shown = Editing.itemToShow;
        Editing.itemToShow = Editing.caret;
        Selection_ComputeRect(false);
        Editing.itemToShow = shown;
        if (Editing.currentItem != nullptr) {
            Editing.currentItemLength = itemLength(Editing.currentItem);
        }
    }
    std::memcpy(Editing.headFlags, slot.headFlags, sizeof Editing.headFlags);
    if (ScoreViewServices.UpdateKeypadButtons != nullptr) {
        ScoreViewServices.UpdateKeypadButtons();
    }
    if (ScoreViewServices.InvalidateRhythmWindow != nullptr) {
        ScoreViewServices.InvalidateRhythmWindow();
    }
    if (ScoreViewServices.InvalidateScoreWindow != nullptr) {
        ScoreViewServices.InvalidateScoreWindow();
    }
}
