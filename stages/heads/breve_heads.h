// The breve of an ordinary stave: an open head like a semibreve's between two short upright bars (one
// each side, or two thin ones), as long as each other, that stand a little over and under the head.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "stages/heads/notehead_candidates.h"

// Rates a breve whose left edge (its left bar's) is the band's column, centred on the band's middle row (a
// line when line is set, else the space between the band's lines), into slot: its box, bars and all, and a
// confidence of 100 when both bars stand upright over the head's rows, alike in length, with an open head
// between them and paper outside them. False, the slot untouched, when no breve is there or the slot holds
// a better one. A longa (a breve with a tail, one bar run on) is none, nor is a stem with a beam running
// off its end.
bool EvaluateBreveHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slot);

// The filled and open heads rated inside a breve's bars are the breve's own head, seen without its bars.
// A live record other than a breve goes when its middle lies between the bars of a live breve the search
// found (from first on), on the breve's stave, at its position or a step from it: the engine's records of
// the stave (from entry to first) are marked gone, the search's removed. The search's duplicate pass would
// keep a filled head there and drop the breve, and the value stage takes a breve for an open head on the
// stem of a head the engine read inside its bars.
void Breves_TakeTheirHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count);
