// What the stages ask of the note array beyond making records: placeholders turned into hidden rests,
// the top and bottom heads of each column, and whether two heads share a chord, a stem or a beam end.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Every placeholder record (head style 4) becomes a hidden rest symbol on its stave and leaves the note
// array; the symbols are sorted by stave and x afterwards.
void NoteRest_ToSymbols(const StaveRecord* staves, int32_t group, int32_t staveCount, NoteRecord* notes,
                        int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount);

// Each hidden rest that stands for a head drawn on another stave of the group (a placeholder's rest: the
// head's box across) takes that head's value and dots as the note stages have measured them. The rest is
// made from the engine's reading of the chord, before the stem scans: a beam drawn between two staves is
// often counted one short there, and a rest an eighth long for a sixteenth made the voice's time on the
// stave run long, so that heads drawn there were dropped to fit the bar.
void HiddenRests_TakeHeadValues(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                int32_t symbolCount);

// Marks the top (clearAbove) and bottom (clearBelow) head of each column of like heads from first on.
void MarkDuplicateHeads(NoteRecord* notes, const int32_t* noteCount, int32_t first);

// Heads of one chord, or heads on both sides of one stem.
bool NotesAdjacent(const NoteRecord* notes, const StaveRecord* staves, int32_t staveCount, int32_t group,
                   int32_t i, int32_t j);
// 1 stacked in one chord; 3 (j right of i) or 2 (j left of i) sharing a stem between them; 0 otherwise.
int32_t NotesLinked(const NoteRecord* notes, const StaveRecord* staves, int32_t staveCount, int32_t group,
                    int32_t i, int32_t j);

// True when a live note of value at most 5 - valueShift (beamed, when asked) has the end of its stem,
// where its beams or flags are, within the box.
bool FindSlurEndNote(const NoteRecord* notes, int32_t noteCount, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t valueShift, bool beamedOnly);
