// The bucketed point index: items (numbers) kept in square cells by the key that a callback gives each,
// so that a search for the items in a box walks only the cells that cover it. Each cell's chain lists its
// items newest first.
#pragma once

#include <cstdint>

struct GrangeKey {
    int32_t x, y;
};
using GrangeKeyFn = GrangeKey (*)(int item);

struct Grange;

// The cell shift for a size hint: about 0.7 of the hint rounded to a power of two.
int Grange_CellShift(int n);
// Creates an empty index over [0, xBound) x [0, yBound); *index must be null.
void Grange_Create(Grange** index, GrangeKeyFn key, int xCellHint, int yCellHint, int xBound, int yBound);
void Grange_Add(Grange** index, int item);
void Grange_AddRange(Grange** index, int count);
// Unlinks the first entry for the item; its entry index, or -1 when there is none.
int Grange_Remove(Grange** index, int item);
// Up to max items whose key lies in [x0, x1) x [y0, y1), in the order of the cells (columns left to right,
// rows top to bottom within a column); answers how many were written.
int Grange_Query(Grange** index, int x0, int y0, int x1, int y1, int* out, int max);
void Grange_Free(Grange** index);
// The index's cell width and height in pixels.
void Grange_CellSize(const Grange* index, int* width, int* height);
