// The engine's sorts: the system sort, a sort of 32-bit items by the signed 16-bit key in their low half,
// a stable sort of five-int records by their first two ints, and a sort that keeps one of each equal run.
#pragma once

#include <cstdint>

using SmoothCompareFn = int (*)(const void* a, const void* b);

void Smooth_Sort(void* items, int count, int itemSize, SmoothCompareFn compare);
// Ascending by the signed 16-bit low half; equal keys end in no particular order.
void Smooth_SortKey16(uint32_t* items, int count);
// Records of five int32, stable, by the first int and then the second.
void Smooth_SortPairs(int32_t* records, int count);
// Sorts, then keeps one item of each run that compares equal, at the front; answers their number.
int Smooth_SortUnique(void* items, int count, int itemSize, SmoothCompareFn compare);
