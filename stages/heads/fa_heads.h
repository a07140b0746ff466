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

// The engine reads no fa, nor an outline head of another shape, so the stem and upright side of one standing
// by a bar line (a stem down just after it, a stem up just before it) read to it as the second line of a
// double bar line, and the head then lies under that symbol. Each double bar line (kind 54) whose right end
// is the left side of a live fa or outline head (kHeadOutline), or whose left end its right side, on the
// same stave, becomes the single bar line (kind 48) of its other end, 5 pixels wide.
void Shapes_SplitDoubleBarsAtStems(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                   int32_t symbolCount);

// The stem of such a head (a fa's or an outline head's) down from its left end or up from its right one,
// across the stave, reads to the engine as a bar line too, the head again under it: a single bar line
// (kind 48) that lies on it, within a third of a gap of the head's end, goes; but not by a head that lies a
// third of its width or more in a clef, a key or a time signature the engine read (kinds under 48), whose
// paper a bar line just before it closes as an outline's.
void Shapes_DropBarLinesAtStems(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                int32_t* symbolCount);
