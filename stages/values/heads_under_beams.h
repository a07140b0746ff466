// Heads and symbols that lie on the line of another note's beam or flag are pieces of that beam. The
// note-value stage first marks them (so that the passes in between pass them by), then unmarks every
// record and removes them for good with the stems as those passes left them.
#pragma once

#include <cstdint>

#include "stages/values/stem_evidence.h"

enum class BeamCoverMode { kMark, kRemove };

// One run for corner k of every note; its own evidence is evidence.corner[k]. Removals move the four
// evidence arrays with the notes.
void RemoveHeadsUnderBeams(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                           int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                           const EvidenceArrays& evidence, int32_t k, BeamCoverMode mode);

// Takes the temporary mark (doubt raised by 256) off every note and symbol.
void UnmarkBeamCovered(NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount);
