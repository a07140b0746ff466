// Read-only questions about the score streams: the bar number at a position, the page that holds a bar,
// the bars of the current page, which stave lines of the current page show a stave for the first time,
// and which other stave carries a system that a stave leaves out. Nothing here changes the score.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"
#include "score/streams/stream_tables.h"

// The score context of these queries is a page buffer: its stream table, its slot count and its number of
// stave lines. Null stands for the main page buffer.

// The 1-based number of the bar that holds the item at offset of the slot's stream. Variant 1 leaves out
// the pickup rule in systems whose bars are counted in another stave.
int32_t LocateItemInBar(int32_t slot, int32_t offset, const PageBuffer* context, int32_t variant);
// From the start of the page (row of the page start table) up to offset: the bar lines since the last end
// of system and the ends of system. False when the offset lies before the page's start or the slot is
// not a stream of the score.
bool CountBarsToPosition(int32_t pageRow, int32_t slot, int32_t offset, int32_t* barLines, int32_t* systems,
                         const PageBuffer* context);
// True when another stave has content in the system that holds offset of the slot's stream; gives that
// stave and the offset of the first item of its system there (raised to minimumOffsets[slot] when given).
bool ScoreStream_LocateBar(const PageBuffer* context, int32_t slot, int32_t offset, int32_t* outSlot,
                           int32_t* outOffset, const int32_t* minimumOffsets, const ScoreStream* bases,
                           const int32_t* usedLengths);
// Offset of the item at which bars bar lines are complete in the slot's stream.
int32_t ScoreStream_OffsetOfBar(int32_t bars, int32_t slot, const PageBuffer* context);
// 0-based page that holds the offset of the slot's stream, from the page start table.
int32_t PageOfOffset(int32_t offset, int32_t slot);
// 1-based page that holds the bar of the first stave, within 1 and the page count.
int32_t PageOfBar(int32_t bars);
// 0-based first and last bar of the current page, measured on the first stave.
void FirstAndLastBarOfPage(int32_t* first, int32_t* last);
// Stave line n of the current page shows its stave for the first time.
bool IsStaffEmpty(int32_t line);
// The same for every line of the group that line n belongs to.
bool IsStaffGroupEmpty(int32_t line, const PageBuffer* context);
