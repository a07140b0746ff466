// Settling heads and other symbols read at the same place: the stronger of the two stays. A head grows
// stronger with the notes it is linked with (a chord, a shared stem).
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// The context score of symbol i among count symbols (the symbol context scorer of the large-symbol stage).
using SymbolScoreFunction = int32_t (*)(const SymbolRecord* symbols, int32_t count, int32_t i);

// A symbol that can never make a note go, and the ceiling of a note's linked-notes score.
constexpr int32_t kUnbeatableCost = 65536;

// support plus 2^k for the k-th live note (from 0) of the same stave and value linked with note i; 0 for
// a semibreve. Saturates at kUnbeatableCost.
int32_t CountLinkedNotes(const NoteRecord* notes, const int32_t* count, int32_t i, const StaveRecord* staves,
                         int32_t staveCount, int32_t group);

// Removes the weaker of each overlapping head and symbol of the group. Without a scorer the symbols'
// stored context scores stand in.
void ResolveNoteSymbolOverlaps(NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols,
                               int32_t* symbolCount, const StaveRecord* staves, int32_t staveCount,
                               int32_t group, SymbolScoreFunction score = nullptr);

// Whether more than two live notes (doubt 0 or below) of note i's stave overlap it horizontally at
// positions 10 to 18; false for notes longer than a minim.
bool Notes_CrowdedColumn(const NoteRecord* notes, int32_t count, int32_t i);
