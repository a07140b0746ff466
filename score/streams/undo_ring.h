// Undo and redo of score edits by whole-document snapshots: before an edit the score is written as a
// backup-form score document "Undo" + four hex digits into the documents folder's "Undo" folder, and the
// view state that goes with it (caret, selection, heads, scroll positions, page) is kept in a ring of
// 102 slots in memory.
#pragma once

#include <cstdint>

#include "score/editing/caret.h"

constexpr int kUndoSlots = 102;
// At most this many free bytes on the documents volume: the snapshot is written after a warning.
constexpr uint32_t kUndoLowDiscSpace = 0x3FFFFF;
constexpr const char* kErrDiscSpace = "ER_discspcr";
// The menu commands that Undo_CanUndo and Undo_CanRedo enable.
constexpr int kCommandUndo = 20701;
constexpr int kCommandRedo = 20702;

struct UndoSlot {
    int32_t caret;
    int16_t selection[kSelectionCapacity];
    int16_t selectionCount;
    uint8_t headFlags[kHeadFlagCount];
    int32_t horizontalScroll;
    int32_t verticalScroll;
    int32_t page;  // from 1
};

struct UndoRingRecord {
    UndoSlot slots[kUndoSlots];
    int32_t undoCurrent;  // the slot the next snapshot takes; after an undo or redo, the one restored
    int32_t undoOldest;   // the oldest slot still valid
    int32_t undoDepth;    // slots from undoOldest to the one after the newest snapshot; 0 = empty
    // The present state needs no snapshot of its own before an undo.
    uint8_t undoStateSaved;
};
extern UndoRingRecord UndoRing;

// Empties the ring and deletes every file in the "Undo" folder.
void Undo_Reset();
// Snapshots the present state into slot undoCurrent and advances the ring. False, with the ring emptied,
// when the score has no pages.
bool SaveUndoSnapshot();
bool Undo_CanUndo();
bool Undo_CanRedo();
// The Undo and Redo commands: a beep when there is nothing to undo or redo.
void Undo_Undo();
void Undo_Redo();
// Reopens slot undoCurrent's file as the score and puts back a view state (the slot before it for redo).
void Undo_Restore(bool redo);
