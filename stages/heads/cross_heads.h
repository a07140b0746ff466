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

// Rates a circled cross head (a cross inside a ring, its stem on the ring's side as an open head's is)
// whose ring's left side is the band's column, centred on the band's space, into slot as a cross head: a
// confidence of 100 when the middle row reads ring, paper, crossing, paper, ring, the strokes part alike
// over and under it with paper between them and the ring, and the ring closes over and under. False, the
// slot untouched, when none is there, on a line, or the slot holds a better one.
bool EvaluateCircledCrossHead(const NoteheadPage& page, const NoteheadBand& band, bool line,
                              NoteheadSlot* slot);

// A cross head's stem leaves its top right or bottom left end, not the middle of its side, where the stem
// measurement of the new heads (MeasureStemCandidates) starts its corners: that finds paper there and a
// short stem (two gaps above the end, as on a head in the space over the stave) measures as none; so does
// a slash head's. Measures again each live cross and slash head from first on from its ends, corner 1 up from
// the gap over its top and corner 2 down from the gap under its bottom, with the same walk (MeasureStem) and
// its arguments as there, and keeps what is the longer.
void CrossHeads_MeasureStems(const uint8_t* image, int32_t imageWords, NoteRecord* notes, int32_t* noteCount,
                             int32_t group, const StaveRecord* staves, int32_t staveCount, float halfSpace,
                             int32_t first);
