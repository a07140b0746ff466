// The later passes of the note-value stage: each head's stem chosen from the evidence of its corners and
// its value read from that stem's beams or flags, the values of a chord or beam group made one, open
// heads on other notes' stems removed, stems turned by their neighbours and crossing stems rejected.
#pragma once

#include <cstdint>

#include "stages/values/stem_evidence.h"

// Every pass works on the notes of the group whose first stave is group; removals and insertions move
// the four evidence arrays with the notes.
void SettleStemAndValue(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                        int32_t* noteCount, const EvidenceArrays& evidence);
void UnifyChordValues(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                      const int32_t* noteCount);
void RemoveOpenHeadsOnStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                            int32_t* noteCount, const EvidenceArrays& evidence, bool protectSmall);
void FlipStemsByNeighbours(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                           const int32_t* noteCount);
void RejectCrossingStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                         const int32_t* noteCount);

// Inserts a copy of note i (and of its four evidence records) right after it; false when the array
// already holds kMaxNotes records.
bool Notes_InsertCopyWithEvidence(NoteRecord* notes, int32_t* noteCount, const EvidenceArrays& evidence,
                                  int32_t i);
