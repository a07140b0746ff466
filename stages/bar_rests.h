// Whole-bar rests: church rests merged into one multi-bar rest, a lone whole or half rest filling its bar
// read as a one-bar rest, multi-bar rests outside bar structure dropped and made to agree across the
// staves of a group; and the notes and quarter rests misread inside rest symbols removed.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Whether a live note of the stave lies wholly within [xFrom, xTo].
bool NoteInRange(const NoteRecord* notes, const int32_t* noteCount, int32_t staveInGroup, int32_t xFrom,
                 int32_t xTo);

// Readings misread inside rest symbols: two-bar rests matched on a four-bar block, notes and quarter rests
// inside a multi-bar rest, heads on its bar's ends and hollow heads across the join of two church rests;
// and two church rests matched on the sides of a hollow head that reaches past both.
void RemoveClashesWithRests(NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols,
                            int32_t* symbolCount);

// first: the group's first stave in the page's table of staveCount staves.
void CombineBarRests(const StaveRecord* staves, int32_t first, int32_t staveCount, SymbolRecord* symbols,
                     int32_t* symbolCount, NoteRecord* notes, int32_t* noteCount);
