// The lean of a system: a bent or photographed page straightened as a whole leaves each stave's columns a
// little beside the same columns of the stave above, so that what stands above one another is found by
// that step rather than at the same column.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Fills lean[0, size) with how far the columns of each stave of the system whose first stave is `first`
// stand right of the first stave's, measured from the clefs that open the staves (symbols' staveInGroup
// counts from 0 at `first`). All 0 when fewer than four clefs measure it or the lean moves the last stave
// less than a quarter gap from the first: such a system stands upright.
void System_MeasureLean(const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t size,
                        const SymbolRecord* symbols, int32_t symbolCount, int16_t* lean);
