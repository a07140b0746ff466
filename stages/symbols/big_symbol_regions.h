// Where on a stave the large-symbol sweep looks: the vertical bands of a stave, and per band the
// horizontal stretches where ink stands between the staff lines (thin strokes such as stems and bar
// lines left out), with how high the ink in each stretch reaches.
#pragma once

#include <cstdint>

#include "score/staves/stave_records.h"

// The one-bit page the stages read: bit (x & 7) of byte x / 8 of a row, rows (rowWords + 1) x 4 bytes
// apart, 1 for ink. Reads outside width x height are paper.
struct BitPage {
    const uint8_t* bits = nullptr;
    int32_t rowWords = 0;
    int32_t width = 0;
    int32_t height = 0;
};

constexpr int kBigSymbolBands = 32;
constexpr int kBigSymbolRegionsPerBand = 100;

// Per band (indexed by the band's first position): start and end x, ink top and bottom relative to the
// y of the band's position at the region's middle column, and the count.
struct BigSymbolRegions {
    int32_t xStart[kBigSymbolBands][kBigSymbolRegionsPerBand] = {};
    int32_t xEnd[kBigSymbolBands][kBigSymbolRegionsPerBand] = {};
    int32_t inkTop[kBigSymbolBands][kBigSymbolRegionsPerBand] = {};
    int32_t inkBottom[kBigSymbolBands][kBigSymbolRegionsPerBand] = {};
    int32_t count[kBigSymbolBands] = {};
};

// The first and last band of a stave (bands run first, first + 2, ..., last); false for a stave the
// large-symbol stage leaves alone (kind above 2, more than 6 lines).
bool BigSymbols_BandRange(const StaveRecord& stave, int32_t* first, int32_t* last);

bool Bit_IsInk(const BitPage& page, int32_t x, int32_t y);

// Scans the columns xFrom <= x < xTo of the stave for candidate regions in every band; h the half gap.
void BigSymbols_FindCandidateRegions(const BitPage& page, int32_t xFrom, int32_t xTo,
                                     const StaveRecord* staves, int32_t staveCount, int32_t stave, float h,
                                     BigSymbolRegions* regions);

// Moves top down and bottom up over rows without ink in the columns [xFrom, xTo), jumping over the
// middle of the range passed in +- 2 units (the middle staff line) untested.
void BigSymbols_TrimInkExtent(const BitPage& page, int32_t xFrom, int32_t xTo, int32_t* top, int32_t* bottom);
