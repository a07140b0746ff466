// Items that belong to every stave at once (bar lines, time signatures, multi-bar rests, and key signatures
// entered with the Command key) stored or deleted in every stave of the current page at the matching
// place, and the single-stave insert, replace and delete that carry their bookkeeping with them.
#pragma once

#include <cstdint>

#include "score/streams/score_items.h"

// The bar count of a multi-bar rest as the every-stave tests read it (its lowest bit is not looked at):
// more than 1 means two bars or more.
int32_t MultiBarRest_TestedCount(const ScoreItem* item);

// Stores the item buffer at the matching place of every stave slot 1 to count - 1, the caret's own
// included: in insert mode in the same system, placed by the page x of the last click; in place of the
// like item with the same system, bar and ordinal otherwise.
void Score_StoreInAllStaves(bool replace);
// Deletes the item matching the caret item (same system, bar and ordinal) in every stave.
void Score_DeleteInAllStaves();

// Inserts the item buffer into stave k at byte position q, with a new layout entry and page-image record
// (left, right, top, bottom) at entry index i; atSystemEnd: q is the end of its system.
void Score_InsertInStave(int32_t q, int32_t k, int32_t i, int32_t left, int32_t right, int32_t top,
                         int32_t bottom, bool atSystemEnd);
// Replaces the item at byte position q of stave k by the item buffer; its page-image record becomes
// (left, right, top, bottom).
void Score_ReplaceInStave(int32_t q, int32_t k, int32_t left, int32_t right, int32_t top, int32_t bottom);
// Removes the item at byte position q of stave k (whose items are data), with its layout entry and
// page-image record. An item without a layout entry is left alone.
void ScoreStream_DeleteAt(const ScoreItem* data, int32_t q, int32_t k);
