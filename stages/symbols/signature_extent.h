// Time signatures read from part of their ink: the digits of a signature whose upper or lower number goes on
// beside what was read (a further digit, a plus sign and another term) are dropped, so that no bar is cut to
// a metre the page does not print.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// The digit records from..count-1 of the stave: a signature whose box has a glyph stroke close beside it,
// in the stave's height, gets the dropped doubt on each of its digits.
void BigSymbols_DropPartSignatures(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                   int32_t stave, SymbolRecord* symbols, int32_t from, int32_t count);
