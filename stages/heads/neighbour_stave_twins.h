// A head between two staves of a group read from both of them.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// A head between two staves of a group may be read from both: the engine gives it to one stave far out, on
// ledger lines that are the beams and marks of that stave's notes, and the search finds it on the other
// stave's own ledger lines. Of two live heads (no placeholders) of neighbouring staves of the group over
// the same columns (overlapping by half the narrower one) and at the same height (within half a gap), the
// one standing at least a gap farther beyond its own stave's lines goes; two as far out stay.
void Heads_DropTwinsOfNeighbourStaves(const StaveRecord* staves, int32_t staveCount, int32_t group,
                                      NoteRecord* notes, int32_t* noteCount);
