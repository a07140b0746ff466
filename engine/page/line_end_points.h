// The page's line-end point index: every finder registers the two end points of each object it finds
// (kinds 0 and 1 beams, 2 and 3 ledger lines, 4 and 5 noteheads, 6 and 7 stems, 8 and 9 bar lines, 10 and
// 11 slurs) under the object's index, so that later stages find the objects near a place.
#pragma once

#include <cstdint>

struct LnheadptEntry {
    uint8_t kind;
    int32_t index;   // the object's index in its finder's table
    int32_t row;     // INT32_MIN once removed
    int32_t column;  // INT32_MIN once removed
};

// Sets up the index over the page image; a sorted array left from before is a fatal stop.
void Lnheadpt_Init();
// Registers a point inside the page image (row, column).
void Lnheadpt_Add(int kind, int index, int32_t row, int32_t column);
// The object indices of the kind with a live point in columns [x0, x1) and rows [y0, y1); *out is a new
// engine heap block that the caller frees.
int Lnheadpt_Query(int kind, int x0, int y0, int x1, int y1, int** out);
// Removes that object's point of that kind; the entry, or null when there is none. The entry stays valid
// until the next Lnheadpt_Add.
const LnheadptEntry* Lnheadpt_Remove(int kind, int index);
void Lnheadpt_FreeAll();
int Lnheadpt_Count();
