// The slash notehead of an ordinary stave: a thick stroke leaning to the right, two gaps high, centred on
// the head's place, or the outline of one (a minim's and a semibreve's), with a stem up from its top right
// end or down from its bottom left one. Lead sheets write the rhythm of their accompaniment so, on the
// middle line; other music writes a slash at the note's own place.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "stages/heads/notehead_candidates.h"

// Rates a slash whose stroke (its left one, for an outline) starts at the band's column on the band's
// middle row (a line when line is set, else the space between the band's lines): a filled slash with a
// stem into slots[kSlotSlash], an outline with a stem into slots[kSlotSlashMinim] and one without into
// slots[kSlotSlashWhole], each with its box (its columns, a normal head's rows) and a confidence of 92 or
// more when its rows read as a slash's. False, the slots untouched, when no slash is there or its slot holds
// a better one.
bool EvaluateSlashHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slots);

// The filled and open heads rated inside a slash (the search's, and the engine's, which reads its middle as
// a head) are the slash's own: they go as inside a breve (NotesTakeHeadsInside).
void Slashes_TakeTheirHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count);
