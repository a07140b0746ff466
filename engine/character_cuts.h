// The cells of the text line being read: the smallest pieces from which characters are assembled, left to
// right, with the strength of the cut and the white gap before each. Only the cell record and the line's
// cell table are here so far; the cut finder that fills them comes with text-line reading.
#pragma once

#include <cstdint>

#include "engine/engine_array.h"

struct CutCell {
    int32_t label;
    int32_t firstRun, endRun;  // runs of the line picture that hold the cell (end exclusive)
    int32_t top, bottom;       // bottom exclusive
    int32_t left, right;       // right exclusive
    int32_t linkCount;         // -1 once merged into another cell
    int32_t linkBase;
    int32_t cutCost;     // strength of the cuts at the boundary before the cell
    int32_t gapMeasure;  // white gap before the cell (0 where the boundary was a cut)
};

// The line's cell table; its accessor tests every index.
EngineArray<CutCell>& Findcuts_Cells();
