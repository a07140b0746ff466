// The in-place edits that storing, deleting and moving items share: opening and closing bytes in a stream
// of the open score with its page start rows kept in step, and opening and removing layout entries
// together with the page-image records beside them, so that the shown page needs no re-layout.
#pragma once

#include <cstdint>

#include "score/streams/score_items.h"

// No stave line holds the entry (ItemPositions_IndexAfter).
constexpr int32_t kNoStaveLine = 0x10000;

// The item at pos of the slot's stream when it lies wholly within the used length; its length, else 0.
int32_t OpenScore_ItemLength(int32_t slot, int32_t pos);
// The item at pos, or null when OpenScore_ItemLength gives 0.
ScoreItem* OpenScore_Item(int32_t slot, int32_t pos);

// pos is where an item of the slot's stream begins, or its used length: walking from the stream's start
// lands on it. A layout entry that names a byte inside an item is stale and edits nothing.
bool OpenScore_IsItemStart(int32_t slot, int32_t pos);

// Adds delta to rows firstRow .. lastRow of the slot's page start column (rows outside 1 .. 399 are left
// alone: row 0 is always 0).
void PageStartRows_Shift(int32_t slot, int32_t firstRow, int32_t lastRow, int32_t delta);

// Opens n bytes at pos (the bytes from pos on move up) and grows the used length by n. The room must
// have been reserved: false, with nothing written, when pos is outside 0 .. used or the slot's block
// cannot hold used + n bytes.
bool ScoreStream_OpenBytes(int32_t slot, int32_t pos, int32_t n);
// Removes the n bytes at pos (the later bytes move down). False, with nothing changed, when they do not
// lie within the used length.
bool ScoreStream_RemoveBytes(int32_t slot, int32_t pos, int32_t n);

// The layout table's count, within 0 .. 4,096.
int32_t LayoutCount();
// Opens a layout entry at index: the entries from index on move up one place, keeping their contents, and
// the count grows by one (never past 4,096: once full, the last entry falls outside the count). The
// entry at index keeps the contents it had. False when index is outside 0 .. count.
bool LayoutEntries_Open(int32_t index);
// Removes the layout entry at index (the later ones move down; count - 1).
void LayoutEntries_Remove(int32_t index);
// The same for the page buffer's page-image records and their page values. Opening writes rect into
// the new record; its page value stays the one that stood at index.
bool PageItemRecords_Open(int32_t index, int32_t left, int32_t right, int32_t top, int32_t bottom);
void PageItemRecords_Remove(int32_t index);
// Moves the byte positions of the counted entries of the stream whose position is at least from by
// delta, leaving the entry `except` alone (-1 for none).
void LayoutEntries_ShiftPositions(int32_t stream, int32_t from, int32_t delta, int32_t except);
// Adds delta to the end index of every recorded stave line from `line` on.
void StaveLineEnds_Shift(int32_t line, int32_t delta);
