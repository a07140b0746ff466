// Key signatures after clefs and after double and special bar lines: the accidentals are expected at the
// staff positions the clef gives to flats and to sharps, found by template matching in small windows of
// the page, checked by the ink of the columns above and below them, and kept as one record of kind 16
// (flats) or 17 (sharps) whose value is their number. Naturals on all the places of the key in force
// after a bar line, with no sharps or flats there, are kept as one record of kind 18: the key is none.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// The top code of the search box of accidental k (0-6) in writing order, for clef code 0-7 (the clef
// record's kind - 1); sharps = false gives the flats' row.
int32_t KeyAccidentalCode(int32_t clefCode, bool sharps, int32_t k);

// Looks right of every clef near the stave start and every bar line of kinds 49, 54, 56 and 57 among the
// records from first on, and appends what it finds for the stave given. Nothing on tablature and
// special staves. Given the stave's notes, single bar lines are anchors too: keys change after them on
// many printed pages, and a head right against the accidentals found there tells a note's accidentals
// from a key change.
void FindKeySignatureAfterClef(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                               int32_t stave, int32_t staveInGroup, SymbolRecord* symbols, int32_t first,
                               int32_t* symbolCount, const NoteRecord* notes = nullptr,
                               int32_t noteCount = 0);

// The search in the form the large-symbol stage calls after a stave's symbols are in: the anchors are
// that stave's records, which it has just appended at the end of the array.
void KeySignatures_StaveStage(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                              int32_t stave, SymbolRecord* symbols, int32_t* count, NoteRecord* notes,
                              int32_t* noteCount);
