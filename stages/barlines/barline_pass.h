// The stave-group pass that makes the symbols of all staves of one system agree with each other and
// with the notes: the system's start line, implied clefs and keys, key and time signatures that agree
// across the staves, bar lines at common places in one style, and the removal of what collides with
// them; empty bars get a one-bar rest.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "recognition/reading/stave_group.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// first: the group's first stave; staveCount: the staves of the page. The image is read only by the
// key-signature search after an inserted clef. The arrays are left sorted by stave and x.
void FindBarlines(const BitPage& page, SymbolRecord* symbols, int32_t* symbolCount, const StaveRecord* staves,
                  int32_t first, int32_t staveCount, NoteRecord* notes, int32_t* noteCount);

// The clef kind that the notation parser's first key signature of the stave implies; kind is left as it
// is when the parser reports none or its accidentals name no clef.
void ClefFromParserKeys(int32_t stave, int32_t* kind);

// A one-bar rest (kind 74, value 1) in every bar of the group's staves that holds no note.
void AddRestsToEmptyBars(SymbolRecord* symbols, int32_t* count, const StaveRecord* staves, int32_t first,
                         int32_t staveCount, NoteRecord* notes, int32_t* noteCount);

// The pass in the form the stave-group pipeline calls.
bool BarlinePass_GroupStage(StaveGroupContext* group);
