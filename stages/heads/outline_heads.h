// A head drawn in outline whatever its shape: the triangles, the diamond, the square and the rounded
// triangle of shape-note music, and the other shapes that a notation program offers beside them. It is read
// by the paper it holds, which its outline closes on every side, as the music font's references read an
// oval minim's or semibreve's.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "stages/heads/notehead_candidates.h"

// Rates an outline head whose paper the band's middle row meets from the band's column on (a line when line
// is set, where the line parts the paper in two, else the space between the band's lines) into
// slots[kSlotMinim] when a stem leaves it (up from its top right end, down from its bottom left one) or
// slots[kSlotSemibreve] without: its box (its columns, a normal head's rows at its place) and a confidence of
// 92 and the style kHeadOutline. False, the slots untouched, when none is there or the slot holds a better
// head.
bool EvaluateOutlineHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slots);

// An oval minim or semibreve is the music font's, and what the references read of it stands: the search's
// outline heads (from first on) that overlap a live minim or semibreve at their place, the engine's (from
// entry) or the search's, by half the narrower's width go.
void Outlines_YieldToHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count);
