// Bit arrays and bit streams: bit i of an array is bit (i mod 32) of 32-bit word i / 32. The operations
// read, copy, count, clear and set runs of bits, convert to and from one byte a pixel, crop a component
// bitmap to its ink and split one at an empty column.
#pragma once

#include <cstdint>

#include "engine/page/concomp_record.h"

// n <= 32 bits from the first bit, the first bit in bit 0; 0 for n = 0.
uint32_t Bits_Read(const uint32_t* source, int64_t first, int n);
// ORs n > 0 source bits into the destination.
void Bits_Copy(const uint32_t* source, int64_t sourceFirst, uint32_t* destination, int64_t destinationFirst,
               int64_t n);
// Set bits in [first, end); first < end.
int64_t Bits_Count(const uint32_t* array, int64_t first, int64_t end);
void Bits_ClearRange(uint32_t* array, int64_t first, int64_t n);
void Bits_SetRange(uint32_t* array, int64_t first, int64_t n);

// The pixel, 0 outside the bitmap.
int Bits_Get(const ConcompRecord* component, int row, int column);
// A zeroed bit array for height x width bits from the engine heap.
void Bits_AllocBitmap(ConcompRecord* component);
bool Bits_RowEmpty(int columns, const uint32_t* bits, int row);
bool Bits_ColumnEmpty(int columns, const uint32_t* bits, int rows, int column);
// Crops the bitmap to the box of its set pixels; an empty one becomes top and left -1, no rows and
// columns and no bits.
void Bits_Trim(ConcompRecord* component);
// 1 when the component was split at an empty column near its middle into two trimmed parts, else 0.
int Bits_SplitAtGap(ConcompRecord component, ConcompRecord* leftPart, ConcompRecord* rightPart);
void Bits_ToBytes(uint8_t* bytes, int rows, int columns, const uint32_t* bits);
void Bits_FromBytes(const uint8_t* bytes, uint32_t* bits, int64_t n);
// Reverses the order of the first n bits in place.
void Bits_Reverse(uint32_t* array, int64_t n);
// A new bitmap over both boxes with the OR of their pixels.
ConcompRecord Bits_Union(ConcompRecord a, ConcompRecord b);
