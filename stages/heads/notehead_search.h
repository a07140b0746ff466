// The per-stave notehead stage: the engine's notes of the stave (or the parser's on a handwritten page),
// then a pixel search of the stave, its ledger lines above and below and, when small notes are read, the
// places of the engine's small notes, each place rated by the candidate evaluator and the findings thinned
// out by the clean-up passes.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/heads/notehead_candidates.h"
#include "stages/heads/notehead_cleanup.h"

// The services of neighbouring stages that the notehead stage calls: the stem measurement of the new
// heads, which is the score assembly's MeasureStemCandidates unless a test puts another in its place; an
// unset one does nothing.
struct NoteheadHooks {
    NoteStemMeasure measureNoteStems = nullptr;
};
extern NoteheadHooks NoteheadStages;

// Within-stave scan positions by number of lines: first and last, both included; 0 to 0 for staves the
// search cannot place positions on.
void Noteheads_ScanRange(int32_t lines, int32_t* firstP, int32_t* lastP);

// The width a normal head has on the stave, from the records of the first sweep (from first on); the
// stave gap G and sampling step V as the search has them.
int32_t Noteheads_MeasureWidth(const NoteRecord* notes, int32_t first, int32_t count, float G, int32_t V);

// Reads the stave's noteheads into notes; false when the user cancelled (the page is then abandoned).
bool RecogniseNoteheads(const NoteheadPage& page, const StaveRecord* staves, const int32_t* staveCount,
                        int32_t stave, NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup,
                        int32_t groupFirst);

// The stage in the form the recognition task calls per stave.
bool Noteheads_StaveStage(const uint8_t* pixels, int32_t width, int32_t height, StaveRecord* staves,
                          int32_t count, int32_t stave, PageArrays* arrays, int32_t inGroup, int32_t first);
