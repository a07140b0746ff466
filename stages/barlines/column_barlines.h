// Bar lines found by sweeping a stave column by column: the share of the stave's height that is ink in
// each pixel column, read as runs of dark columns between light ones. One run is a single or double bar
// line, two runs a repeat, double or final bar line, three an end-and-start repeat. Dotted, dashed, tick and
// short bar lines, whose columns are too light for the sweep, are read apart.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// The value of a single bar line read from a dotted, dashed, short or tick line: such a line may also divide
// a bar without ending it, which the bar-line pass judges once the notes' values are known.
constexpr int32_t kBarValueBroken = 1;

// Appends the stave's bar lines; with checkEngine only repeats that the engine's description confirms
// (its plain bar lines come from the description itself). False when the user cancelled.
bool FindBarlinesByColumns(const BitPage& page, int32_t rowBytes, const StaveRecord* staves,
                           int32_t staveCount, int32_t stave, SymbolRecord* symbols, int32_t* symbolCount,
                           int32_t staveInGroup, bool checkEngine);

// The kind of a pair of dark runs of widths w1 and w2 ending near x: 51 (or 55 at the end of the page's
// last stave) for thin then thick, 50 for thick then thin, 54 for two alike.
int32_t BarlineKindBySpacing(int32_t x, float X, int32_t w1, int32_t w2, const StaveRecord* staves,
                             int32_t staveCount, int32_t stave);
