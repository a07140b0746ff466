// The sizes of the text line being read: its x-height X and its width unit U, in pixels. Only the sizes
// and the ready flag are here so far; the analysis that estimates them comes with text-line reading, and
// until then the reader sets the sizes it has.
#pragma once

#include <cstdint>

// X and U; either before the sizes are known is a fatal stop.
int32_t Posnscal_XHeight();
int32_t Posnscal_WidthUnit();
bool Posnscal_IsReady();
// Clears the ready flag.
void Posnscal_Free();
// Sets X and U and the ready flag, in place of the analysis.
void Posnscal_SetSizes(int32_t xHeight, int32_t widthUnit);
