// Small tests on single items that the editor, the drawing code and the exporters share: whether an item
// is drawn, carries the mark bit, has all its heads selected, which text family a sub-kind belongs to,
// and which voices a stave's chords use.
#pragma once

#include <cstdint>

#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"

bool Item_IsShown(const ScoreItem* item);
bool Item_TestMarkBit(const ScoreItem* item);
// A null item (or any kind but a chord) tests all 31 head flags.
bool Selection_AllHeadsMarked(const ScoreItem* item);
// Anchored texts with two position bytes relative to their note.
bool Item_IsTextKind(int subKind);
// Page texts with an absolute position.
bool Item_IsPageTextKind(int subKind);
// Bit v set for each voice v (0 to 3) that the chords of the slot's stream use; 0 for an empty slot or a
// length of 0 or less. The walk stops at an item that runs past the length.
uint32_t ScoreStream_VoicesUsed(const ScoreStream* streams, const int32_t* lengths, int32_t slot);
