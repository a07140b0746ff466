// The passes that turn the raw matches of the large-symbol sweep into a stave's symbols: clef changes
// mapped to clefs, alternatives for ambiguous rests, the matches of one symbol's classes merged into
// one record, stacked time digits confirmed, the lower hooks of the shortest rests told from rests of
// their own, upright ink matched as one of the shortest rests dropped, and the multi-bar rests found along
// the middle line.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// The highest class number of a symbol code from the template file's table, at most 3 (the class tables
// of the passes have four entries).
int32_t BigSymbols_ClassCount(int32_t code);
bool BigSymbols_HasClasses(int32_t code);

void BigSymbols_MapClefChanges(SymbolRecord* symbols, int32_t first, int32_t* count);
void BigSymbols_AddRestAlternatives(SymbolRecord* symbols, int32_t first, int32_t* count);
void BigSymbols_MergeClassMatches(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                  SymbolRecord* symbols, int32_t first, int32_t* count, float h,
                                  int32_t lowScore, int32_t highScore);
void BigSymbols_MarkStackedDigits(SymbolRecord* symbols, int32_t first, int32_t* count);
// A sixty-fourth rest found beside a hundred-and-twenty-eighth rest it overlaps is that rest's lower
// hooks, which look alike: it is dropped.
void BigSymbols_DropHooksOfLongerRests(SymbolRecord* symbols, int32_t first, int32_t* count);
// How far the ink in the box leans right going up: the mean column of its top third of rows less that of its
// bottom third, in sixteenths of a pixel (the rows counted from the first inked one to the last).
int32_t BigSymbols_InkLean(const BitPage& page, int32_t left, int32_t right, int32_t top, int32_t bottom);
// The hooks of a sixty-fourth or a hundred-and-twenty-eighth rest hang from a stem that leans right going
// up, by a third of a space or more; a match whose ink stands upright (the wavy line that rolls a chord,
// whose turns look like the hooks) leans less than three sixteenths of a space, and is dropped.
void BigSymbols_DropUprightHookedRests(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                       int32_t stave, SymbolRecord* symbols, int32_t first, int32_t* count);
void FindMultiBarRests(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                       SymbolRecord* symbols, int32_t* count, int32_t staveInGroup);
