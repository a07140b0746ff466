// The passes of the note-value stage that prune each head's four stem candidates before a stem is chosen:
// stems shared by two heads, stems running into the neighbouring staves, open heads that carry a stem,
// weak corners, stems that are bar lines, stems through chords, opposed stems and the middle heads of
// chords. Heads and symbols lying on another note's beam are handled beside them (heads_under_beams.h).
#pragma once

#include <cstdint>

#include "stages/values/stem_evidence.h"

void ResolveSharedStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                        const int32_t* noteCount);
void CutStemsAtNeighbourStaves(const StaveRecord* staves, int32_t staveCount, int32_t group,
                               NoteRecord* notes, const int32_t* noteCount);
void OpenHeadsWithStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                        const int32_t* noteCount);
void LimitWeakCorners(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                      const int32_t* noteCount);
void DropStemsOnBarlines(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                         const int32_t* noteCount, const SymbolRecord* symbols, int32_t symbolCount);
void ShortenStemsThroughChords(const StaveRecord* staves, int32_t staveCount, int32_t group,
                               NoteRecord* notes, const int32_t* noteCount);
void ClampOpposedStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                       const int32_t* noteCount);
void KeepStrongestCorner(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                         const int32_t* noteCount);
void SettleChordMiddleStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                            const int32_t* noteCount);
