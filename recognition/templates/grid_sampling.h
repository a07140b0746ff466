// Reducing a rectangle of the one-bit page to a coarse grid of darkness levels, the form in which the
// symbol stages compare a region with stored samples: the sampling table, the nibble-grid and level-grid
// samplers, the mean level and its adjustment, and the run profile of a level grid. Pixels: bit x mod 8
// of byte x / 8 of a row, 1 for ink; rows 4 x (w + 1) bytes apart, w being the row's words less one.
#pragma once

#include <array>
#include <cstdint>

// Part A: 256 rows of 64 offsets, A[s][k] = floor(k x s / 64); part B: 256 rows of 32, B[s][k] =
// floor(k x s / 32). Row s serves a span (width or height) of s pixels.
constexpr int kSamplingTableBytes = 24576;
constexpr int kSamplingPartB = 16384;
extern const std::array<uint8_t, kSamplingTableBytes> SamplingTable;

// The offset of sample position k across a span of s pixels: the table's part A entry where the table
// has one, else the same value worked out (spans above 255 or positions past 63 would read past it).
int32_t Sampling_Offset(int32_t span, int32_t k);

// Fills the nibble grid at out (cells from byte 2: cell i in byte 2 + i / 2, the low nibble for even i)
// with the ink samples of each cell, at most 15. A cell's samples are the rows r x rp, r x rp + rowStep,
// ... below (r + 1) x rp and the columns likewise, placed across the spans by the sampling table.
void Bitmap_SampleGrid(const uint8_t* image, int32_t x, int32_t y, int32_t columnSpan, int32_t rowSpan,
                       int32_t rowWords, int32_t columns, int32_t rows, int32_t columnPositions,
                       int32_t rowPositions, int32_t columnStep, int32_t rowStep, uint8_t* out);
// A level grid (one byte a cell, row-major) of shape columns x rows with the sampling of its shape; true
// when the levels add up to more than 7 x columns.
bool Bitmap_SampleLevels(const uint8_t* image, int32_t rowWords, int32_t x, int32_t y, int32_t columnSpan,
                         int32_t rowSpan, int32_t columns, int32_t rows, uint8_t* out);

// The mean level in per cent of 15.
int32_t LevelGrid_MeanPercent(const uint8_t* cells, int32_t columns, int32_t rows);
// Shifts the levels 1 to 14 up or down together, step by step while that brings the mean nearer the
// target, until it is within 5 of it; levels 0 and 15 stay.
void LevelGrid_AdjustMean(uint8_t* cells, int32_t columns, int32_t rows, int32_t target);

// The largest run profile of a grid of that shape, in bytes.
int32_t RunProfile_MaxBytes(int32_t columns, int32_t rows);
// Writes the run profile of the grid at out (at least RunProfile_MaxBytes): after adjusting the grid to
// the target mean when target is not -1. Answers its length.
int32_t RunProfile_Build(uint8_t* cells, int32_t columns, int32_t rows, int32_t target, uint8_t* out);

// The pixel (x, y) of a width x height image, or fallback outside it.
int Bitmap_TestBit(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y, int32_t width,
                   int32_t height, int fallback);
