// Judging a recognised symbol by its neighbours on the same stave: the context score from the rule sets
// its template names, and the overlap resolution that keeps the better of two overlapping new symbols.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// The context score of symbol i among the count symbols of the array.
int32_t SymbolContextScore(const SymbolRecord* symbols, int32_t count, int32_t i);

// Removes, among the symbols from first on, the weaker of every overlapping pair; the boxes' heights are
// taken from the stave's positions.
void BigSymbols_ResolveOverlaps(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                SymbolRecord* symbols, int32_t first, int32_t* count);
