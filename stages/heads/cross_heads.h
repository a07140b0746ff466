// The cross notehead of an ordinary stave: two thick strokes that cross at the head's middle, their ends
// at its four corners, with a stem up from its top right end or down from its bottom left one. Drum parts
// write their cymbals and hi-hats so, and other parts their ghost and spoken notes.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "stages/heads/notehead_candidates.h"

// Rates a cross head whose left edge is the band's column, centred on the band's middle row (a line when
// line is set, else the space between the band's lines), into slot: its box and a confidence of 92 or
// more when the strokes cross and lean as a head's do and a stem of at least two gaps leaves one of its
// ends. headWidth
// is the width of the stave's filled heads. False, the slot untouched, when no cross head is there or the
// slot holds a better one.
bool EvaluateCrossHead(const NoteheadPage& page, const NoteheadBand& band, bool line, int32_t headWidth,
                       NoteheadSlot* slot);

// A cross head's stem leaves its top right or bottom left end, not the middle of its side, where the stem
// measurement of the new heads starts: that measures a short stem (two gaps above the end, as on a head in
// the space over the stave) as none. Gives each live cross head from first to count the stem it carries
// from its end (up from the right, down from the left corner) where that is the longer, in whole gaps W
// (at most the measurement's kMaxStemSteps) and with its column placed in the measurement's window as the
// measurement places it (unit wide).
void CrossHeads_MeasureStems(const NoteheadPage& page, NoteRecord* notes, int32_t first, int32_t count,
                             int32_t W, int32_t unit);
