// The fa notehead of shape-note music: a right triangle a gap high, its upright side on the stem's side and
// its long side falling from its top left to its bottom right. With the stem up from its top right corner,
// its level side is its top; with the stem down from its bottom left corner, its bottom. A crotchet's and a
// quaver's is filled, a minim's and a semibreve's (which has no stem, its upright side on either side) an
// outline. Hymnals printed in four shapes write the first and fourth degrees of the scale so, those in
// seven the fourth.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "stages/heads/notehead_candidates.h"

// Rates a fa head that the band's column meets near the band's middle row (a line when line is set, else
// the space between the band's lines) into the slot of its value (slots[kSlotBlack] when filled,
// kSlotMinim for an outline with a stem, kSlotSemibreve without): its box (its columns, a normal head's
// rows at its place), the style kHeadFa and a confidence of 92 or more when its rows read as a fa's. False,
// the slots untouched, when none is there or the slot holds a better head.
bool EvaluateFaHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slots);

// The filled and open heads rated inside a fa (the engine's, which reads a head in its wider part, and the
// search's) are the fa's own: they go as inside a breve (NotesTakeHeadsInside).
void Fa_TakeTheirHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count);
