// Storing the item buffer at the caret of the open score, the one way every editor puts an item into a
// stream: as a new item next to the caret item or in place of it, with the layout table, the page-image
// records, the stave-line ends, the selection and the page start table kept in step without a re-layout.
// Also the small look-ups of the editing code.
#pragma once

#include <cstdint>

#include "score/streams/score_items.h"

// The stream cannot grow for the item.
constexpr const char* kErrStoreNoRoom = "ER_memao";

// The check box of the clef dialog: a changed clef or key signature re-spells the notes after it so that
// they keep their pitch, and is carried on to the later equal clefs or keys.
extern uint8_t keepPitches;

// Stores the current item buffer at the caret (replace: in place of the caret item, else next to it; the
// insert-before flag chooses the side and is cleared). applyVoice writes the toolbar's voice into the
// item; recordUndo takes an undo snapshot first when nothing is selected; anchorSpans re-anchors the
// spans and texts of the caret's stave line; singleStave keeps a key signature on the caret's stave even
// with the Command key held. With keepPitches, a clef or key signature is carried on to the following
// equal ones.
void Score_InsertItem(bool replace, bool applyVoice, bool recordUndo, bool anchorSpans, bool singleStave);
// The store itself, without carrying clefs and keys on.
void Score_StoreItem(bool replace, bool applyVoice, bool recordUndo, bool anchorSpans, bool singleStave);

// The first counted layout entry with that stream and byte position, -1 when none.
int32_t Selection_Find(int32_t stream, int32_t position);
// The stave line (from 0) whose entries include the entry: the first recorded line whose end index is
// greater; kNoStaveLine (0x10000) when there is none.
int32_t ItemPositions_IndexAfter(int32_t entry);
// The item's entry is the caret or one of the selected entries (false when it has no entry).
bool Item_IsMarked(int32_t stream, int32_t position);
// Drops the -1 entries of the selection, keeping the order of the rest; none left: no caret; one left:
// it becomes the caret and the selection is emptied.
void Selection_Compact();
// 1, 0, 3, 2 for 0, 1, 2, 3; 0 for anything else.
int32_t PairPartner(int32_t n);
